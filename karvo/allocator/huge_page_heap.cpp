// Where the heap's memory comes from. A status, commit or switch of a large folder builds maps of
// tens of thousands of paths, and since freed memory goes back to the system between operations
// (karvo/memory.hpp) each operation touches those pages anew. In a virtual machine a 4 KiB page
// touched for the first time costs 5-11 µs, a fifth of a commit's time on 50,000 files; a 2 MiB
// page costs about as much as one of them. So the allocator takes its segments from one reserved
// region that the kernel is asked to back with 2 MiB pages where it can. What the allocator gives
// back still goes back: it decommits with MADV_DONTNEED, which splits such a page where needed.
//
// Not the allocator's own large-page option: memory it asked 2 MiB pages for it also treats as
// pinned and never gives back.
//
// The segment the allocator gave the starting thread before the region existed (the runtime and
// the libraries allocate as they start) stays outside it, in 4 KiB pages. The application runs its
// operations on worker threads, whose segments are the region's. Advising that segment too spared
// a commit run on the starting thread after a release some 5,000 faults, but raised the main road
// benchmark's peak by about 5 MB without a clear gain there, and the application would only have
// held more for its window's thread.
#include <mimalloc.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace {

// Address space only, backed as it is used; beyond it the allocator takes memory from the system
// as it does without the region.
constexpr std::size_t kRegionSize = std::size_t{4} << 30;
// The allocator finds a block's segment by masking its address, so the region must start on a
// segment boundary; this covers every segment size the allocator has used.
constexpr std::size_t kRegionAlign = std::size_t{256} << 20;

[[gnu::constructor]] void reserve_huge_page_heap() {
    void* reserved = ::mmap(nullptr, kRegionSize + kRegionAlign, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) return;
    const auto first = reinterpret_cast<std::uintptr_t>(reserved);
    const std::uintptr_t start = (first + kRegionAlign - 1) & ~std::uintptr_t{kRegionAlign - 1};
    if (start > first) ::munmap(reserved, start - first);
    if (const std::size_t tail = first + kRegionAlign - start; tail > 0) {
        ::munmap(reinterpret_cast<void*>(start + kRegionSize), tail);
    }
    void* region = reinterpret_cast<void*>(start);
    // A kernel without transparent huge pages refuses: the region would change nothing.
    if (::madvise(region, kRegionSize, MADV_HUGEPAGE) != 0 ||
        !mi_manage_os_memory(region, kRegionSize, /*is_committed=*/false, /*is_large=*/false, /*is_zero=*/true,
                             /*numa_node=*/-1)) {
        ::munmap(region, kRegionSize);
    }
}

}  // namespace
