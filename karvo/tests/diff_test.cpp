/*
 * Checks how two path-keyed tree maps are compared and how a stored object is written out into a
 * work folder. The comparison tests build both sides from short item lists through map_of and
 * share one table of cases, so the full classification and the changes-only result are held to the
 * same expectations. The metadata and write tests work on real files, placed under a temporary
 * objects folder at the path object_path gives for an id. The write tests then look at the target
 * and its neighbours after successful and failed calls alike.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "karvo/diff.hpp"
#include "karvo/object_store.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

// Well-formed ids made up rather than hashed from content. That is enough where ids are only
// compared or a file is only statted; writes that must succeed need an id from blob_id.
const std::string kIdA(64, 'a');
const std::string kIdB(64, 'b');

// A map from (path, is folder, id) triples; names are the last components.
struct Item {
    std::string path;
    bool folder;
    std::optional<std::string> id;
};
// The folder flag picks the map, so one path can be a tree on one side and a blob on the other.
// Listing a path twice with the same kind keeps the later id.
TreeMap map_of(const std::vector<Item>& items) {
    TreeMap m;
    for (const auto& item : items) {
        (item.folder ? m.trees : m.blobs)[item.path] = ObjectRecord{fs::path(item.path).filename().native(), item.id};
    }
    return m;
}

TEST(DiffStatus, NamesRoundTripAndNothingElseReads) {
    for (DiffStatus s : {DiffStatus::Added, DiffStatus::Deleted, DiffStatus::Modified, DiffStatus::Unchanged}) {
        EXPECT_EQ(diff_status_from_name(diff_status_name(s)), s);
    }
    // The round trip alone would still pass if a name were changed consistently in both
    // directions, so one spelling is pinned.
    EXPECT_EQ(diff_status_name(DiffStatus::Modified), "Modified");
    // Matching is exact: wrong case, a trailing space or an unknown word yields no status.
    for (std::string_view bad : {"", "added", "Unchanged ", "Renamed"}) EXPECT_FALSE(diff_status_from_name(bad)) << bad;
}

struct ClassificationCase {
    std::string what;
    // The first side is the newer one: a path found only here is Added, a path found only in
    // second is Deleted.
    std::vector<Item> first;
    std::vector<Item> second;
    StatusMap expected;
};

// Where a path changes kind, only one status can be reported for it. With "/w/x" a folder in first
// and a file in second, the folder alone would be Added and the file Deleted; the file wins,
// giving Deleted.
std::vector<ClassificationCase> classification_cases() {
    return {
        {"equal ids, the root included, are unchanged",
         {{"/w", true, kIdA}, {"/w/f", false, kIdB}},
         {{"/w", true, kIdA}, {"/w/f", false, kIdB}},
         {{"/w", DiffStatus::Unchanged}, {"/w/f", DiffStatus::Unchanged}}},
        {"a work directory (folders without ids) against a commit",
         {{"/w", true, std::nullopt},
          {"/w/f", false, kIdB},
          {"/w/new", false, std::nullopt},
          {"/w/x", false, std::nullopt}},
         {{"/w", true, kIdA}, {"/w/f", false, kIdB}, {"/w/old", false, kIdA}, {"/w/x", false, std::nullopt}},
         {{"/w", DiffStatus::Modified},
          {"/w/f", DiffStatus::Unchanged},
          {"/w/new", DiffStatus::Added},
          {"/w/old", DiffStatus::Deleted},
          {"/w/x", DiffStatus::Unchanged}}},
        {"different ids, or an id on one side only, are modified",
         {{"/w/a", false, kIdA}, {"/w/b", false, kIdA}, {"/w/c", false, std::nullopt}},
         {{"/w/a", false, kIdB}, {"/w/b", false, std::nullopt}, {"/w/c", false, kIdA}},
         {{"/w/a", DiffStatus::Modified}, {"/w/b", DiffStatus::Modified}, {"/w/c", DiffStatus::Modified}}},
        {"a file replaced by a folder of the same name takes the file's status",
         {{"/w/x", true, kIdA}},
         {{"/w/x", false, kIdA}},
         {{"/w/x", DiffStatus::Deleted}}},
        {"a folder replaced by a file takes the file's status",
         {{"/w/x", false, kIdA}},
         {{"/w/x", true, kIdA}},
         {{"/w/x", DiffStatus::Added}}},
        {"folders on one side only are added or deleted; on both, modified by their ids",
         {{"/w", true, std::nullopt}, {"/w/new", true, std::nullopt}, {"/w/same", true, kIdA}},
         {{"/w", true, kIdA}, {"/w/old", true, kIdA}, {"/w/same", true, kIdA}},
         {{"/w", DiffStatus::Modified},
          {"/w/new", DiffStatus::Added},
          {"/w/old", DiffStatus::Deleted},
          {"/w/same", DiffStatus::Unchanged}}},
    };
}

TEST(DiffTreeMaps, ClassifiesEveryPathOfEitherSide) {
    for (const auto& c : classification_cases()) {
        // Whole maps are compared, so a missing or extra path fails as well as a wrong status.
        EXPECT_EQ(diff_tree_maps(map_of(c.first), map_of(c.second)), c.expected) << c.what;
    }
}

// The status check's shortcut must agree with the full classification on everything it keeps.
TEST(DiffTreeMaps, ChangesAreTheClassificationWithoutUnchangedPathsOrFoldersOfBothSides) {
    for (const auto& c : classification_cases()) {
        const TreeMap first = map_of(c.first);
        const TreeMap second = map_of(c.second);
        StatusMap expected;
        for (const auto& [path, status] : c.expected) {
            // A folder present on both sides is left out even when its ids differ: in the work
            // directory case "/w" is Modified yet dropped, leaving "/w/new" and "/w/old". A path
            // that is also a file on either side would be kept.
            const bool folder_of_both = first.trees.contains(path) && second.trees.contains(path) &&
                                        !first.blobs.contains(path) && !second.blobs.contains(path);
            if (status != DiffStatus::Unchanged && !folder_of_both) expected.emplace(path, status);
        }
        EXPECT_EQ(diff_tree_map_changes(first, second), expected) << c.what;
    }
}

TEST(DiffTreeMaps, MetasDescribeTheStoredObjectOfEachSide) {
    TempDir dir;
    const fs::path objects = dir / "objects";
    // The bytes do not hash to these ids, so this test relies on metadata coming from the file's
    // status without a content check.
    write_file(*object_path(objects, kIdA), "12345");
    write_file(*object_path(objects, kIdB), "tree text");
    struct stat st {};
    ASSERT_EQ(::stat(object_path(objects, kIdA)->c_str(), &st), 0);
    const DiffMeta blob_a{*object_path(objects, kIdA), false, 5,
                          std::chrono::sys_seconds(std::chrono::seconds(st.st_mtim.tv_sec)) +
                              std::chrono::nanoseconds(st.st_mtim.tv_nsec)};
    // This value is reused in the expected map below, so its flag and size are pinned
    // independently first; 9 is the length of "tree text".
    const auto tree_b = tree_diff_meta(ObjectRecord{"w", kIdB}, objects);
    ASSERT_TRUE(tree_b);
    EXPECT_TRUE(tree_b->is_dir);
    EXPECT_EQ(tree_b->size, 9u);
    EXPECT_EQ(blob_diff_meta(ObjectRecord{"f", kIdA}, objects), blob_a);
    EXPECT_FALSE(blob_diff_meta(ObjectRecord{"f", std::nullopt}, objects));
    EXPECT_FALSE(blob_diff_meta(ObjectRecord{"f", "x"}, objects));  // an id that names no object file

    // No object file is written for this id. The status still comes from comparing ids, so
    // "/w/gone" is Modified although its first side has no metadata.
    const std::string removed(64, 'c');
    const TreeMap first =
        map_of({{"/w", true, kIdB}, {"/w/f", false, kIdA}, {"/w/gone", false, removed}, {"/w/new", false, kIdA}});
    const TreeMap second =
        map_of({{"/w", true, kIdB}, {"/w/f", false, kIdA}, {"/w/gone", false, kIdA}, {"/w/old", false, std::nullopt}});
    const DiffMap expected = {
        {"/w", {DiffStatus::Unchanged, tree_b, tree_b}},
        {"/w/f", {DiffStatus::Unchanged, blob_a, blob_a}},
        {"/w/gone", {DiffStatus::Modified, std::nullopt, blob_a}},  // its object file was removed
        {"/w/new", {DiffStatus::Added, blob_a, std::nullopt}},
        {"/w/old", {DiffStatus::Deleted, std::nullopt, std::nullopt}},
    };
    EXPECT_EQ(diff_tree_maps_with_meta(first, second, objects), expected);
}

class WriteToWorkdir : public ::testing::Test {
protected:
    void SetUp() override {
        // Stored under the id of its real content, because write_to_workdir rejects an object that
        // does not match its id.
        write_file(*object_path(objects(), stored_), "stored content");
        fs::create_directories(dir_ / "work");
    }
    // The blob id of "stored content".
    static std::string blob_id(std::string content) {
        auto input = HashInput::from_bytes(std::move(content));
        return id_to_hex(*hash_input(input, kBlob));
    }
    // Initialised before dir_, which is declared further down; this works because blob_id is
    // static and uses no member.
    const std::string stored_ = blob_id("stored content");
    fs::path objects() const { return dir_ / "objects"; }
    fs::path work(std::string_view name) const { return dir_ / "work" / name; }
    std::vector<std::string> work_listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_ / "work")) names.push_back(e.path().filename());
        // Directory iteration has no fixed order, so the names are sorted before being compared
        // with a literal list.
        std::sort(names.begin(), names.end());
        return names;
    }
    TempDir dir_;
};

TEST_F(WriteToWorkdir, CreatesOrReplacesTheWholeFile) {
    ASSERT_TRUE(write_to_workdir(ObjectRecord{"new", stored_}, objects(), work("new")));
    EXPECT_EQ(read_file(work("new")), "stored content");

    // Longer than the 14 bytes of the stored content, so overwriting without truncation would
    // leave a visible tail.
    write_file(work("old"), "a longer old content that must not survive in part");
    // The execute bit makes the mode distinctive: the replacement must take over the old file's
    // permissions.
    fs::permissions(work("old"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
    // A second name of the old file keeps the old bytes: the copy replaces the name, it does not
    // write through it.
    fs::create_hard_link(work("old"), dir_ / "second name");
    FileStamp stamp;
    ASSERT_TRUE(write_to_workdir(ObjectRecord{"old", stored_}, objects(), work("old"), &stamp));
    EXPECT_EQ(read_file(work("old")), "stored content");
    EXPECT_EQ(read_file(dir_ / "second name"), "a longer old content that must not survive in part");
    // The stamp handed back is what the file holds now, to the nanosecond.
    struct ::stat st {};
    ASSERT_EQ(::lstat(work("old").c_str(), &st), 0);
    EXPECT_EQ(stamp.size, std::string("stored content").size());
    EXPECT_EQ(stamp.mtime.tv_sec, st.st_mtim.tv_sec);
    EXPECT_EQ(stamp.mtime.tv_nsec, st.st_mtim.tv_nsec);
    EXPECT_EQ(fs::status(work("old")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
    // The copy carries the stored object's write time.
    EXPECT_EQ(fs::last_write_time(work("old")), fs::last_write_time(*object_path(objects(), stored_)));
    EXPECT_EQ(work_listing(), (std::vector<std::string>{"new", "old"}));  // no temporary file left
}

TEST_F(WriteToWorkdir, ALinkIsReplacedNotWrittenThrough) {
    write_file(dir_ / "outside", "outside");
    fs::create_symlink(dir_ / "outside", work("link"));
    ASSERT_TRUE(write_to_workdir(ObjectRecord{"link", stored_}, objects(), work("link")));
    // Reading through the name would give the right content even if the link had been followed, so
    // the link itself must be shown to be gone.
    EXPECT_FALSE(fs::is_symlink(work("link")));
    EXPECT_EQ(read_file(work("link")), "stored content");
    EXPECT_EQ(read_file(dir_ / "outside"), "outside");
}

TEST_F(WriteToWorkdir, FailuresLeaveTheTargetAsItWas) {
    write_file(work("kept"), "user data");
    test::LogCapture log("trace");
    {
        auto guard = log.guard();
        // A record without an id counts as success: nothing is written and only the trace line
        // tells of the call.
        EXPECT_TRUE(write_to_workdir(ObjectRecord{"kept", std::nullopt}, objects(), work("kept")));
    }
    EXPECT_EQ(read_file(work("kept")), "user data");
    EXPECT_THAT(log.text(), ::testing::HasSubstr("TRACE karvo::karvo_lib::object::blob: write_to_workdir on " +
                                                 work("kept").string()));

    struct Case {
        std::string what;
        std::optional<std::string> id;
        fs::path target;
        ErrorCase error;
        // Given only where Io alone would not tell mismatched content from a missing file.
        std::string says = "";
    };
    fs::create_directory(work("folder"));
    // Objects whose content is not what their id names: cut short, or changed in place.
    const std::string truncated = blob_id("stored content, longer");
    write_file(*object_path(objects(), truncated), "stored content");
    // Same length as the content written below, so comparing sizes would not detect the change;
    // the truncated object covers the shorter case.
    const std::string changed = blob_id("stored content, other");
    write_file(*object_path(objects(), changed), "stored content, OTHER");
    const std::vector<Case> cases = {
        {"a missing object file", kIdB, work("kept"), ErrorCase::Io},
        {"a truncated object", truncated, work("kept"), ErrorCase::Io, "does not match its id"},
        {"an object changed in place", changed, work("kept"), ErrorCase::Io, "does not match its id"},
        {"a missing parent folder", stored_, work("no/such/file"), ErrorCase::Io},
        {"a folder in the way", stored_, work("folder"), ErrorCase::Io},
        {"an id that names no object file", "x", work("kept"), ErrorCase::InvalidHashString},
    };
    for (const auto& c : cases) {
        auto r = write_to_workdir(ObjectRecord{"t", c.id}, objects(), c.target);
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error().error_case(), c.error) << c.what;
        EXPECT_THAT(r.error().diagnostic(), ::testing::HasSubstr(c.says)) << c.what;
    }
    // Four of the cases target this file, so one check after the loop covers them all.
    EXPECT_EQ(read_file(work("kept")), "user data");
    EXPECT_TRUE(fs::is_directory(work("folder")));
    // The exact listing also shows that no temporary file stayed behind and that the missing
    // parent "no" was not created.
    EXPECT_EQ(work_listing(), (std::vector<std::string>{"folder", "kept"}));
}

}  // namespace
}  // namespace karvo
