// Commits of real folders on the real thread pool, checked byte for byte: large files keep workers
// waiting inside their parallel hash while many small files are hashed beside them, the condition
// under which work of one file could run nested on a thread that is in the middle of another.
// KARVO_INTEGRITY_ROUNDS raises the number of commits for a longer soak.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/env.hpp"
#include "blake3.h"
#include "karvo/commit_tree.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "karvo/status.hpp"
#include "support/test_repository.hpp"

namespace karvo {
namespace {

std::string random_bytes(std::mt19937_64& rng, std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; i += 8) {
        const std::uint64_t word = rng();
        for (std::size_t j = 0; j < 8 && i + j < n; ++j) bytes[i + j] = static_cast<char>(word >> (8 * j));
    }
    return bytes;
}

// The id of `content` under `kind`, through the upstream hasher alone (no pool, no shared buffer).
std::string reference_id(std::string_view kind, const std::string& content) {
    const std::string header = object_header(kind, content.size());
    blake3_hasher hasher;
    blake3_hasher_init(&hasher);
    blake3_hasher_update(&hasher, header.data(), header.size());
    blake3_hasher_update(&hasher, content.data(), content.size());
    ObjectId id;
    blake3_hasher_finalize(&hasher, id.data(), id.size());
    return id_to_hex(id);
}

// Object files not in `checked` whose content hashes to their name under none of the three kinds;
// every file looked at is added to `checked`, so that each round judges only what it wrote.
std::vector<std::string> misnamed_objects(const std::filesystem::path& objects, std::set<std::string>& checked) {
    std::vector<std::string> misnamed;
    for (const auto& sub : std::filesystem::directory_iterator(objects)) {
        if (!sub.is_directory()) continue;
        for (const auto& file : std::filesystem::directory_iterator(sub.path())) {
            const std::string name = sub.path().filename().string() + file.path().filename().string();
            if (!checked.insert(name).second) continue;
            const std::string content = test::read_file(file.path());
            if (reference_id(kBlob, content) != name && reference_id(kTree, content) != name &&
                reference_id(kCommit, content) != name) {
                misnamed.push_back(name);
            }
        }
    }
    return misnamed;
}

int rounds() {
    const auto text = env::get("KARVO_INTEGRITY_ROUNDS");
    return text && !text->empty() ? std::atoi(text->c_str()) : 6;
}

TEST(CommitIntegrityTest, EveryCommitStoresExactlyTheFolderBytes) {
    test::TestRepository t;
    const auto objects = paths::objects_dir(t.repo());
    std::mt19937_64 rng(std::random_device{}());
    const std::uint64_t seed = rng();
    rng.seed(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    const int total = rounds();
    int damaged_commits = 0;
    std::set<std::string> checked;
    for (int round = 0; round < total; ++round) {
        // Two or three large files of several blocks, and a crowd of small and middle-sized ones,
        // about half of them rewritten each round so that every commit hashes both kinds.
        const int large = 3 + static_cast<int>(rng() % 2);
        for (int i = 0; i < large; ++i) {
            const std::size_t size = (3u << 20) + rng() % (3u << 20);
            t.write("large/" + std::to_string(rng() % 6) + ".bin", random_bytes(rng, size));
        }
        for (int i = 0; i < 200; ++i) {
            const std::size_t size = rng() % 2 == 0 ? 16384 + rng() % (300 << 10) : rng() % 16384;
            t.write("small/" + std::to_string(rng() % 8) + "/" + std::to_string(rng() % 200) + ".dat",
                    random_bytes(rng, size));
        }
        if (rng() % 3 == 0) t.remove("small/" + std::to_string(rng() % 8));

        auto id = create_commit(t.repo(), "round " + std::to_string(round), "tester");
        ASSERT_TRUE(id) << id.error().diagnostic();

        const auto misnamed = misnamed_objects(objects, checked);
        auto tree = read_commit_tree(t.repo(), *id);
        ASSERT_TRUE(tree) << tree.error().diagnostic();
        std::vector<std::string> differing;
        for (const auto& [path, record] : tree->blobs) {
            auto object = object_path(objects, *record.hash);
            ASSERT_TRUE(object);
            if (test::read_file(*object) != test::read_file(path)) differing.push_back(path);
        }
        const auto snapshot = test::folder_snapshot(t.workdir());
        std::size_t files = 0;
        for (const auto& [path, content] : snapshot) files += content != "<dir>";
        EXPECT_EQ(files, tree->blobs.size()) << "round " << round;

        if (!misnamed.empty() || !differing.empty()) ++damaged_commits;
        EXPECT_TRUE(misnamed.empty()) << "round " << round << ": " << misnamed.size() << " objects, first "
                                      << misnamed.front();
        EXPECT_TRUE(differing.empty()) << "round " << round << ": " << differing.size() << " files, first "
                                       << differing.front();
    }
    EXPECT_EQ(damaged_commits, 0) << "of " << total << " commits";
}

}  // namespace
}  // namespace karvo
