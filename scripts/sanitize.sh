#!/usr/bin/env bash
# Builds the library's and the command layer's tests (and the headless driver they start) in two
# more build trees with clang (scripts/build_trees.sh) and runs them there: every test under
# AddressSanitizer with UndefinedBehaviorSanitizer, then under ThreadSanitizer. The benchmarks and
# the windowed interface are left out of both trees.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build_trees.sh"
targets=(karvo_tests tembrivol_tests tembrivol-driver)
# The window tests, which neither tree builds.
windowed='tembrivol_gui_tests|tembrivol_gui_view_tests|tembrivol_gui_mini_window_tests|tembrivol_gui_list_tests|tembrivol_gui_window_manager_tests|tembrivol_display_backend_test'

asan="$asan_tree"
configure_asan_tree
cmake --build "$asan" --parallel "$jobs" --target "${targets[@]}"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0
# Quitting ends the process from inside a call on purpose, so what that call's callers hold is never
# freed: that one test runs without the leak check.
exits_mid_call='DispatcherTest.QuitAppEndsTheProcessWithZeroAndIsNeverAnswered'
(cd "$asan" && ctest --output-on-failure --parallel "$jobs" --timeout 900 -E "^($windowed|$exits_mid_call)\$")
(cd "$asan" && ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 ctest --output-on-failure --timeout 900 -R "^$exits_mid_call\$")

# Every test again under ThreadSanitizer, with oneTBB built with it (scripts/instrumented_tbb.sh):
# the library's pool work runs on real worker threads, beside the project's own threads and
# processes, so a race inside a parallel loop shows as well as one between two commands. The drivers
# inherit TSAN_OPTIONS (tests/support/driver_client.cpp), so a report in a driver halts it and fails
# its test. Death tests start the program anew rather than fork it: ThreadSanitizer cannot start
# threads in a child forked from a threaded process.
# Left out: ProcessExit's death test reads a file its forked child writes, which a child started
# anew never names; the updater's and the file manager launch's tests hand strings to GLib's own
# threads, whose library is not instrumented, so each hand-off shows as a race.
tsan="$tsan_tree"
configure_tsan_tree
cmake --build "$tsan" --parallel "$jobs" --target "${targets[@]}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
if symbolizer=$(command -v llvm-symbolizer); then
  TSAN_OPTIONS="$TSAN_OPTIONS:external_symbolizer_path=$(readlink -f "$symbolizer")"
fi
left_out='ProcessExit\..*|UpdaterTest\..*|ContextMenuLaunch\..*'
(cd "$tsan" && GTEST_DEATH_TEST_STYLE=threadsafe ctest --output-on-failure --parallel "$jobs" --timeout 900 \
  -E "^($windowed|$left_out)\$")
