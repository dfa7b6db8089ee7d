// The application keeps one process for its whole run, and each status check, commit or switch of
// a large folder makes and drops maps of tens of thousands of paths. mimalloc by default keeps
// freed pages for a while for reuse, so the process stayed at its largest size between operations
// (157 MB after a first commit of 50,000 files, against 63 MB with freed pages given back at once).
// Giving them back costs no measurable time in those operations.
#include <mimalloc.h>

namespace {

[[gnu::constructor]] void return_freed_memory_at_once() {
    mi_option_enable(mi_option_page_reset);
    mi_option_set(mi_option_decommit_delay, 0);
    mi_option_set(mi_option_segment_decommit_delay, 0);
}

}  // namespace
