/*
 * The operator new and delete forms all lead to Allocate and Free, which share atomic counters, so
 * other threads may allocate while a test arms a failure or reads the counts. FailNth restarts the
 * numbering but leaves Live alone, so a leak shows as a difference between two readings of it.
 */
#include "AllocationFaults.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace allocation_faults {
namespace {

std::atomic<int64_t> Armed{0};
std::atomic<int64_t> Count{0};
std::atomic<bool> HasFailed{false};
std::atomic<int64_t> Live{0};

void* Allocate(std::size_t Size) {
    // Each allocation takes its own number, so after FailNth(3) the third throws and the fourth
    // succeeds again.
    const int64_t Nth = ++Count;
    if (Armed.load() != 0 && Nth == Armed.load()) {
        HasFailed = true;
        throw std::bad_alloc();
    }
    // malloc(0) may return null by the standard, which would pass for exhausted memory.
    void* Block = std::malloc(Size ? Size : 1);
    if (!Block)
        throw std::bad_alloc();
    ++Live;
    return Block;
}

void Free(void* Block) noexcept {
    if (!Block)
        return;
    --Live;
    // _msize asks the heap for the block's size, so unsized deletes are filled too; this must
    // precede free.
    std::memset(Block, 0xDD, _msize(Block));
    std::free(Block);
}

} // namespace

void FailNth(int64_t N) {
    Count = 0;
    HasFailed = false;
    Armed = N;
}

bool Failed() {
    return HasFailed;
}
int64_t CountSinceArmed() {
    return Count;
}
int64_t LiveBlocks() {
    return Live;
}

} // namespace allocation_faults

void* operator new(std::size_t Size) {
    return allocation_faults::Allocate(Size);
}
void* operator new[](std::size_t Size) {
    return allocation_faults::Allocate(Size);
}
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
    try {
        return allocation_faults::Allocate(Size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t Size, const std::nothrow_t& Tag) noexcept {
    return operator new(Size, Tag);
}
void operator delete(void* Block) noexcept {
    allocation_faults::Free(Block);
}
void operator delete[](void* Block) noexcept {
    allocation_faults::Free(Block);
}
void operator delete(void* Block, std::size_t) noexcept {
    allocation_faults::Free(Block);
}
void operator delete[](void* Block, std::size_t) noexcept {
    allocation_faults::Free(Block);
}
void operator delete(void* Block, const std::nothrow_t&) noexcept {
    allocation_faults::Free(Block);
}
void operator delete[](void* Block, const std::nothrow_t&) noexcept {
    allocation_faults::Free(Block);
}
