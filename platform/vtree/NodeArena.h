#pragma once

#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

namespace vtree {

// Bump allocator for node records with their data areas. Nodes are only ever freed all together
// (the tree is cleared as a whole), so one allocation per node costs a pointer increment.
class TNodeArena {
  public:
    static constexpr std::size_t Alignment = 8;
    TNodeArena() = default;
    TNodeArena(const TNodeArena&) = delete;
    TNodeArena& operator=(const TNodeArena&) = delete;
    ~TNodeArena();
    // Returns size bytes, aligned as a pointer or a 64-bit number is, and zero-filled.
    void* Allocate(std::size_t size);
    // Readies size bytes for the allocations to come, their pages first touched on a thread of its own
    // while this one goes on: the first touch of fresh memory costs far more than anything done with it
    // after. The room outlives Reset, and serves the first allocations after it that it can hold; a
    // second call gives the room of the first back.
    void Reserve(std::size_t size);
    void Reset();
    std::size_t BytesInUse() const { return FInUse; }

  private:
    // Chunks come straight from the system, which hands out pages already zero-filled, so a million
    // nodes cost no separate clearing pass.
    struct TSystemPages {
        void operator()(unsigned char* Memory) const;
    };
    struct TChunk {
        std::unique_ptr<unsigned char[], TSystemPages> Memory;
        std::size_t Size = 0;
    };
    static TChunk NewChunk(std::size_t size);
    // Waits for the thread readying the reserved room, which nothing else touches meanwhile.
    void AwaitReserve();

    std::vector<TChunk> FChunks;
    std::size_t FUsed = 0;
    std::size_t FInUse = 0;
    TChunk FReserve;
    std::thread FToucher;
};

} // namespace vtree
