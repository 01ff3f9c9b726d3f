#!/usr/bin/env bash
# Builds the unit tests with a sanitizer and runs them; CI runs it with "thread" (every hand-off
# between the render thread, automation and the message thread) and with "address,undefined"
# (crafted states and preset files, odd parameter values, host blocks of every size).
#   scripts/test-sanitized.sh thread
#   scripts/test-sanitized.sh address,undefined
set -euo pipefail
cd "$(dirname "$0")/.."

sanitizer=${1:?"usage: $0 thread|address,undefined"}

scripts/install-deps.sh

build_dir=${K715_SANITIZED_BUILD_DIR:-build-${sanitizer//,/-}}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DK715_BUILD_BENCH=OFF -DK715_SANITIZE="$sanitizer"
cmake --build "$build_dir" --parallel "$(nproc)" --target K715Tests

run=()
if [ -z "${DISPLAY:-}" ]; then
    run=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi

# Every report fails the run. Allocation counting replaces the allocator, which the sanitizer
# owns: those tests run in the ordinary build only.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
export ASAN_OPTIONS="halt_on_error=1 detect_stack_use_after_return=1 strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
"${run[@]}" "$build_dir/K715Tests" --gtest_filter='-RealtimeSafety*'
