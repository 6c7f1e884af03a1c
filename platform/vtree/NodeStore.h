#pragma once

#include "NodeArena.h"
#include "VirtualNode.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vtree {

// Children of a node in blocks of consecutive siblings with the sum of their total heights, so that
// the child at a pixel offset is found by skipping whole blocks.
struct TChildIndex {
    static constexpr std::uint32_t BlockSize = 256;
    struct TBlock {
        PVirtualNode First = nullptr;
        std::int64_t Height = 0;
    };
    std::vector<TBlock> Blocks;
    std::int64_t Height = 0;
    std::uint32_t FilteredCount = 0; // children hidden by a filter
};

// The node structure of a tree: links, heights and the row index. Knows nothing of windows or events.
class TNodeStore {
  public:
    TNodeStore();
    ~TNodeStore();
    TNodeStore(const TNodeStore&) = delete;
    TNodeStore& operator=(const TNodeStore&) = delete;

    PVirtualNode Root() { return FRoot; }
    std::size_t DataSize() const { return FDataSize; }
    void SetDataSize(std::size_t size) { FDataSize = size; }

    PVirtualNode AddChild(PVirtualNode parent, std::uint16_t height);
    // Adds count children after parent's last, all in one allocation and one pass.
    void AddChildren(PVirtualNode parent, std::uint32_t count, std::uint16_t height);
    // Readies room for count nodes to be added later (see TNodeArena::Reserve).
    void Reserve(std::size_t count) { FArena.Reserve(count * NodeBytes()); }
    // Calls onFree for every node, children before parents, then releases all of them.
    void Clear(const std::function<void(PVirtualNode)>& onFree);

    void SetNodeHeight(PVirtualNode node, std::uint16_t height);
    void SetExpanded(PVirtualNode node, bool expanded);
    // Hides a node with everything below it, or shows it again; its height leaves or rejoins the totals.
    void SetFiltered(PVirtualNode node, bool filtered);
    std::uint32_t ShownChildCount(PVirtualNode node) const;
    PVirtualNode FirstShownChild(PVirtualNode node) const;
    // Puts the children of parent in the given order (a permutation of its children).
    void Relink(PVirtualNode parent, const std::vector<PVirtualNode>& order);

    // Grows with every change that can add, remove, hide, show or reorder rows.
    std::uint64_t Generation() const { return FGeneration; }

    std::int64_t TotalHeight() const { return FRoot->TotalHeight; }
    std::int64_t TotalCount() const { return FCount; }
    // Size of one node's allocation in bytes, for diagnostics.
    std::size_t BytesInUse() const { return FArena.BytesInUse(); }

    bool IsVisible(PVirtualNode node) const;
    // The visible node whose row covers pixel offset y of the whole tree; its top in top.
    PVirtualNode NodeAtOffset(std::int64_t y, std::int64_t& top) const;
    std::int64_t NodeTop(PVirtualNode node) const;
    PVirtualNode NextVisible(PVirtualNode node) const;
    PVirtualNode PreviousVisible(PVirtualNode node) const;
    PVirtualNode FirstVisible() const;
    PVirtualNode LastVisible() const;
    unsigned Level(PVirtualNode node) const;

  private:
    // A parent's index of its children, made with its first child.
    TChildIndex& IndexOf(PVirtualNode parent);
    // What one node takes of the arena, with its data area.
    std::size_t NodeBytes() const {
        return (TVirtualNode::DataOffset() + FDataSize + TNodeArena::Alignment - 1) &
               ~(TNodeArena::Alignment - 1);
    }
    void Propagate(PVirtualNode node, std::int64_t heightDelta);
    // The first shown node from node on among its siblings, forwards or backwards.
    PVirtualNode ShownFrom(PVirtualNode node) const;
    PVirtualNode ShownBackFrom(PVirtualNode node) const;

    TNodeArena FArena;
    std::vector<TChildIndex*> FIndexes;
    PVirtualNode FRoot;
    alignas(TVirtualNode) unsigned char FRootStorage[sizeof(TVirtualNode)];
    std::size_t FDataSize = 0;
    std::uint64_t FGeneration = 0;
    std::int64_t FCount = 0; // nodes below the root
};

} // namespace vtree
