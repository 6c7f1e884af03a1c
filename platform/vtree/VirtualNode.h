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
// same allocation. TotalHeight is the node's own height plus, while it is expanded, the total heights
// of all its children, so the row at a pixel offset is found by descending, not by walking every row.
struct TVirtualNode {
    TVirtualNode* Parent = nullptr;
    TVirtualNode* PrevSibling = nullptr;
    TVirtualNode* NextSibling = nullptr;
    TVirtualNode* FirstChild = nullptr;
    TVirtualNode* LastChild = nullptr;
    TChildIndex* Children = nullptr;
    std::int64_t TotalHeight = 0;
    std::int64_t TotalCount = 1;
    std::uint32_t Index = 0;
    std::uint32_t ChildCount = 0;
    std::uint16_t NodeHeight = 0;
    TVirtualNodeStates States;
    TCheckType CheckType = ctNone;
    TCheckState CheckState = csUncheckedNormal;
    std::uint8_t Align = 50;

    void* Data() { return reinterpret_cast<unsigned char*>(this) + DataOffset(); }
    static constexpr std::size_t DataOffset() { return (sizeof(TVirtualNode) + 15) & ~std::size_t(15); }
};
using PVirtualNode = TVirtualNode*;

} // namespace vtree
