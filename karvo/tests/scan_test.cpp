/*
 * Runs scan_workdir over real files in a temporary folder and checks which paths it records, when
 * an id from the index is taken over, and which names stop the scan. A test typically writes
 * files, records them through entry_for and write_index, alters them, scans, and looks the results
 * up by the full path that key builds. The order matters: entry_for reads the file as it is at the
 * call, so entries have to be taken before the alteration they are meant to miss. Modification
 * times are set by hand, because reuse of an id depends on the second in which the file and the
 * index were modified.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "base/text.hpp"
#include "karvo/ignore.hpp"
#include "karvo/index.hpp"
#include "karvo/paths.hpp"
#include "karvo/scan.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

using test::write_file;

class ScanTest : public ::testing::Test {
protected:
    // A valid index without entries is in place before each test, so a missing index, which makes
    // the scan warn and hash every file, occurs only where a test asks for it.
    void SetUp() override {
        std::filesystem::create_directories(paths::objects_dir(repo));
        write_index({});
    }

    // The scan's maps are keyed by full paths beginning with the work directory, so a relative
    // name has to be converted before any lookup.
    TreePath key(std::string_view relative) const { return tree_child_path(repo.workdir.native(), relative); }

    // An index entry recording the file as it is now, with the id of its content.
    Entry entry_for(const std::string& relative) const {
        // The path has to exist: both the stat data and the dereferenced hash result depend on it.
        const auto full = repo.workdir / relative;
        struct ::stat st {};
        ::stat(full.c_str(), &st);
        Entry e;
        e.path = relative;
        e.is_dir = S_ISDIR(st.st_mode);
        // What stat reports as the size of a folder depends on the file system, so folders are
        // recorded with 0.
        e.size = e.is_dir ? 0 : static_cast<std::uint64_t>(st.st_size);
        // The entry keeps the fraction of the second: 1'700'000'000 s and 500'000'000 ns become
        // one time point half a second past. The reuse test relies on that fraction not being
        // compared.
        e.mtime = IndexTime(std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec));
        // Passing false leaves the objects folder untouched; the damaged index test calls this and
        // then expects that folder to be empty.
        if (!e.is_dir) e.hash = hash_object(full, kBlob, false, paths::objects_dir(repo))->id;
        return e;
    }
    void write_index(std::vector<Entry> entries) {
        Index index;
        index.entries = std::move(entries);
        // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
        // function that returns void.
        ASSERT_TRUE(write_index_file(repo, index));
    }
    static void set_mtime(const std::filesystem::path& path, std::int64_t seconds, long nanoseconds) {
        // The first element is the access time and the second the modification time.
        const struct ::timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    // Declared before repo, whose initializer uses it; it is therefore also destroyed after repo.
    test::TempDir scratch;
    Repository repo{{}, scratch / "project"};
};

TEST_F(ScanTest, OnlyTheMetadataFolderGivesTheWorkDirectoryAlone) {
    auto map = scan_workdir(repo);
    ASSERT_TRUE(map) << map.error().diagnostic();
    EXPECT_EQ(map->trees.size(), 1u);
    EXPECT_TRUE(map->trees.contains(repo.workdir.native()));
    // The work directory is a tree entry of its own, but the scan gives it no id. With nothing
    // inside it, children has no entry even for it.
    EXPECT_FALSE(map->trees.at(repo.workdir.native()).hash);
    EXPECT_TRUE(map->blobs.empty());
    EXPECT_TRUE(map->children.empty());
}

TEST_F(ScanTest, IdsAreReusedOnlyWhileSizeAndModificationSecondMatch) {
    // All five files start with the same size and time, so each later differs from its entry in
    // just the one respect its name tells.
    for (const char* name : {"same.txt", "edited.txt", "touched.txt", "resized.txt", "new.txt"}) {
        write_file(repo.workdir / name, "12345");
        // Writing sets the time to now, so this has to follow it. The date lies well before the
        // index is written; a file modified in the index's own second would be judged by its
        // content, and edited.txt would then lose its old id.
        set_mtime(repo.workdir / name, 1'700'000'000, 500'000'000);
    }
    std::filesystem::create_directories(repo.workdir / "folder");
    std::vector<Entry> entries;
    for (const char* name : {"same.txt", "edited.txt", "touched.txt", "resized.txt", "folder"}) {
        entries.push_back(entry_for(name));
    }
    entries.back().hash[0] = 1;  // a folder's id in the index is never taken
    write_index(entries);

    write_file(repo.workdir / "edited.txt", "54321");                    // same size, and ...
    set_mtime(repo.workdir / "edited.txt", 1'700'000'000, 900'000'000);  // ... same second
    // From .5 to the next full second is only half a second, yet the second differs, so the id is
    // dropped. The step of edited.txt from .5 to .9 stays inside its second.
    set_mtime(repo.workdir / "touched.txt", 1'700'000'001, 0);
    write_file(repo.workdir / "resized.txt", "123456");
    // Puts the old time back, so that only the size, 6 bytes instead of 5, tells the file from its
    // entry.
    set_mtime(repo.workdir / "resized.txt", 1'700'000'000, 500'000'000);

    auto map = scan_workdir(repo);
    ASSERT_TRUE(map) << map.error().diagnostic();
    struct Case {
        const char* name;
        bool has_id;
    };
    for (const Case& c : {Case{"same.txt", true}, Case{"edited.txt", true}, Case{"touched.txt", false},
                          Case{"resized.txt", false}, Case{"new.txt", false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(map->blobs.contains(key(c.name)));
        EXPECT_EQ(map->blobs.at(key(c.name)).hash.has_value(), c.has_id);
    }
    // This is the price of comparing only size and second: the edit goes unnoticed and the id of
    // "12345" is kept for a file that now holds "54321".
    EXPECT_EQ(*map->blobs.at(key("edited.txt")).hash, id_to_hex(entries[1].hash));  // the old content's id
    EXPECT_FALSE(map->trees.at(key("folder")).hash);
    // Five files and one folder; the metadata folder is not counted as a child.
    EXPECT_EQ(map->children.at(repo.workdir.native()).size(), 6u);
}

TEST_F(ScanTest, LinksAreSkippedAndOnlyTheTopMetadataFoldersArePruned) {
    write_file(repo.workdir / "a.bak", "ignored files are still scanned");
    // Pruning goes by the place directly under the work directory, not by the name alone, so the
    // same name one level down is an ordinary folder.
    write_file(repo.workdir / "sub" / ".karvo" / "inner.txt", "walked");
    // The comparison is case sensitive, which makes this a different folder from the metadata
    // folder.
    write_file(repo.workdir / ".KARVO" / "case.txt", "walked");
    write_file(repo.workdir / ".tembrivol" / "hidden.txt", "pruned");
    write_file(repo.workdir / "target.txt", "t");
    std::filesystem::create_symlink(repo.workdir / "target.txt", repo.workdir / "file-link");
    // The link leads to a folder that is scanned anyway; following it would record the same files
    // a second time under another path.
    std::filesystem::create_directory_symlink(repo.workdir / "sub", repo.workdir / "folder-link");

    auto map = scan_workdir(repo);
    ASSERT_TRUE(map) << map.error().diagnostic();
    EXPECT_TRUE(map->blobs.contains(key("a.bak")));
    EXPECT_TRUE(map->blobs.contains(key("sub/.karvo/inner.txt")));
    EXPECT_TRUE(map->trees.contains(key("sub/.karvo")));
    EXPECT_TRUE(map->blobs.contains(key(".KARVO/case.txt")));
    EXPECT_FALSE(map->trees.contains(key(".tembrivol")));
    EXPECT_FALSE(map->trees.contains(key(".karvo")));
    for (const char* link : {"file-link", "folder-link"}) {
        EXPECT_FALSE(map->blobs.contains(key(link)));
        EXPECT_FALSE(map->trees.contains(key(link)));
        // A link must be missing here too, or its parent would list a child that has no record in
        // blobs or trees.
        EXPECT_FALSE(map->children.at(repo.workdir.native()).contains(key(link)));
    }
}

// One way to spoil a valid index. The apply function gets the path of the index file, and reason
// is only the beginning of the error text, since the check looks for a substring.
struct IndexDamage {
    const char* name;
    std::function<void(const std::filesystem::path&)> apply;
    const char* reason;  // what the warning names
};

TEST_F(ScanTest, ADamagedOrMissingIndexIsPassedOverAndEveryFileIsHashedLeavingTheFileAsItWas) {
    write_file(repo.workdir / "a.txt", "alpha");
    write_file(repo.workdir / "dir/b.txt", "bravo");
    const std::vector<IndexDamage> damages = {
        {"missing", [](const auto& index) { std::filesystem::remove(index); }, "Io(Os { code: 2"},
        {"not an index", [](const auto& index) { write_file(index, "{\"entries\": [}"); }, "InvalidIndexFile"},
        {"not UTF-8", [](const auto& index) { write_file(index, "{\"entries\": \"\xFF\"}"); }, "Io(Custom"},
        {"a folder",
         [](const auto& index) {
             // A folder cannot be created where a file stands, so the file goes first.
             std::filesystem::remove(index);
             std::filesystem::create_directories(index / "inner");
         },
         "Io(Os { code: 21"},
    };
    const auto index = paths::index_path(repo);
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        // The folder case leaves a folder with content, which plain remove would refuse, so the
        // whole path is cleared before a valid index is written again.
        std::filesystem::remove_all(index);
        write_index({});
        damage.apply(index);
        const std::string before = std::filesystem::is_regular_file(index) ? test::read_file(index) : "";

        test::LogCapture log("warn");
        // Starts as a failure, so the check below can pass only with a result the scan has
        // assigned. It is declared outside the block because the log guard must end before the
        // checks.
        Result<TreeMap> map = fail(ErrorCase::Unknown);
        {
            auto guard = log.guard();
            map = scan_workdir(repo);
        }
        ASSERT_TRUE(map) << map.error().diagnostic();
        // The ids are those of the contents, as if the index had recorded every file.
        EXPECT_EQ(map->blobs.at(key("a.txt")).hash, id_to_hex(entry_for("a.txt").hash));
        EXPECT_EQ(map->blobs.at(key("dir/b.txt")).hash, id_to_hex(entry_for("dir/b.txt").hash));
        EXPECT_THAT(log.text(), ::testing::HasSubstr(std::string("WARN karvo::karvo_lib::index: index dropped, "
                                                                 "every file is hashed: ") +
                                                     damage.reason));
        // The scan writes nothing: neither the index nor an object.
        if (std::filesystem::is_regular_file(index)) EXPECT_EQ(test::read_file(index), before);
        EXPECT_TRUE(std::filesystem::is_empty(paths::objects_dir(repo)));
    }
    std::filesystem::remove_all(index);
    write_index({});
}

TEST_F(ScanTest, NamesThatATreeCannotHoldStopTheScanNamedInTheLogUnlessIgnored) {
    test::LogCapture log("error");
    // One name that is not valid UTF-8 and two that hold a line break character. The log grows
    // over the rounds, but each round looks for its own name, so an earlier record cannot satisfy
    // it.
    for (const std::string name : {std::string("bad\xFFname"), std::string("two\nlines"), std::string("cr\rname")}) {
        SCOPED_TRACE(name);
        write_file(repo.workdir / "deep" / name, "x");
        {
            auto guard = log.guard();
            auto map = scan_workdir(repo);
            ASSERT_FALSE(map);
            EXPECT_EQ(map.error().error_case(), ErrorCase::InvalidTreePath);
        }
        EXPECT_THAT(log.text(), ::testing::HasSubstr("invalid tree path: " + text::quoted(key("deep/" + name))));

        // Covered by an ignore rule (by name, also across a byte that is not UTF-8), it is not
        // recorded and nothing stops.
        std::filesystem::rename(repo.workdir / "deep" / name, repo.workdir / "deep" / (name + ".bak"));
        std::filesystem::create_directories(repo.workdir / "deep" / (name + ".log") / "inner");
        // The first rule ends with CR LF and the last with no line end. Both must work: were the
        // CR kept as part of the pattern, the .bak file would not match and the scan would fail.
        write_file(paths::ignore_file_path(repo), "*.bak\r\n*.log");
        auto map = scan_workdir(repo);
        ASSERT_TRUE(map) << map.error().diagnostic();
        EXPECT_FALSE(map->blobs.contains(key("deep/" + name + ".bak")));
        EXPECT_FALSE(map->trees.contains(key("deep/" + name + ".log")));
        EXPECT_TRUE(map->trees.contains(key("deep")));
        // Without this clean-up the next round would meet the renamed file with no ignore rule to
        // cover it, and would stop at the wrong path.
        std::filesystem::remove_all(repo.workdir / "deep");
        std::filesystem::remove(paths::ignore_file_path(repo));
    }
}

TEST_F(ScanTest, AVeryDeepFolderChainDoesNotExhaustTheStack) {
    std::filesystem::path deep = repo.workdir;
    for (int i = 0; i < 300; ++i) deep /= "d";
    write_file(deep / "leaf.txt", "x");
    auto map = scan_workdir(repo);
    ASSERT_TRUE(map);
    // 300 nested folders and the work directory itself. Each level adds two characters, 600 in
    // all, well within the 4096 that Linux allows for a path.
    EXPECT_EQ(map->trees.size(), 301u);
    EXPECT_TRUE(map->blobs.contains(deep.native() + "/leaf.txt"));
}

}  // namespace
}  // namespace karvo

namespace karvo {
namespace {

TEST_F(ScanTest, AFileModifiedInTheSecondTheIndexWasWrittenIsJudgedByItsContent) {
    write_file(repo.workdir / "racy.txt", "12345");
    write_file(repo.workdir / "racy-same.txt", "abcde");
    std::vector<Entry> entries = {entry_for("racy.txt"), entry_for("racy-same.txt")};
    // This first write only gives the index file a real modification time, to which everything
    // below is then aligned.
    write_index(entries);
    // Same size, and the same second as both the entry and the index file.
    struct ::stat index_stat {};
    ::stat(paths::index_path(repo).c_str(), &index_stat);
    // Again 5 bytes, so the size gives nothing away, while entries[0] keeps the id of "12345".
    write_file(repo.workdir / "racy.txt", "54321");
    for (const char* name : {"racy.txt", "racy-same.txt"}) set_mtime(repo.workdir / name, index_stat.st_mtim.tv_sec, 0);
    entries[0].mtime = entries[1].mtime = IndexTime(std::chrono::seconds(index_stat.st_mtim.tv_sec));
    // Writing the index moves its time to now, so the earlier time has to be put back afterwards;
    // otherwise the files could be older than the index and their recorded ids would be believed.
    write_index(entries);
    const struct ::timespec times[2] = {index_stat.st_mtim, index_stat.st_mtim};
    ::utimensat(AT_FDCWD, paths::index_path(repo).c_str(), times, 0);

    auto map = scan_workdir(repo);
    ASSERT_TRUE(map);
    EXPECT_EQ(*map->blobs.at(key("racy.txt")).hash,
              id_to_hex(hash_object(repo.workdir / "racy.txt", kBlob, false, paths::objects_dir(repo))->id));
    // Had the entry been believed, this would be the id of the old content. The second file shows
    // the other outcome: reading it gives the same id that was recorded.
    EXPECT_NE(*map->blobs.at(key("racy.txt")).hash, id_to_hex(entries[0].hash));
    EXPECT_EQ(*map->blobs.at(key("racy-same.txt")).hash, id_to_hex(entries[1].hash));
}

}  // namespace
}  // namespace karvo
