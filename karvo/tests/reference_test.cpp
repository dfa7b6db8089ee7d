/*
 * These tests run the reference, head and active-commit calls against files in a temporary folder
 * and compare what a call returns with what lies on disk. Content the writers would not produce,
 * such as stray spaces or broken UTF-8, is put there by hand. The state forms a chain: the head
 * file holds a name, the reference file of that name holds a commit id, and the active-commit file
 * holds an id of its own, filled from the other two when it is absent. Listing skips what it
 * cannot read, while reading for the whole history fails on it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "karvo/head.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

class References : public ::testing::Test {
protected:
    // Members are initialised in this order, and each of the next two needs the one before it:
    // repo takes its path from dir, and refs is worked out from repo.
    test::TempDir dir;
    Repository repo{{}, dir.path()};
    fs::path refs = paths::refs_dir(repo);

    // Writes no reference, so a test can also see what a listing gives before there are any.
    void SetUp() override { fs::create_directories(paths::metadata_dir(repo)); }

    // Compares names alone, so the result has a fixed order only while no two kinds share a name;
    // a head and a tag both called "same" could come out either way round.
    std::vector<Reference> sorted_references() {
        auto references = list_references(repo);
        std::sort(references.begin(), references.end(),
                  [](const Reference& a, const Reference& b) { return a.name < b.name; });
        return references;
    }
};

TEST_F(References, ListTrimsTargetsAndLeavesOutFilesOutsideTheKindFolders) {
    write_file(refs / "heads" / "main", "  c1 \r\n");
    // U+3000 is the ideographic space: trimming has to know Unicode white space, not just the
    // ASCII kind.
    write_file(refs / "tags" / "v1", "c2\u3000");
    write_file(refs / "remotes" / "origin" / "main", "\tc3");
    write_file(refs / "stray", "c4");
    write_file(refs / "other" / "x", "c5");
    // A folder without files adds no entry to the list.
    fs::create_directories(refs / "heads" / "empty-folder");
    const std::vector<Reference> expected = {
        {"main", "c1", RefType::LocalHead},
        {"origin/main", "c3", RefType::RemoteRef},
        {"v1", "c2", RefType::Tag},
    };
    test::LogCapture log("warn");
    {
        auto guard = log.guard();
        EXPECT_EQ(sorted_references(), expected);
    }
    // The listing succeeds in spite of both files, so the warning with the full path is the one
    // trace they leave.
    for (const auto& stray : {refs / "stray", refs / "other" / "x"}) {
        EXPECT_THAT(log.text(), ::testing::HasSubstr("WARN karvo::karvo_lib::reference: failed to parse ref: " +
                                                     text::quoted(stray.native())));
    }
}

TEST_F(References, ListIsEmptyWithoutRefsAndSkipsUnreadableFiles) {
    EXPECT_TRUE(list_references(repo).empty());
    write_file(refs / "heads" / "good", "c1");
    // The byte 0xFF occurs nowhere in valid UTF-8, so this file cannot be read as text.
    write_file(refs / "heads" / "bad", "\xff\xfe");
    // If the walk followed links, "link" would be listed as a second head with target c1.
    fs::create_symlink(refs / "heads" / "good", refs / "heads" / "link");
    EXPECT_EQ(list_references(repo), (std::vector<Reference>{{"good", "c1", RefType::LocalHead}}));
}

struct HiddenReference {
    const char* name;
    std::function<fs::path(const fs::path& refs)> damage;  // answers the path the error names
};

// The strict counterpart of the listing: one bad reference fails the whole read, so a caller
// cannot take a partial set for the complete history.
TEST_F(References, ReadingForTheWholeHistoryFailsOnAnyReferenceItCannotReadAndNamesIt) {
    const std::vector<HiddenReference> cases = {
        {"a file that is not UTF-8",
         [](const fs::path& refs) {
             write_file(refs / "heads" / "side", "\xFF\xFE garbled");
             return refs / "heads" / "side";
         }},
        {"a target that is no commit id",
         [](const fs::path& refs) {
             // Trimming would leave "main", which is readable text but not an id like the 64
             // characters used for the good head.
             write_file(refs / "remotes" / "origin" / "main", "main\n");
             return refs / "remotes" / "origin" / "main";
         }},
        {"a nested name that is not UTF-8",
         [](const fs::path& refs) {
             write_file(refs / "tags" / "old" / "v\xFF", "c9");
             return refs / "tags" / "old" / "v\xFF";
         }},
        {"refs is a file",
         [](const fs::path& refs) {
             // A file in place of the folder is an error, unlike a missing folder, which reads as
             // empty at the end of this test.
             fs::remove_all(refs);
             write_file(refs, "not a folder");
             return refs;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh tree with one good head, so the failure comes from that
        // case's damage and not from an earlier one.
        fs::remove_all(refs);
        write_file(refs / "heads" / "main", std::string(64, 'c'));
        write_file(refs / "stray", "c4");
        const fs::path named = c.damage(refs);
        test::LogCapture log("error");
        {
            auto guard = log.guard();
            auto read = read_references(repo);
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error().error_case(), ErrorCase::FailedToParseReference);
        }
        // The match ends at the colon: the path must be the damaged one, while the reason after it
        // is left open.
        EXPECT_THAT(log.text(), ::testing::HasSubstr("ERROR karvo::karvo_lib::reference: cannot read reference " +
                                                     text::quoted(named.native()) + ": "));
    }

    // What lies outside the kind folders is no reference, and no "refs" at all is no history.
    const std::string id(64, 'c');
    // The last case left a plain file at this path; it must go before folders can be made below
    // it.
    fs::remove_all(refs);
    write_file(refs / "heads" / "main", id);
    write_file(refs / "stray", "c4");
    write_file(refs / "other" / "x", "c5");
    auto read = read_references(repo);
    ASSERT_TRUE(read) << read.error().diagnostic();
    EXPECT_EQ(*read, (std::vector<Reference>{{"main", id, RefType::LocalHead}}));
    fs::remove_all(refs);
    read = read_references(repo);
    ASSERT_TRUE(read) << read.error().diagnostic();
    EXPECT_TRUE(read->empty());
}

// Where a file lies is judged apart from whether it can be read: an existing file in a "heads"
// folder elsewhere is a parse failure, a missing one inside refs is an Io failure.
TEST_F(References, ParseRefusesFilesOutsideTheRefsFolder) {
    write_file(dir / "elsewhere" / "heads" / "x", "c1");
    auto reference = parse_reference(dir / "elsewhere" / "heads" / "x", refs);
    ASSERT_FALSE(reference);
    EXPECT_EQ(reference.error().error_case(), ErrorCase::FailedToParseReference);
    auto missing = parse_reference(refs / "heads" / "missing", refs);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().error_case(), ErrorCase::Io);
}

TEST_F(References, UpdateCreatesOverwritesAndRecreatesTheKindFolder) {
    ASSERT_TRUE(update_reference(repo, RefType::LocalHead, "leaf-1", "c1"));
    ASSERT_TRUE(update_reference(repo, RefType::LocalHead, "leaf-1", "c2"));
    ASSERT_TRUE(update_reference(repo, RefType::Tag, "v1", "c3"));
    EXPECT_EQ(read_file(refs / "heads" / "leaf-1"), "c2");
    EXPECT_EQ(read_file(refs / "tags" / "v1"), "c3");

    // With the folder gone, the next update has to create it again before it can write.
    fs::remove_all(refs / "heads");
    ASSERT_TRUE(update_reference(repo, RefType::LocalHead, "leaf-2", "c4"));
    EXPECT_EQ(read_file(refs / "heads" / "leaf-2"), "c4");
    // Temporary files of the crash-safe write never lie where the reference walk would read them.
    EXPECT_EQ(list_references(repo).size(), 2u);
    // The walk counts folders too: heads, heads/leaf-2, tags and tags/v1 make 4, so one leftover
    // temporary file would make it 5.
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(refs), fs::recursive_directory_iterator()), 4);
}

TEST_F(References, RemoteReferencesAreNeverWrittenOrDeleted) {
    write_file(refs / "remotes" / "r", "c1");
    auto updated = update_reference(repo, RefType::RemoteRef, "r", "c2");
    ASSERT_FALSE(updated);
    EXPECT_EQ(updated.error().error_case(), ErrorCase::PermissionDeniedToTouchRemoteRef);
    auto deleted = delete_reference(repo, {"r", "c1", RefType::RemoteRef});
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error().error_case(), ErrorCase::PermissionDeniedToTouchRemoteRef);
    // The old target shows that the refusal came before any change to the file.
    EXPECT_EQ(read_file(refs / "remotes" / "r"), "c1");
}

TEST_F(References, NamesThatCouldLeaveTheKindFolderAreRefused) {
    write_file(refs / "victim", "keep");
    write_file(dir / "outside", "keep");
    // From refs/heads or refs/tags, "../victim" and "a/../../victim" both land on refs/victim, and
    // an absolute name would replace the folder altogether when paths are joined. The last name
    // needs its explicit length 3, since a plain literal would end at the zero byte and become the
    // valid name "a".
    for (const std::string& name :
         std::vector<std::string>{"", "../victim", "../../../outside", "a/../../victim", "/tmp/x", ".", "..", "a//b",
                                  "a/", std::string("a\0b", 3)}) {
        SCOPED_TRACE(name);
        auto updated = update_reference(repo, RefType::LocalHead, name, "c1");
        ASSERT_FALSE(updated);
        EXPECT_EQ(updated.error().error_case(), ErrorCase::FailedToUpdateReference);
        auto deleted = delete_reference(repo, {name, "c1", RefType::Tag});
        ASSERT_FALSE(deleted);
        EXPECT_EQ(deleted.error().error_case(), ErrorCase::FailedToDeleteReference);
    }
    EXPECT_EQ(read_file(refs / "victim"), "keep");
    EXPECT_EQ(read_file(dir / "outside"), "keep");
}

// A slash alone is no ground for refusal: the name a listing gives for a file in a subfolder must
// work as input to the deletion.
TEST_F(References, NestedNamesAsListedCanBeDeleted) {
    write_file(refs / "tags" / "release" / "v1", "c1");
    const auto listed = list_references(repo);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "release/v1");
    ASSERT_TRUE(delete_reference(repo, listed[0]));
    EXPECT_FALSE(fs::exists(refs / "tags" / "release" / "v1"));
}

TEST_F(References, DeletingAGoneReferenceFails) {
    ASSERT_TRUE(update_reference(repo, RefType::Tag, "v1", "c1"));
    ASSERT_TRUE(delete_reference(repo, {"v1", "c1", RefType::Tag}));
    auto again = delete_reference(repo, {"v1", "c1", RefType::Tag});
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().error_case(), ErrorCase::FailedToDeleteReference);
}

// A reference or head file that cannot be written or removed says why, in the user's text and in
// the log's; a refused name has no system failure to tell.
TEST_F(References, WriteFailuresNameTheSystemsCause) {
    // The actions run later, in the loop, and capture by reference, so they see the folders set up
    // below.
    struct Case {
        const char* what;
        std::function<Status()> act;
        std::string display;
        std::string diagnostic;
    };
    // Folders stand where the files belong, so writing or removing them fails. The inner folder
    // shows at the end that the failed calls took nothing away.
    fs::create_directories(paths::head_path(repo) / "inside");
    fs::create_directories(refs / "heads" / "main" / "inside");
    // Code 21 is EISDIR on Linux, and code 2 in the case of the missing file is ENOENT.
    const std::string is_a_folder = "Os { code: 21, kind: IsADirectory, message: \"Is a directory\" }";
    const std::vector<Case> cases = {
        {"the head file is a folder", [&] { return set_head(repo, "main"); },
         "failed to set head: Is a directory (os error 21)", "FailedToSetHead(" + is_a_folder + ")"},
        {"the reference file is a folder", [&] { return update_reference(repo, RefType::LocalHead, "main", "c1"); },
         "failed to update reference: Is a directory (os error 21)", "FailedToUpdateReference(" + is_a_folder + ")"},
        {"the reference to delete is a folder",
         [&] {
             return delete_reference(repo, {"main", "c1", RefType::LocalHead});
         },
         "failed to delete reference: Is a directory (os error 21)", "FailedToDeleteReference(" + is_a_folder + ")"},
        {"the reference to delete is gone",
         [&] {
             return delete_reference(repo, {"gone", "c1", RefType::Tag});
         },
         "failed to delete reference: No such file or directory (os error 2)",
         "FailedToDeleteReference(Os { code: 2, kind: NotFound, message: \"No such file or directory\" })"},
        {"a refused name", [&] { return update_reference(repo, RefType::LocalHead, "../main", "c1"); },
         "failed to update reference", "FailedToUpdateReference"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = c.act();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().display(), c.display);
        EXPECT_EQ(result.error().diagnostic(), c.diagnostic);
    }
    EXPECT_TRUE(fs::is_directory(paths::head_path(repo) / "inside"));
    EXPECT_TRUE(fs::is_directory(refs / "heads" / "main" / "inside"));
}

TEST_F(References, HeadIsWrittenWithoutLineFeedAndReadTrimmed) {
    auto missing = get_head(repo);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().error_case(), ErrorCase::HeadNotFound);
    ASSERT_TRUE(set_head(repo, "leaf-1"));
    EXPECT_EQ(read_file(paths::head_path(repo)), "leaf-1");
    // A head file edited by hand may carry spaces and a line feed; the name comes back without
    // them.
    write_file(paths::head_path(repo), " leaf-2\n");
    EXPECT_EQ(get_head(repo).value_or(""), "leaf-2");
}

// The head file holds a name without a kind, so a head and a tag of the same name both match and
// the listing order decides.
TEST_F(References, HeadCommitIsTheFirstListedReferenceOfTheHeadName) {
    ASSERT_TRUE(set_head(repo, "same"));
    auto none = get_head_commit(repo);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().error_case(), ErrorCase::FailedToGetActiveCommit);

    write_file(refs / "heads" / "same", "from-head");
    write_file(refs / "tags" / "same", "from-tag");
    const auto listed = list_references(repo);
    ASSERT_EQ(listed.size(), 2u);
    // Compared with the first listed entry rather than with "from-head", because the order of the
    // listing is not fixed here.
    EXPECT_EQ(get_head_commit(repo).value_or(""), listed[0].target);
}

TEST_F(References, ActiveCommitIsRecreatedFromTheHead) {
    auto without_head = get_active_commit(repo);
    ASSERT_FALSE(without_head);
    EXPECT_EQ(without_head.error().error_case(), ErrorCase::HeadNotFound);
    // A failed lookup must not leave a file behind, since a later call would take its content as
    // the answer.
    EXPECT_FALSE(fs::exists(paths::active_commit_path(repo)));

    ASSERT_TRUE(update_reference(repo, RefType::LocalHead, "leaf-1", "c1"));
    ASSERT_TRUE(set_head(repo, "leaf-1"));
    EXPECT_EQ(get_active_commit(repo).value_or(""), "c1");
    // Asking for the active commit also stores it: the getter writes the file when there is none.
    EXPECT_EQ(read_file(paths::active_commit_path(repo)), "c1");

    // From now on the file decides, not the head.
    ASSERT_TRUE(update_reference(repo, RefType::LocalHead, "leaf-1", "c2"));
    EXPECT_EQ(get_active_commit(repo).value_or(""), "c1");
    write_file(paths::active_commit_path(repo), "");
    // An empty file counts as a successful answer. The fallback "x" tells the two apart, as it
    // would appear if the call had failed.
    EXPECT_EQ(get_active_commit(repo).value_or("x"), "");
    write_file(paths::active_commit_path(repo), "\xff");
    auto unreadable = get_active_commit(repo);
    ASSERT_FALSE(unreadable);
    // An unreadable file is an error and is not filled again from the head, though the head would
    // give c2.
    EXPECT_EQ(unreadable.error().error_case(), ErrorCase::ActiveCommitNotFound);
}

TEST_F(References, HeadIsDetachedUnlessItsCommitIsTheActiveOne) {
    // With neither a head nor an active commit there is nothing to match, and that counts as
    // detached.
    EXPECT_TRUE(is_head_detached(repo));
    ASSERT_TRUE(update_reference(repo, RefType::LocalHead, "leaf-1", "c2"));
    ASSERT_TRUE(set_head(repo, "leaf-1"));
    ASSERT_TRUE(write_active_commit(repo, "c2"));
    EXPECT_FALSE(is_head_detached(repo));
    ASSERT_TRUE(write_active_commit(repo, "c1"));
    EXPECT_TRUE(is_head_detached(repo));
    fs::remove(paths::active_commit_path(repo));
    // The question itself restores the removed file from the head, so both sides are c2 and the
    // head is attached.
    EXPECT_FALSE(is_head_detached(repo));
    EXPECT_EQ(read_file(paths::active_commit_path(repo)), "c2");
}

TEST_F(References, DiagnosticFormListsTheFieldsInOrder) {
    EXPECT_EQ(diagnostic(Reference{"a\"b", "c", RefType::RemoteRef}),
              "Reference { name: \"a\\\"b\", target: \"c\", ref_type: RemoteRef }");
}

}  // namespace
}  // namespace karvo
