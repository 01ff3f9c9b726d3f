#!/usr/bin/env bash
# CPU of idle editors side by side: the plug-in's LV2 in jalv.gtk3 and its Standalone app, with the
# analyser panel hidden and shown, an empty JUCE LV2 plug-in (bench/idle-floor: an editor of the
# same size that paints one colour, no timers, no parameters) in the same host as the floor that
# any JUCE editor pays there, and a peer equaliser's LV2 UI (x42 fil4) in the same host with its
# spectrum off and on, all running at once, each on its own virtual display, for a dummy JACK
# server at 48 kHz, block 256. Prints a table in percent of one core.
#
#   bench/compare-idle-editors.sh [seconds] [rounds]     (default 30 s, 1 round; BUILD_DIR=build)
#
# With several rounds every process is started afresh each round and the table gives the median
# and, in brackets, the lowest and highest round: an idle UI's cost moves from one start to the
# next (the peer's by a factor of three or more), so one round compares little.
#
# OTHER_BUILD=DIR adds the LV2 and the Standalone of another build (DIR holds LV2/ and Standalone/,
# as build/K715Calvara_artefacts/RelWithDebInfo does), so a change can be measured against its
# base in the same run. Per process: all threads; the UI (every thread but the real-time audio
# one); the audio thread (the plug-in's processing of silence and the host's share); and the
# virtual display's X server. Installs jalv, jackd2, x42-plugins, xvfb, xdotool and imagemagick when missing.
set -euo pipefail

cd "$(dirname "$0")/.."
seconds="${1:-30}"
rounds="${2:-1}"
build="${BUILD_DIR:-build}"
settle=10

scripts/install-deps.sh jalv jackd2 x42-plugins xvfb xdotool imagemagick >&2

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
cmake --build "$build" --parallel 4 --target K715Calvara_LV2 K715Calvara_Standalone >&2
ours="$build/K715Calvara_artefacts/RelWithDebInfo"

# The empty plug-in is a project of its own, so the product's build never holds it.
if [ ! -f "$build/idle-floor/CMakeCache.txt" ]; then
    cmake -S bench/idle-floor -B "$build/idle-floor" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
cmake --build "$build/idle-floor" --parallel 4 --target K715IdleFloor_LV2 >&2
floor="$build/idle-floor/K715IdleFloor_artefacts/RelWithDebInfo"

ours_uri=https://www.orvanell.com/plugins/k715-calvara
floor_uri=https://www.orvanell.com/plugins/k715-idle-floor
peer_uri='http://gareus.org/oss/lv2/fil4#stereo'

work=$(mktemp -d)
pids=()
stop_all() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    pids=()
}
# Under errexit a failing command would end the trap early: a JACK server that already exited
# must not keep the folder.
stop_jack() {
    if [ -n "${jack_pid:-}" ]; then
        kill "$jack_pid" 2>/dev/null || true
        wait "$jack_pid" 2>/dev/null || true
    fi
}
trap 'stop_all; stop_jack; rm -rf "$work"' EXIT

jack_name="k715-idle-$$"
jackd -n "$jack_name" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jack_pid=$!
sleep 2
if ! kill -0 "$jack_pid" 2>/dev/null; then
    # A JACK server killed without its clean-up leaves its entry in /dev/shm: "Too many servers".
    echo "The dummy JACK server did not start:" >&2
    cat "$work/jackd.log" >&2
    exit 1
fi

labels=()
declare -A app_pid x_pid display_of log_of

# start LABEL COMMAND...: runs a command on a virtual display of its own, with its own home and
# documents folders.
start() {
    local label=$1
    shift
    local case_dir
    case_dir=$(mktemp -d "$work/case-XXXX")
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
    log_of[$label]="$case_dir/app.log"
    pids+=($!)
    display_of[$label]=":$display"
    labels+=("$label")
}

# click LABEL WINDOW-NAME CONTENT-WIDTH DX DY: a click in the largest visible window of that name,
# DX right of the left edge of its content (CONTENT-WIDTH wide, centred) and DY above its bottom,
# repeated (for up to about 30 s) until the screen changes: a click that comes before the window
# is shown, or while it is still being laid out, is lost.
click() {
    local label=$1 name=$2 content_width=$3 dx=$4 dy=$5
    local display=${display_of[$label]} attempt window x y before after
    for attempt in 1 2 3 4 5 6 7 8; do
        window=$(DISPLAY=$display xdotool search --onlyvisible --name "$name" | while read -r id; do
            eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$id")"
            echo "$((WIDTH * HEIGHT)) $id"
        done | sort -n | tail -1 | cut -d' ' -f2 || true)
        local X="" Y="" WIDTH="" HEIGHT=""
        if [ -n "$window" ]; then
            eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$window" || true)"
        fi
        if [ -n "$WIDTH" ]; then
            x=$((X + (WIDTH - content_width) / 2 + dx))
            y=$((Y + HEIGHT - dy))
            before=$(DISPLAY=$display import -window root rgb:- | md5sum || true)
            DISPLAY=$display xdotool mousemove "$x" "$y" click 1 mousemove 1919 1079
            sleep 2
            after=$(DISPLAY=$display import -window root rgb:- | md5sum || true)
            [ "$before" != "$after" ] && return 0
        fi
        sleep 2
    done
    echo "warning: the click in \"$label\" changed nothing" >&2
}

# The analyser panel's switch lies 28 units from the left and 8 above the bottom of the 911-wide panel;
# fil4's spectrum selector 788 from the left and 142 above the bottom of its 800-wide window.
add_ours() {
    local label=$1 artefacts=$2
    local lv2_dir="$work/lv2-$(echo "$label" | tr -c 'a-z0-9' '-')"
    mkdir -p "$lv2_dir"
    cp -R "$artefacts/LV2/K715 Calvara.lv2" "$lv2_dir/"
    for panel in hidden shown; do
        start "$label LV2, panel $panel" env LV2_PATH="$lv2_dir:/usr/lib/lv2" jalv.gtk3 "$ours_uri"
        start "$label Standalone, panel $panel" "$artefacts/Standalone/K715 Calvara"
    done
}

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

mkdir -p "$work/lv2-floor"
cp -R "$floor/LV2/K715 Idle Floor.lv2" "$work/lv2-floor/"

hz=$(getconf CLK_TCK)
percent() { echo "scale=2; 100 * $1 / $hz / $2" | bc | sed 's/^\./0./'; }
declare -A results

# One round: everything started afresh, settled, switched, settled, then measured together.
measure_round() {
    labels=()
    add_ours "ours" "$ours"
    if [ -n "${OTHER_BUILD:-}" ]; then
        add_ours "other build" "$OTHER_BUILD"
    fi
    start "JUCE empty editor LV2" env LV2_PATH="$work/lv2-floor:/usr/lib/lv2" jalv.gtk3 "$floor_uri"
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

    declare -A before_ui before_audio before_x
    local label ui audio x_ui x_audio x
    for label in "${labels[@]}"; do
        read -r "before_ui[$label]" "before_audio[$label]" < <(ticks "${app_pid[$label]}")
        read -r x_ui x_audio < <(ticks "${x_pid[$label]}")
        before_x[$label]=$((x_ui + x_audio))
    done
    local start_time elapsed
    start_time=$(date +%s.%N)
    sleep "$seconds"
    elapsed=$(echo "$(date +%s.%N) - $start_time" | bc)

    for label in "${labels[@]}"; do
        if ! kill -0 "${app_pid[$label]}" 2>/dev/null; then
            echo "warning: \"$label\" exited during round $round, which it leaves out; the end of its output:" >&2
            tail -n 20 "${log_of[$label]}" >&2
            continue
        fi
        read -r ui audio < <(ticks "${app_pid[$label]}")
        read -r x_ui x_audio < <(ticks "${x_pid[$label]}")
        ui=$((ui - before_ui[$label]))
        audio=$((audio - before_audio[$label]))
        x=$((x_ui + x_audio - before_x[$label]))
        results[$label]+="$(percent $((ui + audio)) "$elapsed") $(percent "$ui" "$elapsed") $(percent "$audio" "$elapsed") $(percent "$x" "$elapsed");"
    done
    stop_all
}

for ((round = 1; round <= rounds; ++round)); do
    echo "round $round of $rounds" >&2
    measure_round
done

# summary "a b c d;a b c d;...": per column, the median, and with several rounds [lowest-highest].
summary() {
    local column line=""
    for column in 1 2 3 4; do
        local values
        values=$(echo "$1" | tr ';' '\n' | sed '/^$/d' | cut -d' ' -f"$column" | sort -g)
        local count median
        count=$(echo "$values" | wc -l)
        median=$(echo "$values" | sed -n "$(((count + 1) / 2))p")
        if [ "$count" -gt 1 ]; then
            line+=" | $median [$(echo "$values" | head -1)-$(echo "$values" | tail -1)]"
        else
            line+=" | $median"
        fi
    done
    echo "$line |"
}

echo
echo "Idle CPU in % of one core over ${seconds} s, ${rounds} round(s), $(nproc) cores, load average $(cut -d' ' -f1 /proc/loadavg) at the end:"
echo
echo "| process | all threads | UI | audio thread | X server |"
echo "| --- | ---: | ---: | ---: | ---: |"
for label in "${labels[@]}"; do
    echo "| $label$(summary "${results[$label]:-}")"
done
