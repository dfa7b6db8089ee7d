/*
 * Redirects GLib's trash to a temporary folder for the whole test program and reads back what was
 * put there. A global test environment, registered during static initialisation, does this in
 * SetUp before the first test runs; data_home() then holds the folder that the other functions
 * build their paths from. trash_records parses the info files, trashed_paths reduces them to
 * original paths, and BrokenTrash makes the trash unusable for a scope.
 */
#include "support/trash_home.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/env.hpp"
#include "support/temp_dir.hpp"

namespace karvo::test {
namespace {

namespace fs = std::filesystem;

fs::path& data_home() {
    // Being local, the path is constructed on first use, whatever the order of static
    // initialisation. It is empty until SetUp.
    static fs::path path;
    return path;
}

// Set for the child processes the tests start: their folders go inside the starting program's, so
// that a child killed on purpose (as the crash tests do) leaves nothing behind once that one ends.
constexpr const char* kParentVariable = "KARVO_TEST_TRASH_PARENT";

// Points GLib's home and data folders at a temporary folder for the whole program, then puts the
// environment back: GLib keeps what it read first.
class TrashHomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const auto parent = env::get(kParentVariable);
        const fs::path base = parent ? fs::path(*parent) : fs::temp_directory_path();
        std::string pattern = (base / "karvo-trash-home-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        // Set only by the outermost program, so children of its children also place their folders
        // directly in this root.
        if (!parent) env::set(kParentVariable, root_.string());
        data_home() = root_ / "data";
        fs::create_directories(data_home());
        const auto home = env::get("HOME");
        const auto data = env::get("XDG_DATA_HOME");
        env::set("HOME", root_.string());
        env::set("XDG_DATA_HOME", data_home().string());
        // These calls make GLib read and keep the temporary values. If it had read the variables
        // earlier, it returns the old folders and the comparison fails.
        const bool pinned = root_ == g_get_home_dir() && data_home() == g_get_user_data_dir();
        restore("HOME", home);
        restore("XDG_DATA_HOME", data);
        // Thrown only after both variables are restored, so a failure leaves them as they were.
        if (!pinned) throw std::runtime_error("GLib read its folders before the tests' trash was set up");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

private:
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            env::set(name, *value);
        else
            env::unset(name);
    }
    fs::path root_;
};

// The pointer exists for its initialiser's side effect; the test framework owns and deletes the
// environment.
[[maybe_unused]] ::testing::Environment* const kTrashHome =
    ::testing::AddGlobalTestEnvironment(new TrashHomeEnvironment);

}  // namespace

fs::path trash_dir() { return data_home() / "Trash"; }

std::map<std::string, fs::path> trash_records() {
    std::map<std::string, fs::path> records;
    std::error_code ec;
    // If nothing has been trashed and the folder is missing, ec is set and the map stays empty.
    for (fs::directory_iterator it(trash_dir() / "info", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::ifstream in(it->path());
        for (std::string line; std::getline(in, line);) {
            if (!line.starts_with("Path=")) continue;
            // The value is percent-encoded: "Path=/tmp/a%20b" gives "/tmp/a b", the 5 skipping
            // "Path=". A malformed escape gives null, which g_free accepts.
            char* unescaped = g_uri_unescape_string(line.c_str() + 5, nullptr);
            if (unescaped != nullptr) records[it->path().filename().string()] = unescaped;
            g_free(unescaped);
        }
    }
    return records;
}

std::set<fs::path> trashed_paths() {
    std::set<fs::path> paths;
    for (const auto& [record, path] : trash_records()) paths.insert(path);
    return paths;
}

BrokenTrash::BrokenTrash() : saved_(trash_dir().string() + ".saved") {
    std::error_code ec;
    fs::rename(trash_dir(), saved_, ec);
    // With no trash folder yet the rename fails, and an empty saved_ tells the destructor there is
    // nothing to put back.
    if (ec) saved_.clear();
    write_file(trash_dir(), "not a folder");
}

BrokenTrash::~BrokenTrash() {
    std::error_code ec;
    fs::remove(trash_dir(), ec);
    if (!saved_.empty()) fs::rename(saved_, trash_dir(), ec);
}

}  // namespace karvo::test
