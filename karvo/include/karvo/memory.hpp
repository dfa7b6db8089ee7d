#pragma once
// Memory between operations. Within an operation the allocator keeps what was freed for a moment,
// so that the next maps of paths reuse it: given back at once, every later use of it costs a page
// fault, and every giving-back a flush of each core's address cache, a fifth of a status check's
// time. A long-lived process gives it all back once its operation is over. Every program that
// links the library takes the heap's segments from a region backed by 2 MiB pages where the kernel
// can (karvo/allocator/huge_page_heap.cpp), so that touching the maps' memory anew after a release
// costs one fault for each 2 MiB rather than for each 4 KiB. Not where a release split a 2 MiB page
// that stays partly in use: its freed part comes back 4 KiB at a time. A commit of 2,000 changed
// files in 50,000 whose heap is all in the region still takes some 3,000 such faults after a
// release, against under 100 when nothing was given back, less than a tenth of its time: the price
// of a small process between operations.

namespace karvo {

// Returns to the system what the finished operations freed: on the calling thread and on the pool
// threads that worked for it. A pool thread that is busy with another operation at that moment
// keeps its share until the next call, and the calling thread can keep free spans it left before
// the call until it next takes memory from them. A call made while another runs gives back only
// its own thread's heap. Never fails. Does nothing in a build without the library's allocator
// (sanitizers keep their own).
void release_freed_memory() noexcept;

}  // namespace karvo
