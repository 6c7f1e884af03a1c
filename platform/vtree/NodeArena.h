#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace vtree {

// Bump allocator for node records with their data areas. Nodes are only ever freed all together
// (the tree is cleared as a whole), so one allocation per node costs a pointer increment.
class TNodeArena {
  public:
    static constexpr std::size_t Alignment = 8;
    // Returns size bytes, aligned as a pointer or a 64-bit number is, and zero-filled.
    void* Allocate(std::size_t size);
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
    std::vector<TChunk> FChunks;
    std::size_t FUsed = 0;
    std::size_t FInUse = 0;
};

} // namespace vtree
