#pragma once
#include <cstddef>
#include <memory>

// Memory for large blocks that are filled front to back right away (entry lists, address texts). On
// systems that map such blocks in large pages when asked, they are asked to: a million entries then
// cost a few hundred page faults instead of tens of thousands.
void* AllocateLarge(std::size_t Bytes); // throws std::bad_alloc when there is no memory
void ReleaseLarge(void* Memory) noexcept;

struct TLargeRelease {
    void operator()(void* Memory) const noexcept { ReleaseLarge(Memory); }
};

// A standard allocator over AllocateLarge, for lists that grow to many megabytes.
template <typename T> struct TLargeAllocator {
    using value_type = T;
    TLargeAllocator() = default;
    template <typename U> TLargeAllocator(const TLargeAllocator<U>&) noexcept {}
    T* allocate(std::size_t Count) { return static_cast<T*>(AllocateLarge(Count * sizeof(T))); }
    void deallocate(T* Memory, std::size_t) noexcept { ReleaseLarge(Memory); }
    template <typename U> bool operator==(const TLargeAllocator<U>&) const noexcept { return true; }
};
