/*
 * Checks the move of a repository's old head and index files to the new ones. Tests put legacy
 * files in place, run one of the migrate functions and read back the new files; the legacy index
 * bytes come from a builder, and read_index_file parses the result. Missing input is treated
 * differently by the two halves: without a legacy head the call fails, whereas an absent or
 * damaged legacy index gives an empty index and a warning. A new file that already exists is kept
 * and the migration succeeds, so a fresh conversion needs it removed first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "karvo/head.hpp"
#include "karvo/index.hpp"
#include "karvo/migration.hpp"
#include "karvo/paths.hpp"
#include "support/legacy_index_bytes.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using test::read_file;
using test::write_file;

class Migration : public ::testing::Test {
protected:
    test::TempDir dir;
    // The temporary folder itself is the work tree. The member must stay below dir, from which it
    // takes the path.
    Repository repo{{}, dir.path()};
    void SetUp() override { fs::create_directories(paths::metadata_dir(repo)); }
};

TEST_F(Migration, HeadIsCopiedTrimmedFromTheLegacyFile) {
    write_file(paths::legacy_head_path(repo), "leaf-1700000000\n");
    ASSERT_TRUE(migrate_head(repo));
    EXPECT_EQ(read_file(paths::head_path(repo)), "leaf-1700000000");
    EXPECT_EQ(read_file(paths::legacy_head_path(repo)), "leaf-1700000000\n");
}

TEST_F(Migration, AnExistingHeadFileIsKept) {
    write_file(paths::head_path(repo), "current");
    write_file(paths::legacy_head_path(repo), "legacy");
    ASSERT_TRUE(migrate_head(repo));
    EXPECT_EQ(read_file(paths::head_path(repo)), "current");
}

TEST_F(Migration, WithoutALegacyHeadNothingIsWritten) {
    auto migrated = migrate_head(repo);
    ASSERT_FALSE(migrated);
    EXPECT_EQ(migrated.error().error_case(), ErrorCase::Io);
    // The failure must leave no new file behind, since a head file found on the next run would
    // count as already migrated.
    EXPECT_FALSE(fs::exists(paths::head_path(repo)));
}

// File-time ticks (100 ns since 1601) of a second since 1970.
constexpr std::uint64_t ticks(std::uint64_t unix_seconds) { return (unix_seconds + 11'644'473'600ULL) * 10'000'000ULL; }

// An id of one repeated byte, to match the single byte that the legacy index builder takes for the
// hash.
ObjectId id_of(std::uint8_t byte) {
    ObjectId id;
    id.fill(byte);
    return id;
}

TEST_F(Migration, LegacyRecordsBecomeIndexEntries) {
    // The arguments are file time, size, stage, folder flag, hash byte and path. Stages 1, 2 and 3
    // become Added, Deleted and Modified; 0, 4 and 7 become Unchanged. Times are cut to whole
    // seconds: ticks(0) is 116,444,736,000,000,000, and 9,999,999 ticks more is still second 0.
    write_file(paths::legacy_index_path(repo), test::LegacyIndexBytes()
                                                   .entry(ticks(0), 0, 0, true, 1, "")
                                                   .entry(ticks(0) + 9'999'999, 5, 1, false, 2, "added.txt")
                                                   .entry(ticks(1'700'000'000) + 1, 6, 2, false, 3, "deleted.txt")
                                                   .entry(ticks(1'700'000'000), 7, 3, false, 4, "sub/modified.txt")
                                                   .entry(ticks(1), 8, 4, false, 5, "four")
                                                   .entry(ticks(1), 9, 7, true, 6, "seven")
                                                   .finish());
    ASSERT_TRUE(migrate_index(repo));
    auto index = read_index_file(repo);
    ASSERT_TRUE(index) << index.error().diagnostic();
    // Entries keep the order of the legacy file: "four" follows "sub/modified.txt", so they are
    // not sorted by path.
    const std::vector<Entry> expected = {
        {"", true, 0, IndexTime{}, DiffStatus::Unchanged, id_of(1)},
        {"added.txt", false, 5, IndexTime{}, DiffStatus::Added, id_of(2)},
        {"deleted.txt", false, 6, IndexTime{1'700'000'000s}, DiffStatus::Deleted, id_of(3)},
        {"sub/modified.txt", false, 7, IndexTime{1'700'000'000s}, DiffStatus::Modified, id_of(4)},
        {"four", false, 8, IndexTime{1s}, DiffStatus::Unchanged, id_of(5)},
        {"seven", true, 9, IndexTime{1s}, DiffStatus::Unchanged, id_of(6)},
    };
    EXPECT_EQ(index->entries, expected);
}

TEST_F(Migration, FileTimesBeyondTheIndexRangeTakeTheNearestSecond) {
    write_file(
        paths::legacy_index_path(repo),
        test::LegacyIndexBytes().entry(0, 1, 0, false, 1, "zero").entry(UINT64_MAX, 1, 0, false, 1, "max").finish());
    ASSERT_TRUE(migrate_index(repo));
    auto index = read_index_file(repo);
    ASSERT_TRUE(index);
    ASSERT_EQ(index->entries.size(), 2u);
    // Zero ticks lie in 1601, before the earliest IndexTime. Rounding up there and down at the
    // other end keeps the whole second inside the range; UINT64_MAX ticks are about
    // 1,833,029,933,770 seconds after 1970.
    EXPECT_EQ(index->entries[0].mtime, ceil<seconds>(IndexTime::min()));
    EXPECT_EQ(index->entries[1].mtime, floor<seconds>(IndexTime::max()));
}

TEST_F(Migration, AnUnusableLegacyIndexGivesAnEmptyIndexAndAWarning) {
    std::string corrupted = test::LegacyIndexBytes().entry(ticks(5), 1, 0, false, 1, "a.txt").finish();
    // One flipped bit is enough to refuse the whole file: the entry for a.txt is not carried over.
    corrupted.back() = static_cast<char>(corrupted.back() ^ 0x80);
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"no legacy index", std::nullopt},
        {"last byte changed", corrupted},
        {"shorter than its check value", std::string(10, 'x')},
    };
    for (const auto& [what, legacy] : cases) {
        SCOPED_TRACE(what);
        // An index left from the previous case would make migrate_index skip its work. Removing a
        // file that is not there is no error, so the first case gets past these lines too.
        fs::remove(paths::index_path(repo));
        fs::remove(paths::legacy_index_path(repo));
        if (legacy) write_file(paths::legacy_index_path(repo), *legacy);
        test::LogCapture log("warn");
        {
            auto guard = log.guard();
            ASSERT_TRUE(migrate_index(repo));
        }
        EXPECT_EQ(read_file(paths::index_path(repo)), R"({"entries":[]})");
        EXPECT_THAT(log.text(), ::testing::HasSubstr(
                                    "WARN karvo::karvo_lib::index: Error while parsing legacy index: general error"));
    }
}

TEST_F(Migration, RunsOnlyOnceEvenWhenTheLegacyIndexChanges) {
    write_file(paths::legacy_index_path(repo), test::LegacyIndexBytes().entry(ticks(5), 1, 0, false, 1, "a").finish());
    ASSERT_TRUE(migrate_index(repo));
    const std::string first = read_file(paths::index_path(repo));
    write_file(paths::legacy_index_path(repo), test::LegacyIndexBytes().entry(ticks(6), 2, 1, false, 2, "b").finish());
    test::LogCapture log("debug");
    {
        auto guard = log.guard();
        ASSERT_TRUE(migrate_index(repo));
    }
    EXPECT_EQ(read_file(paths::index_path(repo)), first);
    EXPECT_THAT(log.text(), ::testing::HasSubstr("KARVOINDEX already exists, skip migrate_index"));
}

TEST_F(Migration, TheConversionIsTracedInsideItsSpans) {
    write_file(paths::legacy_index_path(repo),
               test::LegacyIndexBytes().entry(ticks(5), 1, 0, false, 1, "a.txt").finish());
    test::LogCapture log("trace");
    {
        auto guard = log.guard();
        ASSERT_TRUE(migrate_index(repo));
    }
    const std::string text = log.text();
    EXPECT_THAT(text, ::testing::HasSubstr("DEBUG karvo::karvo_lib::index: legacy index: [Entry { creation_time: "));
    EXPECT_THAT(text, ::testing::HasSubstr("len: 70, stage: 0, is_dir: 0"));
    EXPECT_THAT(text, ::testing::HasSubstr("DEBUG karvo::karvo_lib::index: entries_map: {\"a.txt\": Entry {"));
    // Spans are listed from the inside out: the parser first, then the migration that called it.
    EXPECT_THAT(text, ::testing::HasSubstr("in karvo::karvo_lib::index::parse_legacy_index\n"
                                           "    in karvo::karvo_lib::index::migrate_index"));
    std::size_t starts = 0;
    for (std::size_t at = text.find("start parse_legacy_index"); at != std::string::npos;
         at = text.find("start parse_legacy_index", at + 1)) {
        ++starts;
    }
    EXPECT_EQ(starts, 2u);
}

TEST_F(Migration, AnIndexThatCannotBeWrittenIsAnIoError) {
    Repository no_metadata{{}, dir / "not-a-repository"};
    fs::create_directories(no_metadata.workdir);
    auto migrated = migrate_index(no_metadata);
    ASSERT_FALSE(migrated);
    // A missing legacy index alone would only give a warning; the Io error comes from writing into
    // a metadata folder that does not exist.
    EXPECT_EQ(migrated.error().error_case(), ErrorCase::Io);
}

TEST_F(Migration, ALegacyRepositoryGetsBothNewFiles) {
    write_file(paths::legacy_index_path(repo),
               test::LegacyIndexBytes().entry(ticks(5), 1, 0, false, 1, "a.txt").finish());
    write_file(paths::legacy_head_path(repo), "leaf-1\n");
    ASSERT_TRUE(migrate_repository(repo));
    EXPECT_EQ(read_index_file(repo)->entries.size(), 1u);
    EXPECT_EQ(read_file(paths::head_path(repo)), "leaf-1");
    // Both new files exist by now, so the second run has nothing to convert and still succeeds.
    ASSERT_TRUE(migrate_repository(repo));
}

TEST_F(Migration, ANewRepositoryGetsAnEmptyIndexAndFailsForWantOfAHead) {
    for (int run = 0; run < 2; ++run) {
        // The index is written although the call fails, so a missing head neither holds back nor
        // undoes the index half. The second run finds that index in place and fails on the head
        // again.
        auto migrated = migrate_repository(repo);
        ASSERT_FALSE(migrated);
        EXPECT_EQ(migrated.error().error_case(), ErrorCase::Io);
        EXPECT_EQ(read_file(paths::index_path(repo)), R"({"entries":[]})");
        EXPECT_FALSE(fs::exists(paths::head_path(repo)));
    }
}

}  // namespace
}  // namespace karvo
