#pragma once

#include "OptionSet.h"

#include <cstdint>

namespace vtree {

using TColumnIndex = int;
constexpr TColumnIndex NoColumn = -1;

enum class TVirtualNodeState : unsigned {
    vsInitialized,
    vsChecking,
    vsDisabled,
    vsExpanded,
    vsHasChildren,
    vsVisible,
    vsSelected,
    vsMultiline,
    vsHeightMeasured,
    vsToggling,
    vsFiltered, // hidden by a filter: no row, no height, skipped by every walk over visible rows
};
using enum TVirtualNodeState;
using TVirtualNodeStates = TOptionSet<TVirtualNodeState, std::uint16_t>;

enum class TCheckType : std::uint8_t { ctNone, ctTriStateCheckBox, ctCheckBox, ctRadioButton, ctButton };
using enum TCheckType;

enum class TCheckState : std::uint8_t {
    csUncheckedNormal,
    csUncheckedPressed,
    csCheckedNormal,
    csCheckedPressed,
    csMixedNormal,
    csMixedPressed,
};
using enum TCheckState;

struct TChildIndex;

// One node record. The node's data area of the tree's NodeDataSize bytes follows it directly in the
// same allocation, aligned as a pointer is. TotalHeight is the node's own height plus, while it is
// expanded, the total heights of all its children, so the row at a pixel offset is found by descending,
// not by walking every row. A list of a million rows holds a million of these, so every byte counts.
struct TVirtualNode {
    TVirtualNode* Parent = nullptr;
    TVirtualNode* PrevSibling = nullptr;
    TVirtualNode* NextSibling = nullptr;
    TVirtualNode* FirstChild = nullptr;
    TVirtualNode* LastChild = nullptr;
    TChildIndex* Children = nullptr;
    std::int64_t TotalHeight = 0;
    std::uint32_t Index = 0;
    std::uint32_t ChildCount = 0;
    std::uint16_t NodeHeight = 0;
    TVirtualNodeStates States;
    TCheckType CheckType = ctNone;
    TCheckState CheckState = csUncheckedNormal;

    void* Data() { return reinterpret_cast<unsigned char*>(this) + DataOffset(); }
    static constexpr std::size_t DataOffset() { return (sizeof(TVirtualNode) + 7) & ~std::size_t(7); }
};
static_assert(sizeof(TVirtualNode) == 72, "a node record grows every row of the list");
using PVirtualNode = TVirtualNode*;

} // namespace vtree
