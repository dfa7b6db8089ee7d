/*
 * Checks how content becomes a BLAKE3 id and an object file. The id covers a header such as "blob
 * 0\n" followed by the content, while the object file holds the content alone, in a subfolder
 * named by the first two hex digits. The single steps are open_input, hash_input, object_path and
 * write_object; hash_object gives the same result in one call, and hash_many handles a list in
 * parallel, leaving failed paths out of its map. An entry already at the object path counts as
 * stored and is not rewritten, so tests that need a real write use a fresh folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <random>
#include <thread>

#include "base/logging.hpp"
#include "karvo/object_store.hpp"
#include "object/blake3_parallel.h"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

std::string random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen());
    return s;
}

// The id as an independent tool computes it: b3sum over the header followed by the content.
std::string b3sum_of(const std::filesystem::path& file) {
    // Needs b3sum on the search path. The single quotes keep the shell from splitting the path,
    // which must not hold one itself.
    const std::string command = "b3sum --no-names '" + file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "popen failed";
    char line[128] = {};
    const char* got = std::fgets(line, sizeof line, pipe);
    ::pclose(pipe);
    // The first 64 characters are the digits without the line break. No output gives an empty
    // string and a failed popen a short text; the length check in the boundary test catches both.
    return got == nullptr ? "" : std::string(line).substr(0, 64);
}

TEST(ObjectStore, IdsMatchAnIndependentBlake3AtEveryInputKindBoundary) {
    TempDir dir;
    // The hashed length includes the header, so the sizes lie around the limits with and without
    // it. BLAKE3 works in chunks of 1024 bytes: 1023 bytes of content with "blob 1023\n" make
    // 1033, already two chunks. Likewise (1 << 20) - 8 bytes are below 1 MiB as content, but above
    // it with their 13-byte header.
    const std::vector<std::size_t> sizes = {0,     1,     1023,  1024,          1025,          16383,
                                            16384, 65536, 65537, (1 << 20) - 8, (1 << 20) + 3, 5 * (1 << 20) + 12345};
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string content = random_bytes(size, static_cast<unsigned>(size));
        const auto file = dir / ("f" + std::to_string(size));
        write_file(file, content);
        const auto framed = dir / ("framed" + std::to_string(size));
        write_file(framed, object_header("blob", size) + content);
        const std::string expected = b3sum_of(framed);
        ASSERT_EQ(expected.size(), 64u);

        auto input = open_input(file);
        ASSERT_TRUE(input);
        // A file of exactly kLargeFileThreshold bytes is already a large one.
        EXPECT_EQ(input->kind(), size >= kLargeFileThreshold ? HashInput::Kind::LargeFile : HashInput::Kind::OpenFile);
        auto from_file = hash_input(*input, "blob");
        ASSERT_TRUE(from_file);
        EXPECT_EQ(id_to_hex(*from_file), expected);

        auto memory = HashInput::from_bytes(content);
        EXPECT_EQ(id_to_hex(*hash_input(memory, "blob")), expected);

        const auto objects = dir / ("objects" + std::to_string(size));
        auto hashed_only = hash_object(file, "blob", false, objects);
        ASSERT_TRUE(hashed_only);
        EXPECT_EQ(id_to_hex(hashed_only->id), expected);
        // Without storing, not even the objects folder may appear.
        EXPECT_FALSE(std::filesystem::exists(objects));

        auto stored = hash_object(file, "blob", true, objects);
        ASSERT_TRUE(stored);
        EXPECT_EQ(id_to_hex(stored->id), expected);
        EXPECT_EQ(stored->object_file, objects / expected.substr(0, 2) / expected.substr(2));
        EXPECT_EQ(read_file(stored->object_file), content);

        // write_object on its own stores the same bytes (the tree and commit writers use it).
        const auto objects2 = dir / ("objects-b" + std::to_string(size));
        auto reopened = open_input(file);
        ASSERT_TRUE(reopened);
        ASSERT_TRUE(hash_input(*reopened, "blob"));
        const auto target = *object_path(objects2, expected);
        // Hashing has already gone through this input; write_object must still store it from the
        // first byte.
        ASSERT_TRUE(write_object(*reopened, target));
        EXPECT_EQ(read_file(target), content);
    }
}

TEST(ObjectStore, EmptyFileIsTheHeaderAloneAndItsObjectIsEmpty) {
    TempDir dir;
    write_file(dir / "empty", "");
    write_file(dir / "framed", "blob 0\n");
    auto stored = hash_object(dir / "empty", "blob", true, dir / "objects");
    ASSERT_TRUE(stored);
    EXPECT_EQ(id_to_hex(stored->id), b3sum_of(dir / "framed"));
    EXPECT_EQ(std::filesystem::file_size(stored->object_file), 0u);
}

TEST(ObjectStore, AnExistingEntryAtTheObjectPathIsTakenAsStored) {
    TempDir dir;
    write_file(dir / "a", "content");
    // Passing false computes the id without storing, so the object path is still free for the
    // entries placed there below.
    const auto id = hash_object(dir / "a", "blob", false, dir / "objects")->id;
    const auto target = *object_path(dir / "objects", id_to_hex(id));

    // An empty file of that name stays as it is.
    write_file(target, "");
    ASSERT_TRUE(hash_object(dir / "a", "blob", true, dir / "objects"));
    EXPECT_EQ(read_file(target), "");

    // So does a folder of that name.
    std::filesystem::remove(target);
    std::filesystem::create_directories(target);
    auto input = HashInput::from_bytes("content");
    // Success here means that an entry was found at the path, not that the content was written.
    EXPECT_TRUE(write_object(input, target));
    EXPECT_TRUE(std::filesystem::is_directory(target));
}

TEST(ObjectStore, StoringLeavesNoTemporaryFilesAndCreatesTheSubfolder) {
    TempDir dir;
    write_file(dir / "small", "x");
    write_file(dir / "large", random_bytes(3 << 20, 7));
    ASSERT_TRUE(hash_object(dir / "small", "blob", true, dir / "objects"));
    ASSERT_TRUE(hash_object(dir / "large", "blob", true, dir / "objects"));
    ASSERT_TRUE(hash_object(dir / "large", "blob", true, dir / "objects"));  // exists: temp dropped
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "objects")) {
        if (entry.is_regular_file()) {
            ++files;
            EXPECT_EQ(entry.path().parent_path().filename().string().size(), 2u) << entry.path();
            EXPECT_EQ(entry.path().filename().string().size(), 62u) << entry.path();
        }
    }
    // Three stores of two different contents make two objects; a temporary file left in the store
    // would raise the count.
    EXPECT_EQ(files, 2u);
}

TEST(ObjectStore, ManyWorkersStoringTheSameContentLeaveOneCompleteFile) {
    TempDir dir;
    const std::string content = random_bytes(200000, 3);
    std::vector<std::filesystem::path> paths;
    for (int i = 0; i < 64; ++i) {
        paths.push_back(dir / ("copy" + std::to_string(i)));
        write_file(paths.back(), content);
    }
    // 64 equal files compete for one object path, and each must get the same id whichever is
    // stored first.
    const auto hashed = hash_many(paths, "blob", true, dir / "objects");
    ASSERT_EQ(hashed.size(), paths.size());
    const auto id = hashed.at(paths[0]);
    for (const auto& p : paths) EXPECT_EQ(hashed.at(p), id);
    EXPECT_EQ(read_file(*object_path(dir / "objects", id_to_hex(id))), content);
}

// Large files are hashed in parallel inside the parallel storing of many files: a thread waiting for
// its halves must not take up another file's work, which would overwrite its read buffer between
// hashing the bytes and storing them (an object file that does not hold what its name says).
TEST(ObjectStore, ManyDifferentLargeFilesStoredAtOnceEachHoldTheirOwnBytes) {
    // The fault depends on the scheduling: several rounds, each into a fresh store.
    for (int round = 0; round < 6; ++round) {
        TempDir dir;
        std::vector<std::filesystem::path> paths;
        std::vector<std::string> contents;
        for (int i = 0; i < 12; ++i) {
            paths.push_back(dir / ("large" + std::to_string(i)));
            // Seeds run from 0 to 11 in round 0 and from 100 to 111 in round 1, so no two files
            // share a seed. Lengths grow by 1000 bytes from one file to the next.
            contents.push_back(random_bytes((std::size_t{3} << 20) + 1000 * i, 100 * round + i));
            write_file(paths.back(), contents.back());
        }
        const auto hashed = hash_many(paths, "blob", true, dir / "objects");
        ASSERT_EQ(hashed.size(), paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i) {
            // The comparison is made inside EXPECT_TRUE because EXPECT_EQ would print megabytes of
            // random bytes on a failure.
            EXPECT_TRUE(read_file(*object_path(dir / "objects", id_to_hex(hashed.at(paths[i])))) == contents[i])
                << "round " << round << ": the object of " << paths[i].filename() << " does not hold its bytes";
        }
    }
}

TEST(ObjectStore, HashBytesReasons) {
    const std::string valid = std::string(64, 'a');
    struct Case {
        std::string text;
        std::string display;
    };
    std::string with_g = valid;
    with_g[10] = 'g';
    // 62 bad characters and one valid digit make 63: the odd length is reported ahead of the bad
    // characters.
    std::string odd_and_bad = std::string(62, 'z') + "0";
    // Positions count bytes from 0, and the reported length is in decoded bytes: 62 digits give
    // 31. For the two-byte character the first byte, 0xC3, is named and shown as the character
    // U+00C3, whose own UTF-8 form is C3 83.
    const std::vector<Case> cases = {
        {with_g, "invalid hash string Invalid character 'g' at position 10"},
        {odd_and_bad, "invalid hash string Odd number of digits"},
        {std::string(62, 'a'), "invalid hash string hash_bytes length: 31"},
        {"", "invalid hash string hash_bytes length: 0"},
        {std::string(66, '0'), "invalid hash string hash_bytes length: 33"},
        {"0" + std::string("\xC3\xA9") + std::string(61, '0'),
         "invalid hash string Invalid character '\xC3\x83' at position 1"},
        {"'0" + std::string(62, '0'), "invalid hash string Invalid character '\\'' at position 0"},
    };
    for (const auto& c : cases) {
        auto r = hash_bytes(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().error_case(), ErrorCase::InvalidHashString);
        EXPECT_EQ(r.error().display(), c.display);
    }
    std::string upper = "00FF" + std::string(60, 'A');
    std::string lower = "00ff" + std::string(60, 'a');
    ASSERT_TRUE(hash_bytes(upper));
    EXPECT_EQ(*hash_bytes(upper), *hash_bytes(lower));
    EXPECT_EQ(id_to_hex(*hash_bytes(upper)), lower);
}

TEST(ObjectStore, ObjectPathSplitsTwoDigitsAndRefusesWhatCouldLeaveTheStore) {
    EXPECT_EQ(*object_path("/r/.karvo/objects", "abcdef"), std::filesystem::path("/r/.karvo/objects/ab/cdef"));
    // The text need not have 64 digits, as "abcdef" shows, but something must remain after the
    // first two, so "ab" is refused. Splitting "ab.." would give "ab/..", which leads back to the
    // objects folder itself.
    for (std::string_view bad : {"", "a", "ab", "../../../etc/passwd", "..", "../x", "ab/..", "a/b", "ab.."}) {
        auto r = object_path("/r/objects", bad);
        EXPECT_FALSE(r) << bad;
        if (!r) EXPECT_EQ(r.error().error_case(), ErrorCase::InvalidHashString);
    }
}

TEST(ObjectStore, SimdPathsAreCompiledIn) {
    __builtin_cpu_init();
    // The degree is how many inputs are hashed side by side: at least 8 with AVX2 and 4 with
    // SSE4.1. A processor with wider registers may report more, hence the lower bounds.
    if (__builtin_cpu_supports("avx2")) {
        EXPECT_GE(karvo_blake3_simd_degree(), 8);
    } else if (__builtin_cpu_supports("sse4.1")) {
        EXPECT_GE(karvo_blake3_simd_degree(), 4);
    }
}

class HashManyLog : public ::testing::Test {
protected:
    // The level has to be info, because the tests look for the closing INFO line as well as for
    // errors.
    test::LogCapture log_{"info"};
    TempDir work_;
};

TEST_F(HashManyLog, AnUnreadablePathIsLoggedAndLeftOutWhileTheOthersAreHashed) {
    write_file(work_ / "a", "a");
    write_file(work_ / "b", "b");
    const std::vector<std::filesystem::path> paths = {work_ / "a", work_ / "missing", work_ / "b"};
    {
        auto guard = log_.guard();
        const auto hashed = hash_many(paths, "blob", true, work_ / "objects");
        EXPECT_EQ(hashed.size(), 2u);
        EXPECT_TRUE(hashed.contains(work_ / "a"));
        EXPECT_FALSE(hashed.contains(work_ / "missing"));
    }
    const std::string log = log_.text();
    EXPECT_THAT(log, ::testing::HasSubstr("ERROR karvo::utils::hash_object: [hash_object] " +
                                          (work_ / "missing").string() + ", err io error"));
    // The count is of the paths given, not of the objects made: the missing file is one of the 3.
    EXPECT_THAT(log, ::testing::ContainsRegex("INFO karvo::utils::hash_object: Hashed 3 objects in [0-9]+\\.[0-9]+s"));
}

TEST_F(HashManyLog, AnEmptyListGivesAnEmptyMapAndCountsZero) {
    {
        auto guard = log_.guard();
        EXPECT_TRUE(hash_many({}, "blob", true, work_ / "objects").empty());
    }
    // An empty list still gets its closing line. The text stops after "0." because the digits of
    // the elapsed time vary.
    EXPECT_THAT(log_.text(), ::testing::HasSubstr("Hashed 0 objects in 0."));
}

}  // namespace
}  // namespace karvo
