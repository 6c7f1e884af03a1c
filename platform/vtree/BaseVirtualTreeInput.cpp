/*
 * Turns client points and key presses into changes of focus, selection, check state, expansion and
 * scroll offset. Hit testing finds the row, column and part under a point, and the mouse handlers
 * act on that result. Keys and plain clicks go through MoveFocus, while Ctrl+click and column
 * moves change the focus themselves. In each case DoFocusChanging must agree before the focus
 * fields are written, and DoFocusChange follows. Shift selection grows from FRangeAnchor, and all
 * conversions between window and tree positions use FOffsetX and FOffsetY.
 */
#include "BaseVirtualTree.h"

#include <algorithm>

namespace vtree {

// Within the main column a row is read from left to right as indent or button, then checkbox, then
// label. With Margin 4, Indent 18, a level 1 node, toShowRoot and a cell starting at 0, x is 4 +
// 18 + 18 = 40. The button then covers 22 to 39, anything further left is indent, and the checkbox
// or label starts at 40.
void TBaseVirtualTree::GetHitTestInfoAt(int X, int Y, THitInfo& HitInfo) {
    HitInfo = THitInfo();
    if (Y < 0) {
        HitInfo.HitPositions.Include(hiAbove);
        return;
    }
    int nodeTop = 0;
    PVirtualNode node = GetNodeAt(X, Y, true, nodeTop);
    if (!node) {
        HitInfo.HitPositions.Include(hiNowhere);
        return;
    }
    HitInfo.HitNode = node;
    HitInfo.HitColumn = Header.Columns.Count() ? Header.Columns.ColumnAt(X + FOffsetX) : NoColumn;
    HitInfo.HitPositions.Include(hiOnItem);
    // Outside the main column there is no button, checkbox or label to find, so the hit stays a
    // plain hiOnItem.
    if (HitInfo.HitColumn != MainColumn())
        return;
    int cellLeft =
        HitInfo.HitColumn == NoColumn ? -FOffsetX : Header.Columns.Items(HitInfo.HitColumn)->Left - FOffsetX;
    int x = cellLeft + Margin + static_cast<int>(GetNodeLevel(node)) * Indent;
    if (TreeOptions.PaintOptions.Contains(toShowRoot))
        x += Indent;
    if (X < x) {
        // A level 0 node has a button only with toShowRoot, because otherwise no indent step is
        // reserved in front of it.
        bool hasButton = TreeOptions.PaintOptions.Contains(toShowButtons) && node->ChildCount > 0 &&
                         (GetNodeLevel(node) > 0 || TreeOptions.PaintOptions.Contains(toShowRoot));
        HitInfo.HitPositions.Include(hasButton && X >= x - Indent ? hiOnItemButton : hiOnItemIndent);
        return;
    }
    if (TreeOptions.MiscOptions.Contains(toCheckSupport) && node->CheckType != ctNone) {
        int size = GetSystemMetrics(SM_CXMENUCHECK);
        if (X < x + size) {
            HitInfo.HitPositions.Include(hiOnItemCheckbox);
            return;
        }
    }
    HitInfo.HitPositions.Include(hiOnItemLabel);
}

PVirtualNode TBaseVirtualTree::GetNodeAt(int X, int Y) {
    int top = 0;
    return GetNodeAt(X, Y, true, top);
}

// With Relative, Y counts from the top of the visible rows and NodeTop comes back on the same
// scale; otherwise both count from the top of the whole tree. At FOffsetY 100, Y 30 becomes 130,
// which in a tree of 18 pixel rows falls in the row starting at 126, so NodeTop is 26. A negative
// coordinate returns null early and leaves NodeTop untouched.
PVirtualNode TBaseVirtualTree::GetNodeAt(int X, int Y, bool Relative, int& NodeTop) {
    if (Relative && (X < 0 || Y < 0))
        return nullptr;
    std::int64_t y = Relative ? FOffsetY + Y : Y;
    std::int64_t top = 0;
    PVirtualNode node = FNodes.NodeAtOffset(y, top);
    NodeTop = static_cast<int>(Relative ? top - FOffsetY : top);
    return node;
}

// A null or hidden node gives an all-zero rectangle. A row scrolled out of sight still gets its
// real rectangle, which then lies outside the client area, so callers must check for that
// themselves.
RECT TBaseVirtualTree::GetDisplayRect(PVirtualNode Node) {
    RECT r{0, 0, 0, 0};
    if (!Node || !FNodes.IsVisible(Node))
        return r;
    std::int64_t top = FNodes.NodeTop(Node) - FOffsetY;
    r.left = -FOffsetX;
    r.right = std::max(RowsClientWidth(), Header.Columns.TotalWidth()) - FOffsetX;
    r.top = static_cast<LONG>(top);
    r.bottom = static_cast<LONG>(top + Node->NodeHeight);
    return r;
}

// Scrolls no further than needed: a row above the view is aligned to the top, one below it to the
// bottom. In a view 100 high at offset 0, a row from 108 to 126 sets the offset to 26. False means
// that no scrolling was needed or that the node is not shown.
bool TBaseVirtualTree::ScrollIntoView(PVirtualNode Node) {
    if (!Node || !FNodes.IsVisible(Node))
        return false;
    std::int64_t top = FNodes.NodeTop(Node);
    std::int64_t bottom = top + Node->NodeHeight;
    int height = RowsClientHeight();
    if (top < FOffsetY)
        SetOffsetY(top);
    else if (bottom > FOffsetY + height)
        SetOffsetY(bottom - height);
    else
        return false;
    return true;
}

void TBaseVirtualTree::SetOffsetY(std::int64_t Value) {
    // The limit keeps the last row from scrolling up past the bottom edge: 900 pixels of rows in a
    // 300 pixel view allow offsets up to 600. Rows that all fit give 0.
    std::int64_t maxOffset = std::max<std::int64_t>(0, FNodes.TotalHeight() - RowsClientHeight());
    Value = std::clamp<std::int64_t>(Value, 0, maxOffset);
    if (Value != FOffsetY) {
        FOffsetY = Value;
        InvalidateTree();
    }
    UpdateScrollBars();
}

void TBaseVirtualTree::SetOffsetX(int Value) {
    int maxOffset = std::max(0, Header.Columns.TotalWidth() - RowsClientWidth());
    Value = std::clamp(Value, 0, maxOffset);
    if (Value != FOffsetX) {
        FOffsetX = Value;
        InvalidateTree();
        // SWP_FRAMECHANGED has the window recalculate its non-client frame, which a change of the
        // client area alone does not do. The other flags keep size, position, stacking order and
        // activation as they are.
        if (HandleAllocated())
            SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    UpdateScrollBars();
}

void TBaseVirtualTree::SelectRange(PVirtualNode From, PVirtualNode To) {
    if (!From || !To)
        return;
    // The walk below only goes downwards, so the upper node has to come first. Both ends are
    // selected.
    if (FNodes.NodeTop(From) > FNodes.NodeTop(To))
        std::swap(From, To);
    TSelectionBatch Batch(*this);
    for (PVirtualNode n = From; n; n = FNodes.NextVisible(n)) {
        SetSelected(n, true);
        if (n == To)
            break;
    }
}

bool TBaseVirtualTree::MoveFocus(PVirtualNode Node, bool Extend) {
    return MoveFocus(Node, Extend, FFocusedColumn);
}

// Returns false with nothing changed when the cell already has the focus or DoFocusChanging
// refuses. Extending keeps the anchor, so the range can shrink or turn around: from anchor row 3,
// extending to 6 selects 3 to 6, and extending to 2 afterwards selects 2 to 3. Without
// toMultiSelect, Extend has no effect.
bool TBaseVirtualTree::MoveFocus(PVirtualNode Node, bool Extend, TColumnIndex Column) {
    if (!Node || (Node == FFocusedNode && Column == FFocusedColumn))
        return false;
    if (!DoFocusChanging(FFocusedNode, Node, FFocusedColumn, Column))
        return false;
    const bool multi = TreeOptions.SelectionOptions.Contains(toMultiSelect);
    if (Extend && multi) {
        // FFocusedNode still holds the old row here, so a first extension starts from where the
        // focus was.
        if (!FRangeAnchor)
            FRangeAnchor = FFocusedNode ? FFocusedNode : Node;
        ClearSelection();
        SelectRange(FRangeAnchor, Node);
    } else {
        ClearSelection();
        SetSelected(Node, true);
        FRangeAnchor = Node;
    }
    // The fields are set before DoFocusChange, so its handlers already read the new focus from the
    // tree.
    FFocusedNode = Node;
    FFocusedColumn = Column;
    ScrollIntoView(Node);
    DoFocusChange(Node, Column);
    InvalidateTree();
    return true;
}

TColumnIndex TBaseVirtualTree::ClickedColumn(const THitInfo& HitInfo) const {
    // The column under the mouse takes the focus; where there is none, or it may not take the focus, the
    // focus stays in its column and only the row changes.
    const TVirtualTreeColumn* column = Header.Columns.Items(HitInfo.HitColumn);
    return column && column->Options.Contains(coAllowFocus) ? HitInfo.HitColumn : FFocusedColumn;
}

// Step counts places in the displayed order, not column indexes. With the order 2, 0, 1 and column
// 0 focused, a step of +1 leads to column 1. At either end it returns false instead of wrapping;
// the row and the selection stay as they are.
bool TBaseVirtualTree::MoveFocusedColumn(int Step) {
    const std::vector<TColumnIndex>& order = Header.Columns.PositionOrder();
    const TColumnIndex current = FFocusedColumn == NoColumn ? MainColumn() : FFocusedColumn;
    const auto at = std::find(order.begin(), order.end(), current);
    if (at == order.end())
        return false;
    // Signed arithmetic lets a step left from the first place become -1 and be caught below.
    const std::ptrdiff_t next = (at - order.begin()) + Step;
    if (next < 0 || next >= static_cast<std::ptrdiff_t>(order.size()))
        return false;
    const TColumnIndex column = order[static_cast<std::size_t>(next)];
    if (!DoFocusChanging(FFocusedNode, FFocusedNode, FFocusedColumn, column))
        return false;
    FFocusedColumn = column;
    DoFocusChange(FFocusedNode, column);
    InvalidateTree();
    return true;
}

void TBaseVirtualTree::HandleMouseDown(TWMMouse& Message, THitInfo& HitInfo) {
    if (!HasFocus() && HandleAllocated() && IsWindowVisible(Handle()))
        ::SetFocus(Handle());
    PVirtualNode node = HitInfo.HitNode;
    const bool ctrl = (Message.Keys & MK_CONTROL) != 0;
    const bool shift = (Message.Keys & MK_SHIFT) != 0;
    // A click off the rows drops the selection unless Ctrl is held, but keeps the focused node.
    if (!node) {
        if (!ctrl)
            ClearSelection();
        return;
    }
    // Button and checkbox clicks return before the selection code below, so they do not select the
    // clicked row.
    if (HitInfo.HitPositions.Contains(hiOnItemButton)) {
        ToggleNode(node);
        return;
    }
    if (HitInfo.HitPositions.Contains(hiOnItemCheckbox)) {
        bool checked = node->CheckState == csCheckedNormal || node->CheckState == csCheckedPressed;
        SetCheckState(node, checked ? csUncheckedNormal : csCheckedNormal);
        return;
    }
    // Pressing another button on a selected row keeps the whole selection, so a right click does
    // not reduce several rows to one.
    if (Message.Msg != WM_LBUTTONDOWN && Message.Msg != WM_LBUTTONDBLCLK &&
        (node->States.Contains(vsSelected)))
        return;
    const TColumnIndex column = ClickedColumn(HitInfo);
    if (ctrl && TreeOptions.SelectionOptions.Contains(toMultiSelect)) {
        // Ctrl+click on the focused cell only toggles its row and raises no focus events. When the
        // focus would move, a refusal cancels the toggle as well.
        const bool moves = node != FFocusedNode || column != FFocusedColumn;
        if (moves && !DoFocusChanging(FFocusedNode, node, FFocusedColumn, column))
            return;
        SetSelected(node, !node->States.Contains(vsSelected));
        FRangeAnchor = node;
        if (moves) {
            FFocusedNode = node;
            FFocusedColumn = column;
            DoFocusChange(node, column);
        }
        InvalidateTree();
        return;
    }
    MoveFocus(node, shift, column);
    // MoveFocus does nothing when the cell already has the focus, so the selection is reduced
    // here. With rows 2 to 5 selected and 5 focused, a plain click on 5 leaves only 5 selected.
    if (node == FFocusedNode && !shift) {
        ClearSelection();
        SetSelected(node, true);
    }
}

void TBaseVirtualTree::HandleMouseDblClick(TWMMouse&, const THitInfo& HitInfo) {
    PVirtualNode node = HitInfo.HitNode;
    if (!node || node->ChildCount == 0 || !TreeOptions.MiscOptions.Contains(toToggleOnDblClick))
        return;
    // Button and checkbox have their own action in HandleMouseDown, so a double click there must
    // not toggle the node too.
    if (HitInfo.HitPositions.Contains(hiOnItemButton) || HitInfo.HitPositions.Contains(hiOnItemCheckbox))
        return;
    if (TreeOptions.SelectionOptions.Contains(toFullRowSelect) ||
        HitInfo.HitPositions.Contains(hiOnItemLabel))
        ToggleNode(node);
}

// Navigation keys only choose a target, and the shared MoveFocus call at the end applies it, with
// Shift extending the range. A null target, as with Up on the first row, leaves the focus alone.
// Keys not handled return without touching Result.
void TBaseVirtualTree::WMKeyDown(TWMKey& Message) {
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    PVirtualNode focused = FFocusedNode;
    PVirtualNode target = nullptr;
    const int page = std::max(1, RowsClientHeight());
    switch (Message.CharCode) {
    case VK_UP:
        target = focused ? FNodes.PreviousVisible(focused) : FNodes.FirstVisible();
        break;
    case VK_DOWN:
        target = focused ? FNodes.NextVisible(focused) : FNodes.FirstVisible();
        break;
    case VK_HOME:
        target = FNodes.FirstVisible();
        break;
    case VK_END:
        target = FNodes.LastVisible();
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        if (!focused) {
            target = FNodes.FirstVisible();
            break;
        }
        // Paging moves by pixels, not by a row count, so it works with rows of different heights.
        // From a row at 180 with a page of 100, Page Down looks up 280, the row at 270 when rows
        // are 18 high. Clamping to the last pixel makes a jump past the end land on the last row.
        std::int64_t y = FNodes.NodeTop(focused) + (Message.CharCode == VK_NEXT ? page : -page);
        y = std::clamp<std::int64_t>(y, 0, std::max<std::int64_t>(0, FNodes.TotalHeight() - 1));
        std::int64_t top = 0;
        target = FNodes.NodeAtOffset(y, top);
        break;
    }
    // Without extended focus, the first press collapses an expanded node and the next goes to its
    // parent. Top-level nodes stop there, since their parent is the internal root.
    case VK_LEFT:
        if (ExtendedFocus())
            MoveFocusedColumn(-1);
        else if (focused && focused->ChildCount > 0 && focused->States.Contains(vsExpanded))
            SetExpanded(focused, false);
        else if (focused && focused->Parent != FNodes.Root())
            target = focused->Parent;
        break;
    case VK_RIGHT:
        if (ExtendedFocus())
            MoveFocusedColumn(+1);
        else if (focused && focused->ChildCount > 0 && !focused->States.Contains(vsExpanded))
            SetExpanded(focused, true);
        else if (focused && FNodes.FirstShownChild(focused))
            target = FNodes.FirstShownChild(focused);
        break;
    case 'A':
        if (!ctrl || shift || !TreeOptions.SelectionOptions.Contains(toMultiSelect))
            return;
        SelectAll();
        break;
    case VK_SPACE:
        // The check state takes precedence: on a node with a checkbox, Ctrl+Space also changes the
        // check and not the selection.
        if (focused && TreeOptions.MiscOptions.Contains(toCheckSupport) && focused->CheckType != ctNone) {
            bool checked = focused->CheckState == csCheckedNormal;
            SetCheckState(focused, checked ? csUncheckedNormal : csCheckedNormal);
        } else if (focused && ctrl && TreeOptions.SelectionOptions.Contains(toMultiSelect)) {
            SetSelected(focused, !focused->States.Contains(vsSelected));
        }
        break;
    default:
        return;
    }
    if (target)
        MoveFocus(target, shift);
    Message.Result = 0;
}

POINT TBaseVirtualTree::KeyboardPopupPoint() {
    const RECT row = FFocusedNode ? GetDisplayRect(FFocusedNode) : RECT{};
    // The zero rectangle of a missing or hidden row also has bottom 0, so this one test covers it
    // together with rows scrolled out of view.
    if (row.bottom <= 0 || row.top >= RowsClientHeight())
        return {Margin, 0};
    const int level = static_cast<int>(GetNodeLevel(FFocusedNode)) +
                      (TreeOptions.PaintOptions.Contains(toShowRoot) ? 1 : 0);
    return {std::max<int>(row.left, 0) + Margin + level * Indent, static_cast<int>(row.bottom)};
}

// Dropping the typed prefix makes typing after the focus returns start a new search. The repaint
// is needed because the look of the rows depends on the focus.
void TBaseVirtualTree::WMKillFocus(TWMKillFocus&) {
    FSearchBuffer.clear();
    InvalidateTree();
}

// An empty text is shorter than any typed prefix, so incremental search finds nothing unless this
// is overridden.
std::wstring TBaseVirtualTree::SearchText(PVirtualNode, TColumnIndex) {
    return {};
}

void TBaseVirtualTree::IncrementalSearchKey(wchar_t Ch) {
    if (IncrementalSearch == isNone || Ch < L' ')
        return;
    DWORD now = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // milliseconds.
    if (now - FLastSearchTick > IncrementalSearchTimeout)
        FSearchBuffer.clear();
    FLastSearchTick = now;
    FSearchBuffer.push_back(Ch);
    PVirtualNode start = FFocusedNode ? FFocusedNode : FNodes.FirstVisible();
    if (!start)
        return;
    // a new first letter looks past the current node; a longer prefix may still match it
    PVirtualNode node = FSearchBuffer.size() == 1 ? FNodes.NextVisible(start) : start;
    const TColumnIndex column = MainColumn();
    const int length = static_cast<int>(FSearchBuffer.size());
    // Searches down to the last row, then once more from the first row until it is back at start.
    // With five rows, the third focused and a single letter typed, the order is 4, 5, 1, 2, 3. A
    // second null node ends the search even if start was not met.
    for (bool wrapped = false;;) {
        if (!node) {
            if (wrapped)
                return;
            wrapped = true;
            node = FNodes.FirstVisible();
        }
        std::wstring text = SearchText(node, column);
        // Only the first length characters are compared, ignoring case, so "ab" finds "Abc". The
        // size test must come first because CompareStringW is told to read that many characters.
        if (static_cast<int>(text.size()) >= length &&
            CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text.c_str(), length, FSearchBuffer.c_str(),
                           length) == CSTR_EQUAL) {
            MoveFocus(node, false);
            return;
        }
        if (wrapped && node == start)
            return;
        node = FNodes.NextVisible(node);
    }
}

} // namespace vtree
