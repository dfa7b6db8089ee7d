/*
 * Checks the text form of a commit in both directions: the writer that builds, hashes and
 * optionally stores it, and the reader and parser that turn text back into fields. Writer tests
 * use a temporary objects folder and compare the stored bytes or a full round trip. Parser tests
 * hand in strings directly, which lets them use texts the writer would not produce and needs no
 * store. Reader tests place files by hand to tell a missing object from an unreadable one, and the
 * last test fixes the printed form.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "karvo/commit.hpp"
#include "karvo/object_store.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

using namespace std::chrono;
using test::TempDir;

// Three ids that differ in their letter, so a mixed-up field or parent order shows. No objects are
// stored under them: the writer accepts ids without looking them up.
const std::string kTree(64, 'a');
const std::string kParent(64, 'b');
const std::string kOtherParent(64, 'c');

// Counts from the start of 1970, so a negative value is an earlier time.
CommitTime at(std::int64_t millis) { return CommitTime{milliseconds{millis}}; }

// The parser takes the id as given and copies it into the commit's hash without comparing it to
// the content, which is why a plain "id" will do.
Result<Commit> parse_text(std::string content) { return parse_commit(RawCommit{"id", std::move(content)}); }

TEST(CommitText, IsWrittenLineByLineAndHashedWithTheCommitHeader) {
    TempDir dir;
    const auto objects = dir / "objects";
    auto commit = Commit::hash_object(kTree, {kParent}, at(123), "Ann", "Fix", objects, true);
    ASSERT_TRUE(commit) << commit.error().diagnostic();

    const std::string expected = "tree " + kTree + "\nparent " + kParent + "\ntime 123\nauthor Ann\n\nFix\n";
    // The commit header goes into the hash but not into the file: the id is computed with the
    // kind, while the stored bytes below equal the bare text.
    auto input = HashInput::from_bytes(expected);
    EXPECT_EQ(commit->hash, id_to_hex(*hash_input(input, kCommit)));
    EXPECT_EQ(test::read_file(*object_path(objects, commit->hash)), expected);
    // The writer hands back what it was given; only reading adds the message's line feed.
    EXPECT_EQ(commit->message, "Fix");
    EXPECT_EQ(commit->parents, std::vector<std::string>{kParent});
}

TEST(CommitText, RoundTripsThroughTheStore) {
    struct Case {
        const char* what;
        std::vector<std::string> parents;
        std::int64_t millis;
        std::string author;
        std::string message;
        std::string message_read_back;
    };
    // Reading ends the message's last line with a line feed, so "" comes back as "\n" and "Fix\n"
    // as "Fix\n\n". A carriage return is dropped just where a line feed follows it, and a lone one
    // stays.
    const std::vector<Case> cases = {
        {"first commit", {}, 1'700'000'000'123, "Ann", "Fix", "Fix\n"},
        {"two parents in order", {kOtherParent, kParent}, 5, "Ann", "m", "m\n"},
        {"message already ending in a line feed", {kParent}, 0, "Ann", "Fix\n", "Fix\n\n"},
        {"empty message", {}, 0, "Ann", "", "\n"},
        {"several lines", {}, 0, "Ann", "one\ntwo\n\nfour", "one\ntwo\n\nfour\n"},
        {"carriage return line feed pairs", {}, 0, "Ann", "one\r\ntwo", "one\ntwo\n"},
        {"lone carriage return", {}, 0, "Ann", "one\rtwo", "one\rtwo\n"},
        {"half a second before 1970", {}, -500, "Ann", "old", "old\n"},
        {"long before 1970", {}, -62'135'596'800'001, "Ann", "old", "old\n"},
        {"author starting with its own label", {}, 0, "author Bob", "x", "x\n"},
        {"author with spaces and unicode", {}, 0, "  Zoë  ", "x", "x\n"},
    };
    TempDir dir;
    const auto objects = dir / "objects";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto written = Commit::hash_object(kTree, c.parents, at(c.millis), c.author, c.message, objects, true);
        ASSERT_TRUE(written);
        auto raw = read_commit_object(objects, written->hash);
        ASSERT_TRUE(raw) << raw.error().diagnostic();
        EXPECT_EQ(raw->hash, written->hash);
        auto read = parse_commit(*raw);
        // Prints the stored text when parsing fails, since the case's name alone would not show
        // which line was refused.
        ASSERT_TRUE(read) << raw->content;
        EXPECT_EQ(read->tree, kTree);
        EXPECT_EQ(read->parents, c.parents);
        EXPECT_EQ(read->time, at(c.millis));
        // The label is taken off once: "author Bob" is stored as "author author Bob" and must come
        // back whole, as must the spaces around a name.
        EXPECT_EQ(read->author, c.author);
        EXPECT_EQ(read->message, c.message_read_back);
        EXPECT_EQ(read->hash, written->hash);
    }
}

TEST(CommitText, TimesBefore1970AreWrittenWithASign) {
    TempDir dir;
    // 23:59:59.5 on the last day of 1969 is 500 ms before the epoch, so the line must read -500.
    // Going through whole seconds would lose the half.
    const CommitTime half_second_before = CommitTime{sys_days{1969y / December / 31} + 23h + 59min + 59s + 500ms};
    auto commit = Commit::hash_object(kTree, {}, half_second_before, "Ann", "x", dir / "objects", true);
    ASSERT_TRUE(commit);
    const auto text = test::read_file(*object_path(dir / "objects", commit->hash));
    EXPECT_NE(text.find("\ntime -500\n"), std::string::npos) << text;
}

TEST(CommitText, WritingTheSameFieldsTwiceGivesOneObjectLeftUntouched) {
    TempDir dir;
    const auto objects = dir / "objects";
    auto first = Commit::hash_object(kTree, {}, at(42), "Ann", "x", objects, true);
    ASSERT_TRUE(first);
    const auto file = *object_path(objects, first->hash);
    // Other bytes are put under the same id as a marker. If the second call wrote the object again
    // they would be gone, so their survival shows that an existing file is kept.
    test::write_file(file, "stand-in");
    auto second = Commit::hash_object(kTree, {}, at(42), "Ann", "x", objects, true);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->hash, first->hash);
    EXPECT_EQ(test::read_file(file), "stand-in");
}

TEST(CommitText, HashingWithoutWriteStoresNothing) {
    TempDir dir;
    auto commit = Commit::hash_object(kTree, {}, at(1), "Ann", "x", dir / "objects", false);
    ASSERT_TRUE(commit);
    // Not even the objects folder may appear when just the id is wanted.
    EXPECT_FALSE(std::filesystem::exists(dir / "objects"));
}

TEST(CommitText, AnAuthorWithALineFeedIsRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    // The text is split at line feeds, so "Bob" would land on a line of its own where the blank
    // separator belongs, and the commit could not be read back.
    auto commit = Commit::hash_object(kTree, {}, at(1), "Ann\nBob", "x", dir / "objects", true);
    ASSERT_FALSE(commit);
    EXPECT_EQ(commit.error().error_case(), ErrorCase::InvalidCommitObject);
    EXPECT_FALSE(std::filesystem::exists(dir / "objects"));
}

TEST(CommitParser, RejectsLinesOutOfPlaceAndBadTimes) {
    const std::string tree = "tree " + kTree + "\n";
    // Each text breaks one rule of the layout: tree, then parents, time and author, a blank line,
    // then the message. In the last two, 9223372036854775808 is one more than a signed 64-bit
    // number holds, while -9223372036854775808 does fit and is refused later, when it is turned
    // into a date.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a line before the tree line", "hello\n" + tree + "time 1\nauthor a\n\nm\n"},
        {"an empty first line", "\n" + tree},
        {"a second tree line", tree + tree + "time 1\nauthor a\n\nm\n"},
        {"two time lines", tree + "time 1\ntime 2\nauthor a\n\nm\n"},
        {"a parent line after the time line", tree + "time 1\nparent p\nauthor a\n\nm\n"},
        {"a second author line", tree + "time 1\nauthor a\nauthor b\n\nm\n"},
        {"no time line", tree + "author a\n\nm\n"},
        {"a label without its space", tree + "time1\nauthor a\n\nm\n"},
        {"labels are case-sensitive", tree + "Time 1\nauthor a\n\nm\n"},
        {"a time with a letter", tree + "time 12a\nauthor a\n\nm\n"},
        {"nothing after the time label", tree + "time \nauthor a\n\nm\n"},
        {"a space inside the time", tree + "time 1 2\nauthor a\n\nm\n"},
        {"a sign alone", tree + "time -\nauthor a\n\nm\n"},
        {"a time beyond 64 bits", tree + "time 9223372036854775808\nauthor a\n\nm\n"},
        {"a time no calendar reaches", tree + "time -9223372036854775808\nauthor a\n\nm\n"},
    };
    for (const auto& [what, content] : cases) {
        SCOPED_TRACE(what);
        auto commit = parse_text(content);
        ASSERT_FALSE(commit);
        EXPECT_EQ(commit.error().error_case(), ErrorCase::InvalidCommitObject);
    }
}

TEST(CommitParser, BadTimesAreLoggedAtErrorLevel) {
    test::LogCapture log("error");
    {
        // Capturing is tied to this block, and the text is read after the guard is gone.
        auto guard = log.guard();
        // The first two texts fail at different steps, one on the letter and one on the conversion
        // to a date, and so give different messages. The third stops at its second time line.
        EXPECT_FALSE(parse_text("tree t\ntime 12a\nauthor a\n\nm\n"));
        EXPECT_FALSE(parse_text("tree t\ntime -9223372036854775808\nauthor a\n\nm\n"));
        EXPECT_FALSE(parse_text("tree t\ntime 1\ntime 2\n"));
    }
    const std::string text = log.text();
    EXPECT_THAT(
        text, ::testing::HasSubstr(
                  "ERROR karvo::karvo_lib::commit::raw: parse timestamp error: ParseIntError { kind: InvalidDigit }"));
    EXPECT_THAT(text,
                ::testing::HasSubstr("ERROR karvo::karvo_lib::commit::raw: convert timestamp to DateTime<Utc> error: "
                                     "-9223372036854775808"));
    // A line out of place is refused without a log line of its own.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
}

TEST(CommitParser, AcceptsAPlusSignAndAnEmptyParent) {
    // A parent label with nothing after it gives one empty parent, not an empty list. The parser
    // does not check the form of ids either, as the tree "t" shows, and a message without a final
    // line feed gains one.
    auto commit = parse_text("tree t\nparent \ntime +5\nauthor a\n\nm");
    ASSERT_TRUE(commit);
    EXPECT_EQ(commit->parents, std::vector<std::string>{""});
    EXPECT_EQ(commit->time, at(5));
    EXPECT_EQ(commit->message, "m\n");
}

TEST(CommitParser, ATextThatStopsEarlyKeepsTheDefaults) {
    // Taken before parsing, as a lower bound for the time a commit gets by default. It is cut to
    // milliseconds because commit times have that precision: an uncut 10.7 ms would be later than
    // a default of 10 ms from the same moment.
    const auto before = floor<milliseconds>(system_clock::now());
    struct Case {
        const char* what;
        std::string content;
        std::string tree;
        std::vector<std::string> parents;
        bool has_time;
    };
    // Stopping early is accepted, but skipping a line is not: "tree t" alone parses, while a tree
    // line followed directly by an author line is refused in the test above.
    const std::vector<Case> cases = {
        {"empty object", "", "", {}, false},
        {"tree only", "tree t\n", "t", {}, false},
        {"tree and parents", "tree t\nparent p\nparent q", "t", {"p", "q"}, false},
        {"up to the author", "tree t\ntime 7\nauthor a\n", "t", {}, true},
        {"up to the separator", "tree t\ntime 7\nauthor a\n\n", "t", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto commit = parse_text(c.content);
        ASSERT_TRUE(commit);
        EXPECT_EQ(commit->tree, c.tree);
        EXPECT_EQ(commit->parents, c.parents);
        // With no message line there is nothing to end with a line feed, so the message stays
        // empty, even when the blank separator is present.
        EXPECT_EQ(commit->message, "");
        EXPECT_EQ(commit->hash, "id");
        // A time in the text must match exactly; a default one can just be bounded from below.
        if (c.has_time)
            EXPECT_EQ(commit->time, at(7));
        else
            EXPECT_GE(commit->time, before);
    }
}

TEST(CommitReader, MissingOrImpossibleIdsAreCommitNotFound) {
    TempDir dir;
    const auto objects = dir / "objects";
    // A readable commit text placed beside the objects folder, where "../secret" would lead. If
    // the id were simply joined to the path, the read would succeed and the test would fail.
    test::write_file(dir / "secret", "tree t\n");
    for (const std::string id : {std::string(64, 'd'), std::string(""), std::string("a"), std::string("ab"),
                                 std::string("../secret"), std::string("ab/../../secret")}) {
        auto raw = read_commit_object(objects, id);
        ASSERT_FALSE(raw) << id;
        EXPECT_EQ(raw.error().error_case(), ErrorCase::CommitNotFound);
        // The id is repeated exactly as asked for, so for an empty one the message ends after the
        // space.
        EXPECT_EQ(raw.error().display(), "commit not found " + id);
    }
}

TEST(CommitReader, AnObjectThatIsNotUtf8IsAnIoError) {
    TempDir dir;
    const std::string id(64, 'e');
    // The byte 0xff cannot occur in UTF-8. The file is there, so the answer must differ from that
    // for a missing object.
    test::write_file(*object_path(dir / "objects", id), "tree \xff\n");
    auto raw = read_commit_object(dir / "objects", id);
    ASSERT_FALSE(raw);
    EXPECT_EQ(raw.error().error_case(), ErrorCase::Io);
}

TEST(CommitDiagnostic, ListsTheFieldsInOrder) {
    // The fields are filled by position, with author before time, whereas hash_object takes the
    // time before the author.
    Commit commit{"t", {"p"}, "A \"b\"", at(1'700'000'000'123), "m\n", "h"};
    // Quotes and line feeds are escaped, so the result stays on one line, and the time is printed
    // in UTC with its milliseconds: the final 123 of the number becomes .123.
    EXPECT_EQ(diagnostic(commit),
              "Commit { tree: \"t\", parents: [\"p\"], author: \"A \\\"b\\\"\", time: 2023-11-14T22:13:20.123Z, "
              "message: \"m\\n\", hash: \"h\" }");
}

}  // namespace
}  // namespace karvo
