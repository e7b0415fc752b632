#include "HeapTuning.h"

#include <cstdlib> // defines __GLIBC__ with the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keepFreedHeapForReuse()
{
#if defined(__GLIBC__)
    // Up to 32 MiB of free heap stay mapped and the heap grows 4 MiB at a time; blocks of 16 MiB
    // and more keep a mapping of their own, returned to the system when freed. No fast bins: small
    // blocks still come from the per-thread cache, and a large request no longer stops to merge
    // every small block freed since (a mapped reply frees many).
    mallopt(M_MXFAST, 0);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    mallopt(M_TOP_PAD, 4 << 20);
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
#endif
}
