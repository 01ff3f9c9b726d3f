#!/usr/bin/env bash
# Builds the unit tests with ThreadSanitizer and runs them: every hand-off between the render
# thread, automation and the message thread is exercised by them. Used by CI.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build_dir=${K715_TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DK715_BUILD_BENCH=OFF -DK715_SANITIZE=thread
cmake --build "$build_dir" --parallel "$(nproc)" --target K715Tests

run=()
if [ -z "${DISPLAY:-}" ]; then
    run=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi

# Allocation counting replaces the allocator, which the sanitizer owns: those tests run in the
# ordinary build only.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    "${run[@]}" "$build_dir/K715Tests" --gtest_filter='-RealtimeSafety*'
