/*
 * Paints a panel from the outside in: background, outer bevel, inner bevel, then the caption in
 * the rectangle that is left. The background colour is worked out anew at each paint by asking up
 * the chain of parents, and the setters just store a value and ask for a repaint.
 */
#include "ExtCtrls.h"

namespace forms {

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    FColor = clBtnFace;
    FWidth = 185;
    FHeight = 41;
}

// Climbs through panels that take their parent's background until one uses its own colour or the
// parent is no panel.
TColor TCustomPanel::BackgroundColor() const {
    if (!FParentBackground || !Parent())
        return Color();
    if (auto* Panel = dynamic_cast<const TCustomPanel*>(Parent()))
        return Panel->BackgroundColor();
    return Parent()->Color();
}

void TCustomPanel::EraseBackground(HDC DC) {
    RECT R = ClientRect();
    UniqueBrush Brush(CreateSolidBrush(ColorToRGB(BackgroundColor())));
    ::FillRect(DC, &R, Brush.get());
}

namespace {

// Shrinks R by a pixel on each side for the next bevel or the caption. bvSpace takes that pixel
// without drawing; bvNone takes nothing.
void DrawBevel(TCanvas& Canvas, RECT& R, TPanelBevel Bevel) {
    if (Bevel == bvNone)
        return;
    if (Bevel != bvSpace) {
        TColor TopLeft = Bevel == bvRaised ? clBtnHighlight : clBtnShadow;
        TColor BottomRight = Bevel == bvRaised ? clBtnShadow : clBtnHighlight;
        Canvas.Pen().SetStyle(psSolid);
        Canvas.Pen().SetWidth(1);
        Canvas.Pen().SetColor(TopLeft);
        Canvas.MoveTo(R.left, R.bottom - 1);
        Canvas.LineTo(R.left, R.top);
        Canvas.LineTo(R.right - 1, R.top);
        Canvas.Pen().SetColor(BottomRight);
        Canvas.LineTo(R.right - 1, R.bottom - 1);
        // A GDI line leaves out its end point, so it runs to R.left - 1 to colour the corner pixel
        // at R.left.
        Canvas.LineTo(R.left - 1, R.bottom - 1);
    }
    InflateRect(&R, -1, -1);
}

} // namespace

void TCustomPanel::Paint() {
    TCanvas& C = Canvas();
    RECT R = ClientRect();
    C.Brush().SetColor(BackgroundColor());
    C.FillRect(R);
    DrawBevel(C, R, FBevelOuter);
    DrawBevel(C, R, FBevelInner);
    if (FShowCaption && !Caption().empty()) {
        UINT Flags = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
        Flags |= FAlignment == taCenter ? DT_CENTER : FAlignment == taRightJustify ? DT_RIGHT : DT_LEFT;
        C.Brush().SetStyle(bsClear);
        C.DrawText(Caption(), R, Flags);
    }
}

void TCustomPanel::SetBevelOuter(TPanelBevel Value) {
    FBevelOuter = Value;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel Value) {
    FBevelInner = Value;
    Invalidate();
}

void TCustomPanel::SetParentBackground(bool Value) {
    FParentBackground = Value;
    Invalidate();
}

void TCustomPanel::SetShowCaption(bool Value) {
    FShowCaption = Value;
    Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    Invalidate();
}

} // namespace forms
