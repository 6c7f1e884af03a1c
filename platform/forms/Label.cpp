#include "StdCtrls.h"

namespace forms {

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    FParentColor = true;
    FWidth = 65;
    FHeight = 17;
}

UINT TCustomLabel::DrawTextFlags() const {
    UINT Flags = DT_EXPANDTABS;
    switch (FAlignment) {
    case taRightJustify:
        Flags |= DT_RIGHT;
        break;
    case taCenter:
        Flags |= DT_CENTER;
        break;
    default:
        Flags |= DT_LEFT;
        break;
    }
    if (FWordWrap)
        Flags |= DT_WORDBREAK;
    if (!FShowAccelChar)
        Flags |= DT_NOPREFIX;
    return Flags;
}

void TCustomLabel::AdjustSize() {
    if (!FAutoSize)
        return;
    TWindowDC Screen;
    TCanvas Measure(Screen.Handle());
    Measure.Font().Assign(Font());
    std::wstring Text = Caption().empty() ? std::wstring(L" ") : Caption();
    RECT R{0, 0, FWordWrap ? FWidth : 0, 0};
    Measure.DrawText(Text, R, DrawTextFlags() | DT_CALCRECT);
    int W = Caption().empty() && !FWordWrap ? FWidth : R.right;
    int H = R.bottom;
    int X = FLeft;
    // A right-aligned label keeps its right edge, a centred one its middle.
    if (!FWordWrap && FAlignment == taRightJustify)
        X = FLeft + FWidth - W;
    else if (!FWordWrap && FAlignment == taCenter)
        X = FLeft + (FWidth - W) / 2;
    if (X != FLeft || W != FWidth || H != FHeight)
        SetBounds(X, FTop, W, H);
}

void TCustomLabel::Paint() {
    TCanvas& C = Canvas();
    RECT Client = ClientRect();
    if (!FTransparent) {
        C.Brush().SetColor(Color());
        C.FillRect(Client);
    }
    C.Brush().SetStyle(bsClear);
    std::wstring Text = Caption();
    UINT Flags = DrawTextFlags();
    RECT R = Client;
    if (FLayout != tlTop) {
        RECT Calc = Client;
        C.DrawText(Text, Calc, Flags | DT_CALCRECT);
        int TextHeight = Calc.bottom - Calc.top;
        int Free = (Client.bottom - Client.top) - TextHeight;
        R.top += FLayout == tlCenter ? Free / 2 : Free;
    }
    if (!Enabled()) {
        TColor Saved = C.Font().Color();
        C.Font().SetColor(clGrayText);
        C.DrawText(Text, R, Flags);
        C.Font().SetColor(Saved);
    } else {
        C.DrawText(Text, R, Flags);
    }
}

void TCustomLabel::TextChanged() {
    AdjustSize();
    Invalidate();
}

void TCustomLabel::FontChanged() { TGraphicControl::FontChanged(); }

void TCustomLabel::SetAutoSize(bool Value) {
    FAutoSize = Value;
    AdjustSize();
}

void TCustomLabel::SetWordWrap(bool Value) {
    FWordWrap = Value;
    AdjustSize();
    Invalidate();
}

void TCustomLabel::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
    FLayout = Value;
    Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
    FTransparent = Value;
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
    FShowAccelChar = Value;
    AdjustSize();
    Invalidate();
}

} // namespace forms
