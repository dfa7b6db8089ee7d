// Before a switch touches a file, the index must stop vouching for it: a switch stopped part way can
// leave a file holding the other commit's bytes with the size and modification second the index
// remembers, and only reading the file tells them apart.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "karvo/paths.hpp"
#include "karvo/status.hpp"
#include "karvo/switch.hpp"
#include "support/test_repository.hpp"
#include "switch/index_withdrawal.hpp"

namespace karvo {
namespace {

// Long past, so that no file counts as changed in the second the index was written.
constexpr time_t kOldSecond = 1'600'000'000;

class IndexWithdrawalTest : public ::testing::Test {
protected:
    void SetUp() override {
        write_old("a.txt", "one!");
        write_old("dir/b.txt", "uno!");
        auto id = create_commit(t.repo(), "base", "tester");
        ASSERT_TRUE(id) << id.error().diagnostic();
        base = *id;
    }

    // Writes the file and gives it the old modification second: what a restore of a stored file
    // of the same size leaves.
    void write_old(std::string_view relative, std::string_view bytes) const {
        t.write(relative, bytes);
        const struct timespec times[2] = {{0, UTIME_OMIT}, {kOldSecond, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (t / relative).c_str(), times, 0), 0);
    }

    void withdraw(std::initializer_list<std::string_view> relative) const {
        switching::SwitchPlan plan;
        for (const auto path : relative) plan.writes.push_back((t / path).string());
        auto withdrawn = switching::withdraw_index_entries(t.repo(), plan);
        ASSERT_TRUE(withdrawn) << withdrawn.error().diagnostic();
    }

    std::set<std::string> changed() const {
        auto changes = need_commit(t.repo());
        EXPECT_TRUE(changes) << changes.error().diagnostic();
        std::set<std::string> paths;
        if (!changes) return paths;
        for (const auto& [path, status] : changes->shown) paths.insert(path.substr(t.workdir().string().size() + 1));
        return paths;
    }

    test::TestRepository t;
    std::string base;
};

TEST_F(IndexWithdrawalTest, WithdrawnFilesAreReadAgainUntilASwitchFinishes) {
    // The trap: same size, same second, other bytes. The index alone cannot see it.
    write_old("a.txt", "two!");
    ASSERT_EQ(changed(), std::set<std::string>{}) << "the fixture no longer fools the index";

    withdraw({"a.txt"});
    EXPECT_EQ(changed(), std::set<std::string>{"a.txt"});

    // A second switch stopped part way keeps what the first one withdrew, and adds its own.
    write_old("dir/b.txt", "dos!");
    withdraw({"dir/b.txt"});
    EXPECT_EQ(changed(), (std::set<std::string>{"a.txt", "dir/b.txt"}));

    // A finished switch restores the files and the index's word: the record is gone.
    auto switched = switch_commit(t.repo(), base);
    ASSERT_TRUE(switched) << switched.error().diagnostic();
    EXPECT_EQ(test::read_file(t / "a.txt"), "one!");
    EXPECT_EQ(test::read_file(t / "dir/b.txt"), "uno!");
    EXPECT_FALSE(std::filesystem::exists(paths::index_withdrawals_path(t.repo())));
    EXPECT_EQ(changed(), std::set<std::string>{});
}

TEST_F(IndexWithdrawalTest, ACommitAfterAStoppedSwitchRecordsTheBytesOnDisk) {
    write_old("a.txt", "two!");
    withdraw({"a.txt"});
    auto id = create_commit(t.repo(), "after a stopped switch", "tester");
    ASSERT_TRUE(id) << id.error().diagnostic();
    // Back to the base: the file must come back with the base's bytes, which only happens when the
    // commit stored "two!" for it rather than the id the index remembered.
    auto switched = switch_commit(t.repo(), base);
    ASSERT_TRUE(switched) << switched.error().diagnostic();
    EXPECT_EQ(test::read_file(t / "a.txt"), "one!");
    switched = switch_commit(t.repo(), *id);
    ASSERT_TRUE(switched) << switched.error().diagnostic();
    EXPECT_EQ(test::read_file(t / "a.txt"), "two!");
}

}  // namespace
}  // namespace karvo
