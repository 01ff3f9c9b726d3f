#!/usr/bin/env bash
# The LV2 editor embedded in a host window of our own (K715FixedWindowHost, from
# FixedWindowLv2Host.cpp), on a virtual display of each size below, with fresh home and documents
# folders per run: in a 911x509 window through the analyser panel and the resize corner, with its
# resize requests never answered (then the window resized by hand, the panel switched in it, the
# editor closed and reopened in it), answered late or in two steps; and opened in a larger
# window. PNGs of each step go to $K715_HOST_SCREENSHOTS when that is set.
#
#   tests/host/embedded-editor-in-a-fixed-window.sh HOST-BINARY LV2-BUNDLE-DIR PLUGIN-URI
#
# Exits 77 (skipped) with the reason where Xvfb is missing.
set -euo pipefail

host=${1:?"usage: $0 HOST-BINARY LV2-BUNDLE-DIR PLUGIN-URI"}
bundle=${2:?"usage: $0 HOST-BINARY LV2-BUNDLE-DIR PLUGIN-URI"}
uri=${3:?"usage: $0 HOST-BINARY LV2-BUNDLE-DIR PLUGIN-URI"}

if ! command -v Xvfb >/dev/null; then
    echo "skipped: Xvfb is not installed"
    exit 77
fi
if [ -n "${K715_HOST_SCREENSHOTS:-}" ]; then
    mkdir -p "$K715_HOST_SCREENSHOTS"
fi

# shellcheck source=SCRIPTDIR/host-runs.sh
source "$(dirname "$0")/host-runs.sh"

# screen, then the host's window size and options per run; the larger windows fit the screen.
for run in "1920x1080 911x509 --steps --by-hand 1500x972" "1920x1080 1200x800" \
           "1920x1080 911x509 --steps --answer late" "1920x1080 911x509 --steps --answer two-step" \
           "1366x768 911x509 --steps --by-hand 1300x706" \
           "1366x768 911x509 --steps --answer late" "1366x768 911x509 --steps --answer two-step" \
           "1024x600 911x509 --steps" "1024x600 1000x580"; do
    read -r screen window options <<<"$run"
    start_display "$screen"

    # shellcheck disable=SC2086 # one argument per word of the options
    run_host "$screen-$window-${options// /}" 120 "$host" "$bundle" "$uri" "$window" $options
    stop_display
done

exit "$failed"
