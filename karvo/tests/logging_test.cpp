/*
 * Installs logging set-ups with init_logging, writes records and spans through the macros, and
 * compares the day's file under the home folder byte by byte. The filter variable is read when a
 * set-up is installed, so tests set the environment first and call init_logging after. A set-up
 * belongs to the thread that made it and lasts as long as its guard; the newest one on a thread
 * receives the records. Time comes from a replaceable clock, which keeps the expected timestamps
 * and file names fixed. The last two tests check the folder choice and the time text alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/env.hpp"
#include "base/logging.hpp"
#include "logging/clock.hpp"
#include "logging/layout.hpp"
#include "logging/log_folder.hpp"
#include "support/log_capture.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

// An argument that counts how often it is formatted, which shows whether a record's text was built
// at all. The int is borrowed and must outlive the record.
struct CountsFormatting {
    int* count;
};

template <>
struct fmt::formatter<CountsFormatting> : fmt::formatter<std::string_view> {
    // format() is const and gets the value by copy, so the count goes through the pointer to reach
    // the test's variable.
    auto format(CountsFormatting value, fmt::format_context& ctx) const {
        ++*value.count;
        return fmt::formatter<std::string_view>::format("x", ctx);
    }
};

namespace karvo::log {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace std::chrono_literals;

constexpr const char* kTarget = "karvo::karvo_lib::index";

// A record with one field at a known line; returns that line.
int log_sample(Level level, std::string_view target = kTarget) {
    // The macro call must stay on the very next line: the record carries that line's number, and
    // tests compare it with the value returned here.
    const int line = __LINE__ + 1;
    KARVO_LOG_FIELDS(level, target, "broken", {{"path", "\"a b\""}});
    return line;
}

// The source line as the layout prints it. The path is spelled out, so moving or renaming this
// source changes what the tests must expect.
std::string at_line(int line) { return fmt::format("    at karvo/tests/logging_test.cpp:{}\n", line); }

class Logging : public ::testing::Test {
protected:
    // Starts each test from the default filter and plain text. Tests that want a filter or colours
    // change the variables before they call init_logging.
    void SetUp() override {
        use_home(root_ / "home");
        vars_.unset(kFilterVariable);
        vars_.set("NO_COLOR", "1");
    }

    // Sets both because USERPROFILE is preferred to HOME; setting HOME alone would leave a value
    // from the surrounding environment in charge.
    void use_home(const fs::path& home) {
        vars_.set("USERPROFILE", home.string());
        vars_.set("HOME", home.string());
    }
    fs::path logs() const { return root_ / "home/.karvo/logs"; }
    fs::path day_file(const char* date) const { return logs() / (std::string("karvo.log.") + date); }

    // The order of these members matters: root_ is built from temp_, and clock_ reads now_, so it
    // is declared after now_ and destroyed before it.
    test::TempDir temp_;
    const fs::path root_ = temp_.path();
    test::ScopedEnv vars_;
    TimePoint now_ = sys_days{2024y / 3 / 7} + 9h + 5min + 1s + 250us;
    // Reads now_ at each call, so a test moves time by assigning to now_ while a set-up is in
    // place.
    ScopedClockForTesting clock_{[this] { return now_; }};
};

TEST_F(Logging, FilterValueDecidesWhatIsWrittenAndWhetherTheSourceIsShown) {
    const std::string error = "2024-03-07T09:05:01.000250Z ERROR karvo::karvo_lib::index: broken, path: \"a b\"\n";
    const std::string warn = "2024-03-07T09:05:01.000250Z  WARN karvo::karvo_lib::index: broken, path: \"a b\"\n";
    const std::string info = "2024-03-07T09:05:01.000250Z  INFO karvo::karvo_lib::index: broken, path: \"a b\"\n";
    const std::string debug = "2024-03-07T09:05:01.000250Z DEBUG karvo::karvo_lib::index: broken, path: \"a b\"\n";
    const std::string trace = "2024-03-07T09:05:01.000250Z TRACE karvo::karvo_lib::index: broken, path: \"a b\"\n";
    // The line number is known only after the record is written, so the table holds a mark that
    // the loop replaces.
    const std::string at = "{at}";
    struct Case {
        // No value means the variable is unset, which is tested apart from a variable set to an
        // empty string. Both let errors through and nothing lower.
        std::optional<std::string> filter;
        Level level;
        std::string expected;  // "{at}" stands for the source line of the record
    };
    // Whether the source line appears depends on the filter's text, not on the record's level.
    // Under "DEBUG" an INFO record has it, while under the bare target "karvo" even a TRACE record
    // does not.
    const std::vector<Case> cases = {
        {std::nullopt, Level::Info, ""},
        {std::nullopt, Level::Error, error + "\n"},
        {"", Level::Warn, ""},
        {"", Level::Error, error + "\n"},
        {"info", Level::Info, info + "\n"},
        {"info", Level::Debug, ""},
        {"DEBUG", Level::Info, info + at + "\n"},
        {"DEBUG", Level::Trace, ""},
        {"Warn", Level::Warn, warn + "\n"},
        {"off", Level::Error, ""},
        {" info , ", Level::Info, info + "\n"},
        // The later of two directives for the same target holds.
        {"info,warn", Level::Info, ""},
        // Not valid UTF-8: errors only, and no source line even though "debug" appears.
        {"debug\xff", Level::Info, ""},
        {"debug\xff", Level::Error, error + "\n"},
        // Target directives: the most specific one wins, whatever the order.
        {"warn,karvo::karvo_lib=trace", Level::Trace, trace + at + "\n"},
        {"karvo::karvo_lib::index=debug,karvo::karvo_lib=warn", Level::Debug, debug + at + "\n"},
        {"karvo::karvo_lib=warn,karvo::karvo_lib::index=debug", Level::Debug, debug + at + "\n"},
        {"karvo::karvo_lib::index=error,karvo::karvo_lib=trace", Level::Warn, ""},
        {"karvo::karvo_lib=off,info", Level::Error, ""},
        // A target covers its own modules, never a longer name that merely starts the same way.
        {"error,karvo::karvo_li=trace", Level::Info, ""},
        // A bare target admits everything of it; targets that no directive names admit nothing.
        {"karvo", Level::Trace, trace + "\n"},
        {"karvo::other=info", Level::Error, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("filter {} level {}", c.filter.value_or("<unset>"), static_cast<int>(c.level)));
        // Records are appended to an existing day file, so without this each case would also see
        // the text of the cases before it.
        fs::remove_all(logs());
        vars_.put(kFilterVariable, c.filter);
        int line = 0;
        {
            LoggingGuard guard = init_logging();
            line = log_sample(c.level);
        }
        std::string expected = c.expected;
        // Cases without the mark keep their text unchanged, so an unwanted source line makes them
        // fail.
        if (auto pos = expected.find(at); pos != std::string::npos) expected.replace(pos, at.size(), at_line(line));
        // The day's file exists from the installation on, folder included, even when nothing passed.
        ASSERT_TRUE(fs::exists(day_file("2024-03-07")));
        EXPECT_EQ(test::read_file(day_file("2024-03-07")), expected);
    }
}

TEST_F(Logging, FilteredRecordsAreNeverFormatted) {
    int formatted = 0;
    vars_.set(kFilterVariable, "info");
    LoggingGuard guard = init_logging();
    // The argument object is still built here; what must not happen is the call to its formatter.
    KARVO_DEBUG(kTarget, "{}", CountsFormatting{&formatted});
    EXPECT_EQ(formatted, 0);
    // Exactly one more: an admitted record formats its arguments once.
    KARVO_INFO(kTarget, "{}", CountsFormatting{&formatted});
    EXPECT_EQ(formatted, 1);
    EXPECT_FALSE(enabled(Level::Debug, kTarget));
    EXPECT_TRUE(enabled(Level::Info, kTarget));
}

TEST_F(Logging, SpansAddOneInLinePerEnclosingSpanInnermostFirst) {
    // The second directive is the more specific one for karvo::quiet and raises its limit to WARN,
    // which switches off that target's spans.
    vars_.set(kFilterVariable, "info,karvo::quiet=warn");
    LoggingGuard guard = init_logging();
    int evaluated = 0;
    // Passes the value through unchanged and counts the call, so the test can tell whether a
    // span's field expressions ran.
    auto counted = [&](std::string value) {
        ++evaluated;
        return value;
    };
    const std::string header = "2024-03-07T09:05:01.000250Z  INFO karvo::karvo_lib::index: broken, path: \"a b\"\n";
    std::string expected;
    {
        KARVO_SPAN(open, "karvo::karvo_lib", "open_repository", {{"initialize", counted("true")}});
        {
            KARVO_SPAN(read, kTarget, "read_index", {{"path", counted("\"/w\"")}, {"entries", counted("2")}});
            KARVO_SPAN(bare, kTarget, "check", {});
            // Info records of this target are not admitted, so its span is not shown and its
            // fields are never computed.
            KARVO_SPAN(quiet, "karvo::quiet", "hidden", {{"x", counted("1")}});
            // Three admitted spans are open here. They are listed from the last opened to the
            // first: check, read_index, open_repository. A span without fields gets no "with".
            log_sample(Level::Info);
            expected += header +
                        "    in karvo::karvo_lib::index::check\n"
                        "    in karvo::karvo_lib::index::read_index with path: \"/w\", entries: 2\n"
                        "    in karvo::karvo_lib::open_repository with initialize: true\n\n";
        }
        // The inner scope has closed its spans, so only open_repository is left on the record.
        log_sample(Level::Info);
        expected += header + "    in karvo::karvo_lib::open_repository with initialize: true\n\n";
    }
    log_sample(Level::Info);
    expected += header + "\n";
    EXPECT_EQ(test::read_file(day_file("2024-03-07")), expected);
    // initialize, path and entries were computed once each, although open_repository was printed
    // twice. The field x of the hidden span was not computed.
    EXPECT_EQ(evaluated, 3);
}

TEST_F(Logging, SpansOnAThreadWithoutASetUpCostNothing) {
    int evaluated = 0;
    {
        // The lambda is called inside the field list itself, so the count stays at 0 only if the
        // macro checks for a set-up before it evaluates the fields.
        KARVO_SPAN(span, "karvo::karvo_lib", "open_repository", {{"initialize", [&] {
                                                                      ++evaluated;
                                                                      return std::string("true");
                                                                  }()}});
        EXPECT_FALSE(span_enabled("karvo::karvo_lib"));
    }
    EXPECT_EQ(evaluated, 0);
}

TEST_F(Logging, RecordsGoToTheNewestSetUpOfTheirOwnThreadOnly) {
    const fs::path first_logs = root_ / "first/.karvo/logs";
    const fs::path second_logs = root_ / "second/.karvo/logs";
    // Counts how often a word occurs in the text of a folder, going on one character after each
    // hit.
    auto count = [](const fs::path& folder, std::string_view word) {
        const std::string text = test::read_folder(folder);
        std::size_t n = 0;
        for (auto pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + 1)) ++n;
        return n;
    };

    log_sample(Level::Error);  // no set-up yet: discarded
    EXPECT_FALSE(enabled(Level::Error, kTarget));

    use_home(root_ / "first");
    vars_.set(kFilterVariable, "error");
    // Held in an optional so that the test can drop the guards at chosen points and in either
    // order.
    std::optional<LoggingGuard> first(init_logging());
    // A later change of the variable does not reach a set-up already installed.
    vars_.set(kFilterVariable, "trace");
    EXPECT_FALSE(enabled(Level::Info, kTarget));

    // The new thread has no set-up of its own and must not fall back on the one of the thread that
    // started it.
    std::thread([] {
        EXPECT_FALSE(enabled(Level::Error, kTarget));
        log_sample(Level::Error);
    }).join();
    EXPECT_EQ(count(first_logs, "ERROR"), 0u);

    use_home(root_ / "second");
    vars_.set(kFilterVariable, "info");
    // Covers the first set-up. From here records reach the second folder only, and no copy goes to
    // the first.
    std::optional<LoggingGuard> second(init_logging());
    log_sample(Level::Info);
    log_sample(Level::Error);
    EXPECT_EQ(count(second_logs, "INFO"), 1u);
    EXPECT_EQ(count(second_logs, "ERROR"), 1u);
    EXPECT_EQ(count(first_logs, "ERROR"), 0u);

    second.reset();  // uncovers the first set-up
    log_sample(Level::Info);
    log_sample(Level::Error);
    // The uncovered set-up still has its own filter, "error", so the INFO record is dropped.
    EXPECT_EQ(count(first_logs, "INFO"), 0u);
    EXPECT_EQ(count(first_logs, "ERROR"), 1u);
    EXPECT_EQ(count(second_logs, "ERROR"), 1u);

    // Dropped out of order, a guard takes only its own set-up with it.
    second.emplace(init_logging());
    // The first set-up lies below the second at this point. Removing it must leave the second as
    // the receiver.
    first.reset();
    log_sample(Level::Error);
    // One record from before and one from now: the second folder's day file was appended to when
    // its set-up was installed again.
    EXPECT_EQ(count(second_logs, "ERROR"), 2u);
    EXPECT_EQ(count(first_logs, "ERROR"), 1u);

    // The set-up now belongs to moved. If the emptied guard still uninstalled it, the next record
    // would be lost and the count would stay at 2.
    LoggingGuard moved(std::move(*second));
    second.reset();  // the moved-from guard uninstalls nothing
    log_sample(Level::Error);
    EXPECT_EQ(count(second_logs, "ERROR"), 3u);
}

TEST_F(Logging, AfterTheLastGuardRecordsGoNowhere) {
    {
        LoggingGuard guard = init_logging();
        EXPECT_TRUE(enabled(Level::Error, kTarget));
    }
    EXPECT_FALSE(enabled(Level::Error, kTarget));
    log_sample(Level::Error);
    // The day's file was created by the installation, so it is there but empty.
    EXPECT_EQ(test::read_file(day_file("2024-03-07")), "");
}

TEST_F(Logging, ANewFileBeginsAtUtcMidnight) {
    LoggingGuard guard = init_logging();
    // The last microsecond of the day, which must still land in the old file.
    now_ = sys_days{2024y / 3 / 7} + 23h + 59min + 59s + 999999us;
    log_sample(Level::Error);
    // The guard stays in place; the change of file happens because of the next record's time, not
    // through a new set-up.
    now_ = sys_days{2024y / 3 / 8};
    log_sample(Level::Error);
    // A second record on the new day must be added to the file the first one opened.
    now_ = sys_days{2024y / 3 / 8} + 1h;
    log_sample(Level::Error);
    const std::string tail = " ERROR karvo::karvo_lib::index: broken, path: \"a b\"\n\n";
    EXPECT_EQ(test::read_file(day_file("2024-03-07")), "2024-03-07T23:59:59.999999Z" + tail);
    EXPECT_EQ(test::read_file(day_file("2024-03-08")),
              "2024-03-08T00:00:00.000000Z" + tail + "2024-03-08T01:00:00.000000Z" + tail);
}

TEST_F(Logging, FilesAreAppendedToNotReplaced) {
    test::write_file(day_file("2024-03-07"), "earlier\n");
    LoggingGuard guard = init_logging();
    log_sample(Level::Error);
    EXPECT_TRUE(test::read_file(day_file("2024-03-07")).starts_with("earlier\n2024-03-07T09:05:01.000250Z ERROR"));
}

TEST_F(Logging, ColourSequencesUnlessNoColorIsSetAndNotEmpty) {
    vars_.set(kFilterVariable, "debug");
    // Unset and empty both leave colours on.
    for (const std::optional<std::string>& no_color : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        SCOPED_TRACE(no_color ? "NO_COLOR empty" : "NO_COLOR unset");
        fs::remove_all(logs());
        vars_.put("NO_COLOR", no_color);
        LoggingGuard guard = init_logging();
        KARVO_SPAN(span, "karvo::karvo_lib", "open_repository", {{"initialize", "true"}});
        const int line = log_sample(Level::Warn);
        // Dim time, yellow level and bold target, each closed by a reset. The space that pads WARN
        // to five characters lies inside the colour. The "debug" filter adds the source line,
        // which stands before the span.
        EXPECT_EQ(test::read_file(day_file("2024-03-07")),
                  "\x1b[2m2024-03-07T09:05:01.000250Z\x1b[0m \x1b[33m WARN\x1b[0m "
                  "\x1b[1mkarvo::karvo_lib::index\x1b[0m: broken, path: \"a b\"\n"
                  "    \x1b[2mat\x1b[0m karvo/tests/logging_test.cpp:" +
                      std::to_string(line) +
                      "\n"
                      "    \x1b[2min\x1b[0m \x1b[1mkarvo::karvo_lib::open_repository\x1b[0m with initialize: true\n"
                      "\n");
    }
    // Any text turns colours off, even "0": the value is not read as a yes or no.
    vars_.set("NO_COLOR", "0");
    fs::remove_all(logs());
    LoggingGuard guard = init_logging();
    for (Level level : {Level::Error, Level::Warn, Level::Info, Level::Debug}) log_sample(level);
    const std::string plain = test::read_file(day_file("2024-03-07"));
    // Shows that records were written, so that the search for escape characters below does not
    // pass on an empty file.
    EXPECT_NE(plain.find("DEBUG karvo::karvo_lib::index: broken"), std::string::npos);
    EXPECT_EQ(plain.find('\x1b'), std::string::npos);
}

TEST_F(Logging, InvalidDirectivesAreSkippedWithAWarningNamingThem) {
    // Five directives, of which only "info" is valid. The others have an unknown level, a space in
    // the target, no target, and a span in brackets.
    vars_.set(kFilterVariable, "karvo=loud,info, a b ,=warn,[span]=debug");
    ::testing::internal::CaptureStderr();
    LoggingGuard guard = init_logging();
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    // The warnings quote each directive with the blanks around it removed: " a b " is reported as
    // "a b".
    for (const char* directive : {"\"karvo=loud\"", "\"a b\"", "\"=warn\"", "\"[span]=debug\""}) {
        EXPECT_NE(warnings.find(directive), std::string::npos) << directive << " in " << warnings;
    }
    EXPECT_EQ(warnings.find("\"info\""), std::string::npos);
    // "info" still holds, and "debug" inside a skipped directive still turns the detailed mode on.
    const int line = log_sample(Level::Info);
    // The skipped directive affects the layout but admits nothing, so DEBUG records stay out.
    EXPECT_FALSE(enabled(Level::Debug, kTarget));
    EXPECT_EQ(
        test::read_file(day_file("2024-03-07")),
        "2024-03-07T09:05:01.000250Z  INFO karvo::karvo_lib::index: broken, path: \"a b\"\n" + at_line(line) + "\n");
}

TEST_F(Logging, WithoutAnyValidDirectiveOnlyErrorsPass) {
    vars_.set(kFilterVariable, "karvo=loud");
    ::testing::internal::CaptureStderr();
    LoggingGuard guard = init_logging();
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(enabled(Level::Error, kTarget));
    EXPECT_FALSE(enabled(Level::Warn, kTarget));
    // Asks for the very target of the skipped directive: with its level unreadable, it must not
    // open that target wider than the default.
    EXPECT_FALSE(enabled(Level::Warn, "karvo"));
}

TEST_F(Logging, AFolderThatCannotBeCreatedGivesAGuardThatDiscards) {
    // A plain file where the next home path needs a folder, so creating anything beneath it fails.
    test::write_file(root_ / "file", "x");
    LoggingGuard older = init_logging();
    use_home(root_ / "file/home");
    ::testing::internal::CaptureStderr();
    {
        LoggingGuard guard = init_logging();
        // init_logging still returns a guard, and its set-up admits not even errors. The failure
        // is told on stderr, with the path of the file that could not be opened.
        EXPECT_FALSE(enabled(Level::Error, kTarget));
        log_sample(Level::Error);
    }
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find("file/home/.karvo/logs/karvo.log.2024-03-07"), std::string::npos) << warnings;
    // The discarding set-up covered the older one; once dropped, the older one writes again.
    EXPECT_EQ(test::read_file(day_file("2024-03-07")), "");
    log_sample(Level::Error);
    EXPECT_NE(test::read_file(day_file("2024-03-07")), "");
}

TEST_F(Logging, AFailedWriteIsReportedAndDropped) {
    // Each write to this Linux device fails as if the disk were full.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
    fs::create_directories(logs());
    // Must be in place before init_logging, which opens the day's file under this name.
    fs::create_symlink("/dev/full", day_file("2024-03-07"));
    LoggingGuard guard = init_logging();
    ::testing::internal::CaptureStderr();
    log_sample(Level::Error);
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find("karvo.log.2024-03-07"), std::string::npos) << warnings;
    // The caller gets no error from the macro; the message on stderr is the only sign that a
    // record was lost.
    EXPECT_NE(warnings.find("dropped"), std::string::npos) << warnings;
    // The next day's file is an ordinary one again.
    now_ += 24h;
    log_sample(Level::Error);
    // A failed write does not disable the set-up: a day later it opens a new file and writes
    // there.
    EXPECT_NE(test::read_file(day_file("2024-03-08")), "");
}

TEST_F(Logging, RecordsOfManyThreadsNeverInterleave) {
    constexpr int kThreads = 6;
    constexpr int kRecords = 300;
    // Makes each record over 2000 bytes long, so that one written in several pieces would very
    // likely be cut by another thread.
    const std::string long_value(2000, 'v');
    vars_.set(kFilterVariable, "info");
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Gives each worker a fixed midnight, which the checks below expect in place of the
            // fixture's 09:05:01.
            ScopedClockForTesting clock([] { return TimePoint(sys_days{2024y / 3 / 7}); });
            // Six separate set-ups append to the same day file, so records must stay whole across
            // set-ups and not just within one.
            LoggingGuard guard = init_logging();
            for (int i = 0; i < kRecords; ++i) {
                KARVO_SPAN(span, "karvo::karvo_lib", "worker", {{"thread", std::to_string(t)}});
                KARVO_ERROR(kTarget, "record {} {}", i, long_value);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    const std::string text = test::read_file(day_file("2024-03-07"));
    std::size_t records = 0;
    for (std::size_t start = 0; start < text.size();) {
        // An empty line ends each record. The view made below leaves out both newlines.
        const auto end = text.find("\n\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string_view record(text.data() + start, end - start);
        ASSERT_TRUE(record.starts_with("2024-03-07T00:00:00.000000Z ERROR karvo::karvo_lib::index: record "));
        // The long value must be followed directly by this record's own span line; text from
        // another thread in between breaks the match.
        ASSERT_NE(record.find(long_value + "\n    in karvo::karvo_lib::worker with thread: "), std::string::npos);
        // One newline, between the message line and the span line. More would mean that two
        // records ran into each other.
        ASSERT_EQ(std::count(record.begin(), record.end(), '\n'), 1);
        ++records;
        start = end + 2;
    }
    // 6 threads with 300 records each make 1800, so none was lost either.
    EXPECT_EQ(records, static_cast<std::size_t>(kThreads * kRecords));
}

TEST(LogFolder, HomeFolderOrTemporaryFolder) {
    test::TempDir temp;
    const fs::path& root = temp.path();
    // The folder TMPDIR points to has to exist, as the last check shows, so it is created up
    // front.
    fs::create_directories(root / "tmp");
    test::ScopedEnv vars;
    vars.set("USERPROFILE", "/profile/u");
    vars.set("HOME", "/home/u");
    EXPECT_EQ(log_folder(), fs::path("/profile/u/.karvo/logs"));
    // An empty value counts as not set, and HOME is asked next.
    vars.set("USERPROFILE", "");
    EXPECT_EQ(log_folder(), fs::path("/home/u/.karvo/logs"));
    EXPECT_FALSE(fs::exists("/home/u/.karvo/logs"));  // creates nothing

    vars.set("TMPDIR", (root / "tmp").string());
    // No home folder: the logs go below the temporary folder, in "karvo" without the leading dot.
    EXPECT_EQ(log_folder_for(std::nullopt), root / "tmp/karvo/logs");
    EXPECT_FALSE(fs::exists(root / "tmp/karvo"));
    vars.set("TMPDIR", (root / "missing").string());
    // TMPDIR names a folder that does not exist, so /tmp is used instead.
    EXPECT_EQ(log_folder_for(std::nullopt), fs::path("/tmp/karvo/logs"));
}

TEST(LogLayout, TimeTextIsUtcWithMicroseconds) {
    // Digits past the microsecond are cut, not rounded: 123456789 ns gives .123456. Before 1970
    // the cut goes towards the past, so 1 ns before the epoch is the last microsecond of 1969;
    // cutting towards zero would print the epoch itself.
    const std::vector<std::pair<TimePoint, std::string>> cases = {
        {TimePoint{}, "1970-01-01T00:00:00.000000Z"},
        {sys_days{2024y / 2 / 29} + 13h + 7min + 9s + 123456789ns, "2024-02-29T13:07:09.123456Z"},
        {TimePoint{} - 1ns, "1969-12-31T23:59:59.999999Z"},
    };
    for (const auto& [time, text] : cases) EXPECT_EQ(utc_time_text(time), text);
}

}  // namespace
}  // namespace karvo::log
