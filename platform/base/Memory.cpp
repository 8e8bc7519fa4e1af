#include "platform/base/Memory.h"

#include <cstddef> // names the C library (__GLIBC__)

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Blocks up to the largest threshold the allocator takes come from its heap rather than from
    // mappings of their own, which are unmapped when freed; and the heap is never shrunk.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}
