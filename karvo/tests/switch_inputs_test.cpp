// A switch takes the work directory's map from the walk beside the active commit's stored trees
// where that walk answers alone, and from the full scan otherwise (also while the scan's debug lines
// are logged). The two must lead a switch to the same files, the same index and the same refusals:
// each case below runs once on each road, in two projects arranged alike.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "karvo/index.hpp"
#include "karvo/paths.hpp"
#include "karvo/status.hpp"
#include "karvo/switch.hpp"
#include "support/log_capture.hpp"
#include "support/test_repository.hpp"
#include "switch/index_withdrawal.hpp"
#include "switch/switch_inputs.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;

// Arranges a project and returns the commit to switch to.
using Arrange = std::function<std::string(const test::TestRepository&)>;

struct InputsCase {
    const char* name;
    Arrange arrange;
    // Whether the walk can answer alone here; where it cannot, both roads are the scan.
    bool walk_answers;
};

std::string commit(const test::TestRepository& t, const char* message) {
    auto id = create_commit(t.repo(), message, "tester");
    EXPECT_TRUE(id) << id.error().diagnostic();
    return id ? *id : "";
}

// What a switch leaves: its answer, the folder, and each index entry with, instead of its time (the
// two projects write their files at different moments), whether that time is the file's.
struct Outcome {
    std::string answer;
    std::map<std::string, std::string> folder;
    std::map<std::string, std::string> index;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    out << outcome.answer << "\nfolder:";
    for (const auto& [path, bytes] : outcome.folder) out << " " << path << "=" << bytes;
    out << "\nindex:";
    for (const auto& [path, entry] : outcome.index) out << "\n  " << entry;
    return out << "\n";
}

Outcome switch_and_look(const test::TestRepository& t, const std::string& target) {
    Outcome out;
    const auto switched = switch_commit(t.repo(), target);
    out.answer = switched ? "ok" : switched.error().display();
    if (const auto at = out.answer.find(t.workdir().string()); at != std::string::npos)
        out.answer.replace(at, t.workdir().string().size(), "<project>");
    out.folder = test::folder_snapshot(t.workdir());
    if (auto index = read_index_file(t.repo())) {
        for (const Entry& entry : index->entries) {
            std::string& line = out.index[entry.path];
            line = entry_diagnostic(Entry{entry.path, entry.is_dir, entry.size, {}, entry.status, entry.hash});
            struct ::stat st {};
            // Only a file's own time can match its entry's: a link's target may have been written in
            // the same clock tick as the file the link replaced, or not.
            if (entry.is_dir || ::lstat((t / entry.path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            const auto on_disk = std::chrono::sys_seconds(std::chrono::seconds(st.st_mtim.tv_sec)) +
                                 std::chrono::nanoseconds(st.st_mtim.tv_nsec);
            if (entry.mtime != on_disk) line += " with a time not the file's";
        }
    }
    return out;
}

// Whether the map the switch starts from came from the walk: only the walk gives folders that are
// exactly their stored tree that tree's id.
bool map_from_walk(const test::TestRepository& t, const std::string& target) {
    auto inputs = switching::scan_and_read_target(t.repo(), target);
    EXPECT_TRUE(inputs.scan) << inputs.scan.error().diagnostic();
    if (!inputs.scan) return false;
    for (const auto& [path, record] : inputs.scan->trees) {
        if (record.hash) return true;
    }
    return false;
}

TEST(SwitchInputsTest, TheWalkAndTheScanLeadToTheSameSwitch) {
    const std::vector<InputsCase> cases = {
        {"uncommitted work, ignored files in folders the target lacks, a nested project",
         [](const test::TestRepository& t) {
             t.write("keep.txt", "committed");
             t.write("same/a.txt", "untouched by the switch");
             t.write("gone.txt", "committed");
             const std::string base = commit(t, "base");
             t.write("keep.txt", "edited, not committed");
             t.remove("gone.txt");
             t.write("extra.txt", "new");
             t.write("later/inside.bak", "ignored, keeps its folder");
             t.write("later/plain.txt", "goes");
             t.write("nested/.karvo/KARVOACTCMT", "its own history");
             t.write("nested/drawing.txt", "goes");
             return base;
         },
         true},
        {"files and folders swap places",
         [](const test::TestRepository& t) {
             t.write("thing", "a file");
             t.write("place/inner.txt", "inside");
             t.write("same/a.txt", "untouched by the switch");
             const std::string base = commit(t, "base");
             t.remove("thing");
             t.write("thing/inner.txt", "x");
             t.remove("place");
             t.write("place", "now a file");
             commit(t, "swapped");
             return base;
         },
         true},
        {"a file saved again in the second the index was written",
         [](const test::TestRepository& t) {
             t.write("a.txt", "1111");
             t.write("same/a.txt", "untouched by the switch");
             const std::string base = commit(t, "base");
             t.write("a.txt", "2222");
             commit(t, "second");
             t.write("a.txt", "3333");
             return base;
         },
         true},
        {"a link where the target has a file",
         [](const test::TestRepository& t) {
             t.write("a.txt", "target");
             t.write("same/a.txt", "untouched by the switch");
             const std::string base = commit(t, "base");
             t.remove("a.txt");
             fs::create_symlink("same/a.txt", t / "a.txt");
             return base;
         },
         true},
        {"entries withdrawn by a switch that was stopped",
         [](const test::TestRepository& t) {
             t.write("a.txt", "one!");
             t.write("same/a.txt", "untouched by the switch");
             const std::string base = commit(t, "base");
             t.write("a.txt", "two!");
             commit(t, "second");
             switching::SwitchPlan plan;
             plan.writes.push_back((t / "a.txt").string());
             EXPECT_TRUE(switching::withdraw_index_entries(t.repo(), plan));
             return base;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestRepository by_walk;
        const std::string walk_target = c.arrange(by_walk);
        EXPECT_EQ(map_from_walk(by_walk, walk_target), c.walk_answers);
        const Outcome walked = switch_and_look(by_walk, walk_target);

        test::TestRepository by_scan;
        const std::string scan_target = c.arrange(by_scan);
        test::LogCapture log("debug");
        const auto guard = log.guard();
        EXPECT_FALSE(map_from_walk(by_scan, scan_target)) << "the scan's lines are wanted: the scan must run";
        const Outcome scanned = switch_and_look(by_scan, scan_target);

        EXPECT_EQ(walked, scanned);
    }
}

}  // namespace
}  // namespace karvo
