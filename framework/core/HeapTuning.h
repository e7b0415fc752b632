#pragma once

// Keeps freed heap memory in the process for the next large reply. By default glibc hands the
// free top of its heap back to the system once it passes 128 KiB, so every reply of some
// megabytes (parsed, mapped into models, freed) is faulted in again page by page the next time.
// Call once at program start, before large allocations; it changes nothing but the allocator's
// thresholds (peak memory stays the same).
void keepFreedHeapForReuse();
