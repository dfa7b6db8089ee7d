// Switches that cannot be done whole are refused before anything is touched: the answer is an error
// naming the path, the project (its metadata included) and everything outside it stay as they were.
// Each switch runs in a child process that first gives up root, since root passes permission checks.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "base/env.hpp"
#include "karvo/open.hpp"
#include "karvo/status.hpp"
#include "karvo/switch.hpp"
#include "support/folder_state.hpp"
#include "support/fresh_process.hpp"
#include "support/test_repository.hpp"
#include "support/without_root.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWorkdirVariable = "KARVO_REFUSAL_WORKDIR";
constexpr const char* kTargetVariable = "KARVO_REFUSAL_TARGET";

// The child is this program started again and shares no memory with its parent, so the project and
// the commit id reach it through the environment.
TEST(SwitchRefusalChild, DISABLED_SwitchWithoutRoot) {
    const auto workdir = env::get(kWorkdirVariable);
    const auto target = env::get(kTargetVariable);
    if (!workdir || !target || !test::is_fresh_child()) GTEST_SKIP() << "only run by the switch refusal test";
    // The parent folder is opened up because both the project and its sibling "outside" lie in it.
    // The privileges go before the repository is opened, so the whole switch, its reading of
    // metadata included, runs without root.
    ASSERT_TRUE(test::give_up_root(fs::path(*workdir).parent_path()));
    auto repo = open_repository(*workdir, false);
    ASSERT_TRUE(repo) << repo.error().diagnostic();
    const auto result = switch_commit(*repo, *target);
    // A refusal does not fail the child's test. Its text goes to the parent, which compares it; a
    // switch that went through sends "success" and fails there.
    test::write_child_output(result ? std::string("success") : result.error().display());
}

// Content of every entry below `folder`; folders by name only (the lock file that the refused switch
// takes and gives back touches the metadata folder's time, nothing else).
std::map<std::string, std::string> state_of(const fs::path& folder) {
    std::map<std::string, std::string> state;
    // A folder's value may carry more after "<dir>"; cutting it off leaves only the fact that the
    // folder exists.
    for (const auto& [path, value] : test::snapshot(folder)) state[path] = value.starts_with("<dir>") ? "<dir>" : value;
    return state;
}

// The flags given replace the present set, so passing 0 takes a mark off again. False means that
// the marks cannot be set here, which the cases below turn into a skip.
bool set_flags(const fs::path& path, int flags) {
    // Opened for reading only, because an immutable file cannot be opened for writing and its mark
    // must still come off.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    const bool done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

struct Refusal {
    const char* what;
    // Makes the folder differ from `target` so that the switch must pass through the obstacle;
    // returns the path the answer must name, or "" when the obstacle cannot be made here.
    std::function<std::string(test::TestRepository& t, const fs::path& outside)> arrange;
    // Runs once the child has ended. An immutable file, or one in an append-only folder, cannot be
    // deleted, so such marks must be gone before the project can be removed.
    std::function<void(test::TestRepository& t)> tidy = [](test::TestRepository&) {};
};

TEST(SwitchRefusalTest, WhatCannotBeSwitchedWholeIsRefusedBeforeAnythingIsTouched) {
    const std::vector<Refusal> refusals = {
        {"a folder that refuses changes to its entries",
         [](test::TestRepository& t, const fs::path&) {
             ::chmod((t / "locked").c_str(), 0);
             return t.key("locked/a.txt");
         },
         [](test::TestRepository& t) { ::chmod((t / "locked").c_str(), 0755); }},
        {"a link to an outside folder where the commit has a folder",
         [](test::TestRepository& t, const fs::path& outside) {
             fs::remove_all(t / "docs");
             test::write_file(outside / "mine.txt", "outside, not the project's");
             // The outside folder also has a readme.txt, so a switch that followed the link to
             // restore docs/readme.txt would overwrite that one, and the comparison of the outside
             // folder would show it.
             fs::create_directory_symlink(outside, t / "docs");
             return t.key("docs");
         }},
        {"a link to an outside file where the commit has a file",
         [](test::TestRepository& t, const fs::path& outside) {
             t.remove("top.txt");
             // Writing through this link would change the outside file's text.
             fs::create_symlink(outside / "readme.txt", t / "top.txt");
             return t.key("top.txt");
         }},
        {"a link in a folder where the commit has a file, which the folder cannot give way to",
         [](test::TestRepository& t, const fs::path& outside) {
             t.remove("top.txt");
             test::write_file(t / "top.txt/deeper/inside.txt", "a folder in the file's place");
             // The link lies two levels down, yet the answer must name top.txt, the path that the
             // commit wants back as a file.
             fs::create_directory_symlink(outside, t / "top.txt/deeper/outside");
             return t.key("top.txt");
         }},
        {"a file marked immutable",
         [](test::TestRepository& t, const fs::path&) {
             if (!set_flags(t / "top.txt", FS_IMMUTABLE_FL)) return std::string();
             return t.key("top.txt");
         },
         [](test::TestRepository& t) { set_flags(t / "top.txt", 0); }},
        {"a folder marked append-only, whose files cannot be replaced",
         [](test::TestRepository& t, const fs::path&) {
             // An append-only folder still accepts new entries but lets none be removed or renamed
             // over, so being able to create a file in it does not show that the switch can be
             // done.
             if (!set_flags(t / "docs", FS_APPEND_FL)) return std::string();
             return t.key("docs/readme.txt");
         },
         [](test::TestRepository& t) { set_flags(t / "docs", 0); }},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        test::TestRepository t;
        const fs::path outside = t.workdir().parent_path() / "outside";
        fs::create_directories(outside);
        test::write_file(outside / "readme.txt", "outside");
        t.write("top.txt", "target");
        t.write("docs/readme.txt", "target");
        t.write("locked/a.txt", "target");
        auto target = create_commit(t.repo(), "target", "t");
        ASSERT_TRUE(target) << target.error().diagnostic();
        // The new texts have 18 bytes against 6 for "target", so these files differ from the
        // target by size alone, whatever their times are.
        t.write("top.txt", "now, a longer text");
        t.write("docs/readme.txt", "now, a longer text");
        t.write("locked/a.txt", "now, a longer text");
        // The target lacks this file, so a switch would have to remove it. Finding it afterwards
        // shows that no removal came before the refusal.
        t.write("extra.txt", "only now");
        ASSERT_TRUE(create_commit(t.repo(), "now", "t"));
        t.write("ignored.bak", "ignored");

        const std::string named = refusal.arrange(t, outside);
        if (named.empty()) {
            std::printf("skipped (not possible here): %s\n", refusal.what);
            continue;
        }
        // Taken after the obstacle is in place, so the obstacle counts as part of what must stay.
        const auto project_before = state_of(t.workdir());
        const auto outside_before = state_of(outside);
        test::FreshProcess child("SwitchRefusalChild.DISABLED_SwitchWithoutRoot",
                                 {{kWorkdirVariable, t.workdir().string()}, {kTargetVariable, *target}}, 60);
        const auto outcome = child.wait();
        // Comes before the checks, and these do not end the test on failure, so the marks are off
        // whatever the outcome.
        refusal.tidy(t);
        EXPECT_TRUE(outcome.passed()) << outcome.description();
        EXPECT_EQ(outcome.output, "insufficient permissions to access " + named);
        EXPECT_EQ(state_of(t.workdir()), project_before);
        EXPECT_EQ(state_of(outside), outside_before);
        EXPECT_EQ(test::read_file(t / "ignored.bak"), "ignored");
        EXPECT_EQ(test::read_file(t / "extra.txt"), "only now") << "nothing was removed";
    }
}

// A restored file that replaces one in the folder keeps that file's permission bits.
TEST(SwitchRefusalTest, ARestoredFileKeepsThePermissionsOfTheFileItReplaces) {
    // The modes are set after both commits, so neither commit can have recorded them: 0750 and
    // 0600 can only come from the files being replaced.
    test::TestRepository t;
    t.write("run.sh", "echo one");
    t.write("private.txt", "one");
    auto first = create_commit(t.repo(), "first", "t");
    ASSERT_TRUE(first);
    t.write("run.sh", "echo two, longer");
    t.write("private.txt", "two, longer");
    ASSERT_TRUE(create_commit(t.repo(), "second", "t"));
    ::chmod((t / "run.sh").c_str(), 0750);
    ::chmod((t / "private.txt").c_str(), 0600);
    ASSERT_TRUE(switch_commit(t.repo(), *first));
    struct ::stat st {};
    ASSERT_EQ(::stat((t / "run.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    ASSERT_EQ(::stat((t / "private.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The old text is back, so the file really was restored and did not keep its mode merely by
    // being left alone.
    EXPECT_EQ(test::read_file(t / "private.txt"), "one");
}

}  // namespace
}  // namespace karvo
