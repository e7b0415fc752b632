// Sanitizer build only, compiled into each program (not a library: only a program's own
// definition comes before the sanitizer runtime's).
//
// Qt WebEngine deletes some objects it allocated with the size of another class, which
// AddressSanitizer reports as new-delete-type-mismatch; its suppression files have no entry for
// that kind of report. These sized deletes free such a block unsized when the library named below
// allocated it; any other mismatch goes on to the sanitizer, which reports it as before.

#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <new>

extern "C" {
int __sanitizer_get_ownership(const volatile void *pointer);
std::size_t __sanitizer_get_allocated_size(const volatile void *pointer);
std::size_t __asan_get_alloc_stack(void *address, void **trace, std::size_t size, int *threadId);
}

namespace {

// Qt WebEngine's core (Chromium): its mismatches are its own.
constexpr const char *kForeignLibrary = "/libQt6WebEngineCore.so";

// Whether the code that asked for the block, the frame past the allocator's own, lies in the
// foreign library.
bool allocatedByForeignLibrary(void *block)
{
    void *trace[2] = {};
    int thread = 0;
    if (__asan_get_alloc_stack(block, trace, 2, &thread) < 2)
        return false;
    Dl_info info;
    return dladdr(trace[1], &info) && info.dli_fname && std::strstr(info.dli_fname, kForeignLibrary);
}

bool foreignMismatch(void *block, std::size_t size)
{
    return block && __sanitizer_get_ownership(block) && __sanitizer_get_allocated_size(block) != size
        && allocatedByForeignLibrary(block);
}

using SizedDelete = void (*)(void *, std::size_t) noexcept;

SizedDelete sanitizerDelete(const char *name)
{
    return reinterpret_cast<SizedDelete>(dlsym(RTLD_NEXT, name));
}

} // namespace

// The unsized deletes stay the sanitizer's own.
#pragma GCC diagnostic ignored "-Wsized-deallocation"

void operator delete(void *block, std::size_t size) noexcept
{
    if (foreignMismatch(block, size))
        return ::operator delete(block);
    static const SizedDelete next = sanitizerDelete("_ZdlPvm");
    next(block, size);
}

void operator delete[](void *block, std::size_t size) noexcept
{
    if (foreignMismatch(block, size))
        return ::operator delete[](block);
    static const SizedDelete next = sanitizerDelete("_ZdaPvm");
    next(block, size);
}
