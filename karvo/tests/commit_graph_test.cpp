/*
 * Builds small object stores in a temporary folder and checks how commits are found from
 * references, ordered by time, linked to parents and children, and resolved to their trees. A test
 * writes its objects bottom up, since a child's text holds its parents' ids and a tree's text
 * holds its entries' ids, then points a head at a tip and queries the repository. Several tests
 * then delete, overwrite or leave out one piece to pin down which error comes back. gtest builds a
 * fresh fixture for each test, so nothing stored in one is seen by another.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <tbb/parallel_for.h>

#include "karvo/commit_graph.hpp"
#include "karvo/commit_tree.hpp"
#include "karvo/head.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;

// Has the shape of an id, but no tree is stored under it. Listing commits works all the same; the
// tests that read a tree back store a real one for the commit they read.
const std::string kTreeId(64, 'a');

class CommitGraph : public ::testing::Test {
protected:
    test::TempDir dir;
    // Members are initialised in declaration order: the repository needs the folder's path, and
    // the objects path needs the repository, so these three must stay in this order.
    Repository repo{{}, dir.path()};
    fs::path objects = paths::objects_dir(repo);

    // Stores a commit and returns its id. The time is given by the caller because listing sorts by
    // it. On failure the check is recorded and an empty id comes back, so the test carries on.
    std::string commit(std::int64_t millis, std::vector<std::string> parents, const std::string& message) {
        auto written = Commit::hash_object(kTreeId, std::move(parents), CommitTime{std::chrono::milliseconds{millis}},
                                           "tester", message, objects, true);
        EXPECT_TRUE(written);
        return written ? written->hash : std::string();
    }
    // An ASSERT leaves just the function it stands in, so after a failed update the calling test
    // still runs on with the failure recorded.
    void head(const std::string& name, const std::string& target) {
        ASSERT_TRUE(update_reference(repo, RefType::LocalHead, name, target));
    }
    // Keeps the input order, so one comparison checks both the choice of commits and their order.
    // Messages read from the store end in a line feed.
    static std::vector<std::string> messages(const std::vector<Commit>& commits) {
        std::vector<std::string> out;
        for (const auto& c : commits) out.push_back(c.message);
        return out;
    }
};

TEST_F(CommitGraph, ARepositoryWithoutReferencesHasNoCommits) {
    auto map = load_commit_map(repo);
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->commits.empty());
    EXPECT_TRUE(map->tips.empty());
    // The fallback holds one commit, so a failed load cannot pass for an empty list.
    EXPECT_TRUE(get_commits(repo).value_or(std::vector<Commit>{Commit{}}).empty());
}

TEST_F(CommitGraph, ListsEveryReachableCommitOnceNewestFirst) {
    // By time the expected order is a2 (3000), a1 (2000), b1 (1500), root (1000): b1 lands between
    // two commits of the other branch, so listing branch by branch would not pass.
    const auto root = commit(1000, {}, "root");
    const auto a1 = commit(2000, {root}, "a1");
    const auto b1 = commit(1500, {root}, "b1");
    const auto a2 = commit(3000, {a1}, "a2");
    // At 9000 this would head the list if it were picked up, since it names a2 as parent but no
    // reference leads to it.
    commit(9000, {a2}, "unreachable");
    head("leaf-a", a2);
    head("leaf-b", b1);
    ASSERT_TRUE(update_reference(repo, RefType::Tag, "v1", a2));
    // The active commit does not make a commit reachable.
    const auto orphan = commit(8000, {}, "orphan");
    ASSERT_TRUE(write_active_commit(repo, orphan));

    auto map = load_commit_map(repo);
    ASSERT_TRUE(map);
    // Three references give two tips, because the tag and leaf-a both point at a2.
    EXPECT_EQ(map->tips.size(), 2u);
    EXPECT_EQ(map->commits.size(), 4u);
    // A commit without parents has no key in this map, so a lookup has to allow for a missing
    // entry.
    EXPECT_FALSE(map->parents.contains(root));

    const auto listed = list_commits(*map);
    EXPECT_EQ(messages(listed), (std::vector<std::string>{"a2\n", "a1\n", "b1\n", "root\n"}));
    EXPECT_EQ(messages(get_commits(repo).value_or(std::vector<Commit>{})), messages(listed));
}

TEST_F(CommitGraph, ParentsAndChildren) {
    const auto root = commit(1, {}, "root");
    const auto a = commit(2, {root}, "a");
    const auto b = commit(3, {root}, "b");
    head("a", a);
    head("b", b);
    auto map = load_commit_map(repo);
    ASSERT_TRUE(map);

    EXPECT_EQ(messages(*get_parents(*map, a)), std::vector<std::string>{"root\n"});
    // A root and an unknown id both give an empty list rather than an error, unlike find_commit
    // below, which reports an unknown id.
    EXPECT_TRUE(get_parents(*map, root)->empty());
    EXPECT_TRUE(get_parents(*map, "not-in-map")->empty());
    auto children = messages(*get_children(*map, root));
    // Sorted because the order of children is not part of what is checked.
    std::sort(children.begin(), children.end());
    EXPECT_EQ(children, (std::vector<std::string>{"a\n", "b\n"}));
    EXPECT_TRUE(get_children(*map, a)->empty());

    EXPECT_EQ(find_commit(*map, b)->message, "b\n");
    auto missing = find_commit(*map, "nope");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(), "commit not found nope");
    EXPECT_EQ(get_commit(repo, a)->hash, a);
}

TEST_F(CommitGraph, CommitsOfTheSameMillisecondAreAdjacentInWalkOrder) {
    const auto root = commit(0, {}, "root");
    // Three commits share 500, so time alone cannot order them. The one at 400 must follow all
    // three, although it is a tip of its own.
    const auto x = commit(500, {root}, "x");
    const auto y = commit(500, {x}, "y");
    const auto z = commit(500, {y}, "z");
    const auto other = commit(400, {root}, "other");
    head("one", z);
    head("two", other);
    auto listed = get_commits(repo);
    ASSERT_TRUE(listed);
    // A chain is walked child before parent, so equal times keep that order.
    EXPECT_EQ(messages(*listed), (std::vector<std::string>{"z\n", "y\n", "x\n", "other\n", "root\n"}));
}

TEST_F(CommitGraph, AMissingOrBrokenAncestorFailsTheWholeLoad) {
    const auto root = commit(1, {}, "root");
    const auto child = commit(2, {root}, "child");
    head("main", child);
    // The head's own target stays in place, so the error must name the ancestor found missing
    // further down, not the commit the head points at.
    fs::remove(*object_path(objects, root));
    auto listed = get_commits(repo);
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error().display(), "commit not found " + root);

    // Content that is not the commit its id names: the load fails rather than list something else.
    test::write_file(*object_path(objects, root), "garbage\n");
    listed = get_commits(repo);
    ASSERT_FALSE(listed);
    // The file exists again, so the outcome changes from not found to an Io error.
    EXPECT_EQ(listed.error().error_case(), ErrorCase::Io);
    EXPECT_NE(listed.error().diagnostic().find("does not match its id"), std::string::npos);
}

TEST_F(CommitGraph, ReferenceTargetsThatNameNoCommitFailTheListing) {
    const std::vector<std::pair<std::string, ErrorCase>> cases = {
        // No commit id at all: the reference itself is damaged.
        {"", ErrorCase::FailedToParseReference},
        {"ab", ErrorCase::FailedToParseReference},
        {"../../../../etc/passwd", ErrorCase::FailedToParseReference},
        // An id whose object is not stored.
        {std::string(64, 'f'), ErrorCase::CommitNotFound},
    };
    for (const auto& [target, error_case] : cases) {
        SCOPED_TRACE(target);
        // Written straight into the reference file, so the reader meets the target exactly as
        // listed. Each case replaces the same head, which leaves one reference to judge.
        test::write_file(paths::refs_dir(repo) / "heads" / "main", target);
        auto listed = get_commits(repo);
        ASSERT_FALSE(listed);
        EXPECT_EQ(listed.error().error_case(), error_case);
    }
}

TEST_F(CommitGraph, ACommitNoReferenceReachesIsNotFoundEvenIfStored) {
    head("main", commit(1, {}, "kept"));
    // Stored in the same way as the first commit; the difference is that no head leads to it, so
    // get_commit has to look among reachable commits and not just in the store.
    const auto loose = commit(2, {}, "loose");
    auto found = get_commit(repo, loose);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().display(), "commit not found " + loose);
}

// Stores raw text as an object of the given kind and returns its id. The same input is hashed and
// then written, so the file's name matches its content.
std::string store(const fs::path& objects, std::string_view kind, std::string text) {
    auto input = HashInput::from_bytes(std::move(text));
    const std::string id = id_to_hex(*hash_input(input, kind));
    EXPECT_TRUE(write_object(input, *object_path(objects, id)));
    return id;
}

TEST_F(CommitGraph, ReadCommitTreeGivesTheRecordedFoldersKeyedByTheWorkDirectory) {
    const auto blob = store(objects, kBlob, "hello");
    const auto sub = store(objects, kTree, "blob " + blob + " b.txt");
    // A tree's text has one entry per line, made of kind, id and name, with no line feed after the
    // last.
    const auto root = store(objects, kTree, "tree " + sub + " sub\nblob " + blob + " a.txt");
    auto written = Commit::hash_object(root, {}, CommitTime{}, "tester", "m", objects, true);
    ASSERT_TRUE(written);
    head("main", written->hash);

    auto tree_map = read_commit_tree(repo, written->hash);
    ASSERT_TRUE(tree_map) << tree_map.error().diagnostic();
    const std::string workdir = repo.workdir.native();
    // No a.txt or sub is created in the work directory, so these keys must come from the recorded
    // names joined to its path, not from a scan of the disk.
    const std::string sub_path = tree_child_path(workdir, "sub");
    EXPECT_EQ(tree_map->trees.at(workdir).hash, root);
    EXPECT_EQ(tree_map->trees.at(sub_path).hash, sub);
    EXPECT_EQ(tree_map->blobs.at(tree_child_path(workdir, "a.txt")).hash, blob);
    EXPECT_EQ(tree_map->blobs.at(tree_child_path(sub_path, "b.txt")).hash, blob);
    // The two are sub and a.txt; b.txt is not counted here because it lies one level down.
    EXPECT_EQ(tree_map->children.at(workdir).size(), 2u);

    // The commit is still reachable and its root tree still readable, yet one missing nested tree
    // fails the whole read, and as Io rather than as a commit not found.
    fs::remove(*object_path(objects, sub));
    auto broken = read_commit_tree(repo, written->hash);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().error_case(), ErrorCase::Io);
}

TEST_F(CommitGraph, ReadCommitTreeOfAnUnreachableOrEmptyIdIsCommitNotFound) {
    // The loose commit gets a tree that is really stored, so its failure below comes from being
    // unreachable and not from a missing tree.
    const auto root = store(objects, kTree, "");
    head("main", commit(1, {}, "kept"));
    auto loose = Commit::hash_object(root, {}, CommitTime{}, "tester", "loose", objects, true);
    ASSERT_TRUE(loose);
    for (const std::string& id : {loose->hash, std::string()}) {
        auto tree_map = read_commit_tree(repo, id);
        ASSERT_FALSE(tree_map);
        EXPECT_EQ(tree_map.error().display(), "commit not found " + id);
    }
}

// Writes a chain of `count` commit objects straight into the store, oldest first, and returns the
// newest id. The ids are worked out in order (each text names its parent); the files are written in
// parallel.
std::string write_chain(const fs::path& objects, std::size_t count) {
    std::vector<std::string> texts(count);
    std::vector<std::string> ids(count);
    // Must run in sequence: ids[i - 1] has to be known before text i can be hashed. Commit 2, for
    // example, names commit 1 as parent and has time 2 and message "2".
    for (std::size_t i = 0; i < count; ++i) {
        texts[i] = "tree " + kTreeId + "\n";
        if (i != 0) texts[i] += "parent " + ids[i - 1] + "\n";
        texts[i] += fmt::format("time {}\nauthor a\n\n{}\n", i, i);
        auto input = HashInput::from_bytes(texts[i]);
        ids[i] = id_to_hex(*hash_input(input, kCommit));
    }
    // Ids start with two hex digits, so these 256 folders, 00 to ff, cover them all and the
    // parallel writers need not create any.
    for (int folder = 0; folder < 256; ++folder) fs::create_directories(objects / fmt::format("{:02x}", folder));
    std::atomic<std::size_t> failures{0};
    // Each index reads its own text and writes its own file, so the failure counter is the one
    // thing the threads change together.
    tbb::parallel_for(std::size_t{0}, count, [&](std::size_t i) {
        const std::string& text = texts[i];
        const fs::path file = objects / ids[i].substr(0, 2) / ids[i].substr(2);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // A short write counts as a failure too, since a cut-off object would no longer match its
        // id.
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ++failures;
        if (fd >= 0) ::close(fd);
    });
    EXPECT_EQ(failures.load(), 0u);
    // Needs a count of at least 1, as count - 1 would wrap around for 0.
    return ids[count - 1];
}

TEST_F(CommitGraph, AHundredThousandCommitsInOneLineAreListedWithoutExhaustingTheStack) {
    // Every commit but the first has one parent, so a walk that recursed per ancestor would go
    // 100,000 calls deep.
    constexpr std::size_t kCount = 100'000;
    const auto newest = write_chain(objects, kCount);
    head("main", newest);
    auto listed = get_commits(repo);
    ASSERT_TRUE(listed) << listed.error().diagnostic();
    ASSERT_EQ(listed->size(), kCount);
    EXPECT_EQ(listed->front().hash, newest);
    EXPECT_EQ(listed->front().message, "99999\n");
    EXPECT_EQ(listed->back().message, "0\n");
    EXPECT_TRUE(listed->back().parents.empty());
}

}  // namespace
}  // namespace karvo
