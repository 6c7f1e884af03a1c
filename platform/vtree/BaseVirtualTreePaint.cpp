/*
 * Paints the visible rows, each drawn whole in a memory bitmap and then copied to the target,
 * which avoids flicker. PaintRows walks down from the scroll offset, has MeasureNode settle
 * heights not measured yet and calls PaintRow for the selection, the cells and the focus frame.
 * ContentRectOf works out where a cell's content starts; its sums must match the steps PaintRow
 * takes with x, as the two are separate code. FPaintCanvas is kept between paints and attached to
 * the memory context just while a row is measured or drawn.
 */
#include "BaseVirtualTree.h"
#include "TreeFont.h"

#include <algorithm>
#include <commctrl.h>

namespace vtree {

namespace {

// One column's slice of a row, already shifted by the horizontal scroll, so Left can be negative.
// Right is the first pixel past the cell.
struct TCell {
    TColumnIndex Column;
    int Position;
    int Left;
    int Right;
};

// With ETO_OPAQUE and no text, ExtTextOutW fills the rectangle with the background colour, so no
// brush is needed. The context keeps that background colour afterwards.
void FillSolid(HDC dc, const RECT& r, TColor color) {
    SetBkColor(dc, forms::ColorToRGB(color));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

} // namespace

TColumnIndex TBaseVirtualTree::MainColumn() const {
    if (Header.Columns.Count() == 0)
        return NoColumn;
    // The stored index may lie outside the existing columns: with three columns, 5 gives 2.
    return std::clamp(Header.MainColumn, 0, Header.Columns.Count() - 1);
}

// The canvas needs a device context for the handler to measure with. The node is initialised
// first, and the handler starts from the present height, which stays if it is left alone.
void TBaseVirtualTree::MeasureNode(TCanvas* Canvas, PVirtualNode Node) {
    InitNode(Node);
    int height = Node->NodeHeight;
    AssignKeepingHandle(Canvas->Font(), Font());
    DoMeasureItem(Canvas, Node, height);
    // Set even if the height stays the same, so the handler is not asked again at every paint.
    Node->States.Include(vsHeightMeasured);
    if (height != Node->NodeHeight)
        FNodes.SetNodeHeight(Node, static_cast<std::uint16_t>(std::clamp(height, 1, 0xFFFF)));
}

void TBaseVirtualTree::DoMeasureItem(TCanvas* TargetCanvas, PVirtualNode Node, int& NodeHeight) {
    if (OnMeasureItem)
        OnMeasureItem(this, TargetCanvas, Node, NodeHeight);
}

void TBaseVirtualTree::DoBeforeCellPaint(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column,
                                         TVTCellPaintMode CellPaintMode, RECT CellRect, RECT& ContentRect) {
    if (OnBeforeCellPaint)
        OnBeforeCellPaint(this, Canvas, Node, Column, CellPaintMode, CellRect, ContentRect);
}

void TBaseVirtualTree::DoPaintNode(TVTPaintInfo&) {}

void TBaseVirtualTree::DoAfterItemPaint(TCanvas* Canvas, PVirtualNode Node, const RECT& ItemRect) {
    if (OnAfterItemPaint)
        OnAfterItemPaint(this, Canvas, Node, ItemRect);
}

int TBaseVirtualTree::DoGetImageIndex(PVirtualNode Node, TVTImageKind Kind, TColumnIndex Column,
                                      bool& Ghosted, int& Index) {
    if (OnGetImageIndex)
        OnGetImageIndex(this, Node, Kind, Column, Ghosted, Index);
    return Index;
}

RECT TBaseVirtualTree::ContentRectOf(PVirtualNode Node, TColumnIndex Column, const RECT& CellRect) {
    RECT content = CellRect;
    if (Column != MainColumn())
        return content;
    // toShowRoot adds one step for the buttons of top-level nodes. With Indent 18 and Margin 4, a
    // node at level 2 starts at 3 * 18 + 4 = 58 pixels, or at 40 without toShowRoot.
    int levels =
        static_cast<int>(GetNodeLevel(Node)) + (TreeOptions.PaintOptions.Contains(toShowRoot) ? 1 : 0);
    content.left += levels * Indent + Margin;
    if (TreeOptions.MiscOptions.Contains(toCheckSupport) && Node->CheckType != ctNone)
        content.left += GetSystemMetrics(SM_CXMENUCHECK) + 2;
    if (Images && (OnGetImageIndex || OnGetImageIndexEx)) {
        bool ghosted = false;
        int index = -1;
        TCustomImageList* list = Images;
        // The Ex handler takes precedence and can name another list, so the width comes from list,
        // not Images. An index left at -1 takes no space.
        if (OnGetImageIndexEx)
            OnGetImageIndexEx(this, Node, ikNormal, Column, ghosted, index, list);
        else
            DoGetImageIndex(Node, ikNormal, Column, ghosted, index);
        if (index >= 0 && list)
            content.left += list->Width + 2;
    }
    return content;
}

// Runs the paint handler in cpmGetContentMargin mode, so its changes to the content area are known
// without painting the row.
RECT TBaseVirtualTree::ContentMarginRect(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column,
                                         const RECT& CellRect) {
    RECT content = ContentRectOf(Node, Column, CellRect);
    DoBeforeCellPaint(Canvas, Node, Column, cpmGetContentMargin, CellRect, content);
    return content;
}

void TBaseVirtualTree::PaintRow(TCanvas& Canvas, HDC dc, PVirtualNode Node, int Width, int RowHeight) {
    // Coordinates start at the bitmap's top left corner; the row's place on the screen matters
    // only to BitBlt in PaintRows.
    RECT row{0, 0, Width, RowHeight};
    Canvas.Brush().SetColor(Color());
    Canvas.Brush().SetStyle(forms::bsSolid);
    Canvas.FillRect(row);

    std::vector<TCell> cells;
    if (Header.Columns.Count() == 0) {
        // Its column is NoColumn, which MainColumn also returns here, so this one cell gets the
        // indent, button and image.
        cells.push_back({NoColumn, 0, -FOffsetX, std::max(Width, RowsClientWidth()) - FOffsetX});
    } else {
        for (TColumnIndex c : Header.Columns.PositionOrder()) {
            const TVirtualTreeColumn* column = Header.Columns.Items(c);
            cells.push_back(
                {c, column->Position, column->Left - FOffsetX, column->Left + column->Width - FOffsetX});
        }
    }
    const bool focusLook = FocusLookApplies();
    // toAlwaysHideSelection hides the selection in every case, toHideSelection only while the
    // focus look does not apply.
    const bool drawSelected = Node->States.Contains(vsSelected) &&
                              !TreeOptions.SelectionOptions.Contains(toDisableDrawSelection) &&
                              !TreeOptions.PaintOptions.Contains(toAlwaysHideSelection) &&
                              (focusLook || !TreeOptions.PaintOptions.Contains(toHideSelection));
    const bool fullRow = TreeOptions.SelectionOptions.Contains(toFullRowSelect);
    const TColumnIndex mainColumn = MainColumn();
    if (drawSelected && fullRow) {
        RECT band = row;
        // Relies on PositionOrder running from left to right. Columns that end at 250 in a row 400
        // wide give a band up to 250.
        if (!cells.empty()) {
            band.left = std::max<LONG>(0, cells.front().Left);
            band.right = std::min<LONG>(Width, cells.back().Right);
        }
        Canvas.Brush().SetColor(focusLook ? Colors.FocusedSelectionColor : Colors.UnfocusedSelectionColor);
        Canvas.Pen().SetColor(focusLook ? Colors.FocusedSelectionBorderColor
                                        : Colors.UnfocusedSelectionBorderColor);
        Canvas.Pen().SetWidth(1);
        Canvas.Pen().SetStyle(forms::psSolid);
        Canvas.RoundRect(band.left, band.top, band.right, band.bottom, SelectionCurveRadius,
                         SelectionCurveRadius);
    }

    for (const TCell& cell : cells) {
        if (cell.Right <= 0 || cell.Left >= Width)
            continue;
        RECT cellRect{cell.Left, 0, cell.Right, RowHeight};
        RECT content = ContentRectOf(Node, cell.Column, cellRect);
        DoBeforeCellPaint(&Canvas, Node, cell.Column, cpmPaint, cellRect, content);
        HRGN clip = CreateRectRgn(std::max<LONG>(0, cellRect.left), 0, std::min<LONG>(Width, cellRect.right),
                                  RowHeight);
        SelectClipRgn(dc, clip);
        // SelectClipRgn works with a copy, so the region can be deleted at once.
        DeleteObject(clip);

        if (cell.Column == mainColumn) {
            int x = cellRect.left + Margin + static_cast<int>(GetNodeLevel(Node)) * Indent;
            if (TreeOptions.PaintOptions.Contains(toShowRoot))
                x += Indent;
            // The button sits in the indent step left of x. A top-level node has such a step only
            // with toShowRoot.
            if (TreeOptions.PaintOptions.Contains(toShowButtons) && Node->ChildCount > 0 &&
                (GetNodeLevel(Node) > 0 || TreeOptions.PaintOptions.Contains(toShowRoot))) {
                // Centres the 9 pixel box in that step: with Indent 18 it starts 14 pixels left of
                // x.
                int bx = x - Indent + (Indent - 9) / 2;
                int by = (RowHeight - 9) / 2;
                RECT box{bx, by, bx + 9, by + 9};
                FillSolid(dc, box, clWindow);
                Canvas.Brush().SetColor(clGray);
                Canvas.FrameRect(box);
                Canvas.Pen().SetColor(clWindowText);
                Canvas.Pen().SetWidth(1);
                // LineTo leaves out its end point, so the stroke covers bx + 2 to bx + 6, the
                // middle of the box. The upright stroke makes it a plus on collapsed nodes.
                Canvas.MoveTo(bx + 2, by + 4);
                Canvas.LineTo(bx + 7, by + 4);
                if (!Node->States.Contains(vsExpanded)) {
                    Canvas.MoveTo(bx + 4, by + 2);
                    Canvas.LineTo(bx + 4, by + 7);
                }
            }
            if (TreeOptions.MiscOptions.Contains(toCheckSupport) && Node->CheckType != ctNone) {
                int size = GetSystemMetrics(SM_CXMENUCHECK);
                int cy = (RowHeight - size) / 2;
                RECT box{x, cy, x + size, cy + size};
                UINT state = Node->CheckType == ctRadioButton ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
                if (Node->CheckState == csCheckedNormal || Node->CheckState == csCheckedPressed)
                    state |= DFCS_CHECKED;
                // Replaces the flags built so far, since a three-state box is a separate button
                // kind for DrawFrameControl.
                if (Node->CheckState == csMixedNormal || Node->CheckState == csMixedPressed)
                    state = DFCS_BUTTON3STATE | DFCS_CHECKED;
                DrawFrameControl(dc, &box, DFC_BUTTON, state | DFCS_FLAT);
                x += size + 2;
            }
            // ContentRectOf has already asked for this image; the handler must answer alike both
            // times, or content and image do not line up.
            if (Images && Images->Handle && (OnGetImageIndex || OnGetImageIndexEx)) {
                bool ghosted = false;
                int index = -1;
                TCustomImageList* list = Images;
                if (OnGetImageIndexEx)
                    OnGetImageIndexEx(this, Node, ikNormal, cell.Column, ghosted, index, list);
                else
                    DoGetImageIndex(Node, ikNormal, cell.Column, ghosted, index);
                if (index >= 0 && list && list->Handle)
                    ImageList_Draw(list->Handle, index, dc, x, (RowHeight - list->Height) / 2,
                                   ILD_TRANSPARENT);
            }
        }
        // Without full row selection the mark starts at the content, so button, check box and
        // image stay unmarked.
        if (drawSelected && !fullRow && cell.Column == mainColumn) {
            RECT band{content.left, 0, cellRect.right, RowHeight};
            FillSolid(dc, band, focusLook ? Colors.FocusedSelectionColor : Colors.UnfocusedSelectionColor);
        }

        AssignKeepingHandle(Canvas.Font(), Font());
        if (drawSelected && focusLook && (fullRow || cell.Column == mainColumn))
            Canvas.Font().SetColor(Colors.SelectionTextColor);
        // A clear brush keeps text from filling its own background over the selection.
        Canvas.Brush().SetStyle(forms::bsClear);
        TVTPaintInfo info;
        info.Canvas = &Canvas;
        info.Node = Node;
        info.Column = cell.Column;
        info.Position = cell.Position;
        info.CellRect = cellRect;
        info.ContentRect = content;
        DoPaintNode(info);
        Canvas.Brush().SetStyle(forms::bsSolid);
        // Lifted before the focus frame, which can reach past this cell with full row selection.
        SelectClipRgn(dc, nullptr);

        if (cell.Column == mainColumn && Node == FFocusedNode && focusLook &&
            !TreeOptions.PaintOptions.Contains(toHideFocusRect)) {
            RECT frame{content.left, 0, fullRow ? std::min<LONG>(Width, cells.back().Right) : cellRect.right,
                       RowHeight};
            // The dots of DrawFocusRect depend on the text and background colours, so both are
            // fixed, whatever a handler left in the context.
            SetTextColor(dc, RGB(0, 0, 0));
            SetBkColor(dc, RGB(255, 255, 255));
            DrawFocusRect(dc, &frame);
        }
    }
    // Gives the item handler the plain row brush and font, not those of the last cell.
    Canvas.Brush().SetColor(Color());
    AssignKeepingHandle(Canvas.Font(), Font());
    DoAfterItemPaint(&Canvas, Node, row);
}

void TBaseVirtualTree::PaintRows(HDC dc, int width, int top, int height) {
    if (width <= 0 || height <= 0)
        return;
    forms::UniqueMemoryDC memory(CreateCompatibleDC(dc));
    forms::UniqueBitmap bitmap;
    int bitmapHeight = 0;
    TCanvas& canvas = FPaintCanvas;
    // Every paint starts with the pen a new canvas has; only the font handle is worth keeping.
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetStyle(forms::psSolid);
    // A bitmap must not be deleted while selected into a context, so the first one is put back
    // before each replacement and at the end.
    HGDIOBJ oldBitmap = nullptr;

    std::int64_t nodeTop = 0;
    PVirtualNode node = FNodes.NodeAtOffset(FOffsetY + top, nodeTop);
    // With FOffsetY 100, top 0 and a row starting at 90, y is -10 and the row's upper part falls
    // outside. Without a row, y is top and the fill at the end covers the whole strip.
    int y = node ? static_cast<int>(nodeTop - FOffsetY) : top;
    const std::int64_t totalBefore = FNodes.TotalHeight();
    while (node && y < top + height) {
        // Measured before NodeHeight is read. A new height moves only the rows below, which are
        // not drawn yet.
        if (!node->States.Contains(vsHeightMeasured)) {
            canvas.SetHandle(memory.get());
            MeasureNode(&canvas, node);
        }
        int rowHeight = node->NodeHeight;
        if (rowHeight > bitmapHeight) {
            canvas.SetHandle(nullptr);
            if (oldBitmap)
                SelectObject(memory.get(), oldBitmap);
            // Rows of 18 and 40 pixels share one bitmap 64 high; a row of 90 makes a new one.
            bitmapHeight = std::max(rowHeight, 64);
            bitmap.reset(CreateCompatibleBitmap(dc, width, bitmapHeight));
            oldBitmap = SelectObject(memory.get(), bitmap.get());
        }
        canvas.SetHandle(memory.get());
        PaintRow(canvas, memory.get(), node, width, rowHeight);
        canvas.SetHandle(nullptr);
        BitBlt(dc, 0, y, width, rowHeight, memory.get(), 0, 0, SRCCOPY);
        y += rowHeight;
        node = FNodes.NextVisible(node);
    }
    canvas.SetHandle(nullptr);
    if (oldBitmap)
        SelectObject(memory.get(), oldBitmap);
    if (y < top + height) {
        RECT rest{0, std::max(y, top), width, top + height};
        FillSolid(dc, rest, Color());
    }
    // Measuring may have changed the total height; the scroll bars are updated once, after the
    // loop, not per row.
    if (FNodes.TotalHeight() != totalBefore)
        UpdateScrollBars();
}

} // namespace vtree
