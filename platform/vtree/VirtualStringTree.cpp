#include "VirtualStringTree.h"

#include <algorithm>

#include "TreeAccessible.h"

namespace vtree {

TCustomVirtualStringTree::~TCustomVirtualStringTree() {
    if (FAccessible) {
        FAccessible->Disconnect();
        FAccessible->Release();
    }
}

LRESULT TCustomVirtualStringTree::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_GETOBJECT && static_cast<DWORD>(LParam) == static_cast<DWORD>(OBJID_CLIENT)) {
        if (!FAccessible)
            FAccessible = new TTreeAccessible(*this);
        return LresultFromObject(__uuidof(IAccessible), WParam, static_cast<IAccessible*>(FAccessible));
    }
    return TBaseVirtualTree::WndProc(Msg, WParam, LParam);
}

std::wstring TCustomVirtualStringTree::GetText(PVirtualNode Node, TColumnIndex Column) {
    std::wstring text = DefaultText;
    if (Node && Node != RootNode()) {
        InitNode(Node);
        DoGetText(Node, Column, ttNormal, text);
    }
    return text;
}

void TCustomVirtualStringTree::DoGetText(PVirtualNode Node, TColumnIndex Column, TVSTTextType TextType,
                                         std::wstring& Text) {
    if (OnGetText)
        OnGetText(this, Node, Column, TextType, Text);
}

int TCustomVirtualStringTree::ComputeNodeHeight(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column,
                                                std::wstring Text) {
    if (Text.empty())
        Text = GetText(Node, Column);
    int width = RowsClientWidth();
    if (const TVirtualTreeColumn* column = Header.Columns.Items(Column)) {
        width = column->Width;
    }
    RECT cell{0, 0, width, Node->NodeHeight};
    RECT content = ContentMarginRect(Canvas, Node, Column, cell);
    const LONG left = content.left + TextMargin;
    RECT r{left, 0, std::max<LONG>(left + 1, content.right - TextMargin), 0};
    Canvas->DrawText(Text.empty() ? std::wstring(L" ") : Text, r,
                     DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    return r.bottom - r.top;
}

std::wstring TCustomVirtualStringTree::AccessibleDescription(PVirtualNode Node) {
    std::wstring description;
    for (int column = 1; column < Header.Columns.Count(); ++column) {
        const std::wstring cell = GetText(Node, column);
        if (cell.empty())
            continue;
        if (!description.empty())
            description += L", ";
        description += Header.Columns.Items(column)->Text + L": " + cell;
    }
    if (OnGetAccessibleDescription)
        OnGetAccessibleDescription(this, Node, description);
    return description;
}

std::wstring TCustomVirtualStringTree::CutCellText(PVirtualNode Node, TColumnIndex Column) {
    // A single-line cell is cut when its text needs more room than the cell leaves it, as painting
    // draws it: the content rectangle less the text margins, in the tree's font.
    if (!Node || Node->States.Contains(vsMultiline) || !HandleAllocated())
        return {};
    std::wstring text = GetText(Node, Column);
    if (text.empty())
        return {};
    forms::TWindowDC screen(WindowHandle());
    TCanvas canvas(screen.Handle());
    canvas.Font().Assign(Font());
    const RECT content = ContentMarginRect(&canvas, Node, Column, CellRect(Node, Column, 0));
    if (canvas.TextWidth(text) <= content.right - content.left - 2 * TextMargin)
        return {};
    if (OnGetHintText)
        OnGetHintText(this, Node, Column, text);
    return text;
}

void TCustomVirtualStringTree::DoPaintNode(TVTPaintInfo& PaintInfo) {
    std::wstring text = GetText(PaintInfo.Node, PaintInfo.Column);
    if (text.empty())
        return;
    RECT r = PaintInfo.ContentRect;
    r.left += TextMargin;
    r.right -= TextMargin;
    TAlignment alignment = Alignment;
    if (const TVirtualTreeColumn* column = Header.Columns.Items(PaintInfo.Column))
        alignment = column->Alignment;
    UINT format = DT_NOPREFIX | DT_END_ELLIPSIS;
    if (PaintInfo.Node->States.Contains(vsMultiline))
        format |= DT_WORDBREAK | DT_EDITCONTROL;
    else
        format |= DT_SINGLELINE | DT_VCENTER;
    format |= alignment == taRightJustify ? DT_RIGHT : alignment == taCenter ? DT_CENTER : DT_LEFT;
    if (BiDiMode != bdLeftToRight)
        format |= DT_RTLREADING;
    if (OnPaintText)
        OnPaintText(this, *PaintInfo.Canvas, PaintInfo.Node, PaintInfo.Column);
    DoTextDrawing(PaintInfo, text, r, format);
}

void TCustomVirtualStringTree::DoTextDrawing(TVTPaintInfo& PaintInfo, const std::wstring& Text, RECT CellRect,
                                             UINT DrawFormat) {
    bool defaultDraw = true;
    if (OnDrawText)
        OnDrawText(this, PaintInfo.Canvas, PaintInfo.Node, PaintInfo.Column, Text, CellRect, defaultDraw);
    if (defaultDraw) {
        SetBkMode(PaintInfo.Canvas->Handle(), TRANSPARENT);
        PaintInfo.Canvas->DrawText(Text, CellRect, DrawFormat);
    }
}

} // namespace vtree
