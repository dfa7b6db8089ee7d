// Random folders of awkward names, as people name things: spaces, accents composed and decomposed,
// case pairs, names that are the start of others, and dots, which sort before the path separator,
// so that a folder's files and a longer name beside it interleave differently in full-path order
// than in name order. Between commits files and folders swap places, files are renamed, emptied and
// rewritten at their old size in the same second, and ignored files come and go. Every commit must
// record exactly the folder, every status must name exactly the files that differ from the active
// commit, every comparison exactly those between two commits, and every switch must give exactly
// the commit's folder and leave each ignored file as it was.
// KARVO_SHAPES_SEED replays one run; its seed is printed with any failure.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/env.hpp"
#include "karvo/compare.hpp"
#include "karvo/head.hpp"
#include "karvo/ignore.hpp"
#include "karvo/status.hpp"
#include "karvo/switch.hpp"
#include "support/test_repository.hpp"

namespace karvo {

// Statuses by name in a failure's report.
void PrintTo(DiffStatus status, std::ostream* out) { *out << diff_status_name(status); }

namespace {

namespace fs = std::filesystem;
using Snapshot = std::map<std::string, std::string>;  // folder_snapshot's form: path -> bytes or "<dir>"
constexpr std::string_view kFolder = "<dir>";

// Names of folders and tracked files. "a" and "a b", "a-b", "a.b", "a.txt" sort around "a/...";
// "é" is one code point, "é" a letter and a combining accent.
const std::vector<std::string> kNames = {"a",   "A",      "a b",     "a-b",       "a.b",  "a.txt",    "ab",
                                         "a~",  "b",      "\xC3\xA9", "e\xCC\x81", "日本", ".hidden",  "x'y",
                                         "[1]", "100%",   "tab\there", " lead",    "trail ", "Ω.txt", "a.txt.old"};
// Names the default rules ignore.
const std::vector<std::string> kIgnoredNames = {"old.bak", "~$plan.docx", "run.log"};

bool ignored_name(std::string_view name) {
    return name.ends_with(".bak") || name.ends_with(".log") || name.starts_with("~$");
}

std::string last_name(const std::string& relative) { return fs::path(relative).filename().string(); }

// The part of a folder that the history tracks: ignored files left out.
Snapshot tracked(const Snapshot& folder) {
    Snapshot kept;
    for (const auto& [path, bytes] : folder) {
        if (bytes == kFolder || !ignored_name(last_name(path))) kept.emplace(path, bytes);
    }
    return kept;
}
Snapshot ignored(const Snapshot& folder) {
    Snapshot kept;
    for (const auto& [path, bytes] : folder) {
        if (bytes != kFolder && ignored_name(last_name(path))) kept.emplace(path, bytes);
    }
    return kept;
}

bool is_file(const Snapshot& s, const std::string& path) {
    const auto found = s.find(path);
    return found != s.end() && found->second != kFolder;
}
bool is_folder(const Snapshot& s, const std::string& path) {
    const auto found = s.find(path);
    return found != s.end() && found->second == kFolder;
}

// What a comparison of `newer` against `older` must say of each path that is a file on either side
// (a path that is a folder on the other side takes the file's status); paths not named are unchanged.
std::map<std::string, DiffStatus> file_changes(const Snapshot& newer, const Snapshot& older) {
    std::map<std::string, DiffStatus> changes;
    for (const auto& [path, bytes] : newer) {
        if (bytes == kFolder) continue;
        if (!is_file(older, path))
            changes[path] = DiffStatus::Added;
        else if (older.at(path) != bytes)
            changes[path] = DiffStatus::Modified;
    }
    for (const auto& [path, bytes] : older) {
        if (bytes != kFolder && !is_file(newer, path)) changes[path] = DiffStatus::Deleted;
    }
    return changes;
}

// Whether a commit would record anything: a file changed, or a folder added or removed.
bool worth_a_commit(const Snapshot& now, const Snapshot& active) {
    if (!file_changes(now, active).empty()) return true;
    for (const auto& [path, bytes] : now) {
        if (bytes == kFolder && !is_folder(active, path)) return true;
    }
    for (const auto& [path, bytes] : active) {
        if (bytes == kFolder && !is_folder(now, path)) return true;
    }
    return false;
}

std::uint64_t seed_of_run() {
    const auto text = env::get("KARVO_SHAPES_SEED");
    if (text && !text->empty()) return std::strtoull(text->c_str(), nullptr, 10);
    return std::random_device{}();
}

class FolderShapes : public ::testing::Test {
protected:
    test::TestRepository t;
    std::mt19937_64 rng;
    std::map<std::string, Snapshot> recorded;  // commit id -> the tracked folder it recorded

    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(rng() % n); }
    Snapshot now() const { return test::folder_snapshot(t.workdir()); }

    std::string relative(const std::string& key) const {
        return key == t.workdir().string() ? "" : fs::relative(key, t.workdir()).string();
    }

    std::string random_bytes(std::size_t n) {
        std::string bytes(n, '\0');
        for (auto& byte : bytes) byte = static_cast<char>(rng());
        return bytes;
    }

    std::string random_folder() {
        std::string path;
        for (std::size_t depth = pick(3); depth > 0; --depth) path += (path.empty() ? "" : "/") + kNames[pick(kNames.size())];
        return path;
    }
    std::string below(const std::string& folder, const std::string& name) {
        return folder.empty() ? name : folder + "/" + name;
    }

    // Makes room for an entry at `path`: whatever stands there goes, and so does a file standing where
    // one of its folders must be, as when a person replaces a file by a folder of the same name.
    void clear_way(const std::string& path) {
        fs::path walked;
        for (const auto& part : fs::path(path).parent_path()) {
            walked /= part;
            if (fs::is_regular_file(t / walked.string())) fs::remove(t / walked.string());
        }
        t.remove(path);
    }

    void write(const std::string& path, const std::string& bytes) {
        clear_way(path);
        t.write(path, bytes);
    }

    // A handful of a person's edits between two commits.
    void edit() {
        for (std::size_t edits = 1 + pick(4); edits > 0; --edits) {
            const Snapshot before = now();
            std::vector<std::string> files, entries;
            for (const auto& [path, bytes] : before) {
                entries.push_back(path);
                if (bytes != kFolder && !bytes.empty()) files.push_back(path);
            }
            switch (pick(8)) {
                case 0:
                case 1: write(below(random_folder(), kNames[pick(kNames.size())]), random_bytes(pick(3000))); break;
                case 2:
                    // Rewritten at its old size, most likely in the second the index vouches for it.
                    if (!files.empty()) {
                        const auto& path = files[pick(files.size())];
                        std::string bytes = before.at(path);
                        bytes[pick(bytes.size())] ^= static_cast<char>(1 + pick(255));
                        t.write(path, bytes);
                    }
                    break;
                case 3:
                    if (!entries.empty()) t.remove(entries[pick(entries.size())]);
                    break;
                case 4: {
                    const auto folder = below(random_folder(), kNames[pick(kNames.size())]);
                    clear_way(folder);
                    fs::create_directories(t / folder);
                    break;
                }
                case 5:
                    // Renamed, as a file manager renames: the bytes stay, the name changes.
                    if (!entries.empty()) {
                        const auto& from = entries[pick(entries.size())];
                        const auto to = below(fs::path(from).parent_path().string(), kNames[pick(kNames.size())]);
                        if (to != from && !to.starts_with(from + "/") && !fs::exists(t / to)) {
                            fs::rename(t / from, t / to);
                        }
                    }
                    break;
                case 6: t.write(below(random_folder(), "empty.txt"), ""); break;
                default: write(below(random_folder(), kIgnoredNames[pick(kIgnoredNames.size())]), random_bytes(pick(500)));
            }
        }
    }

    std::string active_id() {
        const auto active = get_active_commit(t.repo());
        return active ? *active : "";
    }
    // The tracked folder of the active commit; nothing before the first.
    Snapshot active_snapshot() {
        const auto found = recorded.find(active_id());
        return found == recorded.end() ? Snapshot{} : found->second;
    }

    // Both status checks, the one walk beside the stored trees and the full comparison, name exactly
    // the files that differ from the active commit, and the commit flag agrees.
    void expect_status_of_model(const std::string& when) {
        const Snapshot folder = tracked(now());
        const Snapshot active = active_snapshot();
        const auto expected = file_changes(folder, active);
        const auto files_of = [&](const StatusMap& status) {
            std::map<std::string, DiffStatus> files;
            for (const auto& [key, state] : status) {
                const auto path = relative(key);
                if (state != DiffStatus::Unchanged && (is_file(folder, path) || is_file(active, path))) {
                    files[path] = state;
                }
            }
            return files;
        };
        const auto walked = workdir_changes(t.repo());
        ASSERT_TRUE(walked) << when << ": " << walked.error().diagnostic();
        EXPECT_EQ(files_of(walked->status), expected) << when << ", by the walk";
        const auto full = workdir_status(t.repo());
        ASSERT_TRUE(full) << when << ": " << full.error().diagnostic();
        EXPECT_EQ(files_of(full->status), expected) << when << ", by the full comparison";
        const auto needed = need_commit(t.repo());
        ASSERT_TRUE(needed) << when << ": " << needed.error().diagnostic();
        EXPECT_EQ(needed->changed, worth_a_commit(folder, active)) << when;
    }

    void commit_folder(int step) {
        const Snapshot folder = tracked(now());
        const bool worth = worth_a_commit(folder, active_snapshot());
        const auto id = create_commit(t.repo(), "step " + std::to_string(step), "tester");
        if (!worth) {
            ASSERT_FALSE(id) << "a commit of an unchanged folder, step " << step;
            ASSERT_EQ(id.error().error_case(), ErrorCase::WorkdirIsClean) << id.error().diagnostic();
            return;
        }
        ASSERT_TRUE(id) << "step " << step << ": " << id.error().diagnostic();
        recorded[*id] = folder;
        ASSERT_EQ(test::commit_snapshot(t, *id), folder) << "what the commit of step " << step << " recorded";
        ASSERT_EQ(active_id(), *id);
    }

    void switch_to(const std::string& id, int step) {
        const Snapshot before = now();
        const auto switched = switch_commit(t.repo(), id);
        ASSERT_TRUE(switched) << "step " << step << ": " << switched.error().diagnostic();
        const Snapshot after = now();
        EXPECT_EQ(tracked(after), recorded.at(id)) << "the folder after the switch of step " << step;
        EXPECT_EQ(ignored(after), ignored(before)) << "ignored files after the switch of step " << step;
        ASSERT_EQ(active_id(), id);
    }

    void compare(const std::string& newer, const std::string& older, int step) {
        const auto diff = diff_commits(t.repo(), newer, older);
        ASSERT_TRUE(diff) << "step " << step << ": " << diff.error().diagnostic();
        const Snapshot& newer_folder = recorded.at(newer);
        const Snapshot& older_folder = recorded.at(older);
        std::map<std::string, DiffStatus> files;
        for (const auto& [key, entry] : *diff) {
            const auto path = relative(key);
            if (entry.status != DiffStatus::Unchanged && (is_file(newer_folder, path) || is_file(older_folder, path))) {
                files[path] = entry.status;
            }
        }
        EXPECT_EQ(files, file_changes(newer_folder, older_folder)) << "the comparison of step " << step;
    }
};

TEST_F(FolderShapes, CommitsStatusComparisonsAndSwitchesFollowTheFolderExactly) {
    const std::uint64_t seed = seed_of_run();
    rng.seed(seed);
    SCOPED_TRACE("KARVO_SHAPES_SEED=" + std::to_string(seed));

    int commits = 0, switches = 0;
    for (int step = 0; step < 160; ++step) {
        const auto choice = recorded.empty() ? 0 : pick(6);
        if (choice <= 2) {
            edit();
            ASSERT_NO_FATAL_FAILURE(expect_status_of_model("edits of step " + std::to_string(step)));
            const std::size_t before = recorded.size();
            ASSERT_NO_FATAL_FAILURE(commit_folder(step));
            commits += recorded.size() > before;
        } else if (choice <= 4) {
            // Now and then with edits no commit took, which the switch replaces.
            if (choice == 4) edit();
            auto target = recorded.begin();
            std::advance(target, static_cast<std::ptrdiff_t>(pick(recorded.size())));
            ASSERT_NO_FATAL_FAILURE(switch_to(target->first, step));
            ++switches;
        } else {
            auto newer = recorded.begin(), older = recorded.begin();
            std::advance(newer, static_cast<std::ptrdiff_t>(pick(recorded.size())));
            std::advance(older, static_cast<std::ptrdiff_t>(pick(recorded.size())));
            ASSERT_NO_FATAL_FAILURE(compare(newer->first, older->first, step));
        }
        ASSERT_NO_FATAL_FAILURE(expect_status_of_model("step " + std::to_string(step)));
    }
    EXPECT_GT(commits, 30);
    EXPECT_GT(switches, 20);
}

}  // namespace
}  // namespace karvo
