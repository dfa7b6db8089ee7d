/*
 * Checks how the index is built from a tree map, the files on disk and the object store, and that
 * a failure leaves the old index file as it was. The fixture stores real objects and trees, then
 * writes a marker text in place of the index; tests damage one of the inputs, call rebuild_index
 * or stage_index, and look at the entries, the error and the marker. Staging and placing are
 * tested as separate steps, with the one-call rebuild as the reference for the bytes written.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "karvo/ignore.hpp"
#include "karvo/index.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "karvo/tree.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

using test::read_file;
using test::write_file;

// A committed-looking work directory: a.txt, sub/b.txt and an ignored x.bak, every file stored,
// every folder's tree written, as the commit hands them to the rebuild.
class RebuildIndexTest : public ::testing::Test {
public:
    // The order is fixed: the objects folder must exist before files are stored in it, files must
    // be on disk before they are hashed, and the trees are written once the map is complete. The
    // index marker comes last.
    void SetUp() override {
        std::filesystem::create_directories(paths::objects_dir(repo));
        write_file(paths::ignore_file_path(repo), kDefaultIgnoreRules);
        write_file(workdir() / "a.txt", "alpha");
        write_file(workdir() / "sub" / "b.txt", "bravo!");
        write_file(workdir() / "x.bak", "backup");
        // A time with a fractional second, so that an index keeping only whole seconds or
        // milliseconds would fail the comparison.
        set_mtime(workdir() / "a.txt", 1'700'000'000, 123'456'789);

        add_folder(workdir().native(), "project");
        add_folder(key("sub"), "sub");
        for (const char* file : {"a.txt", "sub/b.txt", "x.bak"}) add_file(key(file));
        // Folder records start without an id; this call fills them in, and the tests rely on that
        // when they read the hash of a folder.
        ASSERT_TRUE(write_trees(map, paths::objects_dir(repo)));
        write_file(paths::index_path(repo), "previous index");
    }

    std::filesystem::path workdir() const { return repo.workdir; }
    TreePath key(std::string_view relative) const { return tree_child_path(workdir().native(), relative); }

    // Records a folder without an id. A folder other than the root is attached directly to the
    // root, so this fits only folders one level down.
    void add_folder(const TreePath& path, std::string name) {
        map.trees[path] = ObjectRecord{std::move(name), std::nullopt};
        if (path != workdir().native()) map.children[workdir().native()].insert(path);
        // The lookup alone inserts an empty set, so a folder without children still has its entry.
        map.children[path];
    }
    // Stores the file as a blob and records its id under the parent folder, so the file must
    // already exist. A failed assertion here ends only this helper, not the calling test.
    void add_file(const TreePath& path) {
        const std::filesystem::path file(path);
        auto stored = hash_object(file, kBlob, true, paths::objects_dir(repo));
        ASSERT_TRUE(stored) << stored.error().diagnostic();
        map.blobs[path] = ObjectRecord{file.filename().string(), id_to_hex(stored->id)};
        map.children[file.parent_path().native()].insert(path);
    }
    // Sets access and modification time to the same value.
    static void set_mtime(const std::filesystem::path& path, std::int64_t seconds, long nanoseconds) {
        const struct ::timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    static IndexTime mtime_of(const std::filesystem::path& path) {
        struct ::stat st {};
        ::stat(path.c_str(), &st);
        return IndexTime(std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec));
    }
    // Holds only while the marker from the setup is in place; after a successful rebuild it has to
    // be written again.
    void expect_index_untouched() const { EXPECT_EQ(read_file(paths::index_path(repo)), "previous index"); }

    test::TempDir scratch;
    // Needs scratch to be declared before it, since the work directory is built from it.
    Repository repo{{}, scratch / "project"};
    TreeMap map;
};

TEST_F(RebuildIndexTest, WritesFoldersThenFilesWithoutIgnoredPaths) {
    auto index = rebuild_index(repo, map);
    ASSERT_TRUE(index) << index.error().diagnostic();

    std::vector<std::string> order;
    for (const Entry& e : index->entries) order.push_back(e.path);
    ASSERT_EQ(order.size(), 4u);
    // Only folders before files is promised; the order within each group is left open.
    EXPECT_THAT(std::vector(order.begin(), order.begin() + 2), ::testing::UnorderedElementsAre("", "sub"));
    EXPECT_THAT(std::vector(order.begin() + 2, order.end()), ::testing::UnorderedElementsAre("a.txt", "sub/b.txt"));

    for (const Entry& e : index->entries) {
        SCOPED_TRACE(e.path);
        // The work directory is recorded under the empty path, so it is mapped back directly
        // instead of being joined to itself.
        const TreePath full = e.path.empty() ? workdir().native() : key(e.path);
        const ObjectRecord& record = e.is_dir ? map.trees.at(full) : map.blobs.at(full);
        EXPECT_EQ(e.is_dir, e.path == "" || e.path == "sub");
        EXPECT_EQ(id_to_hex(e.hash), *record.hash);
        EXPECT_EQ(e.status, DiffStatus::Unchanged);
        EXPECT_EQ(e.mtime, mtime_of(full));
        // Folders are recorded with size 0, whatever the file system reports for them.
        EXPECT_EQ(e.size, e.is_dir ? 0u : std::filesystem::file_size(full));
    }
    const IndexMap by_path = entries_to_map(index->entries);
    EXPECT_EQ(by_path.at("a.txt").mtime,
              IndexTime(std::chrono::seconds(1'700'000'000) + std::chrono::nanoseconds(123'456'789)));
    EXPECT_EQ(by_path.size(), 4u);

    // Reads the file back, so the entries returned and those on disk must agree.
    auto read = read_index_file(repo);
    ASSERT_TRUE(read) << read.error().diagnostic();
    EXPECT_EQ(read->entries, index->entries);
}

TEST_F(RebuildIndexTest, ARecordWithoutIdFailsUnlessItIsIgnored) {
    // Passing without this id means that ignore rules are applied before an id is demanded.
    map.blobs.at(key("x.bak")).hash.reset();
    ASSERT_TRUE(rebuild_index(repo, map)) << "an ignored file needs no id";

    // The successful rebuild above replaced the marker, so it is restored for the failing call.
    write_file(paths::index_path(repo), "previous index");
    map.blobs.at(key("sub/b.txt")).hash.reset();
    auto index = rebuild_index(repo, map);
    ASSERT_FALSE(index);
    EXPECT_EQ(index.error(), ErrorCase::ObjectHashIsNone);
    expect_index_untouched();
}

TEST_F(RebuildIndexTest, UnreadableFactsAndMalformedIdsLeaveTheIndexUntouched) {
    struct Case {
        std::string name;
        std::function<void(RebuildIndexTest&)> damage;
        ErrorCase expected;
    };
    // The first case leaves a.txt itself intact and removes only its stored object, so the rebuild
    // must consult the store. The second keeps 64 characters, so the digits are wrong and not the
    // length.
    const std::vector<Case> cases = {
        {"object file missing",
         [](RebuildIndexTest& t) {
             const auto& id = *t.map.blobs.at(t.key("a.txt")).hash;
             std::filesystem::remove(object_path(paths::objects_dir(t.repo), id).value());
         },
         ErrorCase::Io},
        {"folder id not hexadecimal",
         [](RebuildIndexTest& t) { t.map.trees.at(t.key("sub")).hash = std::string(64, 'z'); },
         ErrorCase::InvalidHashString},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The damage may change the shared map, so a copy is kept and moved back for the next
        // case.
        TreeMap saved = map;
        c.damage(*this);
        auto index = rebuild_index(repo, map);
        ASSERT_FALSE(index);
        EXPECT_EQ(index.error(), c.expected) << index.error().diagnostic();
        expect_index_untouched();
        map = std::move(saved);
        // Put back what the case removed from disk.
        write_file(workdir() / "sub" / "b.txt", "bravo!");
        // Storing the file again recreates the object that the first case deleted.
        ASSERT_TRUE(hash_object(workdir() / "a.txt", kBlob, true, paths::objects_dir(repo)));
    }
}

TEST_F(RebuildIndexTest, FilesAndFoldersGoneSinceTheMapWasMadeAreLeftOut) {
    // A switch may remove them while a commit that already recorded them rebuilds its index.
    std::filesystem::remove(workdir() / "sub" / "b.txt");
    // Recorded in the map but never created on disk. Its well-formed id ensures that only the
    // absence of the folder can keep it out.
    add_folder(key("gone"), "gone");
    map.trees.at(key("gone")).hash = std::string(64, 'a');
    auto index = rebuild_index(repo, map);
    ASSERT_TRUE(index) << index.error().diagnostic();
    std::vector<std::string> paths;
    for (const auto& entry : index->entries) paths.push_back(entry.path);
    EXPECT_THAT(paths, ::testing::UnorderedElementsAre("", "sub", "a.txt"));
}

TEST_F(RebuildIndexTest, APathOutsideTheWorkDirectoryIsLoggedAndLeftOut) {
    // A sibling of the project folder, so stripping the work directory from its path must fail.
    // The file exists and is stored, which leaves its location as the only reason to drop it.
    const TreePath outside = (scratch / "elsewhere.txt").native();
    write_file(outside, "x");
    auto stored = hash_object(outside, kBlob, true, paths::objects_dir(repo));
    ASSERT_TRUE(stored);
    map.blobs[outside] = ObjectRecord{"elsewhere.txt", id_to_hex(stored->id)};

    test::LogCapture log("error");
    // A placeholder error, so that the result can be assigned inside the block and checked after
    // log capture has ended.
    Result<Index> index = fail(ErrorCase::Unknown);
    {
        auto guard = log.guard();
        index = rebuild_index(repo, map);
    }
    ASSERT_TRUE(index) << index.error().diagnostic();
    // The four usual entries remain: one foreign path does not fail the rebuild.
    EXPECT_EQ(index->entries.size(), 4u);
    EXPECT_THAT(log.text(), ::testing::HasSubstr("ERROR karvo::karvo_lib::index: Error while stripping prefix: "));
}

TEST_F(RebuildIndexTest, TimesOutsideTheStoredRangeAreClamped) {
    // Index times are signed 64-bit nanoseconds: 10,413,792,000 s is about 1.04e19 ns, above the
    // limit of about 9.22e18, so the stored time must stop at the maximum.
    const struct ::timespec far[2] = {{10'413'792'000, 5}, {10'413'792'000, 5}};  // the year 2300
    if (::utimensat(AT_FDCWD, (workdir() / "a.txt").c_str(), far, 0) != 0) {
        GTEST_SKIP() << "the file system refuses the time";
    }
    auto index = rebuild_index(repo, map);
    ASSERT_TRUE(index) << index.error().diagnostic();
    EXPECT_EQ(entries_to_map(index->entries).at("a.txt").mtime.time_since_epoch().count(),
              std::numeric_limits<std::int64_t>::max());
}

// A staged index is invisible until it is put in place, and one that never is leaves nothing behind:
// the commit stages it before its references move and may stop in between.
TEST_F(RebuildIndexTest, AStagedIndexChangesNothingUntilItIsPutInPlace) {
    // Counts by name prefix, so other files in the same folder do not disturb the result.
    const auto temp_files = [&] {
        std::size_t count = 0;
        for (const auto& e : std::filesystem::directory_iterator(paths::metadata_temp_dir(repo))) {
            if (e.path().filename().native().starts_with(paths::kMetadataTempPrefix)) ++count;
        }
        return count;
    };
    {
        // Lives only until the end of this block; its destruction without being placed must remove
        // the temporary file.
        auto staged = stage_index(repo, map);
        ASSERT_TRUE(staged) << staged.error().diagnostic();
        expect_index_untouched();
        EXPECT_EQ(temp_files(), 1u);
    }
    expect_index_untouched();
    EXPECT_EQ(temp_files(), 0u) << "a staged index dropped unplaced leaves its temporary file";

    auto staged = stage_index(repo, map);
    ASSERT_TRUE(staged);
    ASSERT_TRUE(staged->put_in_place());
    EXPECT_EQ(temp_files(), 0u);
    const std::string placed = read_file(paths::index_path(repo));
    // The staged object still gives access to its index after placing, and the file must hold
    // exactly that index as JSON.
    EXPECT_EQ(placed, index_to_json(staged->index().entries).value());
    // The bytes can match only if nothing changes in between: entries carry modification times,
    // and adding or removing a file directly in a recorded folder would alter that folder's time.
    ASSERT_TRUE(rebuild_index(repo, map));
    EXPECT_EQ(read_file(paths::index_path(repo)), placed) << "staging writes what the rebuild writes";
}

}  // namespace
}  // namespace karvo
