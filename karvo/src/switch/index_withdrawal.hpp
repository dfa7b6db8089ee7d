#pragma once
// Before a switch touches the work directory, the index stops vouching for what it will touch.

#include "karvo/error.hpp"
#include "karvo/repository.hpp"
#include "switch/switch_plan.hpp"

namespace karvo::switching {

// Records every file the plan removes or writes as no longer vouched for by the index, and waits
// for the record to reach the disk, so that a switch stopped part way (killed, or failed) leaves no
// entry naming an id that its file may no longer hold: the next scan reads those files. The record
// keeps what an earlier switch that never finished withdrew. `Io` when it cannot be written; then
// the work directory must not be touched.
Status withdraw_index_entries(const Repository& repo, const SwitchPlan& plan);

// Drops the record, once "KARVOINDEX" has been rewritten to describe the switch's result. `Io` when
// it cannot be removed; the record then only costs the next scans a reading of those files.
Status restore_index_trust(const Repository& repo);

}  // namespace karvo::switching
