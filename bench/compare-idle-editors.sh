#!/usr/bin/env bash
# CPU of idle editors side by side: the plug-in's LV2 in jalv.gtk3 and its Standalone app, with the
# analyser panel hidden and shown, and a peer equaliser's LV2 UI (x42 fil4) in the same host with
# its spectrum off and on, all running at once, each on its own virtual display, for a dummy JACK
# server at 48 kHz, block 256. Prints a table in percent of one core.
#
#   bench/compare-idle-editors.sh [seconds]     (default 30; BUILD_DIR=build)
#
# OTHER_BUILD=DIR adds the LV2 and the Standalone of another build (DIR holds LV2/ and Standalone/,
# as build/K715Calvara_artefacts/RelWithDebInfo does), so a change can be measured against its
# base in the same run. Per process: all threads; the UI (every thread but the real-time audio
# one); the audio thread (the plug-in's processing of silence and the host's share); and the
# virtual display's X server. Installs jalv, jackd2, x42-plugins, xvfb and xdotool when missing.
set -euo pipefail

cd "$(dirname "$0")/.."
seconds="${1:-30}"
build="${BUILD_DIR:-build}"
settle=10

scripts/install-deps.sh jalv jackd2 x42-plugins xvfb xdotool >&2

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
cmake --build "$build" --parallel 4 --target K715Calvara_LV2 K715Calvara_Standalone >&2
ours="$build/K715Calvara_artefacts/RelWithDebInfo"

ours_uri=https://www.orvanell.com/plugins/k715-calvara
peer_uri='http://gareus.org/oss/lv2/fil4#stereo'

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

jack_name="k715-idle-$$"
jackd -n "$jack_name" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
pids+=($!)
sleep 2

labels=()
declare -A app_pid x_pid

# start LABEL COMMAND...: runs a command on a virtual display of its own, with its own home and
# documents folders.
start() {
    local label=$1
    shift
    local case_dir="$work/case-${#labels[@]}"
    mkdir -p "$case_dir/home" "$case_dir/documents"

    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 1920x1080x24 -nolisten tcp >"$case_dir/xvfb.log" 2>&1 &
    x_pid[$label]=$!
    pids+=($!)
    local display
    read -r -t 10 display <&"$fd"
    exec {fd}<&-

    DISPLAY=":$display" HOME="$case_dir/home" K715_SHARED_DOCUMENTS="$case_dir/documents" \
        JACK_DEFAULT_SERVER="$jack_name" "$@" >"$case_dir/app.log" 2>&1 &
    app_pid[$label]=$!
    pids+=($!)
    echo ":$display" >"$case_dir/display"
    labels+=("$label")
}

display_of() {
    local i
    for i in "${!labels[@]}"; do
        if [ "${labels[$i]}" = "$1" ]; then
            cat "$work/case-$i/display"
        fi
    done
}

# click LABEL WINDOW-NAME CONTENT-WIDTH DX DY: a click in the largest visible window of that name,
# DX right of the left edge of its content (CONTENT-WIDTH wide, centred) and DY above its bottom.
click() {
    local label=$1 name=$2 content_width=$3 dx=$4 dy=$5
    local display window x y w h
    display=$(display_of "$label")
    window=$(DISPLAY=$display xdotool search --onlyvisible --name "$name" | while read -r id; do
        eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$id")"
        echo "$((WIDTH * HEIGHT)) $id"
    done | sort -n | tail -1 | cut -d' ' -f2)
    eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$window")"
    x=$((X + (WIDTH - content_width) / 2 + dx))
    y=$((Y + HEIGHT - dy))
    DISPLAY=$display xdotool mousemove "$x" "$y" click 1
}

# The analyser panel's switch lies 28 units from the left and 8 above the bottom of the 911-wide panel;
# fil4's spectrum selector 788 from the left and 142 above the bottom of its 800-wide window.
add_ours() {
    local label=$1 artefacts=$2
    local lv2_dir="$work/lv2-${#labels[@]}"
    mkdir -p "$lv2_dir"
    cp -R "$artefacts/LV2/K715 Calvara.lv2" "$lv2_dir/"
    for panel in hidden shown; do
        start "$label LV2, panel $panel" env LV2_PATH="$lv2_dir:/usr/lib/lv2" jalv.gtk3 "$ours_uri"
        start "$label Standalone, panel $panel" "$artefacts/Standalone/K715 Calvara"
    done
}

add_ours "ours" "$ours"
if [ -n "${OTHER_BUILD:-}" ]; then
    add_ours "other build" "$OTHER_BUILD"
fi
start "fil4 LV2, spectrum off" jalv.gtk3 "$peer_uri"
start "fil4 LV2, spectrum on" jalv.gtk3 "$peer_uri"

sleep "$settle"
for label in "${labels[@]}"; do
    case "$label" in
        *"panel shown") click "$label" "^K715 Calvara$" 911 28 8 ;;
        *"spectrum on") click "$label" "^x42-eq" 800 788 142 ;;
    esac
done
sleep "$settle"

# ticks PID: "ui audio" CPU ticks so far (real-time scheduled threads count as audio).
ticks() {
    local ui=0 audio=0 t fields
    for t in /proc/"$1"/task/*; do
        read -r -a fields <"$t/stat" 2>/dev/null || continue
        # Fields after the command name (which may hold spaces): utime 14, stime 15, policy 41.
        local rest=${fields[*]}
        rest=${rest##*) }
        read -r -a fields <<<"$rest"
        local used=$((fields[11] + fields[12]))
        if [ "${fields[38]}" -ne 0 ]; then audio=$((audio + used)); else ui=$((ui + used)); fi
    done
    echo "$ui $audio"
}

declare -A before_ui before_audio before_x
for label in "${labels[@]}"; do
    read -r "before_ui[$label]" "before_audio[$label]" < <(ticks "${app_pid[$label]}")
    read -r x_ui x_audio < <(ticks "${x_pid[$label]}")
    before_x[$label]=$((x_ui + x_audio))
done
start_time=$(date +%s.%N)
sleep "$seconds"
elapsed=$(echo "$(date +%s.%N) - $start_time" | bc)
hz=$(getconf CLK_TCK)

echo
echo "Idle CPU in % of one core over ${seconds} s, $(nproc) cores, load average $(cut -d' ' -f1 /proc/loadavg) at the end:"
echo
echo "| process | all threads | UI | audio thread | X server |"
echo "| --- | ---: | ---: | ---: | ---: |"
percent() { echo "scale=2; 100 * $1 / $hz / $elapsed" | bc | sed 's/^\./0./'; }
for label in "${labels[@]}"; do
    read -r ui audio < <(ticks "${app_pid[$label]}")
    read -r x_ui x_audio < <(ticks "${x_pid[$label]}")
    ui=$((ui - before_ui[$label]))
    audio=$((audio - before_audio[$label]))
    x=$((x_ui + x_audio - before_x[$label]))
    echo "| $label | $(percent $((ui + audio))) | $(percent "$ui") | $(percent "$audio") | $(percent "$x") |"
done
