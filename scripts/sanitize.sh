#!/usr/bin/env bash
# Builds the library's and the command layer's tests (and the headless driver they start) in another
# build tree and runs every one of them there under AddressSanitizer with UndefinedBehaviorSanitizer.
# The benchmarks and the windowed interface are left out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
targets=(karvo_tests tembrivol_tests tembrivol-driver)

configure() {  # tree, sanitizers
  cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKARVO_SANITIZE="$2" \
    -DKARVO_BUILD_BENCH=OFF >/dev/null
  cmake --build "$1" --parallel "$jobs" --target "${targets[@]}"
}

asan="$root/build-asan"
configure "$asan" address,undefined
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0
# Quitting ends the process from inside a call on purpose, so what that call's callers hold is never
# freed: that one test runs without the leak check.
exits_mid_call='DispatcherTest.QuitAppEndsTheProcessWithZeroAndIsNeverAnswered'
(cd "$asan" && ctest --output-on-failure --parallel "$jobs" --timeout 900 -E "^(tembrivol_gui_tests|$exits_mid_call)\$")
(cd "$asan" && ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 ctest --output-on-failure --timeout 900 -R "^$exits_mid_call\$")

