#!/usr/bin/env bash
# The LV2 editor embedded in a host window of a fixed size that never answers its resize requests
# (K715FixedWindowHost, from FixedWindowLv2Host.cpp), on a virtual display of each size below,
# with fresh home and documents folders per run: in a 911x509 window through the analyser panel
# and the resize corner, and opened in a larger window. PNGs of each step go to
# $K715_HOST_SCREENSHOTS when that is set.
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

work=$(mktemp -d)
x_pid=""
cleanup() {
    if [ -n "$x_pid" ]; then
        kill "$x_pid" 2>/dev/null || true
        wait "$x_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

failed=0
# screen, then the host's window size and arguments per run; the larger window fits the screen.
for run in "1920x1080 911x509 --steps" "1920x1080 1200x800" "1024x600 911x509 --steps" "1024x600 1000x580"; do
    read -r screen window steps <<<"$run"
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 "${screen}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    x_pid=$!
    read -r -t 10 display <&"$fd"
    exec {fd}<&-

    case_dir="$work/$screen-$window"
    mkdir -p "$case_dir/home" "$case_dir/documents"
    status=0
    DISPLAY=":$display" HOME="$case_dir/home" K715_SHARED_DOCUMENTS="$case_dir/documents" \
        timeout 120 "$host" "$bundle" "$uri" "$window" ${steps:+"$steps"} || status=$?
    if [ "$status" -eq 77 ]; then
        exit 77
    fi
    if [ "$status" -ne 0 ]; then
        failed=1
    fi

    kill "$x_pid" 2>/dev/null || true
    wait "$x_pid" 2>/dev/null || true
    x_pid=""
done

exit "$failed"
