/*
 * Sets glibc malloc options at start. Elsewhere both calls do nothing.
 */
#include "base/ProcessMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vorda {

void KeepLargeBlocksMapped()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

void KeepOneMemoryPool()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace vorda
