/*
 * Turns a finished table of old and new commit ids into a list of final states, stores that list
 * as JSON and applies it. plan_journal only reads the repository; carry_out flushes objects,
 * writes the journal, applies it and removes it, in that order. complete_pending_rewrite enters
 * the same path at the apply step, with the journal read back from disk instead of planned. Since
 * both run the same apply, a step added there must give the same result when it is run a second
 * time.
 */
#include "rewrite/rewrite_journal.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "base/logging.hpp"
#include "karvo/atomic_file.hpp"
#include "karvo/head.hpp"
#include "karvo/marks.hpp"
#include "karvo/object_store.hpp"
#include "karvo/paths.hpp"
#include "utils/read_file.hpp"

namespace karvo::rewrite {
namespace {

constexpr const char* kTarget = "karvo::karvo_lib::rebase";
using nlohmann::json;

json reference_json(const Reference& reference) {
    return {{"name", reference.name}, {"target", reference.target}, {"kind", ref_type_name(reference.ref_type)}};
}

// A kind other than "Tag" or "RemoteRef" is read as a local head. An absent key throws a JSON
// exception, which parse_journal catches.
Reference reference_from_json(const json& value) {
    const std::string kind = value.at("kind").get<std::string>();
    const RefType type = kind == "Tag" ? RefType::Tag : kind == "RemoteRef" ? RefType::RemoteRef : RefType::LocalHead;
    return Reference{value.at("name").get<std::string>(), value.at("target").get<std::string>(), type};
}

// Each key is written even when its list is empty or its optional is unset (as null), because
// parse_journal reads them with at(), which throws on an absent key. A new journal field has to be
// added to both functions.
std::string journal_text(const RewriteJournal& journal) {
    json text = json::object();
    text["references"] = json::array();
    for (const auto& reference : journal.references) text["references"].push_back(reference_json(reference));
    text["deleted_references"] = json::array();
    for (const auto& reference : journal.deleted_references) {
        text["deleted_references"].push_back(reference_json(reference));
    }
    text["head"] = journal.head ? json(*journal.head) : json(nullptr);
    text["active_commit"] = journal.active_commit ? json(*journal.active_commit) : json(nullptr);
    text["marks"] = json::array();
    for (const auto& [commit, name] : journal.marks) text["marks"].push_back({{"commit", commit}, {"name", name}});
    text["unmarked"] = journal.unmarked;
    text["removed_objects"] = journal.removed_objects;
    return text.dump();
}

Result<RewriteJournal> parse_journal(const std::string& text) {
    try {
        const json value = json::parse(text);
        RewriteJournal journal;
        for (const auto& reference : value.at("references"))
            journal.references.push_back(reference_from_json(reference));
        for (const auto& reference : value.at("deleted_references")) {
            journal.deleted_references.push_back(reference_from_json(reference));
        }
        if (!value.at("head").is_null()) journal.head = value.at("head").get<std::string>();
        if (!value.at("active_commit").is_null()) journal.active_commit = value.at("active_commit").get<std::string>();
        for (const auto& mark : value.at("marks")) {
            journal.marks.emplace_back(mark.at("commit").get<std::string>(), mark.at("name").get<std::string>());
        }
        journal.unmarked = value.at("unmarked").get<std::vector<std::string>>();
        journal.removed_objects = value.at("removed_objects").get<std::vector<std::string>>();
        return journal;
    } catch (const json::exception& e) {
        // Malformed text, an absent key and a value of the wrong type all end here. The partly
        // filled journal is dropped, so no step of it is applied.
        return fail(KarvoError::io(IoError::custom("InvalidData", e.what())));
    }
}

// Every step can run again after a kill part way: each writes a final state, or removes what may
// already be gone.
Status apply(const Repository& repo, const RewriteJournal& journal) {
    // References, head and active commit move to the copies before any object is unlinked. A stop
    // between two steps therefore leaves the old commit objects on disk for whatever has not moved
    // yet.
    for (const auto& reference : journal.references) {
        if (auto moved = update_reference(repo, reference.ref_type, reference.name, reference.target); !moved)
            return moved;
    }
    if (journal.head) {
        if (auto set = set_head(repo, *journal.head); !set) return set;
    }
    if (journal.active_commit) {
        if (auto written = write_active_commit(repo, *journal.active_commit); !written) return written;
    }
    // New marks are set before old ones are taken away, so a stop in between leaves a mark on both
    // commits rather than on neither. The two lists share no commit, because plan_journal keeps
    // the id of a copy out of `unmarked`.
    for (const auto& [commit, name] : journal.marks) {
        if (auto set = set_commit_mark(repo, name, commit); !set) return set;
    }
    for (const auto& commit : journal.unmarked) {
        // On a second run the mark may already be gone, which counts as done.
        if (!get_commit_mark(repo, commit)) continue;
        if (auto unset = unset_commit_mark(repo, commit); !unset) return unset;
    }
    if (!journal.deleted_references.empty()) {
        const auto present = list_references(repo);
        for (const auto& reference : journal.deleted_references) {
            // The target is compared as well as name and kind, so a reference that has since been
            // pointed at another commit is kept.
            const bool still_there = std::any_of(present.begin(), present.end(), [&](const Reference& r) {
                return r.name == reference.name && r.ref_type == reference.ref_type && r.target == reference.target;
            });
            if (!still_there) continue;
            if (auto deleted = delete_reference(repo, reference); !deleted) return deleted;
        }
    }
    const auto objects = paths::objects_dir(repo);
    for (const auto& hash : journal.removed_objects) {
        KARVO_DEBUG(kTarget, "delete old commit: {}", hash);
        auto file = object_path(objects, hash);
        if (!file) return pass_error(file);
        // An object already removed by an earlier run gives ENOENT and counts as removed; any
        // other error stops here, before the journal is removed.
        if (::unlink(file->c_str()) != 0 && errno != ENOENT) return fail_io(errno);
    }
    return {};
}

Status remove_journal(const Repository& repo) {
    if (::unlink(paths::rewrite_journal_path(repo).c_str()) != 0 && errno != ENOENT) return fail_io(errno);
    return {};
}

}  // namespace

Result<RewriteJournal> plan_journal(const Repository& repo, const RewriteTable& table,
                                    const std::optional<std::string>& removed) {
    // An id can be an old commit and a copy at once. With the table A to B and B to C, `copies` is
    // {B, C}: only A is unmarked and removed, while B stays because it now stands for A.
    std::unordered_set<std::string> copies;
    for (const auto& [old_hash, new_hash] : table) copies.insert(new_hash);

    RewriteJournal journal;
    for (const auto& reference : list_references(repo)) {
        // The table is asked first, so a reference whose target is both replaced and `removed` is
        // moved, not deleted. `head` is not set by this function, and apply skips it while it is
        // unset.
        if (const auto found = table.find(reference.target); found != table.end()) {
            journal.references.push_back(Reference{reference.name, found->second, reference.ref_type});
        } else if (removed && reference.target == *removed) {
            journal.deleted_references.push_back(reference);
        }
    }
    auto active = get_active_commit(repo);
    if (!active) return pass_error(active);
    if (const auto found = table.find(*active); found != table.end()) journal.active_commit = found->second;
    for (const auto& [old_hash, new_hash] : table) {
        // Marks are read now, while they still sit on the old commits, and their names are stored
        // in the journal. Completing it later does not depend on marks that an interrupted run has
        // already taken away.
        const auto mark = get_commit_mark(repo, old_hash);
        if (!mark) continue;
        journal.marks.emplace_back(new_hash, mark->name);
        if (!copies.contains(old_hash)) journal.unmarked.push_back(old_hash);
    }
    if (removed && !copies.contains(*removed)) {
        if (get_commit_mark(repo, *removed)) journal.unmarked.push_back(*removed);
        journal.removed_objects.push_back(*removed);
    }
    for (const auto& [old_hash, new_hash] : table) {
        if (!copies.contains(old_hash)) journal.removed_objects.push_back(old_hash);
    }
    return journal;
}

Status carry_out(const Repository& repo, const RewriteJournal& journal) {
    // The journal names the rewritten commits: they reach the disk before it does.
    if (auto flushed = flush_objects(paths::objects_dir(repo)); !flushed) return flushed;
    // From here on the rewrite can be finished from disk. A failure before this write returns with
    // no reference, mark or old object changed.
    if (auto written = write_file_atomically(paths::rewrite_journal_path(repo), journal_text(journal),
                                             paths::metadata_temp_dir(repo));
        !written) {
        return written;
    }
    // An error returns before remove_journal, so the file stays and the whole list can be applied
    // again.
    if (auto applied = apply(repo, journal); !applied) return applied;
    return remove_journal(repo);
}

Status complete_pending_rewrite(const Repository& repo) {
    const auto path = paths::rewrite_journal_path(repo);
    struct ::stat st {};
    // With no entry at the journal path there is nothing to complete, and the call succeeds. lstat
    // looks at the entry itself, without following a link.
    if (::lstat(path.c_str(), &st) != 0) return {};
    auto text = read_file_utf8(path);
    if (!text) return pass_error(text);
    auto journal = parse_journal(*text);
    if (!journal) return pass_error(journal);
    KARVO_INFO(kTarget, "completing a rewrite that was stopped part way");
    if (auto applied = apply(repo, *journal); !applied) return applied;
    return remove_journal(repo);
}

}  // namespace karvo::rewrite
