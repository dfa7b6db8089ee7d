/*
 * Checks how ignore rules are read, found, applied and rewritten in a temporary repository. Rule
 * text is compiled line by line into patterns. load_ignore_rules gathers them from the main rule
 * file and from ".karvoignore" files in folders, and is_ignored tries them on a path.
 * filter_ignored then uses the outcome to neutralise entries in status and diff maps, and
 * update_ignore writes the main file anew. Rules that cannot be read or parsed are passed over and
 * do not stop the others.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ignore/rule_file.hpp"
#include "karvo/ignore.hpp"
#include "karvo/paths.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

// A repository whose "KARVOIGNORE" holds the default rules, as a new one does.
class IgnoreRepo : public ::testing::Test {
protected:
    // repo_ takes its path from dir_, so dir_ must stay declared before it. The metadata folder
    // has to exist before the rule file can be written into it.
    IgnoreRepo() : repo_{{}, dir_ / "work"} {
        fs::create_directories(paths::metadata_dir(repo_));
        write_file(paths::ignore_file_path(repo_), kDefaultIgnoreRules);
    }
    std::string key(std::string_view relative) const { return (repo_.workdir / relative).native(); }
    // Loads the rules afresh on each call, so a test can change a rule file and see the effect at
    // once. An empty path means the work directory itself; joining "" to it would add a trailing
    // slash.
    bool ignored(std::string_view relative) const {
        return is_ignored(repo_, relative.empty() ? repo_.workdir.native() : key(relative), load_ignore_rules(repo_));
    }

    TempDir dir_;
    Repository repo_;
};

TEST(IgnoreRules, DefaultTextIsTheEightRulesJoinedByCarriageReturnLineFeed) {
    // The eight rules have 49 characters and the seven breaks between them two each: 49 + 14 = 63.
    // There is no break after the last rule.
    EXPECT_EQ(kDefaultIgnoreRules.size(), 63u);
    std::vector<std::string> texts;
    for (const auto& p : compile_ignore_rules(kDefaultIgnoreRules)) texts.push_back(p.text());
    EXPECT_EQ(texts, (std::vector<std::string>{".karvo", ".tembrivol", ".DS_Store", "~$*", "*.dwl", "*.dwl2", "*.bak",
                                               "*.log"}));
}

TEST(IgnoreRules, LinesThatAreBlankOrCommentsAreNotPatternsAndOthersAreKeptWhole) {
    std::vector<std::string> texts;
    // A carriage return is dropped only before a line feed, so the final "last\r" keeps its own. A
    // line of nothing but an ideographic space (U+3000) counts as blank, and "#" opens a comment
    // only as the first character of the line.
    const std::string text = "a\r\n\r\n   \n\t\n#comment\n  # not a comment\n b \n\xE3\x80\x80\nlast\r";
    for (const auto& p : compile_ignore_rules(text)) texts.push_back(p.text());
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "  # not a comment", " b ", "last\r"}));
}

TEST_F(IgnoreRepo, DefaultRulesMatchByNameInAnyFolder) {
    struct Case {
        std::string path;
        bool ignored;
    };
    // The default text does not end in a line break, so one must come before the first added rule,
    // or it would run into "*.log".
    write_file(paths::ignore_file_path(repo_), std::string(kDefaultIgnoreRules) + "\nbuild\ndocs/*.md\n" + " *.tmp");
    // A rule is tried on the path from the work directory and on the last name alone. "build"
    // therefore takes "src/build" by its name but not "build/a.txt", whose path is longer and
    // whose name is "a.txt".
    const std::vector<Case> cases = {
        {"report.LOG", true},     {"deep/down/report.log", true},
        {"notes.txt", false},     {"~$report.docx", true},
        {"drawing.dwl2", true},   {"sub/.DS_Store", true},
        {"sub/.tembrivol", true}, {"build", true},
        {"src/build", true},      {"build/a.txt", false},
        {"docs/x.md", true},      {"docs/sub/x.md", true},  // "*" crosses separators
        {"other/x.md", false},    {"a.tmp", false},         // the leading space belongs to the pattern
        {" a.tmp", true},         {"", false},
    };
    const IgnoreRules rules = load_ignore_rules(repo_);
    for (const auto& c : cases) {
        const std::string path = c.path.empty() ? repo_.workdir.native() : key(c.path);
        EXPECT_EQ(is_ignored(repo_, path, rules), c.ignored) << c.path;
    }
}

TEST_F(IgnoreRepo, AStarAfterTheNameAlsoCoversWhatIsInside) {
    write_file(paths::ignore_file_path(repo_), "build*");
    EXPECT_TRUE(ignored("build"));
    EXPECT_TRUE(ignored("build/a.txt"));
    EXPECT_TRUE(ignored("builder.txt"));
    EXPECT_FALSE(ignored("src/build/a.txt"));  // below another folder only the name counts
}

TEST_F(IgnoreRepo, RuleFilesInFoldersApplyBelowThemAndByNameEverywhere) {
    // Paths for these rules start at "docs": "docs/sub/c.txt" is tried as "sub/c.txt" and matches,
    // while "docs/c.txt" is tried as "c.txt" and does not. The same "sub/c.txt" at the top lies
    // outside "docs", so only its name is compared.
    write_file(key("docs/.karvoignore"), "*.tmp\nsub/*.txt");
    EXPECT_TRUE(ignored("docs/a.tmp"));
    EXPECT_TRUE(ignored("other/b.tmp"));
    EXPECT_TRUE(ignored("docs/sub/c.txt"));
    EXPECT_FALSE(ignored("sub/c.txt"));
    EXPECT_FALSE(ignored("docs/c.txt"));
}

TEST_F(IgnoreRepo, TheMetadataFolderIsAlwaysIgnored) {
    // Without the rule file the ".karvo" rule is gone, so what remains is the built-in check. It
    // tolerates doubled and trailing slashes but compares case exactly; with the default rules
    // present, ".KARVO" would match in spite of that.
    fs::remove(paths::ignore_file_path(repo_));
    EXPECT_TRUE(ignored(".karvo"));
    EXPECT_TRUE(is_ignored(repo_, repo_.workdir.native() + "//.karvo/", {}));
    EXPECT_FALSE(ignored(".KARVO"));
    EXPECT_FALSE(ignored("notes.log"));
}

TEST_F(IgnoreRepo, AnInvalidLineIsReportedAndSkippedAndTheNextStillApplies) {
    test::LogCapture log("error");
    write_file(paths::ignore_file_path(repo_), "[\n*.psd");
    {
        auto guard = log.guard();
        EXPECT_TRUE(ignored("art.psd"));
        // The broken line is dropped, not taken as a literal name.
        EXPECT_FALSE(ignored("["));
    }
    EXPECT_THAT(log.text(), ::testing::HasSubstr("ERROR karvo::karvo_lib::ignore: Error while parsing ignore rules: [ "
                                                 "Pattern syntax error near position 0: invalid range pattern"));
}

TEST_F(IgnoreRepo, UnreadableRuleFilesAndPathsThatAreNotUtf8MatchNothing) {
    write_file(key(".karvoignore"), std::string("*.txt\n\xFF", 7));  // not UTF-8: the whole file is passed over
    fs::create_directories(key("dir.karvoignore/.karvoignore"));     // a folder, not a rule file
    EXPECT_FALSE(ignored("a.txt"));
    // "*.log" is among the loaded rules and would fit this name, but the stray byte makes the path
    // invalid UTF-8.
    EXPECT_FALSE(is_ignored(repo_, key("bad\xFF.log"), load_ignore_rules(repo_)));
}

TEST_F(IgnoreRepo, TheWalkSkipsTheObjectStoreAndLinksButFindsRuleFilesElsewhere) {
    write_file(key("a/.karvoignore"), "x");
    write_file(key("a/b/c/.karvoignore"), "y");
    write_file(key(".karvo/refs/.karvoignore"), "z");
    // The refs folder beside it is searched, so it is the object store that is left out and not
    // the whole metadata folder.
    write_file(key(".karvo/objects/ab/.karvoignore"), "planted");
    write_file(key(".karvoignore.bak"), "");
    write_file(key("A/.KARVOIGNORE"), "");
    write_file(dir_ / "elsewhere/.karvoignore", "outside");
    fs::create_directory_symlink(dir_ / "elsewhere", key("link"));
    fs::create_symlink(key("a/.karvoignore"), key("b.karvoignore"));
    std::vector<std::string> found;
    for (const auto& p : find_ignore_files(repo_)) found.push_back(p.native());
    // A directory walk has no fixed order, so the paths are sorted before they are compared.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{key(".karvo/refs/.karvoignore"), key("a/.karvoignore"),
                                               key("a/b/c/.karvoignore")}));
}

// Ignored entries stay in the map with the status Unchanged, so a caller must look at the status
// and not take presence as a change. In a diff the details on both sides are kept as they were.
// The work directory's own entry is not ignored and stays Modified.
TEST_F(IgnoreRepo, FilterMarksIgnoredPathsUnchangedAndRemovesNothing) {
    const StatusMap statuses = {{key("a.log"), DiffStatus::Added},
                                {key("a.txt"), DiffStatus::Added},
                                {key("x.bak"), DiffStatus::Deleted},
                                {repo_.workdir.native(), DiffStatus::Modified}};
    EXPECT_EQ(filter_ignored(repo_, statuses), (StatusMap{{key("a.log"), DiffStatus::Unchanged},
                                                          {key("a.txt"), DiffStatus::Added},
                                                          {key("x.bak"), DiffStatus::Unchanged},
                                                          {repo_.workdir.native(), DiffStatus::Modified}}));

    const DiffMeta meta{"/objects/ab/cd", false, 3, {}};
    const DiffMap diffs = {{key("a.log"), {DiffStatus::Modified, meta, std::nullopt}},
                           {key("a.txt"), {DiffStatus::Deleted, std::nullopt, meta}}};
    EXPECT_EQ(filter_ignored(repo_, diffs), (DiffMap{{key("a.log"), {DiffStatus::Unchanged, meta, std::nullopt}},
                                                     {key("a.txt"), {DiffStatus::Deleted, std::nullopt, meta}}}));
}

TEST_F(IgnoreRepo, UpdateWritesTheDefaultsThenTheGivenRulesUnchanged) {
    write_file(paths::ignore_file_path(repo_), "lost by the rewrite");
    ASSERT_TRUE(update_ignore(repo_, {"*.psd"}));
    const std::string text = read_file(paths::ignore_file_path(repo_));
    // 63 bytes of defaults, one line feed and the five bytes of "*.psd". The earlier content of
    // the file is not merged in.
    EXPECT_EQ(text.size(), 63u + 1 + 5);
    EXPECT_EQ(text, std::string(kDefaultIgnoreRules) + "\n*.psd");
    EXPECT_TRUE(ignored("art.PSD"));

    // The line feed after the defaults is written even when no rule follows.
    ASSERT_TRUE(update_ignore(repo_, {}));
    EXPECT_EQ(read_file(paths::ignore_file_path(repo_)), std::string(kDefaultIgnoreRules) + "\n");
    // Rules are joined by line feeds without trimming, sorting or removing look-alikes, so the
    // leading space survives and the empty last rule shows up as a final line feed.
    ASSERT_TRUE(update_ignore(repo_, {" *.a", "*.a", ""}));
    EXPECT_EQ(read_file(paths::ignore_file_path(repo_)), std::string(kDefaultIgnoreRules) + "\n *.a\n*.a\n");

    // A missing metadata folder is an error; the update does not create it.
    fs::remove_all(paths::metadata_dir(repo_));
    auto r = update_ignore(repo_, {"*.psd"});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().error_case(), ErrorCase::Io);
}

}  // namespace
}  // namespace karvo
