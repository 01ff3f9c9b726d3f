# shellcheck shell=bash disable=SC2034 # $display and $failed are read by the scripts that source this
# Sourced by the host scripts: one Xvfb at a time, a host run on it with fresh home and documents
# folders, and a scratch folder; the display and the folder are removed on exit.
#
#   start_display 1920x1080             # sets $display (its number) and $x_pid
#   run_host CASE SECONDS COMMAND...    # sets $failed to 1 when it fails; exits 77 when it skips
#   stop_display

work=$(mktemp -d)
x_pid=""
failed=0

start_display() {
    local fd
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 "${1}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    x_pid=$!
    read -r -t 10 display <&"$fd"
    exec {fd}<&-
}

run_host() {
    local case_dir="$work/$1" limit=$2 status=0
    shift 2
    mkdir -p "$case_dir/home" "$case_dir/documents"
    DISPLAY=":$display" HOME="$case_dir/home" K715_SHARED_DOCUMENTS="$case_dir/documents" \
        timeout "$limit" "$@" || status=$?
    if [ "$status" -eq 77 ]; then
        exit 77
    fi
    if [ "$status" -ne 0 ]; then
        failed=1
    fi
}

stop_display() {
    if [ -n "$x_pid" ]; then
        kill "$x_pid" 2>/dev/null || true
        wait "$x_pid" 2>/dev/null || true
    fi
    x_pid=""
}

cleanup() {
    stop_display
    rm -rf "$work"
}
trap cleanup EXIT
