#pragma once
// Before a switch touches the work directory, the index stops vouching for what it will touch.

#include "karvo/error.hpp"
#include "karvo/repository.hpp"
#include "switch/switch_plan.hpp"

namespace karvo::switching {

// Rewrites "KARVOINDEX" with every file the plan removes or writes marked as no longer vouched for
// (an entry added where the index had none), so that a switch stopped part way (killed, or failed)
// leaves no entry naming an id that its file may no longer hold: the next scan reads those files.
// `Io` when the index cannot be read or written; then the work directory must not be touched.
Status withdraw_index_entries(const Repository& repo, const SwitchPlan& plan);

}  // namespace karvo::switching
