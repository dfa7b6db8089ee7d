/*
 * Tests WorkerPool on its own and then as the executor behind CommandDispatcher. The first two
 * tests submit tasks directly and let the pool's destructor, at the end of an inner scope, finish
 * them before the counters are read. The last sends 300 calls of four kinds through the dispatcher
 * and checks each call's answer, along with the threads used. State that tasks touch is declared
 * before the pool, so it outlives the workers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>

#include "commands/dispatcher.hpp"
#include "commands/worker_pool.hpp"
#include "support/command_fakes.hpp"

namespace tembrivol::commands {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

TEST(WorkerPool, RunsTasksAtTheSameTimeOffTheCallingThread) {
    constexpr int kThreads = 3;
    std::atomic<int> arrived{0};
    std::atomic<int> met{0};
    std::atomic<bool> on_caller{false};
    const auto caller = std::this_thread::get_id();
    {
        WorkerPool pool(kThreads);
        for (int i = 0; i < kThreads; ++i) {
            pool.submit([&] {
                if (std::this_thread::get_id() == caller) on_caller = true;
                ++arrived;
                // Each task waits for the others: only a pool that runs them side by side lets
                // all of them meet.
                const auto deadline = std::chrono::steady_clock::now() + 10s;
                // The deadline turns a pool that runs tasks one by one into a failed check instead
                // of a hang. With a single thread the first two tasks would time out, the third
                // would see arrived at 3, and met would end at 1, not 3.
                while (arrived < kThreads && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(1ms);
                }
                if (arrived == kThreads) ++met;
            });
        }
    }
    EXPECT_EQ(met, kThreads);
    EXPECT_FALSE(on_caller);
}

TEST(WorkerPool, DestructionRunsEveryTaskGivenAndSurvivesATaskThatThrows) {
    std::atomic<int> ran{0};
    std::atomic<bool> release{false};
    {
        // With one thread, the first task holds the worker until release is set, so the throwing
        // task and the 100 counting tasks are still queued at that point. Reaching 100 shows that
        // the worker outlived the exception and that destruction drained the queue.
        WorkerPool pool(1);
        pool.submit([&] {
            while (!release) std::this_thread::sleep_for(1ms);
        });
        pool.submit([] { throw std::runtime_error("escaped"); });
        for (int i = 0; i < 100; ++i) pool.submit([&] { ++ran; });
        release = true;
    }
    EXPECT_EQ(ran, 100);
}

TEST(WorkerPool, DrivesTheDispatcherSoThatEveryCallIsAnsweredOnceOffTheMainThread) {
    test::WorkLog work;
    test::FakeBodies bodies{work};
    test::FakeShell shell{work};
    bodies.behaviour = [](const std::string& method) -> CommandAnswer {
        if (method == "switch_commit") throw std::runtime_error("switch failed");
        return json(method);
    };
    constexpr int kCalls = 300;
    // Held by pointer so that each log keeps its address while the vector grows and workers are
    // already answering earlier calls.
    std::vector<std::unique_ptr<test::AnswerLog>> logs;
    {
        WorkerPool pool(4);
        CommandDispatcher dispatcher{bodies, shell, pool};
        for (int i = 0; i < kCalls; ++i) {
            logs.push_back(std::make_unique<test::AnswerLog>());
            const std::string dir = "/d" + std::to_string(i);
            switch (i % 4) {
                case 0:
                    dispatcher.dispatch_command({"need_commit", {{"directory", dir}}, "main"},
                                                logs.back()->responder());
                    break;
                case 1:
                    dispatcher.dispatch_command({"switch_commit", {{"directory", dir}, {"commitHash", "c"}}, "main"},
                                                logs.back()->responder());
                    break;
                case 2:
                    // Leaves out message on purpose, so this call fails while its arguments are
                    // decoded.
                    dispatcher.dispatch_command({"commit", {{"directory", dir}}, "main"}, logs.back()->responder());
                    break;
                case 3:
                    dispatcher.dispatch_command({"get_log_dir", json::object(), "main"}, logs.back()->responder());
                    break;
            }
        }
        // Waits while the dispatcher still exists; it is declared after the pool and so is
        // destroyed first.
        for (const auto& log : logs) ASSERT_TRUE(log->wait_for(1));
    }
    std::set<std::thread::id> worker_threads;
    for (const auto& record : work.records()) {
        // get_log_dir is left out because it runs on the calling thread, as its answer's thread
        // confirms below.
        if (record.call.at(0) != "get_log_dir") worker_threads.insert(record.thread);
    }
    EXPECT_FALSE(worker_threads.contains(std::this_thread::get_id()));
    for (int i = 0; i < kCalls; ++i) {
        const auto answers = logs[i]->answers();
        // wait_for(1) was only a lower bound. The pool is gone by now, so a second answer from a
        // worker would already be counted here.
        ASSERT_EQ(answers.size(), 1u) << i;
        switch (i % 4) {
            case 0: EXPECT_EQ(answers[0].value, json("need_commit")); break;
            // The text of the exception thrown in the body becomes the answer.
            case 1: EXPECT_EQ(answers[0].value, json("switch failed")); break;
            case 2:
                EXPECT_EQ(answers[0].value, json("invalid args `message` for command `commit`: command commit "
                                                 "missing required key message"));
                break;
            case 3: EXPECT_EQ(answers[0].thread, std::this_thread::get_id()); break;
        }
    }
}

}  // namespace
}  // namespace tembrivol::commands
