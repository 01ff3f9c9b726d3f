#!/usr/bin/env bash
# The LV2 editor embedded by a real host: jalv.gtk3 (GTK 3, which embeds the editor's X11 window
# through suil) on a virtual display of each size below, with a dummy JACK server and fresh home
# and documents folders. Shows and hides the analyser panel, drags the editor's corner out and
# back, enlarges jalv's window by hand and shows and hides the panel in it, and checks after each
# step, by the windows' geometry and size hints: the editor is back at the size it had, fills the
# window enlarged by hand at its ratio within 90 % of the screen, keeps its aspect ratio, lies
# wholly inside the host's window, and announces its size as its natural size between its minimum
# and maximum; and jalv reports no size warning.
#
#   tests/host/embedded-editor-in-jalv.sh LV2-BUNDLE-DIR PLUGIN-URI
#
# Exits 77 (skipped) with the reason where jalv.gtk3, jackd, Xvfb, xdotool, xwininfo, xprop or ImageMagick is missing.
set -euo pipefail

bundle=${1:?"usage: $0 LV2-BUNDLE-DIR PLUGIN-URI"}
uri=${2:?"usage: $0 LV2-BUNDLE-DIR PLUGIN-URI"}

for tool in jalv.gtk3 jackd Xvfb xdotool xwininfo xprop import convert; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/lv2"
cp -R "$bundle" "$work/lv2/"

jack_name="k715-embed-$$"
jackd -n "$jack_name" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
pids+=($!)

failures=0
fail() {
    echo "FAIL ($screen, $step): $*"
    failures=$((failures + 1))
}

# geometry WINDOW: "X Y W H", absolute position on the screen.
geometry() {
    local info
    info=$(xwininfo -id "$1")
    echo "$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")" \
         "$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")" \
         "$(awk '/^ *Width/ {print $NF}' <<<"$info")" \
         "$(awk '/^ *Height/ {print $NF}' <<<"$info")"
}

# The editor's window: the deepest window under the host's.
editor_window() {
    xwininfo -tree -id "$host" | awk '/^ +0x/ {
        match($0, /^ +/); if (RLENGTH >= depth) { depth = RLENGTH; id = $1 } } END { print id }'
}

# hints WINDOW: "minW minH maxW maxH baseW baseH" ("-" for a size not announced).
hints() {
    local text
    text=$(xprop -id "$1" WM_NORMAL_HINTS)
    for what in minimum maximum base; do
        local line
        line=$(grep "program specified $what size" <<<"$text" || true)
        if [ -n "$line" ]; then
            awk '{print $(NF-2), $NF}' <<<"$line"
        else
            echo "- -"
        fi
    done | tr '\n' ' '
}

# Reads the editor's and the host's geometry into ex ey ew eh and hx hy hw hh, and the size of the
# editor's window into ww wh. The editor is what is drawn: its window may be larger (a host may
# stretch it over its area), the rest painted black around the editor in the middle.
read_windows() {
    editor=$(editor_window)
    read -r ex ey ww wh < <(geometry "$editor")
    read -r hx hy hw hh < <(geometry "$host")
    ew=$ww eh=$wh
    local drawn dw dh dx dy
    # A black border of one pixel makes black what is trimmed.
    drawn=$(import -window "$editor" png:- 2>/dev/null \
        | convert png:- -bordercolor black -border 1 -trim -format '%w %h %X %Y' info: 2>/dev/null || true)
    # While the panel's change fades through black, only the corner is drawn: the window then.
    if read -r dw dh dx dy <<<"$drawn" && [ -n "$dy" ] && [ "$dw" -ge 200 ] && [ "$dh" -ge 100 ]; then
        ex=$((ex + dx - 1)) ey=$((ey + dy - 1)) ew=$dw eh=$dh
    fi
}

# wait_for_size W H: up to 10 s for the editor to take that size.
wait_for_size() {
    for _ in $(seq 50); do
        read_windows
        [ "$ew" = "$1" ] && [ "$eh" = "$2" ] && return 0
        sleep 0.2
    done
    return 1
}

# on_ratio DESIGN-HEIGHT: the editor is drawn at the ratio 911:DESIGN-HEIGHT, to a pixel's rounding.
on_ratio() {
    local expected_height=$(( (ew * $1 + 455) / 911 ))
    [ $((eh - expected_height)) -le 1 ] && [ $((expected_height - eh)) -le 1 ]
}

# wait_for_wider W: up to 10 s for the editor to be drawn wider than W at its ratio. Until its host
# has answered the corner's request, the host's background may show beside it.
wait_for_wider() {
    for _ in $(seq 50); do
        read_windows
        [ "$ew" -gt "$1" ] && on_ratio 509 && return 0
        sleep 0.2
    done
    return 1
}

# wait_for_change: up to 5 s for the editor's size to change from ew x eh.
wait_for_change() {
    local w=$ew h=$eh
    for _ in $(seq 25); do
        sleep 0.2
        read_windows
        if [ "$ew" != "$w" ] || [ "$eh" != "$h" ]; then
            sleep 1 # the fade over the change of panel, and the host's answer
            read_windows
            return 0
        fi
    done
    return 1
}

# plugin_area: "X Y W H" of jalv's plug-in area, the window that holds the editor's.
plugin_area() {
    geometry "$(xwininfo -children -id "$editor" | awk '/Parent window id/ {print $4}')"
}

# fitted W H DESIGN-HEIGHT: "W H", the largest size of the design ratio inside an area of W x H,
# held by one factor between the design size (shrunk into 90 % of the screen where it does not
# fit) and 90 % of the screen.
fitted() {
    awk -v aw="$1" -v ah="$2" -v dh="$3" -v sw="${screen%x*}" -v sh="${screen#*x}" 'BEGIN {
        r = 911 / dh
        w = (aw < ah * r) ? aw : ah * r
        max_w = (0.9 * sw < 0.9 * sh * r) ? 0.9 * sw : 0.9 * sh * r
        min_w = (911 < max_w) ? 911 : max_w
        w = (w < min_w) ? min_w : (w > max_w) ? max_w : w
        printf "%d %d\n", w + 0.5, w / r + 0.5 }'
}

# near A B: A and B differ by 2 px at most.
near() {
    [ $(($1 - $2)) -le 2 ] && [ $(($2 - $1)) -le 2 ]
}

# wait_for_fill W H: up to 10 s for the editor to be drawn at W x H in the middle of jalv's
# plug-in area, each to 2 px.
wait_for_fill() {
    local ax ay aw ah
    for _ in $(seq 50); do
        read_windows
        read -r ax ay aw ah < <(plugin_area)
        near "$ew" "$1" && near "$eh" "$2" \
            && near $((ex - ax)) $((ax + aw - ex - ew)) && near $((ey - ay)) $((ay + ah - ey - eh)) && return 0
        sleep 0.2
    done
    return 1
}

# The checks that hold after every step.
check_window() {
    local design_height=$1
    read_windows
    [ "$ex" -ge "$hx" ] && [ "$ey" -ge "$hy" ] && [ $((ex + ew)) -le $((hx + hw)) ] && [ $((ey + eh)) -le $((hy + hh)) ] \
        || fail "the editor ${ew}x${eh}+${ex}+${ey} reaches outside the host's window ${hw}x${hh}+${hx}+${hy}"
    on_ratio "$design_height" || fail "the editor ${ew}x${eh} is off the ratio 911:$design_height"
    local announced min_w min_h max_w max_h base_w base_h
    announced=$(hints "$editor")
    read -r min_w min_h max_w max_h base_w base_h <<<"$announced"
    [ "$min_w" != "-" ] && [ "$max_w" != "-" ] && [ "$min_w" -le "$ww" ] && [ "$min_h" -le "$wh" ] \
        && [ "$max_w" -ge "$ww" ] && [ "$max_h" -ge "$wh" ] && [ "$base_w $base_h" = "$ww $wh" ] \
        || fail "the editor's window ${ww}x${wh} announces minimum, maximum and natural size: $announced"
}

# click_panel_switch DESIGN-HEIGHT: a click on the analyser panel's switch (28 units from the
# left, 501 down, in the grid of that height), repeated while the editor's size does not change.
click_panel_switch() {
    local design_height=$1
    for _ in 1 2 3; do
        read_windows
        xdotool mousemove $((ex + ew * 28 / 911)) $((ey + eh * 501 / design_height)) click 1
        wait_for_change && return 0
    done
    fail "the panel switch changed nothing"
}

# drag_corner DX DY: the editor's resizable corner dragged by that much.
drag_corner() {
    read_windows
    local x=$((ex + ew - 5)) y=$((ey + eh - 5))
    xdotool mousemove "$x" "$y" mousedown 1
    for i in 1 2 3 4; do
        xdotool mousemove $((x + $1 * i / 4)) $((y + $2 * i / 4))
        sleep 0.2
    done
    xdotool mouseup 1
    sleep 1
}

for screen in 1920x1080 1366x768; do
    step="start"
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 "${screen}x24" -nolisten tcp >"$work/xvfb-$screen.log" 2>&1 &
    x_pid=$!
    pids+=($x_pid)
    read -r -t 10 display <&"$fd"
    exec {fd}<&-
    export DISPLAY=":$display"

    case_dir="$work/$screen"
    mkdir -p "$case_dir/home" "$case_dir/documents"
    HOME="$case_dir/home" K715_SHARED_DOCUMENTS="$case_dir/documents" LV2_PATH="$work/lv2" \
        JACK_DEFAULT_SERVER="$jack_name" jalv.gtk3 "$uri" >"$case_dir/jalv.log" 2>&1 &
    jalv_pid=$!
    pids+=($jalv_pid)

    host=""
    for _ in $(seq 100); do
        host=$(xdotool search --onlyvisible --name "^K715 Calvara\$" 2>/dev/null | head -1 || true)
        [ -n "$host" ] && [ -n "$(editor_window)" ] && break
        kill -0 "$jalv_pid" 2>/dev/null || break
        sleep 0.3
    done
    if [ -z "$host" ]; then
        echo "FAIL ($screen): jalv showed no window"
        cat "$case_dir/jalv.log" "$work/jackd.log"
        exit 1
    fi
    sleep 2

    read_windows
    start_w=$ew start_h=$eh
    check_window 509

    step="panel shown"
    click_panel_switch 509
    [ "$eh" -gt "$start_h" ] || fail "showing the panel left the editor at ${ew}x${eh}"
    check_window 709

    step="panel hidden"
    click_panel_switch 709
    wait_for_size "$start_w" "$start_h" || fail "hiding the panel left the editor at ${ew}x${eh}, not ${start_w}x${start_h}"
    check_window 509

    step="corner dragged out"
    drag_corner 143 80
    wait_for_wider "$start_w" || fail "the corner left the editor at ${ew}x${eh}"
    check_window 509

    step="corner dragged back"
    drag_corner -143 -80
    wait_for_size "$start_w" "$start_h" || fail "the corner dragged back left the editor at ${ew}x${eh}, not ${start_w}x${start_h}"
    check_window 509

    # jalv's window enlarged by hand, wider than the editor ever asked to be: the editor fills its
    # plug-in area at its ratio, through the panel shown and hidden, within 90 % of the screen.
    step="window enlarged by hand"
    read_windows
    read -r ax ay aw ah < <(plugin_area)
    area_w=$((${screen%x*} * 85 / 100)) area_h=$((${screen#*x} * 85 / 100))
    xdotool windowsize "$host" "$area_w" $((area_h + ay - hy))
    for _ in $(seq 25); do
        read -r ax ay aw ah < <(plugin_area)
        [ "$aw $ah" = "$area_w $area_h" ] && break
        sleep 0.2
    done
    [ "$aw $ah" = "$area_w $area_h" ] || fail "jalv's plug-in area is ${aw}x${ah}, not ${area_w}x${area_h}"
    read -r fill_w fill_h < <(fitted "$area_w" "$area_h" 509)
    wait_for_fill "$fill_w" "$fill_h" \
        || fail "the editor ${ew}x${eh}+${ex}+${ey} does not fill the area ${aw}x${ah}+${ax}+${ay} at ${fill_w}x${fill_h}"
    check_window 509

    step="panel shown in the enlarged window"
    click_panel_switch 509
    read -r panel_w panel_h < <(fitted "$area_w" "$area_h" 709)
    wait_for_fill "$panel_w" "$panel_h" \
        || fail "the editor ${ew}x${eh}+${ex}+${ey} does not fill the area ${area_w}x${area_h} at ${panel_w}x${panel_h}"
    [ $((ew * 10)) -le $((${screen%x*} * 9)) ] && [ $((eh * 10)) -le $((${screen#*x} * 9)) ] \
        || fail "the editor ${ew}x${eh} is larger than 90 % of the screen"
    check_window 709

    step="panel hidden in the enlarged window"
    click_panel_switch 709
    wait_for_fill "$fill_w" "$fill_h" \
        || fail "the editor ${ew}x${eh}+${ex}+${ey} does not fill the area ${area_w}x${area_h} at ${fill_w}x${fill_h}"
    check_window 509

    step="end"
    kill -0 "$jalv_pid" 2>/dev/null || fail "jalv exited"
    if grep -n "size" "$case_dir/jalv.log" | grep -i "warning"; then
        fail "jalv warned about the editor's size"
    fi
    echo "$screen: editor ${start_w}x${start_h}, host window now ${hw}x${hh}"

    kill "$jalv_pid" "$x_pid" 2>/dev/null || true
    wait "$jalv_pid" "$x_pid" 2>/dev/null || true
done

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "the editor embedded in jalv.gtk3 keeps its sizes"
