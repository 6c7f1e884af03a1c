/*
 * Declares a string tree control that specialises its base class by overriding the paint, measure,
 * text, focus and input hooks. Public setters change the look and behaviour, and the overrides
 * read the stored fields when the base class calls them. The private helpers split into those that
 * walk or count nodes and those that draw the parts of a header row.
 */
#pragma once

#include "vtree/VirtualStringTree.h"

#include <cstdint>
#include <functional>

// Options combine freely, but some outrank others: goSingleGroupExpanded makes a left press toggle
// at once, before the arrow zone of goGroupCloseable or any selection is considered.
enum class TGroupOption : unsigned {
    goGroupCountShow,
    goGroupCheckedCountShow,
    goGroupCloseable,
    goGroupSelectItems,
    goGroupHeaderFocusable,
    goDrawGroupSelection,
    goSingleGroupExpanded,
    goDoNotDrawLine,
    goShowGroups,
};
using enum TGroupOption;
using TGroupOptions = vtree::TOptionSet<TGroupOption, std::uint16_t>;

using TGetTextColorEvent = std::function<void(const vtree::TBaseVirtualTree* Sender, vtree::PVirtualNode Node,
                                              vtree::TColumnIndex Column, forms::TColor& Color)>;

// A string tree whose top-level nodes are group header rows over the items below them.
class TGroupedVirtualStringTree : public vtree::TVirtualStringTree {
  public:
    explicit TGroupedVirtualStringTree(forms::TComponent* AOwner);

    forms::TColor GroupFontColor() const { return FGroupFontColor; }
    void SetGroupFontColor(forms::TColor Value);
    TGroupOptions GroupOptions() const { return FGroupOptions; }
    void SetGroupOptions(TGroupOptions Value);
    bool MultiLineItems() const { return FMultiLineItems; }
    void SetMultiLineItems(bool Value);
    int ItemHeightGrowth() const { return FItemHeightGrowth; }
    void SetItemHeightGrowth(int Value);
    bool GroupsEnabled() const { return FGroupsEnabled; }
    void SetGroupsEnabled(bool Value) { FGroupsEnabled = Value; }
    // May be empty; DoPaintNode tests it before calling.
    const TGetTextColorEvent& OnGetNodeColor() const { return FOnGetNodeColor; }
    void SetOnGetNodeColor(TGetTextColorEvent Value) { FOnGetNodeColor = std::move(Value); }

  protected:
    void DoAfterItemPaint(vtree::TCanvas* Canvas, vtree::PVirtualNode Node, const RECT& ItemRect) override;
    void DoBeforeCellPaint(vtree::TCanvas* Canvas, vtree::PVirtualNode Node, vtree::TColumnIndex Column,
                           vtree::TVTCellPaintMode CellPaintMode, RECT CellRect, RECT& ContentRect) override;
    bool DoFocusChanging(vtree::PVirtualNode OldNode, vtree::PVirtualNode NewNode,
                         vtree::TColumnIndex OldColumn, vtree::TColumnIndex NewColumn) override;
    void DoMeasureItem(vtree::TCanvas* TargetCanvas, vtree::PVirtualNode Node, int& NodeHeight) override;
    void DoPaintNode(vtree::TVTPaintInfo& PaintInfo) override;
    void DoStructureChange(vtree::PVirtualNode Node, vtree::TChangeReason Reason) override;
    void HandleMouseDown(vtree::TWMMouse& Message, vtree::THitInfo& HitInfo) override;
    void DoGetText(vtree::PVirtualNode Node, vtree::TColumnIndex Column, vtree::TVSTTextType TextType,
                   std::wstring& Text) override;
    void WMKeyDown(vtree::TWMKey& Message) override;
    void WMKillFocus(vtree::TWMKillFocus& Message) override;
    std::wstring CutCellText(vtree::PVirtualNode Node, vtree::TColumnIndex Column) override;

  private:
    vtree::TColumnIndex GetGroupColumn() const;
    // Calls Routine for the nodes below Node, children before their parent; nullptr means the
    // whole tree.
    void ForEachDescendant(vtree::PVirtualNode Node, const std::function<void(vtree::PVirtualNode)>& Routine);
    int GetCheckedChildCount(vtree::PVirtualNode Node);
    void CollapseOtherGroups(vtree::PVirtualNode Node);
    void DrawGroupBackground(vtree::TCanvas* Canvas, const RECT& Rect);
    void DrawGroupArrow(vtree::TCanvas* Canvas, const RECT& Rect, bool Expanded);
    void DrawGroupLine(vtree::TCanvas* Canvas, const RECT& Rect);
    void DrawFocusDots(vtree::TCanvas* Canvas, const RECT& Rect);
    // Treats a null node as level 0, so callers can pass FocusedNode() without a check of their
    // own, but must expect the answer they would get for a header.
    unsigned Level(vtree::PVirtualNode Node) const { return Node ? GetNodeLevel(Node) : 0; }

    TGroupOptions FGroupOptions;
    // Also decides whether added children receive a check box, as DoStructureChange returns early
    // when it is false.
    bool FMultiLineItems;
    // clNone means no colour of its own: the header keeps the canvas font colour. A selected
    // header drawn with the selection look ignores this field.
    forms::TColor FGroupFontColor;
    // Extra height per row in pixels; half of it, rounded down by integer division, is placed
    // above the text, so 3 gives 1 above.
    int FItemHeightGrowth;
    TGetTextColorEvent FOnGetNodeColor;
    bool FGroupsEnabled = false;
};
