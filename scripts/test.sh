#!/usr/bin/env bash
# Builds everything and runs every test (unit, editor and host-level) with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build_dir=${K715_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)"

# Editor and host-level tests need a display; a virtual one serves when there is none.
run=()
if [ -z "${DISPLAY:-}" ]; then
    run=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi

"${run[@]}" ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)"
