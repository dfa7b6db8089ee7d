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
#include <mimalloc.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

// Address space only, backed as it is used; beyond it the allocator takes memory from the system
// as it does without the region.
constexpr std::size_t kRegionSize = std::size_t{4} << 30;
// The allocator finds a block's segment by masking its address, so the region must start on a
// segment boundary; this covers every segment size the allocator has used.
constexpr std::size_t kRegionAlign = std::size_t{256} << 20;

// The segment the allocator gave the starting thread before the region was made: the C++ runtime
// and the libraries loaded with the program allocate as they start. That thread takes memory from
// it before any of the region's, so a status or commit run on it touched its part of that segment
// anew 4 KiB at a time after every release (for a commit of 2,000 files in 50,000, some 5,000
// faults and a tenth of its time). Advised like the region: the mapping that holds a block the
// thread gets now, as the process's map of its memory lists it.
void advise_first_segment() {
    void* probe = mi_malloc(1);
    if (probe == nullptr) return;
    const auto address = reinterpret_cast<std::uintptr_t>(probe);
    mi_free(probe);
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (maps == nullptr) return;
    unsigned long start = 0;
    unsigned long end = 0;
    while (std::fscanf(maps, "%lx-%lx%*[^\n]", &start, &end) == 2) {
        if (start <= address && address < end) {
            ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
            break;
        }
    }
    std::fclose(maps);
}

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
        return;
    }
    advise_first_segment();
}

}  // namespace
