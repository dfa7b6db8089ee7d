#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "commands/process_exit.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol::commands {
namespace {

TEST(ProcessExit, EndsAtOnceWithTheCodeUnderARunningThreadAndKeepsWhatWasPrinted) {
    karvo::test::TempDir dir;
    const auto out = dir / "stdout.txt";
    EXPECT_EXIT(
        {
            if (std::freopen(out.c_str(), "w", stdout) == nullptr) std::abort();
            std::atexit([] { std::fputs("exit handlers ran\n", stdout); });
            // Joining this thread would never end: the process must not wait for it.
            std::jthread busy([] {
                for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
            });
            std::fputs("set_log_level debug\n", stdout);  // still in the stream's buffer
            end_process_now(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(karvo::test::read_file(out), "set_log_level debug\n");
}

}  // namespace
}  // namespace tembrivol::commands
