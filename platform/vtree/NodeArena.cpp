#include "NodeArena.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <system_error>

namespace vtree {

namespace {
constexpr std::size_t MinChunkSize = 256 * 1024;
constexpr std::size_t MaxChunkSize = 16 * 1024 * 1024;
constexpr std::size_t PageSize = 4096;
} // namespace

TNodeArena::~TNodeArena() {
    AwaitReserve();
}

TNodeArena::TChunk TNodeArena::NewChunk(std::size_t size) {
    auto* memory =
        static_cast<unsigned char*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!memory)
        throw std::bad_alloc();
    return {std::unique_ptr<unsigned char[], TSystemPages>(memory), size};
}

void* TNodeArena::Allocate(std::size_t size) {
    size = (size + Alignment - 1) & ~(Alignment - 1);
    if (FChunks.empty() || FUsed + size > FChunks.back().Size) {
        AwaitReserve();
        if (FReserve.Memory && FReserve.Size >= size) {
            FChunks.reserve(FChunks.size() + 1);
            FChunks.push_back(std::move(FReserve));
            FReserve = TChunk();
        } else {
            // Chunks grow with the tree so a million nodes take few allocations.
            std::size_t chunkSize =
                FChunks.empty() ? MinChunkSize : std::min(FChunks.back().Size * 2, MaxChunkSize);
            FChunks.reserve(FChunks.size() + 1);
            FChunks.push_back(NewChunk(std::max(chunkSize, size)));
        }
        FUsed = 0;
    }
    void* p = FChunks.back().Memory.get() + FUsed; // the system's pages start aligned
    FUsed += size;
    FInUse += size;
    return p;
}

void TNodeArena::Reserve(std::size_t size) {
    AwaitReserve();
    FReserve = TChunk();
    FReserve = NewChunk(std::max(size, MinChunkSize));
    unsigned char* const memory = FReserve.Memory.get();
    const std::size_t bytes = FReserve.Size;
    try {
        // A zero written where the system's pages are zero already: the room stays as it is, touched.
        FToucher = std::thread([memory, bytes] {
            for (std::size_t at = 0; at < bytes; at += PageSize)
                static_cast<volatile unsigned char*>(memory)[at] = 0;
        });
    } catch (const std::system_error&) {
        // no thread to be had: the pages are touched as the nodes come
    }
}

void TNodeArena::AwaitReserve() {
    if (FToucher.joinable())
        FToucher.join();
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
