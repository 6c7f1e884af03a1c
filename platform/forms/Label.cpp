#include "StdCtrls.h"

#include "Handles.h"

#include <algorithm>

#include <oleacc.h>

namespace forms {

namespace {

// How far a single line of text really reaches when drawn: the rightmost painted column + 1, or
// Extent when nothing shows beyond it. Some renderers (Wine's, for one) draw glyphs a few pixels past
// the extent they report, which would cut the end off a label sized to that extent.
int DrawnWidth(const TFont& Font, const std::wstring& Text, UINT Flags, int Extent, int Height) {
    const int Width = Extent + Height; // room for an overhang of up to a line's height
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof Info.bmiHeader;
    Info.bmiHeader.biWidth = Width;
    Info.bmiHeader.biHeight = -Height;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    void* Bits = nullptr;
    UniqueMemoryDC DC(CreateCompatibleDC(nullptr));
    UniqueBitmap Bitmap(CreateDIBSection(DC.get(), &Info, DIB_RGB_COLORS, &Bits, nullptr, 0));
    if (!DC || !Bitmap || !Bits)
        return Extent;
    HGDIOBJ OldBitmap = SelectObject(DC.get(), Bitmap.get());
    HGDIOBJ OldFont = SelectObject(DC.get(), Font.Handle());
    SetBkMode(DC.get(), TRANSPARENT);
    SetTextColor(DC.get(), RGB(255, 255, 255));
    RECT R{0, 0, Width, Height};
    DrawTextW(DC.get(), Text.c_str(), static_cast<int>(Text.size()), &R,
              (Flags & ~(DT_RIGHT | DT_CENTER)) | DT_NOCLIP);
    GdiFlush();
    int Reach = Extent;
    const auto* Pixels = static_cast<const uint32_t*>(Bits);
    for (int y = 0; y < Height; ++y)
        for (int x = Width - 1; x >= Reach; --x)
            if (Pixels[y * Width + x] & 0xFFFFFF) {
                Reach = x + 1;
                break;
            }
    SelectObject(DC.get(), OldFont);
    SelectObject(DC.get(), OldBitmap);
    return Reach;
}

// Draws the underline of a single-line text whose glyphs start at Left and reach Reach pixels, in the
// canvas's font (which has no underline of its own) and colour, at the place and thickness its font
// gives. The system draws an underline only as far as the extent it reports, which can end short of the
// last glyph.
void DrawUnderline(TCanvas& Canvas, int Left, int Top, int Reach, TColor Color) {
    Canvas.RequireFont();
    HDC DC = Canvas.Handle();
    TEXTMETRICW Metrics{};
    GetTextMetricsW(DC, &Metrics);
    int Y = Top + Metrics.tmAscent + 1, Thickness = 1;
    OUTLINETEXTMETRICW Outline{};
    Outline.otmSize = sizeof Outline;
    if (GetOutlineTextMetricsW(DC, sizeof Outline, &Outline)) {
        Y = Top + Metrics.tmAscent - Outline.otmsUnderscorePosition;
        Thickness = std::max(1, static_cast<int>(Outline.otmsUnderscoreSize));
    }
    UniqueBrush Brush(CreateSolidBrush(ColorToRGB(Color)));
    RECT Line{Left, Y, Left + Reach, Y + Thickness};
    FillRect(DC, &Line, Brush.get());
}

} // namespace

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
    if (FPathEllipsis && !FWordWrap)
        Flags |= DT_PATH_ELLIPSIS;
    return Flags;
}

long TCustomLabel::AccessibleRole() const {
    return OnClick ? ROLE_SYSTEM_LINK : ROLE_SYSTEM_STATICTEXT;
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
    FOverhang = 0;
    if (!FWordWrap && !Caption().empty()) {
        const int Drawn = DrawnWidth(Measure.Font(), Text, DrawTextFlags(), W, H);
        FOverhang = Drawn - W;
        W = Drawn;
    }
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
    // The parent already clips the label to its bounds; DrawText's own clipping to the text's reported
    // extent would cut off glyphs that reach a little further.
    UINT Flags = DrawTextFlags() | DT_NOCLIP;
    RECT R = Client;
    if (FAlignment != taLeftJustify)
        R.right -= FOverhang;
    if (FLayout != tlTop) {
        RECT Calc = Client;
        C.DrawText(Text, Calc, Flags | DT_CALCRECT);
        int TextHeight = Calc.bottom - Calc.top;
        int Free = (Client.bottom - Client.top) - TextHeight;
        R.top += FLayout == tlCenter ? Free / 2 : Free;
    }
    const TColor TextColor = Enabled() ? C.Font().Color() : clGrayText;
    const TFontStyles Style = C.Font().Style();
    // A single line's underline is drawn here, under every glyph.
    const bool OwnUnderline = !FWordWrap && !Text.empty() && (Style & fsUnderline);
    if (OwnUnderline)
        C.Font().SetStyle(Style & ~fsUnderline);
    const TColor Saved = C.Font().Color();
    C.Font().SetColor(TextColor);
    C.DrawText(Text, R, Flags);
    if (OwnUnderline) {
        RECT Extent{0, 0, 0, 0};
        C.DrawText(Text, Extent, Flags | DT_CALCRECT);
        const int Width = Extent.right - Extent.left, Height = Extent.bottom - Extent.top;
        const int Reach = DrawnWidth(C.Font(), Text, Flags, Width, Height);
        int Left = R.left;
        if (FAlignment == taRightJustify)
            Left = R.right - Width;
        else if (FAlignment == taCenter)
            Left = R.left + (R.right - R.left - Width) / 2;
        DrawUnderline(C, Left, R.top, Reach, TextColor);
        C.Font().SetStyle(Style);
    }
    C.Font().SetColor(Saved);
}

void TCustomLabel::TextChanged() {
    AdjustSize();
    Invalidate();
}

void TCustomLabel::FontChanged() {
    TGraphicControl::FontChanged();
}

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

void TCustomLabel::SetPathEllipsis(bool Value) {
    FPathEllipsis = Value;
    Invalidate();
}

} // namespace forms
