/*
 * Pins the JSON written for commits, marks, diff statuses, diff metas and maps keyed by path. Two
 * builders fill the fixed fields, so a case varies only what it is about, such as the time, the
 * parents or the size. Where member order, escaping or digits matter, the dumped text is compared.
 * Conversions that handle paths return either JSON or an error, so the tests assert success before
 * they read the value, and the last test covers the error side.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "commands/json_forms.hpp"
#include "support/answer_printing.hpp"

namespace tembrivol::commands {
namespace {

using namespace std::chrono;
using karvo::DiffStatus;

// Each value repeats a different letter, so a swapped tree, hash or parent shows in the output.
// The letter t is no hex digit: a tree is expected to pass through as plain text.
const std::string kTree(64, 't');
const std::string kHash(64, 'c');
const std::string kParentA(64, 'a');
const std::string kParentB(64, 'b');

// The quotes in the author and the line breaks in the message make every commit built here
// exercise JSON escaping. All of them get the same hash, so a test that must tell two commits
// apart has to replace it.
karvo::Commit commit_at(milliseconds since_1970, std::vector<std::string> parents) {
    return karvo::Commit{.tree = kTree,
                         .parents = std::move(parents),
                         .author = "Ada \"A\" Li",
                         .time = karvo::CommitTime{since_1970},
                         .message = "first line\nsecond line\n",
                         .hash = kHash};
}

// The time is held in nanoseconds, finer than the milliseconds of a commit, so the two kinds of
// time text need separate cases.
karvo::DiffMeta meta_at(nanoseconds since_1970, bool is_dir, std::uint64_t size) {
    return karvo::DiffMeta{.object_path = "/w/.karvo/objects/ab/cdef",
                           .is_dir = is_dir,
                           .size = size,
                           .mtime = sys_time<nanoseconds>{since_1970}};
}

TEST(JsonForms, CommitsAreWrittenWithSortedMembersAndTimeTexts) {
    struct Case {
        milliseconds time;
        std::vector<std::string> parents;
        std::string expected;
    };
    // The head stops just before the value of "parents" and the tail resumes at "tree". Sorted
    // members put "parents" and "time" between them, so a case supplies only those two values.
    const std::string head =
        R"({"author":"Ada \"A\" Li","hash":")" + kHash + R"(","message":"first line\nsecond line\n","parents":)";
    const std::string tail = R"(,"tree":")" + kTree + R"("})";
    // A fraction has three digits, as in .005 for 5 ms, and is left out when it is zero. Parents
    // keep the order given, here B before A. Negative times count back from 1970, so -1 ms is the
    // last millisecond of 1969. The 1900 case goes back 70 years of 365 days; the 17 leap days in
    // that span are not subtracted, which lands on 18 January instead of 1 January.
    const Case cases[] = {
        {1'700'000'000'123ms, {}, head + R"([],"time":"2023-11-14T22:13:20.123Z")" + tail},
        {1'700'000'000'000ms,
         {kParentB, kParentA},
         head + R"([")" + kParentB + R"(",")" + kParentA + R"("],"time":"2023-11-14T22:13:20Z")" + tail},
        {1'700'000'000'005ms, {kParentA}, head + R"([")" + kParentA + R"("],"time":"2023-11-14T22:13:20.005Z")" + tail},
        {-1ms, {}, head + R"([],"time":"1969-12-31T23:59:59.999Z")" + tail},
        {-86'400'000ms * 365 * 70, {}, head + R"([],"time":"1900-01-18T00:00:00Z")" + tail},
        {0ms, {}, head + R"([],"time":"1970-01-01T00:00:00Z")" + tail},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(commit_json(commit_at(c.time, c.parents)).dump(), c.expected) << c.time.count();
    }
}

TEST(JsonForms, ACommitListKeepsItsOrder) {
    const auto newer = commit_at(2000ms, {kParentA});
    auto older = commit_at(1000ms, {});
    // Sorting upwards by time or by hash would swap these two, since the older commit also gets
    // the smaller hash.
    older.hash = kParentA;
    const auto listed = commits_json({newer, older});
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["hash"], kHash);
    EXPECT_EQ(listed[1]["hash"], kParentA);
    EXPECT_EQ(commits_json({}).dump(), "[]");
}

TEST(JsonForms, MarksAndStatuses) {
    // Members are written by name, so "color" precedes "name" although the struct is filled the
    // other way round.
    EXPECT_EQ(commit_mark_json({.name = "red", .color = "#ff0000"}).dump(), R"({"color":"#ff0000","name":"red"})");
    EXPECT_EQ(diff_status_json(DiffStatus::Added), "Added");
    EXPECT_EQ(diff_status_json(DiffStatus::Deleted), "Deleted");
    EXPECT_EQ(diff_status_json(DiffStatus::Modified), "Modified");
    EXPECT_EQ(diff_status_json(DiffStatus::Unchanged), "Unchanged");
}

TEST(JsonForms, DiffMetasCarryTheObjectFileTimeToItsPrecision) {
    struct Case {
        nanoseconds time;
        bool is_dir;
        std::string mtime;
    };
    // The fraction takes the shortest of three, six or nine digits that loses nothing, and zeros
    // inside a group stay: 500 us is .000500 and 123456700 ns is .123456700. Before 1970 the
    // fraction still counts forward within its second, so -1.25 s is 23:59:58.750.
    const Case cases[] = {
        {1'700'000'000s + 500us, false, "2023-11-14T22:13:20.000500Z"},
        {1'700'000'000s + 123'456'700ns, true, "2023-11-14T22:13:20.123456700Z"},
        {1'700'000'000s + 5ms, false, "2023-11-14T22:13:20.005Z"},
        {-1ns, false, "1969-12-31T23:59:59.999999999Z"},
        {-1s - 250ms, true, "1969-12-31T23:59:58.750Z"},
    };
    for (const Case& c : cases) {
        // The size is the largest unsigned 64-bit value. Passing it through a signed integer or a
        // double would change the digits.
        auto json = diff_meta_json(meta_at(c.time, c.is_dir, 18'446'744'073'709'551'615ull));
        ASSERT_TRUE(json) << json.error();
        EXPECT_EQ(json->dump(), std::string(R"({"is_dir":)") + (c.is_dir ? "true" : "false") + R"(,"mtime":")" +
                                    c.mtime +
                                    R"(","object_path":"/w/.karvo/objects/ab/cdef","size":18446744073709551615})");
    }
}

TEST(JsonForms, PathKeyedAnswersAreInByteOrder) {
    // Upper case before lower case, "-" (0x2d) before "/" (0x2f), "z" before the two bytes of "é".
    const karvo::StatusMap status = {{"/w/é", DiffStatus::Added},     {"/w/a/x", DiffStatus::Added},
                                     {"/w/z", DiffStatus::Deleted},   {"/w/a-b", DiffStatus::Modified},
                                     {"/w/a.txt", DiffStatus::Added}, {"/w/B.txt", DiffStatus::Unchanged}};
    // The first byte of "é" is 0xc3, which comes last only if bytes are compared as unsigned; as
    // signed values it would be negative and come first.
    auto answer = status_answer_json(true, status);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->dump(), R"([true,{"/w/B.txt":"Unchanged","/w/a-b":"Modified","/w/a.txt":"Added",)"
                              R"("/w/a/x":"Added","/w/z":"Deleted","/w/é":"Added"}])");
    EXPECT_EQ(status_answer_json(false, {}).value().dump(), "[false,{}]");
}

TEST(JsonForms, ComparisonEntriesHoldOneMetaPerSideOrNull) {
    const auto file = meta_at(1'700'000'000s, false, 12);
    const auto folder = meta_at(-2s, true, 70);
    // An entry holds the status and then two sides. An added path has only the first side and a
    // deleted one only the second. The empty side is written as null, so the position of a meta
    // still tells which side it belongs to.
    const karvo::DiffMap diffs = {
        {"/w/new.txt", {DiffStatus::Added, file, std::nullopt}},
        {"/w/gone", {DiffStatus::Deleted, std::nullopt, folder}},
        {"/w/both.txt", {DiffStatus::Modified, file, file}},
    };
    auto answer = comparison_answer_json(diffs);
    ASSERT_TRUE(answer) << answer.error();
    const std::string file_json =
        R"({"is_dir":false,"mtime":"2023-11-14T22:13:20Z","object_path":"/w/.karvo/objects/ab/cdef","size":12})";
    const std::string folder_json =
        R"({"is_dir":true,"mtime":"1969-12-31T23:59:58Z","object_path":"/w/.karvo/objects/ab/cdef","size":70})";
    EXPECT_EQ(answer->dump(), R"({"/w/both.txt":["Modified",)" + file_json + "," + file_json +
                                  R"(],"/w/gone":["Deleted",null,)" + folder_json + R"(],"/w/new.txt":["Added",)" +
                                  file_json + ",null]}");
    EXPECT_EQ(comparison_answer_json({}).value().dump(), "{}");
}

TEST(JsonForms, APathThatIsNotUtf8FailsTheWholeAnswer) {
    // These three bytes would decode to U+D800, which UTF-8 forbids, although their lead and
    // continuation pattern looks regular.
    const std::string bad = "/w/\xed\xa0\x80.txt";  // an unpaired surrogate, as some systems encode one
    const auto fine = meta_at(0s, false, 1);
    auto bad_meta = fine;
    // The byte 0xff occurs nowhere in valid UTF-8.
    bad_meta.object_path = "/w/.karvo/objects/\xff";

    // One bad key beside a good one yields only the error, not a partial answer.
    EXPECT_EQ(status_answer_json(true, {{"/w/ok", DiffStatus::Added}, {bad, DiffStatus::Added}}),
              fail_text(kInvalidUtf8Path));
    EXPECT_EQ(comparison_answer_json({{bad, {DiffStatus::Added, fine, std::nullopt}}}), fail_text(kInvalidUtf8Path));
    // The key is valid here and the bad text sits in an object path, first on the second side and
    // then on the first, so both sides have to be checked.
    EXPECT_EQ(comparison_answer_json({{"/w/ok", {DiffStatus::Modified, fine, bad_meta}}}), fail_text(kInvalidUtf8Path));
    EXPECT_EQ(comparison_answer_json({{"/w/ok", {DiffStatus::Modified, bad_meta, fine}}}), fail_text(kInvalidUtf8Path));
    EXPECT_EQ(diff_meta_json(bad_meta), fail_text(kInvalidUtf8Path));
}

}  // namespace
}  // namespace tembrivol::commands
