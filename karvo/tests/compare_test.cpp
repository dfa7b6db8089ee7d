/*
 * Checks the comparison of two commits: two small commits are built in a temporary repository,
 * diffed, and the resulting map from absolute path to status and pair of metas is inspected. The
 * first argument is the source and fills `first`, the second is the target and fills `second`, so
 * a path found only in the source is Added. The tests share one fixture, built anew for each of
 * them, and so may delete objects or add ignore rules freely. They cover plain results, ignore
 * rules, and missing blobs, trees and commits.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "karvo/compare.hpp"
#include "karvo/head.hpp"
#include "karvo/ignore.hpp"
#include "karvo/reference.hpp"
#include "support/history.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;
using test::blob_id;
using test::commit_files;
using test::object_file;

// Two commits on one line: `older` and its child `newer`, which adds, deletes and changes files.
class DiffCommits : public ::testing::Test {
protected:
    test::TempDir dir;
    // Members initialise in declaration order, and each needs the ones above it: the repository
    // lies in `dir`, both commits go into `repo`, and `newer` takes the id in `older` as its
    // parent.
    Repository repo = test::make_repository(dir.path());
    std::string older = commit_files(repo,
                                     {{"keep.txt", "same"},
                                      {"change.txt", "v1"},
                                      {"gone.txt", "bye"},
                                      {"docs/a.md", "a"},
                                      {"scratch.tmp", "old scratch"}},
                                     {}, "older", 1000);
    std::string newer = commit_files(repo,
                                     {{"keep.txt", "same"},
                                      {"change.txt", "v2"},
                                      {"new/b.txt", "b"},
                                      {"docs/a.md", "a"},
                                      {"scratch.tmp", "new scratch"}},
                                     {older}, "newer", 2000);

    // Puts both commits on a branch, `older` through its child. A stored commit that no reference
    // reaches is answered with "commit not found", as the orphan case below shows.
    void SetUp() override { ASSERT_TRUE(update_reference(repo, RefType::LocalHead, "main", newer)); }

    // Builds the absolute path string under which the diff files an entry. The root is handled
    // apart because joining an empty path would append a separator and miss its key.
    std::string key(const std::string& relative) const {
        return relative.empty() ? repo.workdir.native() : (repo.workdir / relative).native();
    }
    // Path below the work directory ("" for the root) -> status, to compare whole results.
    std::map<std::string, DiffStatus> statuses(const DiffMap& diff) const {
        std::map<std::string, DiffStatus> out;
        for (const auto& [path, entry] : diff) {
            // `fs::relative` would give "." for the root, so it is mapped to "" by hand.
            out[path == key("") ? "" : fs::relative(path, repo.workdir).string()] = entry.status;
        }
        return out;
    }
};

TEST_F(DiffCommits, SourceIsTheNewerSideAndSwappingMirrorsTheResult) {
    const auto forward = diff_commits(repo, newer, older);
    ASSERT_TRUE(forward) << forward.error().diagnostic();
    const std::map<std::string, DiffStatus> expected = {
        {"", DiffStatus::Modified},        {"keep.txt", DiffStatus::Unchanged}, {"change.txt", DiffStatus::Modified},
        {"gone.txt", DiffStatus::Deleted}, {"docs", DiffStatus::Unchanged},     {"docs/a.md", DiffStatus::Unchanged},
        {"new", DiffStatus::Added},        {"new/b.txt", DiffStatus::Added},    {"scratch.tmp", DiffStatus::Modified},
    };
    EXPECT_EQ(statuses(*forward), expected);

    // The first meta describes the source.
    const DiffEntry& changed = forward->at(key("change.txt"));
    // Both metas are optional, so they are checked before being dereferenced.
    ASSERT_TRUE(changed.first && changed.second);
    EXPECT_EQ(changed.first->object_path, object_file(repo, blob_id("v2")));
    EXPECT_EQ(changed.second->object_path, object_file(repo, blob_id("v1")));
    EXPECT_FALSE(changed.first->is_dir);
    EXPECT_TRUE(forward->at(key("new")).first->is_dir);
    EXPECT_FALSE(forward->at(key("new")).second);
    EXPECT_FALSE(forward->at(key("gone.txt")).first);

    const auto backward = diff_commits(repo, older, newer);
    ASSERT_TRUE(backward);
    // With equal sizes, finding every forward path in the backward map proves that both hold the
    // same paths.
    ASSERT_EQ(backward->size(), forward->size());
    for (const auto& [path, entry] : *forward) {
        const DiffEntry& mirrored = backward->at(path);
        // Only one-sided statuses flip: "new/b.txt" is Added forward and Deleted backward, while
        // "change.txt" stays Modified.
        const DiffStatus flipped = entry.status == DiffStatus::Added     ? DiffStatus::Deleted
                                   : entry.status == DiffStatus::Deleted ? DiffStatus::Added
                                                                         : entry.status;
        EXPECT_EQ(mirrored.status, flipped) << path;
        // Compares the optionals themselves, so a side that is absent must be absent in the mirror
        // too: "gone.txt" has no `first` forward and no `second` backward.
        EXPECT_EQ(mirrored.first, entry.second) << path;
        EXPECT_EQ(mirrored.second, entry.first) << path;
    }
}

TEST_F(DiffCommits, ACommitAgainstItselfIsUnchangedEverywhereWithBothMetas) {
    const auto diff = diff_commits(repo, older, older);
    ASSERT_TRUE(diff);
    EXPECT_EQ(diff->size(), 7u);  // the root, "docs" and five files
    EXPECT_TRUE(diff->contains(key("")));
    for (const auto& [path, entry] : *diff) {
        EXPECT_EQ(entry.status, DiffStatus::Unchanged) << path;
        ASSERT_TRUE(entry.first && entry.second) << path;
        // Compares the metas by value, not merely their presence.
        EXPECT_EQ(*entry.first, *entry.second) << path;
    }
}

TEST_F(DiffCommits, CurrentIgnoreRulesMarkPathsUnchangedAndKeepTheirMetas) {
    // The rules are set after both commits were made, so only rules read at the time of the diff
    // can affect the result.
    ASSERT_TRUE(update_ignore(repo, {"*.tmp"}));
    test::write_file(repo.workdir / "new" / ".karvoignore", "b.txt");
    const auto diff = diff_commits(repo, newer, older);
    ASSERT_TRUE(diff);
    const DiffEntry& scratch = diff->at(key("scratch.tmp"));
    EXPECT_EQ(scratch.status, DiffStatus::Unchanged);
    ASSERT_TRUE(scratch.first && scratch.second);
    // The blobs still differ although the status says Unchanged: the rule overrides the status,
    // not the metas.
    EXPECT_EQ(scratch.first->object_path, object_file(repo, blob_id("new scratch")));
    EXPECT_EQ(scratch.second->object_path, object_file(repo, blob_id("old scratch")));
    // A rule file in a folder of the work directory counts too, though neither commit recorded it.
    const DiffEntry& added = diff->at(key("new/b.txt"));
    EXPECT_EQ(added.status, DiffStatus::Unchanged);
    EXPECT_TRUE(added.first);
    EXPECT_FALSE(added.second);
    EXPECT_EQ(diff->at(key("change.txt")).status, DiffStatus::Modified);
    EXPECT_EQ(diff->size(), 9u);  // nothing removed
}

TEST_F(DiffCommits, AMissingBlobOnlyLosesItsMeta) {
    // Only the newer side's content of "change.txt" goes; the trees that name its id stay.
    fs::remove(object_file(repo, blob_id("v2")));
    const auto diff = diff_commits(repo, newer, older);
    ASSERT_TRUE(diff);
    const DiffEntry& changed = diff->at(key("change.txt"));
    // The status survives without the blob, so it cannot depend on reading the file's content.
    EXPECT_EQ(changed.status, DiffStatus::Modified);
    EXPECT_FALSE(changed.first);
    EXPECT_TRUE(changed.second);
}

TEST_F(DiffCommits, FailuresNameTheSourceFirst) {
    // Both ids have the length and digits of a real one, so the lookup fails rather than the
    // format.
    const std::string unknown(64, 'e');
    const std::string other(64, 'f');
    // Stored, but no reference reaches it.
    const std::string orphan = commit_files(repo, {{"x", "x"}}, {}, "orphan", 3000);
    struct Case {
        std::string source;
        std::string target;
        std::string display;
    };
    // The first row has two unknown ids and expects the source's, which fixes the order of the
    // checks. The third shows that the target is checked as well.
    const std::vector<Case> cases = {
        {unknown, other, "commit not found " + unknown},
        {unknown, newer, "commit not found " + unknown},
        {newer, other, "commit not found " + other},
        {orphan, newer, "commit not found " + orphan},
    };
    for (const auto& c : cases) {
        const auto diff = diff_commits(repo, c.source, c.target);
        ASSERT_FALSE(diff) << c.display;
        EXPECT_EQ(diff.error().display(), c.display);
    }
}

TEST_F(DiffCommits, AMissingTreeIsAnIoError) {
    // This diff succeeds while the store is whole and is used to learn where the tree object of
    // "new" lies, since a folder's meta carries that path.
    const auto source = diff_commits(repo, newer, older);
    ASSERT_TRUE(source);
    const fs::path new_folder_tree = source->at(key("new")).first->object_path;
    fs::remove(new_folder_tree);
    const auto diff = diff_commits(repo, newer, older);
    ASSERT_FALSE(diff);
    // Unlike a missing blob, which costs one meta, a missing tree hides what the folder holds, so
    // the whole diff fails.
    EXPECT_EQ(diff.error().error_case(), ErrorCase::Io);
    // The older commit does not hold that tree and still compares with itself.
    EXPECT_TRUE(diff_commits(repo, older, older));
}

}  // namespace
}  // namespace karvo
