/*
 * Runs copy_dir on folders built under a temporary directory and compares the outcome with the
 * expected tree. tree_of flattens a folder into a map from relative path to content, so one
 * comparison covers names, kinds and contents together. The cases go from plain and merging copies
 * to refused sources and targets, links, and failures partway through. Where a call is refused,
 * the tests check the error text and also that the disk was left as it was.
 */
#include <gtest/gtest.h>

#include <map>

#include "commands/utils/copy_dir.hpp"
#include "support/answer_printing.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol::commands {
namespace {

namespace fs = std::filesystem;
using karvo::test::read_file;
using karvo::test::TempDir;
using karvo::test::write_file;

// Every entry below `root` (links not followed): relative path -> file content, "<dir>" or
// "-> target" for a link.
std::map<std::string, std::string> tree_of(const fs::path& root) {
    std::map<std::string, std::string> tree;
    // The default options do not descend into linked folders, so a link back to an ancestor cannot
    // make this walk endless.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = it->path().lexically_relative(root).string();
        // The link check has to come first: is_directory follows links, so a link to a folder
        // would otherwise be recorded as "<dir>" and its target lost.
        if (it->is_symlink())
            tree[rel] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            tree[rel] = "<dir>";
        else
            tree[rel] = read_file(it->path());
    }
    return tree;
}

TEST(CopyDir, CopiesTheWholeTreeIntoANewTargetWithItsParents) {
    TempDir dir;
    write_file(dir / "src/karvo.log.2024-01-01", "one");
    write_file(dir / "src/sub/deeper/karvo.log", "two");
    fs::create_directories(dir / "src/empty");
    auto answer = copy_dir((dir / "src").string(), (dir / "out/a/b").string());
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, nlohmann::json(nullptr));
    EXPECT_EQ(tree_of(dir / "out/a/b"), tree_of(dir / "src"));
    // The five entries are the dated log, sub, sub/deeper, the log inside it, and empty. Without
    // this count, two equally incomplete trees would still compare equal.
    EXPECT_EQ(tree_of(dir / "src").size(), 5u);
}

TEST(CopyDir, AnExistingTargetKeepsItsOtherFilesAndSameNamedFilesAreReplaced) {
    TempDir dir;
    write_file(dir / "src/a.log", "new");
    write_file(dir / "src/sub/b.log", "new b");
    write_file(dir / "dst/a.log", "old");
    write_file(dir / "dst/mine.txt", "keep");
    write_file(dir / "dst/sub/other", "keep too");
    ASSERT_TRUE(copy_dir((dir / "src").string(), (dir / "dst").string()));
    // The whole map is compared, so a lost or extra entry fails as well. sub exists on both sides
    // and is merged: b.log arrives while other stays.
    EXPECT_EQ(tree_of(dir / "dst"), (std::map<std::string, std::string>{{"a.log", "new"},
                                                                        {"mine.txt", "keep"},
                                                                        {"sub", "<dir>"},
                                                                        {"sub/b.log", "new b"},
                                                                        {"sub/other", "keep too"}}));
}

TEST(CopyDir, RefusesASourceThatIsNoFolder) {
    TempDir dir;
    write_file(dir / "file", "x");
    for (const fs::path& source : {dir / "file", dir / "missing", fs::path()}) {
        SCOPED_TRACE(source);
        auto answer = copy_dir(source.string(), (dir / "out").string());
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), "Source path does not exist or is not a directory");
    }
    // The source must be refused before the target is created, otherwise an empty out folder would
    // be left behind.
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST(CopyDir, RefusesATargetThatIsTheSourceOrLiesInsideIt) {
    TempDir dir;
    write_file(dir / "src/a.log", "x");
    fs::create_directories(dir / "src/sub");
    fs::create_symlink(dir / "src", dir / "alias");
    const auto before = tree_of(dir / "src");
    // These spellings cannot be judged by comparing text alone: alias/new leads into src through a
    // link, src/sub/../new reduces to src/new, and src/new/deeper names folders that do not exist
    // yet.
    for (const fs::path& target : {dir / "src", dir / "src/", dir / "src/sub", dir / "src/new/deeper",
                                   dir / "alias/new", dir / "src/sub/../new"}) {
        SCOPED_TRACE(target);
        auto answer = copy_dir((dir / "src").string(), target.string());
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), "Target path is the source path or lies inside it");
    }
    // Reached through a link to the source as well.
    auto via_link = copy_dir((dir / "alias").string(), (dir / "src/copy").string());
    ASSERT_FALSE(via_link);
    EXPECT_EQ(tree_of(dir / "src"), before);
    // A sibling whose name merely starts like the source is a fine target.
    EXPECT_TRUE(copy_dir((dir / "src").string(), (dir / "src-copy").string()));
}

TEST(CopyDir, LinksToFoldersAreCopiedAsLinksNotFollowed) {
    TempDir dir;
    write_file(dir / "src/a.log", "x");
    write_file(dir / "outside/secret", "not to be copied");
    fs::create_directory_symlink(dir / "src", dir / "src/loop");  // would recurse forever if followed
    fs::create_directory_symlink(dir / "outside", dir / "src/out");
    write_file(dir / "real.txt", "linked file");
    fs::create_symlink(dir / "real.txt", dir / "src/file-link");
    ASSERT_TRUE(copy_dir((dir / "src").string(), (dir / "dst").string()));
    // The link targets are the original absolute paths, so loop in the copy still points at the
    // source folder and not at dst. The outside file has no entry because out was not entered.
    EXPECT_EQ(tree_of(dir / "dst"),
              (std::map<std::string, std::string>{{"a.log", "x"},
                                                  {"file-link", "linked file"},  // a file's content is copied
                                                  {"loop", "-> " + (dir / "src").string()},
                                                  {"out", "-> " + (dir / "outside").string()}}));
    // A second copy over the first replaces the links.
    EXPECT_TRUE(copy_dir((dir / "src").string(), (dir / "dst").string()));
}

TEST(CopyDir, StopsAtTheFirstFailureWithTheSystemsText) {
    TempDir dir;
    write_file(dir / "src/sub/a.log", "x");
    write_file(dir / "dst/sub", "a file where the folder should go");
    auto answer = copy_dir((dir / "src").string(), (dir / "dst").string());
    ASSERT_FALSE(answer);
    // 20 is ENOTDIR on Linux: dst/sub is a plain file, so the folder sub cannot be placed there.
    EXPECT_EQ(answer.error(), "Not a directory (os error 20)");
    EXPECT_EQ(read_file(dir / "dst/sub"), "a file where the folder should go");
}

TEST(CopyDir, ASubfolderWhosePathIsNotUtf8StopsTheCopy) {
    TempDir dir;
    // The byte 0xFF cannot occur in UTF-8, yet Linux accepts it in a file name.
    write_file(dir / "src/sub\xff/a.log", "x");
    auto answer = copy_dir((dir / "src").string(), (dir / "dst").string());
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "path contains invalid UTF-8 characters");
}

}  // namespace
}  // namespace tembrivol::commands
