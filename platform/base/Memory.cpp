#include "platform/base/Memory.h"

#include <cstddef> // names the C library (__GLIBC__)
#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

void TuneAllocator()
{
#if defined(__GLIBC__)
    // Blocks up to the largest threshold the allocator takes come from its heap rather than from
    // mappings of their own, which are unmapped when freed; and the heap is never shrunk.
    constexpr std::size_t HeapBlockLimit = std::size_t { 32 } << 20;
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(HeapBlockLimit));
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // The heap is grown at once by what a run's pixel buffers take, and that part is offered to
    // the system's transparent huge pages: a buffer's memory then comes 2 MiB at a time on first
    // touch instead of one 4 KiB page per fault. Memory never touched stays unused, and where
    // the system gives no huge pages nothing changes.
    // The heap starts wherever the system put it, mostly inside a 2 MiB block; the part of that
    // block left free could only ever have 4 KiB pages (a huge page lies wholly inside the heap),
    // so the heap's growth skips to one page below the next boundary. The skipped addresses are
    // never touched; the allocator keeps what it had below them and goes on above, writing its
    // block header into that last page, so the blocks above the boundary are still untouched
    // when they are offered to huge pages (a block that already has a small page never gets one).
    constexpr std::uintptr_t Huge = std::uintptr_t { 2 } << 20;
    constexpr std::uintptr_t Page = 4096;
    auto* before = static_cast<char*>(sbrk(0));
    if (before != reinterpret_cast<char*>(-1)) {
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(before);
        const std::uintptr_t gap = ((at + Page + Huge - 1) & ~(Huge - 1)) - Page - at;
        if (gap > 0 && sbrk(static_cast<intptr_t>(gap)) != reinterpret_cast<void*>(-1))
            before += gap;
    }
    if (void* room = std::malloc(HeapBlockLimit - Page)) {
        std::free(room);
        auto* after = static_cast<char*>(sbrk(0));
        const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(before) + Huge - 1) & ~(Huge - 1);
        const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(after) & ~(Huge - 1);
        if (before != reinterpret_cast<char*>(-1) && after != reinterpret_cast<char*>(-1) && to > from)
            madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
#endif
}
