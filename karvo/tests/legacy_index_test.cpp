/*
 * Puts hand-built byte images at the path load_legacy_index reads and compares what comes back.
 * Good images must decode field by field, damaged ones must give an error and no entries.
 * LegacyIndexBytes closes each image with its check value in finish(), so a test can damage a file
 * by changing bytes afterwards, or build a bad record under a check value that matches. The last
 * test needs no file and looks at the text form of one entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "karvo/legacy_index.hpp"
#include "karvo/paths.hpp"
#include "support/legacy_index_bytes.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

using test::LegacyIndexBytes;

class LegacyIndex : public ::testing::Test {
protected:
    // Must stay declared before repo, whose initialiser calls dir.path().
    test::TempDir dir;
    Repository repo{{}, dir.path()};
    void write(const std::string& bytes) { test::write_file(paths::legacy_index_path(repo), bytes); }
};

TEST_F(LegacyIndex, DecodesBigEndianRecordsInFileOrder) {
    write(LegacyIndexBytes()
              .entry(116444736000000000ULL, 0x0102, 3, false, 0xAB, "a.txt")
              .entry(1, 0, 0, true, 0x01, "sub/ü")
              .finish());
    auto entries = load_legacy_index(repo);
    ASSERT_TRUE(entries) << entries.error().diagnostic();
    ASSERT_EQ(entries->size(), 2u);
    const LegacyEntry& a = (*entries)[0];
    // Not passed to entry(), so the builder supplies it. Its eight bytes all differ, which makes a
    // wrong byte order show.
    EXPECT_EQ(a.creation_time, 0x0102030405060708ULL);
    EXPECT_EQ(a.last_write_time, 116444736000000000ULL);
    EXPECT_EQ(a.file_size, 0x0102u);
    // 65 plus the 5 bytes of "a.txt". The fields in front of the path take 66 bytes, so len is not
    // the record's full size.
    EXPECT_EQ(a.len, 70u);
    EXPECT_EQ(a.stage, 3);
    EXPECT_EQ(a.is_dir, 0);
    ObjectId expected_hash;
    expected_hash.fill(0xAB);
    EXPECT_EQ(a.hash, expected_hash);
    EXPECT_EQ(a.path, "a.txt");
    EXPECT_EQ((*entries)[1].path, "sub/ü");
    EXPECT_EQ((*entries)[1].is_dir, 1);
}

TEST_F(LegacyIndex, AnIndexWithoutRecordsIsEmpty) {
    write(LegacyIndexBytes().finish());
    auto entries = load_legacy_index(repo);
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->empty());
}

TEST_F(LegacyIndex, DamagedFilesFailWhole) {
    std::string flipped_last = LegacyIndexBytes().entry(1, 2, 0, false, 3, "a.txt").finish();
    flipped_last.back() = static_cast<char>(flipped_last.back() ^ 1);
    std::string flipped_path = LegacyIndexBytes().entry(1, 2, 0, false, 3, "a.txt").finish();
    // Skips the 4 header bytes, four 8-byte numbers, two single bytes and the 32-byte hash: offset
    // 70 is the 'a' of "a.txt". The check value is left as it was and no longer matches.
    flipped_path[4 + 8 * 4 + 2 + 32] = 'b';

    // The first three fail on the check value itself. The others go through finish(), so the
    // decoder has to notice them while reading fields. In the two hash cases the record stops 32
    // and 12 bytes early, which is what a reader running on into the 32-byte check value would
    // find there.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"check value differs", flipped_last},
        {"content differs", flipped_path},
        {"shorter than the check value", std::string(31, '\0')},
        {"len below 65",
         LegacyIndexBytes().u64(0).u64(0).u64(0).u64(64).u8(0).u8(0).raw(std::string(32, 'x')).finish()},
        {"path past the end of the file",
         LegacyIndexBytes().u64(0).u64(0).u64(0).u64(65 + 1000).u8(0).u8(0).raw(std::string(32, 'x')).finish()},
        {"path not UTF-8", LegacyIndexBytes().entry(1, 2, 0, false, 3, "\xff\xfe").finish()},
        {"record cut short", LegacyIndexBytes().u64(0).u64(0).finish()},
        // The check value is no part of the records: fields must end before it.
        {"header cut short", LegacyIndexBytes("DI").finish()},
        {"no header", LegacyIndexBytes("").finish()},
        {"hash in the check value", LegacyIndexBytes().u64(0).u64(0).u64(0).u64(65).u8(0).u8(0).finish()},
        {"hash ending in the check value",
         LegacyIndexBytes().u64(0).u64(0).u64(0).u64(65).u8(0).u8(0).raw(std::string(20, 'x')).finish()},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        write(bytes);
        EXPECT_FALSE(load_legacy_index(repo));
    }
    // The loop only shows that loading fails; this pins the message for a check value that
    // differs.
    write(flipped_last);
    EXPECT_EQ(load_legacy_index(repo).error().message, "Index file corrupted");
}

// The fixture writes no index by itself, so the path is absent here.
TEST_F(LegacyIndex, AMissingFileIsAnOperatingSystemError) {
    auto entries = load_legacy_index(repo);
    ASSERT_FALSE(entries);
    EXPECT_EQ(entries.error().kind, "NotFound");
}

TEST(LegacyEntryDiagnostic, NamesTheFieldsInFileOrder) {
    LegacyEntry entry{1, 2, 3, 70, 4, 0, {}, "a\"b"};
    entry.hash[0] = 255;
    const std::string text = diagnostic(entry);
    EXPECT_TRUE(text.starts_with(
        "Entry { creation_time: 1, last_write_time: 2, file_size: 3, len: 70, stage: 4, is_dir: 0, hash: [255, 0, "))
        << text;
    // The quote inside the path must come out escaped, or the text could not be told from the end
    // of the path.
    EXPECT_TRUE(text.ends_with(", 0], path: \"a\\\"b\" }")) << text;
}

}  // namespace
}  // namespace karvo
