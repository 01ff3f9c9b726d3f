#!/usr/bin/env bash
# Builds K715Screenshot and writes PNGs of the editor window (themes, analyser panel, sizes) into
# the folder given (default: screenshots/), then prints their paths.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build_dir=${K715_BUILD_DIR:-build}
out_dir=${1:-screenshots}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)" --target K715Screenshot

# Without a display a virtual one serves, large enough that the biggest stored window size is kept
# (the editor holds a window to 90 % of the display).
run=()
if [ -z "${DISPLAY:-}" ]; then
    run=(xvfb-run -a -s "-screen 0 2560x1440x24")
fi

"${run[@]}" "$build_dir/K715Screenshot" "$out_dir"
