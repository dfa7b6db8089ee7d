/*
 * Checks how the log level and log folder are read and set, and which files a clean-up by age
 * removes. Each test works in its own AppHome, whose folders and variables stand in for the
 * user's. Setting a level touches two places, the process variable and the `.log.dat` store;
 * reading it back consults the store. The clean-up tests give files chosen ages through their
 * modification time, then compare what is left in the folder.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <limits>
#include <set>

#include "base/env.hpp"
#include "base/logging.hpp"
#include "commands/log_settings.hpp"
#include "support/app_home.hpp"

namespace tembrivol::commands {
namespace {

namespace fs = std::filesystem;
using karvo::test::read_file;
using karvo::test::write_file;
using test::AppHome;
using test::set_mtime;

constexpr time_t kDay = 86400;

time_t now_seconds() { return ::time(nullptr); }

// The answer falls back to "error" without reporting a failure: a missing, empty, cut-off or
// wrongly shaped store still yields a level. A text under the key is passed on as it stands, even
// one that is no level name.
TEST(LogLevel, ReadsErrorUnlessTheStoreHoldsATextUnderTheFilterName) {
    AppHome env;
    const fs::path store = env.app_dir() / ".log.dat";
    struct Case {
        std::optional<std::string> content;
        std::string expected;
    };
    const Case cases[] = {
        {std::nullopt, "error"},
        {R"({"KARVO_LOG":"trace"})", "trace"},
        {R"({"KARVO_LOG":"chatty"})", "chatty"},  // not checked
        {R"({"KARVO_LOG":3})", "error"},
        {R"({"KARVO_LOG":null})", "error"},
        {R"({"other":"debug"})", "error"},
        {R"(["KARVO_LOG","debug"])", "error"},
        {R"({"KARVO_LOG":"debug")", "error"},
        {"", "error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.value_or("<no file>"));
        std::error_code ec;
        // Each row starts without a store, so it cannot read what the row before it wrote.
        fs::remove(store, ec);
        if (c.content) write_file(store, *c.content);
        auto level = get_log_level();
        ASSERT_TRUE(level) << level.error();
        EXPECT_EQ(*level, nlohmann::json(c.expected));
    }
}

TEST(LogLevel, SetStoresTheOneKeySetsTheVariableAndPrints) {
    AppHome env;
    env.vars().set(karvo::log::kFilterVariable, "error");
    // The extra key shows that the store is replaced as a whole and not merged: after the call the
    // file holds the one key and "stale" is gone.
    write_file(env.app_dir() / ".log.dat", R"({"KARVO_LOG":"warn","stale":true})");
    testing::internal::CaptureStdout();
    auto answer = set_log_level("debug");
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, nlohmann::json(nullptr));
    EXPECT_EQ(read_file(env.app_dir() / ".log.dat"), R"({"KARVO_LOG":"debug"})");
    EXPECT_EQ(karvo::env::get(karvo::log::kFilterVariable), "debug");
    EXPECT_EQ(printed, "set_log_level debug\n");
    EXPECT_EQ(get_log_level(), nlohmann::json("debug"));
}

// Pins the order inside set_log_level: the variable is set first and the store written second, and
// a failed write does not put the old variable back.
TEST(LogLevel, AFailedSaveIsAnsweredButTheVariableIsAlreadySet) {
    AppHome env(false);  // no application data folder on disk
    env.vars().set(karvo::log::kFilterVariable, "error");
    testing::internal::CaptureStdout();
    auto answer = set_log_level("info");
    // The printed text is dropped, but the capture must still be ended, because googletest allows
    // one stdout capture at a time.
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "No such file or directory (os error 2)");
    EXPECT_EQ(karvo::env::get(karvo::log::kFilterVariable), "info");
}

TEST(LogLevel, TextsTheEnvironmentCannotHoldAreRefusedWithoutChange) {
    AppHome env;
    env.vars().set(karvo::log::kFilterVariable, "warn");
    env.vars().set("LOG_DIR", "/before");
    // The length is given because a string built from the bare literal would stop at the NUL and
    // hold just "de", which the environment could store.
    const std::string with_nul("de\0bug", 6);
    auto level = set_log_level(with_nul);
    ASSERT_FALSE(level);
    EXPECT_EQ(level.error(), "log level contains a NUL character");
    EXPECT_EQ(karvo::env::get(karvo::log::kFilterVariable), "warn");
    // The refusal comes before both effects, so neither the variable nor the store changes.
    EXPECT_FALSE(fs::exists(env.app_dir() / ".log.dat"));
    auto dir = set_log_dir(with_nul);
    ASSERT_FALSE(dir);
    EXPECT_EQ(dir.error(), "log folder contains a NUL character");
    EXPECT_EQ(karvo::env::get("LOG_DIR"), "/before");
}

TEST(LogFolder, SetLogDirOnlySetsTheVariableAndGetLogDirNamesTheLibrarysFolder) {
    AppHome env;
    env.vars().unset("LOG_DIR");
    EXPECT_EQ(set_log_dir("/var/somewhere"), nlohmann::json(nullptr));
    EXPECT_EQ(karvo::env::get("LOG_DIR"), "/var/somewhere");
    // The answer is derived from the home folder and not from LOG_DIR, although that variable was
    // set two steps earlier.
    EXPECT_EQ(get_log_dir(), nlohmann::json((env.home() / ".karvo/logs").string()));
    EXPECT_FALSE(fs::exists(env.home() / ".karvo")) << "the folder is neither created nor tested";
}

TEST(LogFolder, GetLogDirRefusesAFolderThatIsNotUtf8) {
    AppHome env;
    // The byte 0xff occurs in no valid UTF-8 text, so the folder built from HOME cannot be
    // answered as a JSON string.
    env.vars().set("HOME", (env.root() / "h\xff").string());
    auto dir = get_log_dir();
    ASSERT_FALSE(dir);
    EXPECT_EQ(dir.error(), "path contains invalid UTF-8 characters");
}

class CleanupLogFiles : public testing::Test {
protected:
    fs::path logs() const { return env_.home() / ".karvo/logs"; }
    // A log file whose last write was `age` seconds ago.
    void log_file(const std::string& name, time_t age) {
        // The write has to come first, since writing sets the modification time to now and would
        // undo the chosen age.
        write_file(logs() / name, "records");
        set_mtime(logs() / name, now_seconds() - age);
    }
    // A set is compared because the order of directory iteration is unspecified.
    std::set<std::string> remaining() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(logs())) names.insert(e.path().filename().string());
        return names;
    }

    AppHome env_;
};

TEST_F(CleanupLogFiles, RemovesExactlyTheFilesOlderThanTheCutOff) {
    struct Case {
        std::uint64_t days;
        std::set<std::string> expected;
    };
    // The second number is the largest count of days whose seconds fit a signed 64-bit value:
    // 106751991167300 * 86400 = 9223372036854720000, and one more day overflows. The first row
    // overflows outright; both must mean "remove nothing". With 2 days the cut-off is 172800
    // seconds ago, so the three-day file (259200) goes and the one-day file stays.
    const Case cases[] = {
        {std::numeric_limits<std::uint64_t>::max(),
         {"karvo.log.now", "karvo.log.1d", "karvo.log.3d", "karvo.log.future"}},
        {106751991167300ULL, {"karvo.log.now", "karvo.log.1d", "karvo.log.3d", "karvo.log.future"}},
        {2, {"karvo.log.now", "karvo.log.1d", "karvo.log.future"}},
        {0, {"karvo.log.future"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        fs::remove_all(logs());
        // One second of age puts this file before the cut-off of the 0-day row, which is the
        // present moment.
        log_file("karvo.log.now", 1);
        log_file("karvo.log.1d", kDay);
        log_file("karvo.log.3d", 3 * kDay);
        // A negative age gives a last write one day ahead, so the file outlives even a cut-off of
        // 0 days.
        log_file("karvo.log.future", -kDay);
        auto answer = cleanup_log_files(c.days);
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(*answer, nlohmann::json(nullptr));
        EXPECT_EQ(remaining(), c.expected);
    }
}

// The link was made a moment ago and its target is ten days old. That the link goes with a cut-off
// of 2 days shows that age is read through the link, while removal acts on the link itself.
TEST_F(CleanupLogFiles, RemovesAnOldLinkButNeverWhatItPointsTo) {
    write_file(env_.root() / "elsewhere.txt", "user data");
    set_mtime(env_.root() / "elsewhere.txt", now_seconds() - 10 * kDay);
    fs::create_directories(logs());
    fs::create_symlink(env_.root() / "elsewhere.txt", logs() / "link.log");
    ASSERT_TRUE(cleanup_log_files(2));
    // The status of the link itself is asked; a plain exists() follows links and would report a
    // left-over dangling link as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(logs() / "link.log")));
    EXPECT_EQ(read_file(env_.root() / "elsewhere.txt"), "user data");
}

TEST_F(CleanupLogFiles, FailsWithTheSystemsTextForAMissingFolderOrAnOldSubfolder) {
    auto missing = cleanup_log_files(2);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");

    // The folder is empty, so a call that also removes empty folders would delete it without
    // complaint. The expected error shows that entries are unlinked as files and that an old
    // folder ends the clean-up with a failure.
    fs::create_directories(logs() / "old-folder");
    set_mtime(logs() / "old-folder", now_seconds() - 5 * kDay);
    auto folder = cleanup_log_files(2);
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), "Is a directory (os error 21)");
    EXPECT_TRUE(fs::is_directory(logs() / "old-folder"));
}

}  // namespace
}  // namespace tembrivol::commands
