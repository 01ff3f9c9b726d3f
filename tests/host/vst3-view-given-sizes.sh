#!/usr/bin/env bash
# The VST3 editor's view in a host window of our own (K715Vst3ViewHost, from Vst3ViewHost.cpp) given
# sizes of other ratios, then through the analyser panel (its resize requests answered at once,
# never, late or in two steps, per run) and the resize corner, on a virtual display of each size
# below, with fresh home and documents folders per run. PNGs of each step go to
# $K715_HOST_SCREENSHOTS when that is set.
#
#   tests/host/vst3-view-given-sizes.sh HOST-BINARY VST3-BUNDLE-DIR
#
# Exits 77 (skipped) with the reason where Xvfb is missing.
set -euo pipefail

host=${1:?"usage: $0 HOST-BINARY VST3-BUNDLE-DIR"}
bundle=${2:?"usage: $0 HOST-BINARY VST3-BUNDLE-DIR"}

if ! command -v Xvfb >/dev/null; then
    echo "skipped: Xvfb is not installed"
    exit 77
fi
binary=$(find "$bundle/Contents" -path "*-linux/*.so" | head -n 1)
if [ -z "$binary" ]; then
    echo "FAIL: no Linux binary in $bundle"
    exit 1
fi
if [ -n "${K715_HOST_SCREENSHOTS:-}" ]; then
    mkdir -p "$K715_HOST_SCREENSHOTS"
fi

# shellcheck source=SCRIPTDIR/host-runs.sh
source "$(dirname "$0")/host-runs.sh"

# Sizes a user gives the window's frame before the panel and corner steps: none, or a run of them
# ending at the design size, or one whose width the panel keeps; on the small screen only sizes
# it holds, since only the part of a window on the screen can be read back.
large_sizes="911x709 1400x600 1000x766 1500x1000 700x500 911x509"
small_sizes="1000x580 1020x400 600x580 700x500 911x509"

for run in "1920x1080 at-once $large_sizes" "1920x1080 never $large_sizes" "1920x1080 at-once 1000x800" \
           "1920x1080 late" "1920x1080 two-step" "1366x768 late" "1366x768 two-step" \
           "1024x600 at-once $small_sizes" "1024x600 never $small_sizes"; do
    read -r screen answer sizes <<<"$run"
    start_display "$screen"

    # shellcheck disable=SC2086 # one argument per size
    run_host "$screen-$answer-${sizes##* }" 180 "$host" "$binary" "$answer" $sizes
    stop_display
done

exit "$failed"
