// Damaged repositories: every operation on a repository with one damaged metadata file (or a work
// file whose name no tree can hold) must end with a result (success or an error whose text says
// what went wrong), never a crash or a hang, and where history is at stake nothing may be lost.
// Each case runs in a fresh child process bounded by an alarm, so a crash or a hang fails only its row.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "base/env.hpp"
#include "karvo/commit_graph.hpp"
#include "karvo/compare.hpp"
#include "karvo/head.hpp"
#include "karvo/marks.hpp"
#include "karvo/open.hpp"
#include "karvo/paths.hpp"
#include "karvo/reference.hpp"
#include "karvo/rewrite.hpp"
#include "karvo/status.hpp"
#include "karvo/switch.hpp"
#include "support/fresh_process.hpp"
#include "support/history.hpp"
#include "support/test_repository.hpp"
#include "support/without_root.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWorkdirVariable = "KARVO_DAMAGED_WORKDIR";
constexpr const char* kOlderVariable = "KARVO_DAMAGED_OLDER";
constexpr const char* kNewerVariable = "KARVO_DAMAGED_NEWER";
// Set for the rows that must run without root's rights: the scratch folder to open up first.
constexpr const char* kDropRootVariable = "KARVO_DAMAGED_DROP_ROOT";

// What a case may damage: the repository and the two commits it holds (older first).
struct Subject {
    const test::TestRepository& t;
    std::string older;
    std::string newer;
    const Repository& repo() const { return t.repo(); }
    fs::path object(std::string_view id) const { return test::object_file(repo(), id); }
    fs::path newer_tree() const { return tree_of(newer); }
    fs::path older_tree() const { return tree_of(older); }
    fs::path tree_of(const std::string& id) const {
        auto commit = get_commit(repo(), id);
        return commit ? object(commit->tree) : fs::path{};
    }
    fs::path head_reference() const {
        auto head = get_head(repo());
        return head ? paths::local_heads_dir(repo()) / *head : fs::path{};
    }
};

void truncate_half(const fs::path& file) {
    const std::string bytes = test::read_file(file);
    test::write_file(file, bytes.substr(0, bytes.size() / 2));
}

void overwrite_random(const fs::path& file) {
    std::mt19937 random(7);
    std::string bytes(std::max<std::size_t>(fs::file_size(file), 64), '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    test::write_file(file, bytes);
}

void replace_by_folder(const fs::path& file) {
    fs::remove(file);
    fs::create_directories(file / "inner");
}

// A third commit on a line of its own beside `newer`, reached only through its own reference; the
// head and the work directory are put back as they were. Answers that reference's file.
fs::path add_side_line(const Subject& s) {
    const auto head = get_head(s.repo());
    EXPECT_TRUE(switch_commit(s.repo(), s.older));
    test::write_file(s.t.workdir() / "side.txt", "only on the side line");
    EXPECT_TRUE(create_commit(s.repo(), "side", "tester"));
    const auto side_head = get_head(s.repo());
    EXPECT_TRUE(head && side_head && *head != *side_head);
    EXPECT_TRUE(set_head(s.repo(), *head));
    EXPECT_TRUE(switch_commit(s.repo(), s.newer));
    return paths::local_heads_dir(s.repo()) / *side_head;
}

// Every object file, by path.
std::set<fs::path> object_files(const Repository& repo) {
    std::set<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(paths::objects_dir(repo))) {
        if (entry.is_regular_file()) files.insert(entry.path());
    }
    return files;
}

// Opens the repository afresh and runs every user-facing operation on it, one line per operation:
// "name: ok" or "name: <ErrorCase>: <display text>".
std::string run_operations(const fs::path& workdir, const std::string& older, const std::string& newer) {
    std::ostringstream out;
    auto report = [&](const char* name, const auto& result) {
        out << name << ": ";
        if (result)
            out << "ok";
        else
            out << error_case_name(result.error().error_case()) << ": " << result.error().display();
        out << '\n';
    };
    auto opened = open_repository(workdir, false);
    report("open", opened);
    if (!opened) return out.str();
    const Repository& repo = *opened;
    report("status", workdir_status(repo));
    report("list", get_commits(repo));
    report("compare", diff_commits(repo, newer, older));
    (void)get_commit_mark(repo, newer);
    report("mark", set_commit_mark(repo, "green", newer));
    (void)list_references(repo);
    // A switch that fails leaves the folder as it found it: reported as "folder: ok", or as an error.
    const auto before = test::folder_snapshot(workdir);
    const auto switched = switch_commit(repo, older);
    report("switch", switched);
    if (!switched)
        out << "folder: " << (test::folder_snapshot(workdir) == before ? "ok" : "Changed: by a failed switch") << '\n';
    test::write_file(workdir / "new.txt", "new");
    report("commit", create_commit(repo, "after damage", "tester"));
    // Ends with a garbage collection, which must not run on a history it cannot see whole.
    report("delete", delete_commit(repo, older));
    return out.str();
}

struct Damage {
    const char* name;
    std::function<void(const Subject&)> apply;
    // operation -> the error case it must end with; operations not named may succeed or fail, but
    // always with a result.
    std::map<std::string, std::string> expected;
    bool without_root = false;
    // Data at stake: every object file stays, and so do these files of the work directory.
    bool keeps_objects = false;
    std::vector<std::string> kept_files = {};
};

// The rows where a name that no tree can hold lies in the work directory.
constexpr const char* kNotUtf8Ignored = "caf\xE9.bak";
constexpr const char* kLineBreakFolderIgnored = "two\nlines.log";

const std::vector<Damage>& damages() {
    static const std::vector<Damage> table = {
        {"commit object truncated",
         [](const Subject& s) { truncate_half(s.object(s.newer)); },
         {{"status", "Io"}, {"list", "Io"}, {"compare", "Io"}, {"switch", "Io"}, {"commit", "Io"}}},
        {"commit object random bytes",
         [](const Subject& s) { overwrite_random(s.object(s.newer)); },
         {{"status", "Io"}, {"list", "Io"}, {"compare", "Io"}, {"switch", "Io"}, {"commit", "Io"}}},
        {"commit object missing",
         [](const Subject& s) { fs::remove(s.object(s.newer)); },
         {{"status", "CommitNotFound"},
          {"list", "CommitNotFound"},
          {"compare", "CommitNotFound"},
          {"switch", "CommitNotFound"},
          {"commit", "CommitNotFound"}}},
        {"tree object truncated",
         [](const Subject& s) { truncate_half(s.newer_tree()); },
         {{"status", "Io"}, {"compare", "Io"}}},
        {"target tree object truncated",
         [](const Subject& s) { truncate_half(s.older_tree()); },
         {{"compare", "Io"}, {"switch", "Io"}}},
        {"tree object random bytes",
         [](const Subject& s) { overwrite_random(s.newer_tree()); },
         {{"status", "Io"}, {"compare", "Io"}}},
        {"tree object missing",
         [](const Subject& s) { fs::remove(s.newer_tree()); },
         {{"status", "Io"}, {"compare", "Io"}}},
        {"file object truncated",
         [](const Subject& s) { truncate_half(s.object(test::blob_id("alpha zero"))); },
         {{"switch", "Io"}}},
        {"file object random bytes",
         [](const Subject& s) { overwrite_random(s.object(test::blob_id("alpha zero"))); },
         {{"switch", "Io"}}},
        {"file object missing",
         [](const Subject& s) { fs::remove(s.object(test::blob_id("alpha zero"))); },
         {{"switch", "Io"}}},
        // The index is a cache of ids: without it every file is hashed, and nothing is blocked.
        {"index truncated",
         [](const Subject& s) { truncate_half(paths::index_path(s.repo())); },
         {{"status", "ok"}, {"switch", "ok"}, {"commit", "ok"}}},
        {"index random bytes",
         [](const Subject& s) { overwrite_random(paths::index_path(s.repo())); },
         {{"status", "ok"}, {"switch", "ok"}, {"commit", "ok"}}},
        {"index missing",
         [](const Subject& s) { fs::remove(paths::index_path(s.repo())); },
         {{"status", "ok"}, {"switch", "ok"}, {"commit", "ok"}}},
        {"index withdrawals random bytes",
         [](const Subject& s) {
             test::write_file(paths::index_withdrawals_path(s.repo()), "x");
             overwrite_random(paths::index_withdrawals_path(s.repo()));
         },
         {{"status", "ok"}, {"switch", "ok"}, {"commit", "ok"}}},
        {"head reference empty",
         [](const Subject& s) { test::write_file(s.head_reference(), ""); },
         {{"status", "CommitNotFound"},
          {"list", "FailedToParseReference"},
          {"compare", "CommitNotFound"},
          {"switch", "CommitNotFound"},
          {"commit", "CommitNotFound"},
          {"delete", "FailedToParseReference"}},
         false,
         true},
        // A reference that cannot be read hides its line: listing and rewriting history refuse, and no
        // garbage collection takes that line's objects.
        {"head reference random bytes",
         [](const Subject& s) { overwrite_random(s.head_reference()); },
         {{"status", "CommitNotFound"},
          {"list", "FailedToParseReference"},
          {"compare", "CommitNotFound"},
          {"switch", "CommitNotFound"},
          {"commit", "CommitNotFound"},
          {"delete", "FailedToParseReference"}},
         false,
         true},
        {"side line reference not a commit id",
         [](const Subject& s) { test::write_file(add_side_line(s), "not a commit id\n"); },
         {{"status", "ok"},
          {"list", "FailedToParseReference"},
          {"compare", "ok"},
          {"switch", "ok"},
          {"commit", "ok"},
          {"delete", "FailedToParseReference"}},
         false,
         true},
        {"side line reference random bytes",
         [](const Subject& s) { overwrite_random(add_side_line(s)); },
         {{"status", "ok"},
          {"list", "FailedToParseReference"},
          {"compare", "ok"},
          {"switch", "ok"},
          {"commit", "ok"},
          {"delete", "FailedToParseReference"}},
         false,
         true},
        {"head reference is a folder",
         [](const Subject& s) { replace_by_folder(s.head_reference()); },
         {{"status", "CommitNotFound"},
          {"compare", "CommitNotFound"},
          {"switch", "CommitNotFound"},
          {"commit", "CommitNotFound"}}},
        {"refs is a file",
         [](const Subject& s) {
             fs::remove_all(paths::refs_dir(s.repo()));
             test::write_file(paths::refs_dir(s.repo()), "not a folder");
         },
         {{"status", "CommitNotFound"},
          {"list", "FailedToParseReference"},
          {"compare", "CommitNotFound"},
          {"switch", "CommitNotFound"},
          {"commit", "CommitNotFound"},
          {"delete", "FailedToParseReference"}},
         false,
         true},
        {"KARVOHEAD random bytes", [](const Subject& s) { overwrite_random(paths::head_path(s.repo())); }, {}},
        {"KARVOHEAD is a folder",
         [](const Subject& s) { replace_by_folder(paths::head_path(s.repo())); },
         {{"commit", "FailedToSetHead"}}},
        {"KARVOACTCMT truncated",
         [](const Subject& s) { truncate_half(paths::active_commit_path(s.repo())); },
         {{"status", "CommitNotFound"}}},
        {"KARVOACTCMT random bytes",
         [](const Subject& s) { overwrite_random(paths::active_commit_path(s.repo())); },
         {}},
        {"mark definition random bytes",
         [](const Subject& s) { overwrite_random(paths::mark_file_path(paths::marks_dir(s.repo()), "green")); },
         {}},
        {"commit mark random bytes",
         [](const Subject& s) {
             test::write_file(paths::commit_mark_path(s.repo(), s.newer), "x");
             overwrite_random(paths::commit_mark_path(s.repo(), s.newer));
         },
         {}},
        {"marks is a file",
         [](const Subject& s) {
             fs::remove_all(paths::marks_dir(s.repo()));
             test::write_file(paths::marks_dir(s.repo()), "not a folder");
         },
         {{"open", "Io"}}},
        {"config random bytes",
         [](const Subject& s) { overwrite_random(s.t.workdir().parent_path() / "config" / "config.toml"); },
         {{"open", "Io"}}},
        {"config truncated TOML",
         [](const Subject& s) {
             test::write_file(s.t.workdir().parent_path() / "config" / "config.toml", "log_dir = \"/tm");
         },
         {{"open", "InvalidConfigFile"}}},
        {"objects folder unreadable",
         [](const Subject& s) { ::chmod(paths::objects_dir(s.repo()).c_str(), 0); },
         {{"status", "CommitNotFound"},
          {"list", "CommitNotFound"},
          {"compare", "CommitNotFound"},
          {"switch", "CommitNotFound"},
          {"commit", "CommitNotFound"}},
         true},
        {"index unreadable",
         [](const Subject& s) { ::chmod(paths::index_path(s.repo()).c_str(), 0); },
         {{"status", "ok"}, {"switch", "ok"}, {"commit", "ok"}},
         true},
        {"index withdrawals unreadable",
         [](const Subject& s) {
             test::write_file(paths::index_withdrawals_path(s.repo()), "a.txt");
             ::chmod(paths::index_withdrawals_path(s.repo()).c_str(), 0);
         },
         {{"status", "ok"}, {"switch", "ok"}, {"commit", "ok"}},
         true},
        {"refs unreadable",
         [](const Subject& s) { ::chmod(paths::local_heads_dir(s.repo()).c_str(), 0); },
         {{"status", "CommitNotFound"},
          {"list", "FailedToParseReference"},
          {"compare", "CommitNotFound"},
          {"switch", "CommitNotFound"},
          {"commit", "CommitNotFound"},
          {"delete", "FailedToParseReference"}},
         true,
         true},
        // A name that no tree text can hold stops the scan only when the ignore rules do not cover
        // it; an ignored one is neither recorded nor touched.
        {"work file name not UTF-8",
         [](const Subject& s) { test::write_file(s.t.workdir() / "caf\xE9.txt", "x"); },
         {{"status", "InvalidTreePath"}, {"switch", "InvalidTreePath"}, {"commit", "InvalidTreePath"}},
         false,
         false,
         {"caf\xE9.txt"}},
        {"ignored work file name not UTF-8",
         [](const Subject& s) { test::write_file(s.t.workdir() / kNotUtf8Ignored, "x"); },
         {{"status", "ok"}, {"switch", "ok"}, {"commit", "ok"}},
         false,
         false,
         {kNotUtf8Ignored}},
        {"ignored work folder name with a line break",
         [](const Subject& s) {
             test::write_file(s.t.workdir() / "dir" / kLineBreakFolderIgnored / "inside.txt", "x");
         },
         {{"status", "ok"}, {"switch", "ok"}, {"commit", "ok"}},
         false,
         false,
         {std::string("dir/") + kLineBreakFolderIgnored + "/inside.txt"}},
    };
    return table;
}

// The operations on one damaged repository, in a process of their own (see fresh_process.hpp).
TEST(DamagedRepositoryChild, DISABLED_RunOperations) {
    const auto workdir = env::get(kWorkdirVariable);
    const auto older = env::get(kOlderVariable);
    const auto newer = env::get(kNewerVariable);
    if (!workdir || !older || !newer || !test::is_fresh_child())
        GTEST_SKIP() << "only run by the damaged repository test";
    if (const auto scratch = env::get(kDropRootVariable)) ASSERT_TRUE(test::give_up_root(*scratch));
    test::write_child_output(run_operations(*workdir, *older, *newer));
}

// A repository of two commits, the newer active: a.txt changed between them, dir/b.txt the same.
struct TwoCommits {
    test::TestRepository t;
    std::string older;
    std::string newer;
    TwoCommits() {
        t.write("a.txt", "alpha zero");
        t.write("dir/b.txt", "bravo");
        older = create_commit(t.repo(), "older", "tester").value_or("");
        t.write("a.txt", "alpha one");
        newer = create_commit(t.repo(), "newer", "tester").value_or("");
    }
};

// Runs the operations in a child process: operation -> "ok" or its error case. The child must end
// on its own and every error must carry a text.
std::map<std::string, std::string> operations_in_child(const TwoCommits& c, bool without_root, std::string& output) {
    std::vector<std::pair<std::string, std::string>> variables = {
        {kWorkdirVariable, c.t.workdir().string()}, {kOlderVariable, c.older}, {kNewerVariable, c.newer}};
    if (without_root) variables.emplace_back(kDropRootVariable, c.t.workdir().parent_path().string());
    test::FreshProcess child("DamagedRepositoryChild.DISABLED_RunOperations", variables, 30);
    const auto outcome = child.wait();
    output = outcome.output;
    EXPECT_TRUE(outcome.passed()) << outcome.description() << "\nafter:\n" << outcome.output;
    std::map<std::string, std::string> ended;
    std::istringstream lines(outcome.output);
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(": ");
        EXPECT_NE(colon, std::string::npos) << line;
        if (colon == std::string::npos) continue;
        const std::string rest = line.substr(colon + 2);
        const auto second = rest.find(": ");
        ended[line.substr(0, colon)] = rest.substr(0, second);
        if (rest == "ok") continue;
        EXPECT_NE(second, std::string::npos) << line;
        if (second != std::string::npos)
            EXPECT_FALSE(rest.substr(second + 2).empty()) << "an error without a text: " << line;
    }
    EXPECT_NE(ended["folder"], "Changed") << outcome.output;
    return ended;
}

TEST(DamagedRepositoryTest, EveryDamageEndsInAResultWithAClearErrorNeverACrashOrAHang) {
    for (const auto& damage : damages()) {
        SCOPED_TRACE(damage.name);
        TwoCommits c;
        ASSERT_FALSE(c.older.empty() || c.newer.empty());
        const test::TestRepository& t = c.t;
        const Subject subject{t, c.older, c.newer};
        damage.apply(subject);
        const std::set<fs::path> objects_before = object_files(t.repo());

        std::string output;
        auto ended = operations_in_child(c, damage.without_root, output);
        for (const auto& [operation, error_case] : damage.expected) {
            EXPECT_EQ(ended[operation], error_case) << operation << "\n" << output;
        }
        // Restore access first, to look and so the temporary folder can be removed.
        ::chmod(paths::local_heads_dir(t.repo()).c_str(), 0755);
        if (damage.keeps_objects) {
            const std::set<fs::path> objects_after = object_files(t.repo());
            for (const auto& file : objects_before) EXPECT_TRUE(objects_after.contains(file)) << "gone: " << file;
        }
        for (const auto& kept : damage.kept_files) EXPECT_TRUE(fs::exists(t.workdir() / kept)) << "gone: " << kept;
        ::chmod(paths::objects_dir(t.repo()).c_str(), 0755);
        ::chmod(paths::local_heads_dir(t.repo()).c_str(), 0755);
    }
}

// Damage of the kinds a failing disk or an interrupted copy leaves, to any one metadata file: cut
// short, bytes flipped, a byte inserted, bytes appended. Beside the table's chosen damages, these
// reach the readers at places no one thought of. A failure names the file and the damage;
// KARVO_DAMAGE_SEED repeats a run's choices, though the two commits' ids, and so their files' places
// in the list, follow the clock.
TEST(DamagedRepositoryTest, RandomDamageToAnyMetadataFileEndsInAResultAndKeepsTheNewerCommitsFiles) {
    const auto seed_text = env::get("KARVO_DAMAGE_SEED");
    const std::uint64_t seed =
        seed_text && !seed_text->empty() ? std::strtoull(seed_text->c_str(), nullptr, 10) : std::random_device{}();
    SCOPED_TRACE("KARVO_DAMAGE_SEED=" + std::to_string(seed));
    std::mt19937_64 rng(seed);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };

    for (int round = 0; round < 24; ++round) {
        TwoCommits c;
        ASSERT_FALSE(c.older.empty() || c.newer.empty());
        const Repository& repo = c.t.repo();
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(paths::metadata_dir(repo))) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        files.push_back(c.t.workdir().parent_path() / "config" / "config.toml");
        std::sort(files.begin(), files.end());
        const fs::path victim = files[pick(files.size())];
        // The trees and files of the newer commit, the damaged file aside, must all stay. Its commit
        // object may go: deleting the older commit rewrites the newer one without that parent.
        std::set<fs::path> needed = object_files(repo);
        for (const auto& not_needed :
             {test::object_file(repo, c.older), test::object_file(repo, c.newer),
              Subject{c.t, c.older, c.newer}.older_tree(), test::object_file(repo, test::blob_id("alpha zero"))}) {
            needed.erase(not_needed);
        }
        std::string bytes = test::read_file(victim);
        std::string how;
        switch (bytes.empty() ? 3 : pick(4)) {
            case 0: {
                const std::size_t keep = pick(bytes.size());
                how = "cut to " + std::to_string(keep) + " bytes";
                bytes.resize(keep);
                break;
            }
            case 1:
                how = "bytes flipped";
                for (std::size_t n = 1 + pick(3); n > 0; --n)
                    bytes[pick(bytes.size())] ^= static_cast<char>(1 + pick(255));
                break;
            case 2: {
                const std::size_t at = pick(bytes.size() + 1);
                how = "a byte inserted at " + std::to_string(at);
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<char>(rng()));
                break;
            }
            default:
                how = "bytes appended";
                for (std::size_t n = 1 + pick(16); n > 0; --n) bytes += static_cast<char>(rng());
        }
        SCOPED_TRACE(fs::relative(victim, c.t.workdir().parent_path()).string() + ": " + how);
        // Object files are written read-only.
        fs::permissions(victim, fs::perms::owner_write, fs::perm_options::add);
        test::write_file(victim, bytes);
        needed.erase(victim);

        std::string output;
        (void)operations_in_child(c, false, output);
        const std::set<fs::path> after = object_files(repo);
        for (const auto& file : needed) EXPECT_TRUE(after.contains(file)) << "gone: " << file << "\n" << output;
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace karvo
