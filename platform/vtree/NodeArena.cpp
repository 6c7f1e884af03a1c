#include "NodeArena.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace vtree {

namespace {
constexpr std::size_t MinChunkSize = 256 * 1024;
constexpr std::size_t MaxChunkSize = 16 * 1024 * 1024;
} // namespace

void* TNodeArena::Allocate(std::size_t size) {
    size = (size + Alignment - 1) & ~(Alignment - 1);
    if (FChunks.empty() || FUsed + size > FChunks.back().Size) {
        // Chunks grow with the tree so a million nodes take few allocations.
        std::size_t chunkSize =
            FChunks.empty() ? MinChunkSize : std::min(FChunks.back().Size * 2, MaxChunkSize);
        chunkSize = std::max(chunkSize, size);
        auto* memory = static_cast<unsigned char*>(
            VirtualAlloc(nullptr, chunkSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (!memory)
            throw std::bad_alloc();
        FChunks.push_back({std::unique_ptr<unsigned char[], TSystemPages>(memory), chunkSize});
        FUsed = 0;
    }
    void* p = FChunks.back().Memory.get() + FUsed; // the system's pages start aligned
    FUsed += size;
    FInUse += size;
    return p;
}

void TNodeArena::TSystemPages::operator()(unsigned char* Memory) const {
    VirtualFree(Memory, 0, MEM_RELEASE);
}

void TNodeArena::Reset() {
    FChunks.clear();
    FUsed = 0;
    FInUse = 0;
}

} // namespace vtree
