// Random folders of awkward names, as people name things: spaces, accents composed and decomposed,
// case pairs, names that are the start of others, and dots, which sort before the path separator,
// so that a folder's files and a longer name beside it interleave differently in full-path order
// than in name order. Between commits files and folders swap places, files are renamed, emptied and
// rewritten at their old size in the same second, and ignored files and links come and go. Every
// commit must record exactly the folder, every status must name exactly the files that differ from
// the active commit, every comparison exactly those between two commits, and every switch must give
// exactly the commit's folder and leave each ignored file and link as it was, or, where one stands
// in its way, refuse with the folder untouched; the folder the links lead to never changes.
// KARVO_SHAPES_SEED replays one run; its seed is printed with any failure.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/env.hpp"
#include "karvo/compare.hpp"
#include "karvo/head.hpp"
#include "karvo/status.hpp"
#include "karvo/switch.hpp"
#include "support/test_repository.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;
// Path -> a file's bytes, "<dir>" for a folder, or "<link>" and its target for a link.
using Snapshot = std::map<std::string, std::string>;
constexpr std::string_view kFolder = "<dir>";
constexpr std::string_view kLink = "<link>";

// Names of folders and tracked files. "a" and "a b", "a-b", "a.b", "a.txt" sort around "a/...";
// "é" is one code point, "é" a letter and a combining accent.
const std::vector<std::string> kNames = {"a",   "A",    "a b",       "a-b",       "a.b",    "a.txt",   "ab",
                                         "a~",  "b",    "\xC3\xA9",  "e\xCC\x81", "日本",   ".hidden", "x'y",
                                         "[1]", "100%", "tab\there", " lead",     "trail ", "Ω.txt",   "a.txt.old"};
// Names the default rules ignore.
const std::vector<std::string> kIgnoredNames = {"old.bak", "~$plan.docx", "run.log"};

bool ignored_name(std::string_view name) {
    return name.ends_with(".bak") || name.ends_with(".log") || name.starts_with("~$");
}

std::string last_name(const std::string& relative) { return fs::path(relative).filename().string(); }

bool is_link(const std::string& entry) { return entry.starts_with(kLink); }

// Everything below `root` but its metadata folder, links seen as links and never followed.
Snapshot disk(const fs::path& root) {
    Snapshot found;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().lexically_relative(root).string();
        if (path == ".karvo") {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink())
            found[path] = std::string(kLink) + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            found[path] = kFolder;
        else
            found[path] = test::read_file(it->path());
    }
    return found;
}

// The part of a folder that the history tracks: ignored files and links left out.
Snapshot tracked(const Snapshot& folder) {
    Snapshot kept;
    for (const auto& [path, bytes] : folder) {
        if (bytes == kFolder || (!is_link(bytes) && !ignored_name(last_name(path)))) kept.emplace(path, bytes);
    }
    return kept;
}
// What every switch leaves alone: ignored files and links.
Snapshot left_alone(const Snapshot& folder) {
    Snapshot kept;
    for (const auto& [path, bytes] : folder) {
        if (bytes != kFolder && (is_link(bytes) || ignored_name(last_name(path)))) kept.emplace(path, bytes);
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

// File path -> "Added", "Deleted" or "Modified".
using FileChanges = std::map<std::string, std::string>;

// What a comparison of `newer` against `older` must say of each path that is a file on either side
// (a path that is a folder on the other side takes the file's status); paths not named are unchanged.
FileChanges file_changes(const Snapshot& newer, const Snapshot& older) {
    FileChanges changes;
    for (const auto& [path, bytes] : newer) {
        if (bytes == kFolder) continue;
        if (!is_file(older, path))
            changes[path] = "Added";
        else if (older.at(path) != bytes)
            changes[path] = "Modified";
    }
    for (const auto& [path, bytes] : older) {
        if (bytes != kFolder && !is_file(newer, path)) changes[path] = "Deleted";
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

// What `got` has that `want` has not, or has otherwise, one path a line ("" when they are equal).
std::string differences(const Snapshot& got, const Snapshot& want) {
    const auto shown = [](const Snapshot& s, const std::string& path) {
        const auto found = s.find(path);
        if (found == s.end()) return std::string("nothing");
        if (found->second == kFolder) return std::string("a folder");
        if (is_link(found->second)) return "a link to " + found->second.substr(kLink.size());
        return std::to_string(found->second.size()) + " bytes";
    };
    std::set<std::string> paths;
    for (const auto& [path, bytes] : got) paths.insert(path);
    for (const auto& [path, bytes] : want) paths.insert(path);
    std::string text;
    for (const auto& path : paths) {
        const auto a = got.find(path), b = want.find(path);
        if (a != got.end() && b != want.end() && a->second == b->second) continue;
        text += "\n  " + path + ": " + shown(got, path) + ", expected " + shown(want, path);
        if (a != got.end() && b != want.end() && a->second != kFolder && b->second != kFolder) text += " (other bytes)";
    }
    return text;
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
    std::vector<std::string> made;             // the ids in the order made, for picks that replay
    // Files written or moved in since the last commit or switch. One that has the bytes the commit
    // has there but another time than the index keeps for it loses the index's id; a status reads no
    // file, so it may name it Modified.
    std::set<std::string> touched;

    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(rng() % n); }
    Snapshot now() const { return disk(t.workdir()); }
    // A folder beside the project that links lead to: nothing may ever change it.
    fs::path outside() const { return t.workdir().parent_path() / "outside"; }

    std::string relative(const std::string& key) const {
        // Lexically: a link standing at the path now must not lead elsewhere.
        return key == t.workdir().string() ? "" : fs::path(key).lexically_relative(t.workdir()).string();
    }

    std::string random_bytes(std::size_t n) {
        std::string bytes(n, '\0');
        for (auto& byte : bytes) byte = static_cast<char>(rng());
        return bytes;
    }

    std::string random_folder() {
        std::string path;
        for (std::size_t depth = pick(3); depth > 0; --depth)
            path += (path.empty() ? "" : "/") + kNames[pick(kNames.size())];
        return path;
    }
    std::string below(const std::string& folder, const std::string& name) {
        return folder.empty() ? name : folder + "/" + name;
    }

    // Makes room for an entry at `path`: whatever stands there goes, and so does a file or link
    // standing where one of its folders must be, as when a person replaces a file by a folder of the
    // same name.
    void clear_way(const std::string& path) {
        fs::path walked;
        for (const auto& part : fs::path(path).parent_path()) {
            walked /= part;
            const auto kind = fs::symlink_status(t / walked.string()).type();
            if (kind != fs::file_type::not_found && kind != fs::file_type::directory) fs::remove(t / walked.string());
        }
        t.remove(path);
    }

    void write(const std::string& path, const std::string& bytes) {
        clear_way(path);
        t.write(path, bytes);
        touched.insert(path);
    }

    // A handful of a person's edits between two commits.
    void edit() {
        for (std::size_t edits = 1 + pick(4); edits > 0; --edits) {
            const Snapshot before = now();
            std::vector<std::string> files, entries;
            for (const auto& [path, bytes] : before) {
                entries.push_back(path);
                if (bytes != kFolder && !is_link(bytes) && !bytes.empty()) files.push_back(path);
            }
            switch (pick(9)) {
                case 0:
                case 1: write(below(random_folder(), kNames[pick(kNames.size())]), random_bytes(pick(3000))); break;
                case 2:
                    // Rewritten at its old size, most likely in the second the index vouches for it.
                    if (!files.empty()) {
                        const auto& path = files[pick(files.size())];
                        std::string bytes = before.at(path);
                        bytes[pick(bytes.size())] ^= static_cast<char>(1 + pick(255));
                        write(path, bytes);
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
                        if (to != from && !to.starts_with(from + "/") &&
                            fs::symlink_status(t / to).type() == fs::file_type::not_found) {
                            fs::rename(t / from, t / to);
                            // What arrives at a path keeps its own time, not the one the index has for it.
                            for (const auto& [path, bytes] : now()) {
                                if (path == to || path.starts_with(to + "/")) touched.insert(path);
                            }
                        }
                    }
                    break;
                case 6: write(below(random_folder(), "empty.txt"), ""); break;
                case 7: {
                    // A link, which no scan records: to the folder beside the project, to a file in
                    // it, or to a name inside the project that may or may not be there.
                    const auto link = below(random_folder(), kNames[pick(kNames.size())]);
                    clear_way(link);
                    fs::create_directories((t / link).parent_path());
                    const fs::path targets[] = {outside(), outside() / "keep.txt", kNames[pick(kNames.size())]};
                    fs::create_symlink(targets[pick(3)], t / link);
                    break;
                }
                default:
                    write(below(random_folder(), kIgnoredNames[pick(kIgnoredNames.size())]), random_bytes(pick(500)));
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

    // The files that `status` names as changed, among those that are files now or in the active
    // commit. A file written or moved in with the bytes the commit has there is left out when it is
    // named Modified: its time withdrew the index's id, and a status reads no file.
    FileChanges named_files(const StatusMap& status, const Snapshot& folder, const Snapshot& active,
                            bool* touched_named = nullptr) const {
        FileChanges files;
        for (const auto& [key, state] : status) {
            const auto path = relative(key);
            if (state == DiffStatus::Unchanged || !(is_file(folder, path) || is_file(active, path))) continue;
            if (state == DiffStatus::Modified && touched.contains(path) && is_file(folder, path) &&
                is_file(active, path) && folder.at(path) == active.at(path)) {
                if (touched_named) *touched_named = true;
                continue;
            }
            files[path] = std::string(diff_status_name(state));
        }
        return files;
    }

    // Both status checks, the one walk beside the stored trees and the full comparison, name exactly
    // the files that differ from the active commit, and the commit flag agrees.
    void expect_status_of_model(const std::string& when) {
        const Snapshot folder = tracked(now());
        const Snapshot active = active_snapshot();
        const auto expected = file_changes(folder, active);
        bool touched_named = false;
        const auto walked = workdir_changes(t.repo());
        ASSERT_TRUE(walked) << when << ": " << walked.error().diagnostic();
        EXPECT_EQ(named_files(walked->status, folder, active, &touched_named), expected) << when << ", by the walk";
        const auto full = workdir_status(t.repo());
        ASSERT_TRUE(full) << when << ": " << full.error().diagnostic();
        EXPECT_EQ(named_files(full->status, folder, active), expected) << when << ", by the full comparison";
        const auto needed = need_commit(t.repo());
        ASSERT_TRUE(needed) << when << ": " << needed.error().diagnostic();
        EXPECT_EQ(needed->changed, worth_a_commit(folder, active) || touched_named) << when;
    }

    void commit_folder(int step) {
        const Snapshot folder = tracked(now());
        const bool worth = worth_a_commit(folder, active_snapshot());
        const auto id = create_commit(t.repo(), "step " + std::to_string(step), "tester");
        if (!worth && (!id || touched.empty())) {
            // Only files rewritten with their old bytes can make a commit of what the active commit has.
            ASSERT_FALSE(id) << "a commit of an unchanged folder, step " << step;
            ASSERT_EQ(id.error().error_case(), ErrorCase::WorkdirIsClean) << id.error().diagnostic();
            return;
        }
        ASSERT_TRUE(id) << "step " << step << ": " << id.error().diagnostic();
        recorded[*id] = folder;
        made.push_back(*id);
        touched.clear();
        ASSERT_EQ(differences(test::commit_snapshot(t, *id), folder), "")
            << "what the commit of step " << step << " recorded";
        ASSERT_EQ(active_id(), *id);
    }

    // Whether an ignored file or a link, which a switch leaves alone, stands where the commit has a
    // file on its way or anything in its place: the switch must then refuse before it touches anything.
    static bool left_alone_in_the_way(const Snapshot& folder, const Snapshot& target) {
        for (const auto& [path, bytes] : left_alone(folder)) {
            if (is_folder(target, path) || (is_link(bytes) && target.contains(path))) return true;
            for (fs::path up = fs::path(path).parent_path(); !up.empty(); up = up.parent_path()) {
                if (is_file(target, up.string())) return true;
            }
        }
        return false;
    }

    void switch_to(const std::string& id, int step) {
        const Snapshot before = now();
        const std::string active_before = active_id();
        const auto switched = switch_commit(t.repo(), id);
        if (left_alone_in_the_way(before, recorded.at(id))) {
            ASSERT_FALSE(switched) << "a switch through an ignored file or a link, step " << step;
            EXPECT_EQ(switched.error().error_case(), ErrorCase::InsufficientPermissions)
                << switched.error().diagnostic();
            EXPECT_EQ(differences(now(), before), "") << "the folder after the refused switch of step " << step;
            ASSERT_EQ(active_id(), active_before);
            return;
        }
        ASSERT_TRUE(switched) << "step " << step << ": " << switched.error().diagnostic();
        touched.clear();
        const Snapshot after = now();
        // An ignored file or a link keeps the folders it lies in, whether the commit has them or not.
        Snapshot expected = recorded.at(id);
        for (const auto& [path, bytes] : left_alone(after)) {
            for (fs::path folder = fs::path(path).parent_path(); !folder.empty(); folder = folder.parent_path()) {
                expected.emplace(folder.string(), kFolder);
            }
        }
        EXPECT_EQ(differences(tracked(after), expected), "") << "the folder after the switch of step " << step;
        EXPECT_EQ(differences(left_alone(after), left_alone(before)), "")
            << "ignored files and links after the switch of step " << step;
        ASSERT_EQ(active_id(), id);
    }

    void compare(const std::string& newer, const std::string& older, int step) {
        const auto diff = diff_commits(t.repo(), newer, older);
        ASSERT_TRUE(diff) << "step " << step << ": " << diff.error().diagnostic();
        const Snapshot& newer_folder = recorded.at(newer);
        const Snapshot& older_folder = recorded.at(older);
        FileChanges files;
        for (const auto& [key, entry] : *diff) {
            const auto path = relative(key);
            if (entry.status != DiffStatus::Unchanged && (is_file(newer_folder, path) || is_file(older_folder, path))) {
                files[path] = std::string(diff_status_name(entry.status));
            }
        }
        EXPECT_EQ(files, file_changes(newer_folder, older_folder)) << "the comparison of step " << step;
    }
};

TEST_F(FolderShapes, CommitsStatusComparisonsAndSwitchesFollowTheFolderExactly) {
    const std::uint64_t seed = seed_of_run();
    rng.seed(seed);
    SCOPED_TRACE("KARVO_SHAPES_SEED=" + std::to_string(seed));

    test::write_file(outside() / "keep.txt", "not the project's");
    test::write_file(outside() / "sub" / "more.txt", "not the project's either");
    const Snapshot outside_before = disk(outside());

    int commits = 0, switches = 0;
    for (int step = 0; step < 160; ++step) {
        const auto choice = made.empty() ? 0 : pick(6);
        if (choice <= 2) {
            edit();
            ASSERT_NO_FATAL_FAILURE(expect_status_of_model("edits of step " + std::to_string(step)));
            const std::size_t before = made.size();
            ASSERT_NO_FATAL_FAILURE(commit_folder(step));
            commits += made.size() > before;
        } else if (choice <= 4) {
            // Now and then with edits no commit took, which the switch replaces.
            if (choice == 4) edit();
            ASSERT_NO_FATAL_FAILURE(switch_to(made[pick(made.size())], step));
            ++switches;
        } else {
            const std::string newer = made[pick(made.size())];
            ASSERT_NO_FATAL_FAILURE(compare(newer, made[pick(made.size())], step));
        }
        ASSERT_NO_FATAL_FAILURE(expect_status_of_model("step " + std::to_string(step)));
        ASSERT_EQ(differences(disk(outside()), outside_before), "") << "the folder beside the project, step " << step;
    }
    EXPECT_GT(commits, 30);
    EXPECT_GT(switches, 20);
}

}  // namespace
}  // namespace karvo
