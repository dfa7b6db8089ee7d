#!/usr/bin/env bash
# Builds the library's and the command layer's tests (and the headless driver they start) in two
# more build trees with clang (scripts/build_trees.sh) and runs them there: every test under
# AddressSanitizer with UndefinedBehaviorSanitizer, then the tests that run threads or processes at
# once under ThreadSanitizer. The benchmarks and the windowed interface are left out of both trees.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build_trees.sh"
targets=(karvo_tests tembrivol_tests tembrivol-driver)

asan="$asan_tree"
configure_asan_tree
cmake --build "$asan" --parallel "$jobs" --target "${targets[@]}"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0
# Quitting ends the process from inside a call on purpose, so what that call's callers hold is never
# freed: that one test runs without the leak check.
exits_mid_call='DispatcherTest.QuitAppEndsTheProcessWithZeroAndIsNeverAnswered'
(cd "$asan" && ctest --output-on-failure --parallel "$jobs" --timeout 900 -E "^(tembrivol_gui_tests|tembrivol_gui_view_tests|tembrivol_gui_mini_window_tests|tembrivol_gui_list_tests|tembrivol_gui_window_manager_tests|tembrivol_display_backend_test|$exits_mid_call)\$")
(cd "$asan" && ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 ctest --output-on-failure --timeout 900 -R "^$exits_mid_call\$")

# oneTBB's work runs on the calling thread in this tree (karvo/sanitizer/tbb_on_calling_thread.cpp),
# so what is checked here is the project's own threads and processes: commits, switches, rewords,
# deletions, status checks and comparisons from several threads and two driver processes on one
# repository, the lock and exclusive-create races, logging from many threads, the worker pool and
# the dispatcher, processes killed mid-work. Tests that only run on one thread are left to the
# stage above. The drivers inherit TSAN_OPTIONS (tests/support/driver_client.cpp), so a report in a
# driver halts it and fails its test.
# Each suite with the file that holds it: the tree compiles only those files into its test programs.
concurrent_karvo='Blake3Hex.*:CreateFileAtomically.*:LockTest.*:Logging.*:StatusCommitTest.*:CrashSafetyTest.*:IndexFileTest.AKill*:SwitchKillTest.*:RewriteKillTest.*:ConcurrentOperations.*'
concurrent_karvo_files=(digest_test.cpp exclusive_create_test.cpp lock_test.cpp logging_test.cpp
  status_commit_test.cpp crash_safety_test.cpp index_test.cpp switch_kill_test.cpp rewrite_kill_test.cpp
  concurrent_operations_test.cpp)
# ProcessExit's death test reads a file its forked child writes, which a child started anew (below)
# never names; it has no second thread that touches anything.
concurrent_commands='DriverLoad.*:DriverEndToEnd.*:WorkerPool.*:DispatcherTest.*:ProjectRegistry.*:ProjectTreeWatcher.*'
concurrent_commands_files=(driver_load_test.cpp driver_end_to_end_test.cpp worker_pool_test.cpp
  dispatcher_test.cpp project_registry_test.cpp project_tree_watcher_test.cpp)
tsan="$tsan_tree"
configure_tsan_tree "${concurrent_karvo_files[@]}" "${concurrent_commands_files[@]}"
cmake --build "$tsan" --parallel "$jobs" --target "${targets[@]}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/sanitizers/tsan.supp"
timeout 900 "$tsan/karvo/tests/karvo_tests" --gtest_filter="$concurrent_karvo"
# Death tests start the program anew rather than fork it: ThreadSanitizer cannot start threads in a
# child forked from a threaded process.
timeout 900 "$tsan/desktop/tembrivol_tests" --gtest_death_test_style=threadsafe --gtest_filter="$concurrent_commands"
