/*
 * Draws a bevel as pairs of one-pixel lines, one in the shadow colour and one in the highlight
 * colour, whose order makes the shape look sunken or raised. Setting the shape or style only
 * stores it and invalidates the control; Paint() works out the lines from the current size.
 */
#include "ExtCtrls.h"

namespace forms {

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    FWidth = 50;
    FHeight = 50;
}

void TBevel::SetShape(TBevelShape Value) {
    FShape = Value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
    FStyle = Value;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas& C = Canvas();
    TColor First = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor Second = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
    int W = Width(), H = Height();
    C.Pen().SetWidth(1);
    C.Pen().SetStyle(psSolid);
    auto Line = [&C](TColor Color, int X1, int Y1, int X2, int Y2) {
        C.Pen().SetColor(Color);
        C.MoveTo(X1, Y1);
        C.LineTo(X2, Y2);
    };
    // Right and bottom are exclusive: for a box of 50 by 50 the right edge is drawn at x = 49 and
    // the bottom one at y = 49.
    auto Box = [&](int L, int T, int R, int B, TColor TopLeft, TColor BottomRight) {
        Line(TopLeft, L, B - 1, L, T);
        Line(TopLeft, L, T, R, T);
        Line(BottomRight, R - 1, T, R - 1, B);
        Line(BottomRight, L, B - 1, R, B - 1);
    };
    switch (FShape) {
    case bsBox:
        Box(0, 0, W, H, First, Second);
        break;
    // Two single-coloured boxes, the second shifted by one pixel right and down, look like a
    // groove or a ridge. At 50 by 50 they cover 0 to 48 and 1 to 49.
    case bsFrame:
        Box(0, 0, W - 1, H - 1, First, First);
        Box(1, 1, W, H, Second, Second);
        break;
    case bsTopLine:
        Line(First, 0, 0, W, 0);
        Line(Second, 0, 1, W, 1);
        break;
    // With a height of 50 the lines lie in rows 48 and 49, the last two inside the control.
    case bsBottomLine:
        Line(First, 0, H - 2, W, H - 2);
        Line(Second, 0, H - 1, W, H - 1);
        break;
    case bsLeftLine:
        Line(First, 0, 0, 0, H);
        Line(Second, 1, 0, 1, H);
        break;
    case bsRightLine:
        Line(First, W - 2, 0, W - 2, H);
        Line(Second, W - 1, 0, W - 1, H);
        break;
    case bsSpacer:
        break;
    }
}

} // namespace forms
