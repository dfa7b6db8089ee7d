#include <oneapi/tbb/parallel_for.h>

#include <unordered_set>
#include <vector>

#include "base/logging.hpp"
#include "base/text.hpp"
#include "karvo/object_store.hpp"
#include "karvo/tree.hpp"
#include "object/tree_text.hpp"
#include "utils/path_text.hpp"
#include "utils/read_file.hpp"

namespace karvo {
namespace {

constexpr std::string_view kLogTarget = "karvo::karvo_lib::object::tree";

// One folder being read: its records, and how many of its subfolders have been entered so far.
struct PendingFolder {
    TreePath path;
    std::string name;
    std::string id;
    TreeEntries entries;
    std::size_t next_subfolder = 0;
};

// One folder met by the read by depths.
struct FolderAtDepth {
    TreePath path;
    std::string name;
    std::string id;
};

}  // namespace

Result<TreeEntries> parse_tree_object(const std::filesystem::path& object_file) {
    auto text = read_file_utf8(object_file);
    if (!text) return pass_error(text);
    return tree_text::parse(*text);
}

Result<TreeEntries> read_tree_object(const std::filesystem::path& objects_dir, std::string_view id) {
    auto object_file = object_path(objects_dir, id);
    if (!object_file) return pass_error(object_file);
    auto content = read_object(*object_file, id, kTree);
    if (!content) return pass_error(content);
    if (!text::is_valid_utf8(*content)) {
        return fail(KarvoError::io(IoError::custom("InvalidData", "stream did not contain valid UTF-8")));
    }
    return tree_text::parse(*content);
}

Status read_tree(const std::filesystem::path& objects_dir, const std::filesystem::path& folder, std::string_view id,
                 PathMap<PathSet>& children, PathMap<ObjectRecord>& trees, PathMap<ObjectRecord>& blobs) {
    const std::string& root = folder.native();
    const auto root_name = path_text::file_name(root);
    if (!root_name || !text::is_valid_utf8(*root_name)) return fail(ErrorCase::InvalidTreePath);

    // An explicit stack instead of recursion: a folder tree of any depth reads without growing the
    // call stack. The ids on the stack are this folder's ancestors; meeting one again means the
    // stored tree contains itself, which only a damaged store can produce.
    std::vector<PendingFolder> stack;
    std::unordered_set<std::string> ids_on_stack;

    auto enter = [&](TreePath path, std::string name, std::string folder_id) -> Status {
        if (ids_on_stack.contains(folder_id)) {
            KARVO_ERROR(kLogTarget, "tree {} of {} contains itself", text::quoted(folder_id), text::quoted(path));
            return fail(ErrorCase::FailedToParseObjectRecord);
        }
        auto entries = read_tree_object(objects_dir, folder_id);
        if (!entries) return pass_error(entries);
        children[path].reserve(entries->trees.size() + entries->blobs.size());
        ids_on_stack.insert(folder_id);
        stack.push_back(PendingFolder{std::move(path), std::move(name), std::move(folder_id), std::move(*entries), 0});
        return {};
    };

    if (auto s = enter(root, std::string(*root_name), std::string(id)); !s) return s;
    while (!stack.empty()) {
        PendingFolder& top = stack.back();
        if (top.next_subfolder < top.entries.trees.size()) {
            const ObjectRecord& sub = top.entries.trees[top.next_subfolder++];
            TreePath child = tree_child_path(top.path, sub.name);
            children[top.path].insert(child);
            // `top` and `sub` may move when the stack grows; the arguments are copies.
            if (auto s = enter(std::move(child), sub.name, sub.hash.value_or("")); !s) return s;
            continue;
        }
        PathSet& listed = children[top.path];
        for (ObjectRecord& file : top.entries.blobs) {
            TreePath child = tree_child_path(top.path, file.name);
            listed.insert(child);
            blobs.insert_or_assign(std::move(child), std::move(file));
        }
        ids_on_stack.erase(top.id);
        trees.insert_or_assign(std::move(top.path), ObjectRecord{std::move(top.name), std::move(top.id)});
        stack.pop_back();
    }
    return {};
}

Status read_tree_records(const std::filesystem::path& objects_dir, const std::filesystem::path& folder,
                         std::string_view id, PathMap<ObjectRecord>& trees, PathMap<ObjectRecord>& blobs) {
    const std::string& root = folder.native();
    const auto root_name = path_text::file_name(root);
    if (!root_name || !text::is_valid_utf8(*root_name)) return fail(ErrorCase::InvalidTreePath);

    // Every folder of one depth is read (opened, checked against its id, parsed) at once; their
    // records are then taken in order, which also lists the next depth's folders.
    std::vector<FolderAtDepth> folders{{root, std::string(*root_name), std::string(id)}};
    std::unordered_set<std::string> distinct_ids{std::string(id)};
    std::vector<Result<TreeEntries>> read;
    std::size_t depth = 0;
    for (std::size_t depth_begin = 0; depth_begin < folders.size(); ++depth) {
        // Checked against their ids, stored trees cannot contain themselves; a damaged store still
        // must not make the read go on forever. Going deeper than there are distinct trees means
        // some tree lies inside itself.
        if (depth > distinct_ids.size()) {
            KARVO_ERROR(kLogTarget, "tree {} of {} contains itself", text::quoted(folders[depth_begin].id),
                        text::quoted(folders[depth_begin].path));
            return fail(ErrorCase::FailedToParseObjectRecord);
        }
        const std::size_t depth_end = folders.size();
        read.assign(depth_end - depth_begin, TreeEntries{});
        oneapi::tbb::parallel_for(depth_begin, depth_end, [&](std::size_t i) {
            read[i - depth_begin] = read_tree_object(objects_dir, folders[i].id);
        });
        for (std::size_t i = depth_begin; i < depth_end; ++i) {
            auto& entries = read[i - depth_begin];
            if (!entries) return pass_error(entries);
            for (ObjectRecord& sub : entries->trees) {
                TreePath child = tree_child_path(folders[i].path, sub.name);
                std::string sub_id = sub.hash.value_or("");
                distinct_ids.insert(sub_id);
                folders.push_back(FolderAtDepth{std::move(child), std::move(sub.name), std::move(sub_id)});
            }
            for (ObjectRecord& file : entries->blobs) {
                TreePath child = tree_child_path(folders[i].path, file.name);
                blobs.insert_or_assign(std::move(child), std::move(file));
            }
            trees.insert_or_assign(folders[i].path, ObjectRecord{folders[i].name, folders[i].id});
        }
        depth_begin = depth_end;
    }
    return {};
}

}  // namespace karvo
