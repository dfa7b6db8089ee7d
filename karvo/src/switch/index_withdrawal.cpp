/*
 * Gathers a plan's removals and writes as one set of paths below the work directory for the
 * withdrawal record, and drops that record afterwards.
 */
#include "switch/index_withdrawal.hpp"

#include "index/index_withdrawals.hpp"
#include "utils/path_text.hpp"

namespace karvo::switching {

Status withdraw_index_entries(const Repository& repo, const SwitchPlan& plan) {
    PathSet touched;
    const std::string_view workdir = repo.workdir.native();
    for (const auto* paths : {&plan.removals, &plan.writes}) {
        for (const auto& path : *paths) {
            if (auto below = path_text::strip_prefix(path, workdir)) touched.insert(TreePath(*below));
        }
    }
    // Nothing to withdraw: an earlier switch's record stays as it is.
    if (touched.empty()) return {};
    return index_withdrawals::add(repo, touched);
}

Status restore_index_trust(const Repository& repo) { return index_withdrawals::remove(repo); }

}  // namespace karvo::switching
