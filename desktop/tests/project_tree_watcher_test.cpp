// Recursive folder watching with a debounce: a burst of changes anywhere below the folder gives one
// notice once the folder is quiet, folders made later are watched too, and a stopped watch is quiet.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "services/project_tree_watcher.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol::services {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool wait_for(const std::atomic<int>& count, int at_least, std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (count < at_least) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(ProjectTreeWatcher, ABurstOfChangesBelowTheFolderGivesOneNoticeAfterTheQuietSpell) {
    karvo::test::TempDir temp;
    fs::create_directories(temp / "project/a/b");
    std::atomic<int> notices = 0;
    auto watcher = ProjectTreeWatcher::start(temp / "project", true, 200ms, [&] {
        ++notices;
        return true;
    });
    ASSERT_TRUE(watcher) << watcher.error();

    for (int i = 0; i < 5; ++i) {
        karvo::test::write_file(temp / "project/a/b" / ("f" + std::to_string(i)), "x");
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(wait_for(notices, 1));
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(notices, 1);

    // A folder made now is watched as well, and so is one inside it.
    fs::create_directories(temp / "project/new/inner");
    ASSERT_TRUE(wait_for(notices, 2));
    std::this_thread::sleep_for(300ms);
    karvo::test::write_file(temp / "project/new/inner/late.txt", "x");
    EXPECT_TRUE(wait_for(notices, 3));

    // A move out of the folder counts as a change.
    fs::rename(temp / "project/a", temp / "moved-away");
    EXPECT_TRUE(wait_for(notices, 4));

    watcher->reset();
    const int before = notices;
    karvo::test::write_file(temp / "project/after-stop.txt", "x");
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(notices, before);
}

TEST(ProjectTreeWatcher, EndsByItselfWhenItsListenerIsGoneAndRefusesAMissingFolder) {
    karvo::test::TempDir temp;
    fs::create_directories(temp / "project");
    auto watcher = ProjectTreeWatcher::start(temp / "project", true, 10ms, [] { return false; });
    ASSERT_TRUE(watcher);
    karvo::test::write_file(temp / "project/x", "x");
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!(*watcher)->ended() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE((*watcher)->ended());
    EXPECT_FALSE(ProjectTreeWatcher::start(temp / "missing", true, 10ms, [] { return true; }));
}

}  // namespace
}  // namespace tembrivol::services
