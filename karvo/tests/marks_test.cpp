/*
 * Exercises mark definitions and the marks given to commits through real files in a temporary
 * repository. A definition is a JSON file named after its mark, while a commit's file holds just a
 * mark name; reading a commit's mark follows that name to the definition and takes the color from
 * there. The tests therefore often write one of the two files by hand and look at what
 * get_commit_mark returns. Bad stored data reads as nullopt, whereas the writing calls report an
 * error case.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "karvo/marks.hpp"
#include "karvo/paths.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

using test::read_file;
using test::write_file;

// 64 hex digits, the text length of an object id. No commit is stored under it, so a mark can be
// set without the commit being there.
constexpr std::string_view kCommit = "5d41402abc4b2a76b9719d911017c592a1b2c3d4e5f60718293a4b5c6d7e8f90";

class MarksTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(paths::metadata_dir(repo));
        ASSERT_TRUE(init_marks(repo));
    }
    std::filesystem::path marks() const { return paths::marks_dir(repo); }

    test::TempDir scratch;
    // Declared after scratch because its initializer uses scratch, and members are built in order
    // of declaration.
    Repository repo{{}, scratch / "project"};
};

TEST_F(MarksTest, DefaultMarksAreWrittenInTheirExactLayoutOnce) {
    for (const Mark& mark : kDefaultMarks) {
        EXPECT_EQ(read_file(marks() / (mark.name + ".json")),
                  "{\n  \"name\": \"" + mark.name + "\",\n  \"color\": \"" + mark.color + "\"\n}");
    }
    // This text is not JSON, so the second init_marks has to succeed because the file is there,
    // without parsing or repairing it.
    write_file(marks() / "red.json", "edited by hand");
    ASSERT_TRUE(init_marks(repo));
    EXPECT_EQ(read_file(marks() / "red.json"), "edited by hand");
}

TEST_F(MarksTest, SetReplaceReadAndUnset) {
    EXPECT_EQ(get_commit_mark(repo, kCommit), std::nullopt);
    ASSERT_TRUE(set_commit_mark(repo, "red", kCommit));
    EXPECT_EQ(get_commit_mark(repo, kCommit), (Mark{"red", "#ff0000"}));
    EXPECT_EQ(read_file(paths::mark_commits_dir(repo) / std::string(kCommit)), "red");

    ASSERT_TRUE(set_commit_mark(repo, "yellow", kCommit));
    EXPECT_EQ(get_commit_mark(repo, kCommit), (Mark{"yellow", "#ffff00"}));

    ASSERT_TRUE(unset_commit_mark(repo, kCommit));
    EXPECT_EQ(get_commit_mark(repo, kCommit), std::nullopt);
    EXPECT_TRUE(unset_commit_mark(repo, kCommit)) << "unsetting a commit without a mark succeeds";
}

TEST_F(MarksTest, DefinitionsAreReadStrictly) {
    struct Case {
        std::string definition;
        std::optional<Mark> expected;
    };
    // Unknown fields are skipped, nested ones too, and white space around the object is allowed. A
    // missing field, a repeated one, a wrong type, an array, empty text and anything after the
    // object each refuse the whole definition.
    const std::vector<Case> cases = {
        // The name inside the file wins over the name the commit's file gives.
        {R"({"color":"#123456","note":[1,{"x":2}],"name":"other"})", Mark{"other", "#123456"}},
        {" \n{ \"name\" : \"blue\" , \"color\" : \"#0000ff\" }\n\t", Mark{"blue", "#0000ff"}},
        {R"({"name":"blue"})", std::nullopt},
        {R"({"name":"blue","color":"#0000ff","name":"red"})", std::nullopt},
        {R"({"name":"blue","color":"#0000ff"} {})", std::nullopt},
        {R"({"name":"blue","color":255})", std::nullopt},
        {R"(["blue","#0000ff"])", std::nullopt},
        {"", std::nullopt},
    };
    // The commit keeps pointing at "blue" for the whole table; the loop changes only blue.json, so
    // each result comes from the definition alone.
    ASSERT_TRUE(set_commit_mark(repo, "blue", kCommit));
    test::LogCapture log("error");
    std::size_t refused = 0;
    {
        auto guard = log.guard();
        for (const auto& c : cases) {
            write_file(marks() / "blue.json", c.definition);
            EXPECT_EQ(get_commit_mark(repo, kCommit), c.expected) << c.definition;
            // Of the eight cases two give a mark, so refused ends at 6 and the log must hold six
            // matching lines.
            refused += c.expected ? 0 : 1;
        }
    }
    // Each refused definition is logged once, with the reader's reason.
    const std::string text = log.text();
    std::size_t lines = 0;
    const std::string line_start = "ERROR karvo::karvo_lib::mark: failed to deserialize mark: ";
    for (auto at = text.find(line_start); at != std::string::npos; at = text.find(line_start, at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, refused) << text;
    EXPECT_THAT(text, ::testing::HasSubstr("failed to deserialize mark: missing field `color`"));
}

TEST_F(MarksTest, StoredNamesThatDoNotNameADefinitionReadAsNone) {
    // Outside the marks folder, a valid definition that a crafted name could reach.
    write_file(paths::metadata_dir(repo) / "red.json", read_file(marks() / "red.json"));
    // set_commit_mark accepts these names; they are turned down when the mark is read. "red\n"
    // must not be trimmed to "red", and "../red" must not reach the copy above.
    for (const std::string name : {"red\n", "undefined", "../red", "", ".", ".."}) {
        ASSERT_TRUE(set_commit_mark(repo, name, kCommit)) << name;
        EXPECT_EQ(get_commit_mark(repo, kCommit), std::nullopt) << name;
    }
}

TEST_F(MarksTest, CommitHashesThatAreNotPlainFileNamesNeverReachAPath) {
    // A mark file placed where "../<x>" would lead.
    write_file(marks() / "victim", "red");
    // The length 3 keeps the zero byte inside the last string; built from the literal alone it
    // would end at "a" and be a plain file name.
    for (const std::string& hash :
         std::vector<std::string>{"", ".", "..", "../victim", "a/b", std::string("a\0b", 3)}) {
        EXPECT_EQ(get_commit_mark(repo, hash), std::nullopt) << hash;
        const auto set = set_commit_mark(repo, "red", hash);
        ASSERT_FALSE(set) << hash;
        EXPECT_EQ(set.error(), ErrorCase::InvalidHashString);
        const auto unset = unset_commit_mark(repo, hash);
        ASSERT_FALSE(unset) << hash;
        EXPECT_EQ(unset.error(), ErrorCase::InvalidHashString);
    }
    // A refused set must stop before it makes the commits folder.
    EXPECT_FALSE(std::filesystem::exists(paths::mark_commits_dir(repo)));
    EXPECT_EQ(read_file(marks() / "victim"), "red");
}

TEST_F(MarksTest, SavingEscapesTextsAndRefusesWhatHasNoSafeForm) {
    const Mark quoted{"say \"hi\"\\", "#abcdef"};
    ASSERT_TRUE(save_mark(quoted, marks(), paths::metadata_temp_dir(repo)));
    // The file name carries the quotes and the backslash as they are; only the JSON text escapes
    // them.
    EXPECT_EQ(read_file(marks() / "say \"hi\"\\.json"),
              "{\n  \"name\": \"say \\\"hi\\\"\\\\\",\n  \"color\": \"#abcdef\"\n}");
    ASSERT_TRUE(set_commit_mark(repo, quoted.name, kCommit));
    EXPECT_EQ(get_commit_mark(repo, kCommit), quoted);

    test::LogCapture log("error");
    for (const Mark& bad : {Mark{"not\xff"
                                 "utf8",
                                 "#000000"},
                            Mark{"../escape", "#000000"}}) {
        auto guard = log.guard();
        const auto saved = save_mark(bad, marks(), paths::metadata_temp_dir(repo));
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error(), ErrorCase::FailedToSaveMark);
        EXPECT_EQ(saved.error().text(), bad.name);
    }
    EXPECT_THAT(log.text(), ::testing::HasSubstr("ERROR karvo::karvo_lib::mark: failed to serialize mark: "));
    EXPECT_FALSE(std::filesystem::exists(paths::metadata_dir(repo) / "escape.json"));
    EXPECT_FALSE(std::filesystem::exists(marks() / "not\xff"
                                                   "utf8.json"));
}

TEST_F(MarksTest, FileSystemFailuresAreIo) {
    // "commits" taken by a file: the folder cannot be made.
    write_file(paths::mark_commits_dir(repo), "");
    const auto set = set_commit_mark(repo, "red", kCommit);
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error(), ErrorCase::Io);
    // An absent mark file counts as success when unsetting, but here the parent of that path is a
    // file, which is a failure of another kind.
    const auto unset = unset_commit_mark(repo, kCommit);
    ASSERT_FALSE(unset);
    EXPECT_EQ(unset.error(), ErrorCase::Io);
}

}  // namespace
}  // namespace karvo
