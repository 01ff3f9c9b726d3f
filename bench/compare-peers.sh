#!/usr/bin/env bash
# Real-time factors of the plug-in's VST3 and of a peer equaliser's LV2, measured with plughost
# (../shared/tools/plughost) at 48 kHz, stereo, block 512, and printed as a table.
#
#   bench/compare-peers.sh [rounds]      (default 3 rounds; BUILD_DIR=build)
#
# plughost loads one plug-in per process, so the two are measured in alternation, ours then the
# peer's, once per round, and each figure is the median of the rounds' medians: a load that
# changes during the run touches both sides alike. Builds plughost, the VST3 and installs the
# peer (apt-get, as scripts/install-deps.sh does) when missing.
set -euo pipefail

cd "$(dirname "$0")/.."
rounds="${1:-3}"
build="${BUILD_DIR:-build}"
rate=48000
block=512

# The peer: lsp-plugins-lv2's 16-band parametric equaliser.
peer_package=lsp-plugins-lv2
peer=http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo

if ! dpkg-query -W -f='${Status}' "$peer_package" 2>/dev/null | grep -q "install ok installed"; then
    echo "Installing: $peer_package" >&2
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo_cmd=(sudo)
    fi
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "$peer_package"
fi

plughost="$build/plughost/plughost_artefacts/Release/plughost"
if [ ! -x "$plughost" ]; then
    cmake -S ../shared/tools/plughost -B "$build/plughost" -DCMAKE_BUILD_TYPE=Release >&2
    cmake --build "$build/plughost" --parallel 4 >&2
fi

ours="$build/K715Calvara_artefacts/RelWithDebInfo/VST3/K715 Calvara.vst3"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
cmake --build "$build" --parallel 4 --target K715Calvara_VST3 >&2

# Our settings, as tests/helpers/ChainSettings.h names them. Switches take normalised values;
# everything else goes through the plug-in's own text parser.
every_equaliser_stage=(
    --set 'Soul SW=0' --set 'Tremor Gain:=60' --set 'Tremor Freq:=40'
    --set 'LS SW=1' --set 'LS Freq:=6' --set 'HS SW=1' --set 'HS Freq:=7'
    --set 'LB Gain:=6' --set 'MB Gain:=-6' --set 'HB Gain:=9'
    --set 'HPF SW=1' --set 'HPF Freq:=30' --set 'LPF SW=1' --set 'LPF Freq:=18000'
)
worst_case=(
    "${every_equaliser_stage[@]}"
    --set 'Soul SW=1' --set 'Soul:=60' --set 'O2 SW=1' --set 'O2:=50'
    --set 'Os SW=1' --set 'MOD SW=1' --set 'HW:=5'
    --set 'TIBO:=70' --set 'TIBO Sat.:=5' --set 'TIBO Shelf=1' --set 'MSLR:=1'
)

# The peer's 16 bands as bells at their default frequencies, Q 1, alternately +6 and -6 dB
# (its gain port is linear).
peer_bells=()
for band in $(seq 0 15); do
    gain=$([ $((band % 2)) -eq 0 ] && echo 1.99526 || echo 0.501187)
    peer_bells+=(--set "sym:ft_$band:=Bell" --set "sym:q_$band:=1" --set "sym:g_$band:=$gain")
done

# Prints plughost's median real-time factor for one plug-in and its settings.
measure() {
    local output
    output=$("$plughost" bench "$@" --rate "$rate" --block "$block")
    awk -F'\t' '$1=="median_realtime_factor" {print $2}' <<<"$output"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

declare -A figures
for round in $(seq 1 "$rounds"); do
    echo "round $round of $rounds" >&2
    figures[eq]+="$(measure "$ours" "${every_equaliser_stage[@]}") "
    figures[peer]+="$(measure "$peer" "${peer_bells[@]}") "
    figures[defaults]+="$(measure "$ours") "
    figures[worst]+="$(measure "$ours" "${worst_case[@]}") "
done

for key in eq peer defaults worst; do
    echo "rounds $key: ${figures[$key]}" >&2
done

result() { tr ' ' '\n' <<<"${figures[$1]}" | grep . | median; }
eq=$(result eq)
peer_eq=$(result peer)

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "# $rate Hz, stereo, block $block; x real time = audio seconds per CPU second (median of $rounds rounds)"
printf '%-58s %12s %12s %8s\n' "setting" "ours" "peer" "ratio"
printf '%-58s %12s %12s %8s\n' "every equaliser stage / peer: 16 bell bands" "$eq" "$peer_eq" \
    "$(awk -v a="$eq" -v b="$peer_eq" 'BEGIN { printf "%.2f", a / b }')"
printf '%-58s %12s %12s %8s\n' "defaults" "$(result defaults)" "-" "-"
printf '%-58s %12s %12s %8s\n' "worst case: x8 OS, Soul, O2, MOD, HW, TIBO, every EQ" "$(result worst)" "-" "-"
