/*
 * Provides scope objects that create or change something in the constructor and undo it in the
 * destructor: a temporary folder, an environment variable and the current folder. Whole-file
 * reading and writing come with them, and a tree snapshot built on the reading. Variables and the
 * current folder belong to the whole process, so nested objects must end in reverse order to bring
 * back the first state.
 */
#include "support/scratch.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "karvo/env.hpp"

namespace karvo::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "karvo-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and
    // afterwards the string holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Undo permission changes a test made, so that everything can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Links are skipped because permissions() follows them and could change a folder outside
        // this one.
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            // This happens before the increment, which is what opens the folder to descend into
            // it.
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
    }
    std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), saved_(env::get(name_)) {
    if (value) env::set(name_, *value);
    else env::unset(name_);
}

ScopedEnv::~ScopedEnv() {
    if (saved_) env::set(name_, *saved_);
    else env::unset(name_);
}

ScopedCurrentDir::ScopedCurrentDir(const std::filesystem::path& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

ScopedCurrentDir::~ScopedCurrentDir() {
    std::error_code ec;
    std::filesystem::current_path(saved_, ec);
}

void write_file(const std::filesystem::path& path, std::string_view contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // One check covers both steps: if the file could not be opened, for instance because its
    // folder is missing, the write leaves the stream failed too.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> result;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct ::stat st{};
        ::lstat(entry.path().c_str(), &st);
        const std::string stamp = " @" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        const std::string relative = std::filesystem::relative(entry.path(), folder).string();
        // A file holding "hi" with stamp " @12.5" becomes "hi @12.5", so a change of content or of
        // time alters the value.
        result[relative] = entry.is_directory() ? "<dir>" + stamp : read_file(entry.path()) + stamp;
    }
    return result;
}

}  // namespace karvo::testing
