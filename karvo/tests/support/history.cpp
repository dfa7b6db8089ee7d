/*
 * Fills a work directory with files and records them as blobs, trees and a commit through the
 * library's own functions. make_repository has to come first, since it creates the object and
 * reference folders the rest relies on. put_files replaces the content, record_commit walks what
 * is on disk, and commit_files chains the two and returns a hash that can serve as a parent of the
 * next commit. Library errors become exceptions through must().
 */
#include "support/history.hpp"

#include <stdexcept>

#include "karvo/commit.hpp"
#include "karvo/marks.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "karvo/tree.hpp"
#include "support/temp_dir.hpp"

namespace karvo::test {
namespace {

namespace fs = std::filesystem;

// Unwraps a result or throws with the step's name and the diagnostic, so that a failed set-up
// stops at the step that caused it.
template <typename T>
T must(Result<T> result, const char* what) {
    if (!result) throw std::runtime_error(std::string(what) + ": " + result.error().diagnostic());
    return std::move(*result);
}

void must(const Status& status, const char* what) {
    if (!status) throw std::runtime_error(std::string(what) + ": " + status.error().diagnostic());
}

// Compares path text only, so the metadata folder matches but nothing inside it does; recursive
// walks must stop the descent themselves.
bool is_metadata(const fs::path& path, const Repository& repo) { return path == paths::metadata_dir(repo); }

}  // namespace

Repository make_repository(const fs::path& workdir) {
    Repository repo{{}, workdir};
    fs::create_directories(paths::objects_dir(repo));
    fs::create_directories(paths::refs_dir(repo) / "heads");
    must(init_marks(repo), "init_marks");
    return repo;
}

void put_files(const Repository& repo, const Files& files) {
    for (const auto& entry : fs::directory_iterator(repo.workdir)) {
        // Folders go as well, so one left from an earlier set of files does not end up in the next
        // commit.
        if (!is_metadata(entry.path(), repo)) fs::remove_all(entry.path());
    }
    for (const auto& [path, content] : files) write_file(repo.workdir / path, content);
}

Files read_files(const Repository& repo) {
    Files files;
    for (auto it = fs::recursive_directory_iterator(repo.workdir); it != fs::recursive_directory_iterator(); ++it) {
        if (is_metadata(it->path(), repo)) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file())
            files[fs::relative(it->path(), repo.workdir).generic_string()] = read_file(it->path());
    }
    return files;
}

std::string record_commit(const Repository& repo, const std::vector<std::string>& parents, const std::string& message,
                          std::int64_t millis) {
    const fs::path objects = paths::objects_dir(repo);
    TreeMap tree_map;
    const TreePath root = repo.workdir.native();
    // The walk does not visit the root itself, so it is entered by hand. Tree hashes start empty;
    // the root's is read from the map after write_trees.
    tree_map.trees[root] = ObjectRecord{repo.workdir.filename().native(), std::nullopt};
    tree_map.children[root];
    for (auto it = fs::recursive_directory_iterator(repo.workdir); it != fs::recursive_directory_iterator(); ++it) {
        if (is_metadata(it->path(), repo)) {
            // Without this the walk would go on into the metadata folder and record its files as
            // content.
            it.disable_recursion_pending();
            continue;
        }
        const TreePath parent = it->path().parent_path().native();
        const std::string name = it->path().filename().native();
        // The result must be the same text as the iterator's own path, because a folder's entries
        // look up their parent by parent_path(). For /w/a/b.txt, children[/w] holds /w/a and
        // children[/w/a] holds /w/a/b.txt.
        const TreePath path = tree_child_path(parent, name);
        tree_map.children[parent].insert(path);
        if (it->is_directory()) {
            tree_map.trees[path] = ObjectRecord{name, std::nullopt};
            // The bare lookup creates an empty set, so a folder with nothing in it still has an
            // entry.
            tree_map.children[path];
        } else {
            const auto stored = must(hash_object(it->path(), kBlob, true, objects), "hash_object");
            tree_map.blobs[path] = ObjectRecord{name, id_to_hex(stored.id)};
        }
    }
    must(write_trees(tree_map, objects), "write_trees");
    const auto tree = tree_map.trees[root].hash.value_or("");
    return must(Commit::hash_object(tree, parents, CommitTime{std::chrono::milliseconds{millis}}, "tester", message,
                                    objects, true),
                "Commit::hash_object")
        .hash;
}

std::string commit_files(const Repository& repo, const Files& files, const std::vector<std::string>& parents,
                         const std::string& message, std::int64_t millis) {
    put_files(repo, files);
    return record_commit(repo, parents, message, millis);
}

std::string blob_id(std::string_view content) {
    // Hashes from memory and needs no repository. The kind has to be kBlob, as in record_commit,
    // for the ids to be comparable.
    auto input = HashInput::from_bytes(std::string(content));
    return id_to_hex(must(hash_input(input, kBlob), "hash_input"));
}

fs::path object_file(const Repository& repo, std::string_view id) {
    return must(object_path(paths::objects_dir(repo), id), "object_path");
}

}  // namespace karvo::test
