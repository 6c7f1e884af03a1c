#include "LargeMemory.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t LargePage = std::size_t{2} << 20;

} // namespace

void* AllocateLarge(std::size_t Bytes) {
#if defined(__linux__)
    if (Bytes >= LargePage) {
        // Aligned to the large page and a whole number of them, so that all of it can be mapped so.
        const std::size_t Rounded = (Bytes + LargePage - 1) / LargePage * LargePage;
        void* Memory = std::aligned_alloc(LargePage, Rounded);
        if (!Memory)
            throw std::bad_alloc();
        madvise(Memory, Rounded, MADV_HUGEPAGE); // only advice: without it the memory is the same
        return Memory;
    }
#endif
    void* Memory = std::malloc(Bytes ? Bytes : 1);
    if (!Memory)
        throw std::bad_alloc();
    return Memory;
}

void ReleaseLarge(void* Memory) noexcept {
    std::free(Memory);
}
