/*
 * Draws and drives the top-level nodes of a virtual string tree as group header rows, while deeper
 * nodes remain ordinary items. Measuring a node sets its height, cell painting shifts its content
 * to match, and the after-item step then paints the header band over the whole row, with caption,
 * rule, arrow and focus dots. Mouse and key input on a header is intercepted before the base class
 * sees it and becomes toggling or group selection. FGroupOptions steers most of these decisions,
 * and FItemHeightGrowth has to be applied alike in measuring and in drawing.
 */
#include "GroupedVirtualStringTree.h"

#include "vtree/TreeFont.h"

#include <cmath>
#include <string>
#include <vector>

using namespace vtree;

// Fields are set in the initialiser list instead of through the setters, so construction triggers
// neither a repaint nor a walk over the nodes.
TGroupedVirtualStringTree::TGroupedVirtualStringTree(forms::TComponent* AOwner)
    : TVirtualStringTree(AOwner), FGroupOptions{goGroupCountShow,     goGroupCloseable,
                                                goGroupSelectItems,   goGroupHeaderFocusable,
                                                goDrawGroupSelection, goShowGroups},
      FMultiLineItems(true), FGroupFontColor(forms::clNavy), FItemHeightGrowth(2) {
    TreeOptions.MiscOptions.Include(toCheckSupport);
    TreeOptions.SelectionOptions.Include(toFullRowSelect);
    TreeOptions.SelectionOptions.Include(toMultiSelect);
    TreeOptions.PaintOptions.Include(toHideFocusRect);
    TreeOptions.PaintOptions.Exclude(toShowRoot);
}

void TGroupedVirtualStringTree::SetGroupFontColor(forms::TColor Value) {
    if (Value == FGroupFontColor)
        return;
    FGroupFontColor = Value;
    Repaint();
}

void TGroupedVirtualStringTree::SetGroupOptions(TGroupOptions Value) {
    if (Value != FGroupOptions)
        FGroupOptions = Value;
    // Double-click toggling is wanted only when groups can be closed and are not in
    // single-expanded mode. In that mode HandleMouseDown already toggles on each left press. The
    // tree option is brought into line even when Value equals the stored set.
    if (Value.Contains(goGroupCloseable) && !Value.Contains(goSingleGroupExpanded))
        TreeOptions.MiscOptions.Include(toToggleOnDblClick);
    else
        TreeOptions.MiscOptions.Exclude(toToggleOnDblClick);
}

void TGroupedVirtualStringTree::SetMultiLineItems(bool Value) {
    if (Value == FMultiLineItems)
        return;
    FMultiLineItems = Value;
    // Level 0 nodes are forced to single line whatever Value is, because a header draws its
    // caption as one line. Only existing nodes are reached here; later children get the flag in
    // DoStructureChange.
    ForEachDescendant(nullptr, [this](PVirtualNode Node) {
        SetMultiLine(Node, GetNodeLevel(Node) == 0 ? false : FMultiLineItems);
    });
    Repaint();
}

void TGroupedVirtualStringTree::SetItemHeightGrowth(int Value) {
    if (Value == FItemHeightGrowth)
        return;
    FItemHeightGrowth = Value;
    Repaint();
}

// The column whose text and image stand for the group: the first one, or NoColumn when the header
// defines none. Measuring and header painting both ask here, so they agree on the column.
TColumnIndex TGroupedVirtualStringTree::GetGroupColumn() const {
    return Header.Columns.Count() > 0 ? 0 : NoColumn;
}

void TGroupedVirtualStringTree::ForEachDescendant(PVirtualNode Node,
                                                  const std::function<void(PVirtualNode)>& Routine) {
    // Post-order without recursion: a group may hold a million items, and deep trees must not
    // exhaust the stack.
    std::vector<PVirtualNode> pending;
    // Passing nullptr starts at the top level and so walks the whole tree. A given Node is not
    // itself handed to Routine, only what lies below it.
    PVirtualNode child = GetFirstChild(Node);
    while (child) {
        if (child->ChildCount > 0) {
            pending.push_back(child);
            child = GetFirstChild(child);
            continue;
        }
        Routine(child);
        // The sibling is read after Routine has run, so Routine must not delete or move the node
        // it receives. With groups A (a1, a2) and B (empty), the calls come in the order a1, a2,
        // A, B; parents wait in pending until their last child is done.
        PVirtualNode next = GetNextSibling(child);
        while (!next && !pending.empty()) {
            PVirtualNode parent = pending.back();
            pending.pop_back();
            Routine(parent);
            next = GetNextSibling(parent);
        }
        child = next;
    }
}

// Looks at direct children only, and reads the links of Node directly, so Node must not be null.
// Children with another check type, or in a state other than csCheckedNormal, such as a mixed one,
// are not counted.
int TGroupedVirtualStringTree::GetCheckedChildCount(PVirtualNode Node) {
    int count = 0;
    for (PVirtualNode c = Node->FirstChild; c; c = c->NextSibling)
        if ((c->CheckType == ctTriStateCheckBox || c->CheckType == ctCheckBox) &&
            c->CheckState == csCheckedNormal)
            ++count;
    return count;
}

// Node itself is left as it is, expanded or not, so that the caller can toggle it afterwards.
void TGroupedVirtualStringTree::CollapseOtherGroups(PVirtualNode Node) {
    for (PVirtualNode t = GetFirst(); t; t = GetNextSibling(t))
        if (t != Node && Expanded(t))
            SetExpanded(t, false);
}

void TGroupedVirtualStringTree::DoGetText(PVirtualNode Node, TColumnIndex Column, TVSTTextType TextType,
                                          std::wstring& Text) {
    TVirtualStringTree::DoGetText(Node, Column, TextType, Text);
    // The suffix belongs to column 0, and NoColumn gets past this test too, so a tree without
    // columns still shows its counts.
    if (!Node || GetNodeLevel(Node) != 0 || Column > 0)
        return;
    const bool count = FGroupOptions.Contains(goGroupCountShow);
    const bool checked = FGroupOptions.Contains(goGroupCheckedCountShow);
    const std::wstring children = std::to_wstring(ShownChildCount(Node));
    // For a group "Fruit" with 5 shown children, 2 of them checked, both options give "Fruit
    // (2/5)", the count alone "Fruit (5)" and the checked count alone "Fruit (2)". The suffix is
    // added even to an empty caption, which then no longer counts as empty in DoAfterItemPaint.
    if (count && checked)
        Text += L" (" + std::to_wstring(GetCheckedChildCount(Node)) + L"/" + children + L")";
    else if (count)
        Text += L" (" + children + L")";
    else if (checked)
        Text += L" (" + std::to_wstring(GetCheckedChildCount(Node)) + L")";
}

void TGroupedVirtualStringTree::DoStructureChange(PVirtualNode Node, TChangeReason Reason) {
    TVirtualStringTree::DoStructureChange(Node, Reason);
    if ((Reason != crChildAdded && Reason != crNodeAdded) || !Node || !FMultiLineItems)
        return;
    // The newcomer is taken to be the last child of Node, so the check box and multi-line flag go
    // to that child alone.
    PVirtualNode child = Node->LastChild;
    if (!child)
        return;
    // Initialisation comes before the check type and multi-line flag, so that the values set below
    // are applied on top of whatever it assigns.
    if (!child->States.Contains(vsInitialized))
        ReinitNode(child, false);
    SetCheckType(child, ctTriStateCheckBox);
    SetMultiLine(child, FMultiLineItems);
}

bool TGroupedVirtualStringTree::DoFocusChanging(PVirtualNode OldNode, PVirtualNode NewNode,
                                                TColumnIndex OldColumn, TColumnIndex NewColumn) {
    // Focus is refused only when headers are shown, may not take focus, and the new node is at
    // level 0; all other moves are left to the base class.
    if (FGroupOptions.Contains(goGroupHeaderFocusable) || Level(NewNode) > 0 ||
        !FGroupOptions.Contains(goShowGroups))
        return TVirtualStringTree::DoFocusChanging(OldNode, NewNode, OldColumn, NewColumn);
    return false;
}

void TGroupedVirtualStringTree::HandleMouseDown(TWMMouse& Message, THitInfo& HitInfo) {
    PVirtualNode node = GetNodeAt(Message.XPos, Message.YPos);
    // This runs ahead of every return below, so a press that is handled here without the base
    // class still gives the tree the keyboard focus. HandleAllocated is tested before WindowHandle
    // is called.
    if (!HasFocus() && HandleAllocated() && IsWindowVisible(WindowHandle()))
        SetFocus();
    if (!node || GetNodeLevel(node) > 0 || !FGroupOptions.Contains(goShowGroups)) {
        TVirtualStringTree::HandleMouseDown(Message, HitInfo);
        return;
    }
    const bool leftPress = Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK;
    // A right (or middle) press on a selected group row keeps the selection for what it opens; elsewhere
    // it selects the row as a left press would, but never collapses or expands a group.
    if (!leftPress && Selected(node))
        return;
    // The whole header acts as the toggle in this mode, and the selection is not touched. Pressing
    // the open group closes it, since it is skipped when the others collapse and then toggled.
    if (leftPress && FGroupOptions.Contains(goSingleGroupExpanded)) {
        CollapseOtherGroups(node);
        ToggleNode(node);
        return;
    }
    if (leftPress && FGroupOptions.Contains(goGroupCloseable)) {
        // The clickable zone is measured from the right edge in proportion to the row height. With
        // w = 300 and h = 20, a is 300 - 17 - 2 = 281 and b is 300 - 3 - 2 = 295, which takes in
        // the arrow that DoAfterItemPaint draws there. Presses outside the zone go on to
        // selection.
        const int w = ClientWidth() - Margins.Right;
        const int h = static_cast<std::uint16_t>(node->NodeHeight);
        const int a = w - (85 * h) / 100 - 2;
        const int b = w - (15 * h) / 100 - 2;
        if (a <= Message.XPos && Message.XPos <= b) {
            ToggleNode(node);
            return;
        }
    }
    // With multiple selection, Ctrl adds a focusable group row to the selection or takes it out, and
    // Shift selects the range up to it, as they do for items.
    if ((Message.Keys & (MK_CONTROL | MK_SHIFT)) && TreeOptions.SelectionOptions.Contains(toMultiSelect) &&
        FGroupOptions.Contains(goGroupHeaderFocusable)) {
        TVirtualStringTree::HandleMouseDown(Message, HitInfo);
        return;
    }
    // Declared before the first selection change and alive until the method returns, so it spans
    // both the clearing and the new selection.
    TSelectionBatch Batch(*this);
    // The old selection goes first, over the whole tree, so that items of other groups do not stay
    // selected beside this one.
    ForEachDescendant(nullptr, [this](PVirtualNode n) { SetSelected(n, false); });
    if (FGroupOptions.Contains(goGroupSelectItems))
        ForEachDescendant(node, [this](PVirtualNode n) {
            // Items hidden by a filter stay unselected, so the selection holds only what the
            // filter lets through.
            if (!IsFiltered(n))
                SetSelected(n, true);
        });
    // When headers cannot take focus, the row is neither selected nor focused, in keeping with
    // DoFocusChanging.
    if (FGroupOptions.Contains(goGroupHeaderFocusable)) {
        SetSelected(node, true);
        SetFocusedNode(node);
    }
}

void TGroupedVirtualStringTree::WMKeyDown(TWMKey& Message) {
    // Left and Right are swallowed so that the base key handling cannot collapse or expand a group
    // that is not closeable. With no focused node Level gives 0, so the keys are dropped then as
    // well.
    if (Level(FocusedNode()) == 0 && !FGroupOptions.Contains(goGroupCloseable) &&
        (Message.CharCode == VK_LEFT || Message.CharCode == VK_RIGHT))
        return;
    TVirtualStringTree::WMKeyDown(Message);
}

void TGroupedVirtualStringTree::WMKillFocus(TWMKillFocus& Message) {
    TVirtualStringTree::WMKillFocus(Message);
    // The whole tree is redrawn after the base class has dealt with the loss, because header rows
    // vary with FocusLookApplies.
    Repaint();
}

void TGroupedVirtualStringTree::DoMeasureItem(TCanvas* TargetCanvas, PVirtualNode Node, int& NodeHeight) {
    // A multi-line node has its height replaced by the computed one, whereas a single-line node is
    // only ever raised. With a text height of 15 and a growth of 2, an incoming 16 becomes 17 and
    // an incoming 18 stays.
    if (Node->States.Contains(vsMultiline)) {
        AssignKeepingHandle(TargetCanvas->Font(), Font());
        NodeHeight =
            ComputeNodeHeight(TargetCanvas, Node, GetGroupColumn(), std::wstring()) + FItemHeightGrowth;
    } else {
        NodeHeight = std::max(NodeHeight, TargetCanvas->TextHeight(L"fg") + FItemHeightGrowth);
    }
    // The base class comes last and receives the adjusted height by reference, so it has the final
    // say.
    TVirtualStringTree::DoMeasureItem(TargetCanvas, Node, NodeHeight);
}

void TGroupedVirtualStringTree::DoBeforeCellPaint(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column,
                                                  TVTCellPaintMode CellPaintMode, RECT CellRect,
                                                  RECT& ContentRect) {
    if (GetNodeLevel(Node) == 0 || Node->States.Contains(vsMultiline)) {
        // Top and bottom move by the same amount: the content slides down by half the added height
        // without changing size, which spreads the growth above and below the text.
        ContentRect.top += FItemHeightGrowth / 2;
        ContentRect.bottom += FItemHeightGrowth / 2;
    }
    TVirtualStringTree::DoBeforeCellPaint(Canvas, Node, Column, CellPaintMode, CellRect, ContentRect);
}

namespace {

// Puts the canvas's brush, font colour and pen colour back, also when drawing throws.
class TCanvasStateGuard {
  public:
    // Pen width and style are not saved here; drawing code that changes those uses TPenGuard.
    explicit TCanvasStateGuard(TCanvas* Canvas)
        : FCanvas(Canvas), FBrushColor(Canvas->Brush().Color()), FBrushStyle(Canvas->Brush().Style()),
          FFontColor(Canvas->Font().Color()), FPenColor(Canvas->Pen().Color()) {}
    ~TCanvasStateGuard() { Restore(); }
    TCanvasStateGuard(const TCanvasStateGuard&) = delete;
    TCanvasStateGuard& operator=(const TCanvasStateGuard&) = delete;
    // Separate from Restore so that text and pen colours can be put back midway while the brush
    // keeps its current style.
    void RestoreColours() {
        FCanvas->Font().SetColor(FFontColor);
        FCanvas->Pen().SetColor(FPenColor);
    }
    void Restore() {
        FCanvas->Brush().SetColor(FBrushColor);
        FCanvas->Brush().SetStyle(FBrushStyle);
        RestoreColours();
    }

  private:
    TCanvas* FCanvas;
    forms::TColor FBrushColor;
    forms::TBrushStyle FBrushStyle;
    forms::TColor FFontColor;
    forms::TColor FPenColor;
};

// Puts a pen's colour, width and style back.
class TPenGuard {
  public:
    // Holds a reference to the pen, so the pen must outlive the guard.
    explicit TPenGuard(forms::TPen& Pen)
        : FPen(Pen), FColor(Pen.Color()), FWidth(Pen.Width()), FStyle(Pen.Style()) {}
    ~TPenGuard() {
        FPen.SetColor(FColor);
        FPen.SetWidth(FWidth);
        FPen.SetStyle(FStyle);
    }
    TPenGuard(const TPenGuard&) = delete;
    TPenGuard& operator=(const TPenGuard&) = delete;

  private:
    forms::TPen& FPen;
    forms::TColor FColor;
    int FWidth;
    forms::TPenStyle FStyle;
};

} // namespace

void TGroupedVirtualStringTree::DoAfterItemPaint(TCanvas* Canvas, PVirtualNode Node, const RECT& ItemRect) {
    if (GetNodeLevel(Node) != 0 || !FGroupOptions.Contains(goShowGroups))
        return;
    RECT band = ItemRect;
    if (Images && OnGetImageIndex) {
        bool ghosted = false;
        // Stays at -1 unless the lookup supplies an index, and then no room is reserved. With an
        // image 16 wide, the band starts 20 further right, leaving the icon uncovered.
        int index = -1;
        DoGetImageIndex(Node, ikNormal, GetGroupColumn(), ghosted, index);
        if (index >= 0)
            band.left += Images->Width + 4;
    }
    Canvas->FillRect(band);
    {
        // The inner block ends the guard's life before the base class call below, which therefore
        // gets the canvas with its brush and colours restored.
        TCanvasStateGuard state(Canvas);
        const bool focusLook = FocusLookApplies();
        const bool drawSelected = focusLook && FGroupOptions.Contains(goDrawGroupSelection) && Selected(Node);
        if (drawSelected) {
            DrawGroupBackground(Canvas, band);
        } else {
            Canvas->Brush().SetColor(Color());
            Canvas->FillRect(band);
        }
        if (drawSelected)
            Canvas->Font().SetColor(forms::clHighlightText);
        else if (FGroupFontColor != forms::clNone)
            Canvas->Font().SetColor(FGroupFontColor);
        // The rule and the arrow are drawn with the pen, so this makes them match the caption
        // colour chosen just above.
        Canvas->Pen().SetColor(Canvas->Font().Color());

        RECT text{band.left + 8, band.top, band.right - 6, band.bottom};
        if (FGroupOptions.Contains(goGroupCloseable)) {
            // The arrow gets a box one wider than the row is high, and the text area ends 2 before
            // it. With band.right = 300 and a row of 20, text.right is first 294, the arrow starts
            // at 273 and the text area then ends at 271.
            const int rowHeight = ItemRect.bottom - ItemRect.top;
            RECT arrow = text;
            arrow.left = text.right - (rowHeight + 1);
            text.right = arrow.left - 2;
            DrawGroupArrow(Canvas, arrow, Expanded(Node));
        }
        std::wstring caption;
        DoGetText(Node, GetGroupColumn(), ttNormal, caption);
        const int w = Canvas->TextWidth(caption) + 6;
        if (caption.empty()) {
            if (!FGroupOptions.Contains(goDoNotDrawLine))
                DrawGroupLine(Canvas, text);
        } else {
            // The rule fills what the caption leaves free. With text.left = 8 and a caption 60
            // wide, w is 66 and the rule starts at 74; a caption that fills the area gets no rule.
            if (w < text.right - text.left + 1) {
                RECT line = text;
                line.left = text.left + w;
                text.right = line.left;
                if (!FGroupOptions.Contains(goDoNotDrawLine))
                    DrawGroupLine(Canvas, line);
            }
            Canvas->Brush().SetStyle(forms::bsClear);
            // The same half growth as in DoBeforeCellPaint, so header captions and cell text sit
            // at matching heights.
            Canvas->TextOut(text.left, text.top + FItemHeightGrowth / 2, caption);
        }
        state.RestoreColours();
        if (focusLook && Node == FocusedNode()) {
            // Frames the caption, not the row: with text.left = 8 and w = 66 it runs from 6 up to,
            // but not including, 69.
            RECT frame{text.left - 2, ItemRect.top, text.left - 2 + w - 3, ItemRect.bottom};
            DrawFocusDots(Canvas, frame);
        }
    }
    TVirtualStringTree::DoAfterItemPaint(Canvas, Node, ItemRect);
}

void TGroupedVirtualStringTree::DoPaintNode(TVTPaintInfo& PaintInfo) {
    // The base class paints the node first; the coloured text is then drawn over it, and only for
    // multi-line nodes with a colour handler.
    TVirtualStringTree::DoPaintNode(PaintInfo);
    if (!FOnGetNodeColor || !PaintInfo.Node->States.Contains(vsMultiline))
        return;
    // The handler starts from the current font colour and may set clNone to leave the base
    // painting as it is.
    forms::TColor color = PaintInfo.Canvas->Font().Color();
    FOnGetNodeColor(this, PaintInfo.Node, PaintInfo.Column, color);
    if (color == forms::clNone)
        return;
    // Puts the OnDrawText handler back on every way out, including the return for empty text and
    // an exception.
    struct TDrawTextGuard {
        TVTDrawTextEvent& Slot;
        TVTDrawTextEvent Saved;
        ~TDrawTextGuard() { Slot = std::move(Saved); }
    } guard{OnDrawText, std::move(OnDrawText)};
    // Cleared so that the extra text pass below does not call the user's handler a second time for
    // this node.
    OnDrawText = nullptr;

    const std::wstring text = GetText(PaintInfo.Node, PaintInfo.Column);
    if (text.empty())
        return;
    // "abc\r\ndef" yields "abc"; without a line break find_first_of gives npos and the text is
    // kept whole.
    const std::wstring firstLine = text.substr(0, text.find_first_of(L"\r\n"));
    RECT r = PaintInfo.ContentRect;
    r.left += TextMargin;
    r.right -= TextMargin;
    UINT flags = Alignment == taRightJustify ? DT_RIGHT : Alignment == taCenter ? DT_CENTER : DT_LEFT;
    // Adding works like a bitwise or here because the flags share no bits. DT_NOPREFIX keeps an
    // ampersand as a plain character.
    flags += DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS;
    if (BiDiMode != bdLeftToRight)
        flags += DT_RTLREADING;
    PaintInfo.Canvas->Font().SetColor(color);
    DoTextDrawing(PaintInfo, firstLine, r, flags);
}

void TGroupedVirtualStringTree::DrawGroupBackground(TCanvas* Canvas, const RECT& Rect) {
    TPenGuard pen(Canvas->Pen());
    // The changed brush is left for the caller's TCanvasStateGuard to restore; only the pen is
    // restored here.
    Canvas->Brush().SetColor(Colors.FocusedSelectionColor);
    Canvas->Brush().SetStyle(forms::bsSolid);
    Canvas->Pen().SetColor(Colors.FocusedSelectionBorderColor);
    // Skips an empty band, which can arise when the row is no wider than the icon space taken off
    // its left.
    if (Rect.right > Rect.left && Rect.bottom > Rect.top)
        Canvas->RoundRect(Rect.left, Rect.top, Rect.right, Rect.bottom, SelectionCurveRadius,
                          SelectionCurveRadius);
}

void TGroupedVirtualStringTree::DrawGroupArrow(TCanvas* Canvas, const RECT& Rect, bool Expanded) {
    const int h = Rect.bottom - Rect.top;
    // For h = 20, s is 21 / 5.0 rounded, so 4. Expanded gives ends at top + 12 and a tip at top +
    // 8, pointing up; collapsed swaps the two and points down.
    const int s = static_cast<int>(std::lround((h + 1) / 5.0));
    const int d = Expanded ? 1 : -1;
    const int x0 = Rect.left + ((Rect.right - Rect.left) - s) / 2;
    const int y0 = Rect.top + h / 2 + (d * s) / 2;
    TPenGuard pen(Canvas->Pen());
    Canvas->Pen().SetStyle(forms::psSolid);
    Canvas->Pen().SetWidth(2);
    Canvas->MoveTo(x0, y0);
    Canvas->LineTo(x0 + s, y0 - d * s);
    Canvas->LineTo(x0 + 2 * s, y0);
}

void TGroupedVirtualStringTree::DrawGroupLine(TCanvas* Canvas, const RECT& Rect) {
    const int y = Rect.top + (Rect.bottom - Rect.top) / 2;
    TPenGuard pen(Canvas->Pen());
    Canvas->Pen().SetStyle(forms::psSolid);
    Canvas->Pen().SetWidth(1);
    Canvas->MoveTo(Rect.left, y);
    Canvas->LineTo(Rect.right, y);
}

void TGroupedVirtualStringTree::DrawFocusDots(TCanvas* Canvas, const RECT& Rect) {
    // Dots follow the parity of the canvas coordinates, not the distance from the corner. Right
    // and bottom are exclusive, hence the - 1 for the far edges.
    for (int x = Rect.left; x < Rect.right; ++x)
        if (x % 2 == 0) {
            Canvas->SetPixel(x, Rect.top, forms::clBlack);
            Canvas->SetPixel(x, Rect.bottom - 1, forms::clBlack);
        }
    for (int y = Rect.top; y < Rect.bottom; ++y)
        if (y % 2 == 0) {
            Canvas->SetPixel(Rect.left, y, forms::clBlack);
            Canvas->SetPixel(Rect.right - 1, y, forms::clBlack);
        }
}

std::wstring TGroupedVirtualStringTree::CutCellText(PVirtualNode Node, TColumnIndex Column) {
    // A group row draws its caption across the whole row: there is nothing cut to show.
    if (Level(Node) == 0 && FGroupOptions.Contains(goShowGroups))
        return {};
    return TVirtualStringTree::CutCellText(Node, Column);
}
