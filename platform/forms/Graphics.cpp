/*
 * Wraps GDI fonts, pens, brushes and device contexts so that attributes can change freely while
 * native handles are built only when asked for. A change that affects the native object moves the
 * old handle into a local and fires OnChange. The canvas owning the object answers by selecting
 * the DC's original object back, and the local deletes the handle on leaving, since an object must
 * not be deleted while a DC holds it. The next drawing call that needs the object selects a fresh
 * handle through RequireFont, RequirePen or RequireBrush.
 */
#include "Graphics.h"

#include <cwchar>

#include "Pictures.h"

namespace forms {

COLORREF ColorToRGB(TColor Color) {
    uint32_t Value = static_cast<uint32_t>(Color);
    // A top byte of FF marks a system colour and the low byte is its index: clWindow is
    // 0xFF000005, so GetSysColor(5) is asked.
    if ((Value & 0xFF000000u) == 0xFF000000u)
        return GetSysColor(static_cast<int>(Value & 0xFF));
    // Must come before the mask below, which would turn clNone (0x1FFFFFFF) into white.
    if (Color == clNone || Color == clDefault)
        return RGB(0, 0, 0);
    return Value & 0x00FFFFFFu;
}

namespace {
int ScreenPixelsPerInch() {
    TWindowDC DC;
    return GetDeviceCaps(DC.Handle(), LOGPIXELSY);
}
} // namespace

TFont::TFont() {
    FLogFont.lfHeight = -11;
    FLogFont.lfWeight = FW_NORMAL;
    FLogFont.lfCharSet = DEFAULT_CHARSET;
    FLogFont.lfOutPrecision = OUT_DEFAULT_PRECIS;
    FLogFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    FLogFont.lfQuality = DEFAULT_QUALITY;
    FLogFont.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    wcscpy_s(FLogFont.lfFaceName, L"MS Shell Dlg 2");
}

// Callers update FLogFont first, so a listener that asks for Handle() during OnChange gets a font
// matching the new attributes.
void TFont::Changed(UniqueFont NewHandle) {
    UniqueFont Old = std::move(FHandle);
    FHandle = std::move(NewHandle);
    if (OnChange)
        OnChange(this);
}

void TFont::SetName(const std::wstring& Value) {
    if (Value == FLogFont.lfFaceName)
        return;
    // Names longer than the 31 characters lfFaceName can hold are cut rather than rejected.
    wcsncpy_s(FLogFont.lfFaceName, Value.c_str(), _TRUNCATE);
    Changed();
}

void TFont::SetHeight(int Value) {
    if (Value == FLogFont.lfHeight)
        return;
    FLogFont.lfHeight = Value;
    Changed();
}

int TFont::Size() const {
    // At 96 pixels per inch a height of -11 gives 11 * 72 / 96 = 8.25, rounded to 8. A positive
    // cell height comes out as a negative size.
    return -MulDiv(FLogFont.lfHeight, 72, ScreenPixelsPerInch());
}

void TFont::SetSize(int Value) {
    // The minus sign asks for character height: 8 points at 96 pixels per inch is 10.67, stored as
    // -11.
    SetHeight(-MulDiv(Value, ScreenPixelsPerInch(), 72));
}

TFontStyles TFont::Style() const {
    TFontStyles S = 0;
    if (FLogFont.lfWeight >= FW_BOLD)
        S |= fsBold;
    if (FLogFont.lfItalic)
        S |= fsItalic;
    if (FLogFont.lfUnderline)
        S |= fsUnderline;
    if (FLogFont.lfStrikeOut)
        S |= fsStrikeOut;
    return S;
}

void TFont::SetStyle(TFontStyles Value) {
    // Style() reads any weight from FW_BOLD up as bold, so an adopted weight of 900 survives while
    // the style stays the same. Any differing style, even just italic, resets the weight to
    // FW_BOLD or FW_NORMAL.
    if (Value == Style())
        return;
    FLogFont.lfWeight = (Value & fsBold) ? FW_BOLD : FW_NORMAL;
    FLogFont.lfItalic = (Value & fsItalic) ? TRUE : FALSE;
    FLogFont.lfUnderline = (Value & fsUnderline) ? TRUE : FALSE;
    FLogFont.lfStrikeOut = (Value & fsStrikeOut) ? TRUE : FALSE;
    Changed();
}

void TFont::SetColor(TColor Value) {
    if (Value == FColor)
        return;
    FColor = Value;
    // The handle does not depend on the colour.
    if (OnChange)
        OnChange(this);
}

void TFont::SetCharset(BYTE Value) {
    if (Value == FLogFont.lfCharSet)
        return;
    FLogFont.lfCharSet = Value;
    Changed();
}

TFontPitch TFont::Pitch() const {
    switch (FLogFont.lfPitchAndFamily & 3) {
    case FIXED_PITCH:
        return fpFixed;
    case VARIABLE_PITCH:
        return fpVariable;
    default:
        return fpDefault;
    }
}

void TFont::SetPitch(TFontPitch Value) {
    BYTE Pitch = Value == fpFixed ? FIXED_PITCH : Value == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
    // The low two bits hold the pitch and the high bits the family, which is kept: 0x31 set to
    // fpVariable becomes 0x32.
    FLogFont.lfPitchAndFamily = static_cast<BYTE>((FLogFont.lfPitchAndFamily & ~3) | Pitch);
    Changed();
}

HFONT TFont::Handle() const {
    if (!FHandle)
        FHandle.reset(CreateFontIndirectW(&FLogFont));
    return FHandle.get();
}

void TFont::SetHandle(HFONT Value) {
    LOGFONTW Log{};
    // On this return the font is unchanged and Value still belongs to the caller.
    if (!Value || GetObjectW(Value, sizeof(Log), &Log) == 0)
        return;
    FLogFont = Log;
    Changed(UniqueFont(Value));
}

void TFont::Assign(const TFont& Source) {
    if (&Source == this)
        return;
    FLogFont = Source.FLogFont;
    FColor = Source.FColor;
    // The handle is not shared; this font builds its own from the copied attributes. OnChange is
    // not copied either, so the listener stays attached.
    Changed();
}

// Pitch, family, precision and quality are not compared, so fonts differing only there count as
// the same. Face names are compared case-sensitively.
bool TFont::SameAs(const TFont& Other) const {
    return FColor == Other.FColor && FLogFont.lfHeight == Other.FLogFont.lfHeight &&
           FLogFont.lfWeight == Other.FLogFont.lfWeight && FLogFont.lfItalic == Other.FLogFont.lfItalic &&
           FLogFont.lfUnderline == Other.FLogFont.lfUnderline &&
           FLogFont.lfStrikeOut == Other.FLogFont.lfStrikeOut &&
           FLogFont.lfCharSet == Other.FLogFont.lfCharSet &&
           wcscmp(FLogFont.lfFaceName, Other.FLogFont.lfFaceName) == 0;
}

void TPen::Changed() {
    UniquePen Old = std::move(FHandle);
    if (OnChange)
        OnChange(this);
}

void TPen::SetColor(TColor Value) {
    if (Value != FColor) {
        FColor = Value;
        Changed();
    }
}

void TPen::SetWidth(int Value) {
    if (Value != FWidth) {
        FWidth = Value;
        Changed();
    }
}

void TPen::SetStyle(TPenStyle Value) {
    if (Value != FStyle) {
        FStyle = Value;
        Changed();
    }
}

HPEN TPen::Handle() const {
    // The stock pen is returned without entering FHandle, which would otherwise try to delete it.
    if (FStyle == psClear)
        return static_cast<HPEN>(GetStockObject(NULL_PEN));
    if (!FHandle) {
        // Indexed by TPenStyle, so the order must follow the enum: psDot is 2 and picks PS_DOT.
        static const int Styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL};
        FHandle.reset(CreatePen(Styles[FStyle], FWidth, ColorToRGB(FColor)));
    }
    return FHandle.get();
}

void TPen::Assign(const TPen& Source) {
    FColor = Source.FColor;
    FWidth = Source.FWidth;
    FStyle = Source.FStyle;
    Changed();
}

void TBrush::Changed() {
    UniqueBrush Old = std::move(FHandle);
    if (OnChange)
        OnChange(this);
}

void TBrush::SetColor(TColor Value) {
    // The bsClear test lets an unchanged colour through, so a clear white brush given clWhite
    // still turns solid and notifies its canvas.
    if (Value != FColor || FStyle == bsClear) {
        FColor = Value;
        // Giving a brush a colour makes it solid again.
        FStyle = bsSolid;
        Changed();
    }
}

void TBrush::SetStyle(TBrushStyle Value) {
    if (Value != FStyle) {
        FStyle = Value;
        Changed();
    }
}

HBRUSH TBrush::Handle() const {
    if (FStyle == bsClear)
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    if (!FHandle)
        FHandle.reset(CreateSolidBrush(ColorToRGB(FColor)));
    return FHandle.get();
}

void TBrush::Assign(const TBrush& Source) {
    // The fields are copied directly because SetColor would turn a clear source solid.
    FColor = Source.FColor;
    FStyle = Source.FStyle;
    Changed();
}

TCanvas::TCanvas() {
    // Each handler puts the DC's own object back and clears the flag, so the next Require call
    // selects again. Assigning another OnChange to these members would remove that step.
    FFont.OnChange = [this](TObject*) {
        if (FFontSelected && FHandle) {
            SelectObject(FHandle, FOldFont);
            FFontSelected = false;
        }
    };
    FPen.OnChange = [this](TObject*) {
        if (FPenSelected && FHandle) {
            SelectObject(FHandle, FOldPen);
            FPenSelected = false;
        }
    };
    FBrush.OnChange = [this](TObject*) {
        if (FBrushSelected && FHandle) {
            SelectObject(FHandle, FOldBrush);
            FBrushSelected = false;
        }
    };
}

TCanvas::TCanvas(HDC DC) : TCanvas() {
    FHandle = DC;
}

TCanvas::~TCanvas() {
    // Runs before the font, pen and brush members delete their handles. The DC must still be
    // valid, so whatever owns it has to outlive the canvas.
    ReleaseObjects();
}

void TCanvas::ReleaseObjects() {
    if (!FHandle)
        return;
    if (FFontSelected)
        SelectObject(FHandle, FOldFont);
    if (FPenSelected)
        SelectObject(FHandle, FOldPen);
    if (FBrushSelected)
        SelectObject(FHandle, FOldBrush);
    // Only the objects are restored; text colour, background mode and background colour stay as
    // last set on the DC.
    FFontSelected = FPenSelected = FBrushSelected = false;
}

void TCanvas::SetHandle(HDC Value) {
    if (Value == FHandle)
        return;
    // The saved objects came from the old DC, so they must go back before FHandle changes.
    ReleaseObjects();
    FHandle = Value;
}

void TCanvas::RequireFont() {
    if (!FHandle)
        return;
    if (!FFontSelected) {
        FOldFont = SelectObject(FHandle, FFont.Handle());
        FFontSelected = true;
    }
    // Text colour belongs to the DC, not the font handle, so it is set on each call even when the
    // font is already selected.
    SetTextColor(FHandle, ColorToRGB(FFont.Color()));
}

void TCanvas::RequirePen() {
    if (FHandle && !FPenSelected) {
        FOldPen = SelectObject(FHandle, FPen.Handle());
        FPenSelected = true;
    }
}

void TCanvas::RequireBrush() {
    if (!FHandle)
        return;
    if (!FBrushSelected) {
        FOldBrush = SelectObject(FHandle, FBrush.Handle());
        FBrushSelected = true;
    }
    // Set on each call, since the mode decides whether text backgrounds and the gaps in dashed
    // lines are filled.
    if (FBrush.Style() == bsClear) {
        SetBkMode(FHandle, TRANSPARENT);
    } else {
        SetBkMode(FHandle, OPAQUE);
        SetBkColor(FHandle, ColorToRGB(FBrush.Color()));
    }
}

void TCanvas::FillRect(const RECT& Rect) {
    if (!FHandle || FBrush.Style() == bsClear)
        return;
    ::FillRect(FHandle, &Rect, FBrush.Handle());
}

void TCanvas::FrameRect(const RECT& Rect) {
    if (FHandle)
        ::FrameRect(FHandle, &Rect, FBrush.Handle());
}

void TCanvas::Rectangle(int Left, int Top, int Right, int Bottom) {
    RequirePen();
    RequireBrush();
    ::Rectangle(FHandle, Left, Top, Right, Bottom);
}

void TCanvas::RoundRect(int Left, int Top, int Right, int Bottom, int RX, int RY) {
    RequirePen();
    RequireBrush();
    ::RoundRect(FHandle, Left, Top, Right, Bottom, RX, RY);
}

void TCanvas::Ellipse(int Left, int Top, int Right, int Bottom) {
    RequirePen();
    RequireBrush();
    ::Ellipse(FHandle, Left, Top, Right, Bottom);
}

void TCanvas::MoveTo(int X, int Y) {
    // The position lives in the DC, not the canvas. LineTo starts there, moves it to its end point
    // and leaves that last pixel unpainted.
    MoveToEx(FHandle, X, Y, nullptr);
}

void TCanvas::LineTo(int X, int Y) {
    RequirePen();
    ::LineTo(FHandle, X, Y);
}

POINT TCanvas::PenPos() const {
    POINT P{};
    GetCurrentPositionEx(FHandle, &P);
    return P;
}

void TCanvas::TextOut(int X, int Y, const std::wstring& Text) {
    RequireFont();
    RequireBrush();
    ::TextOutW(FHandle, X, Y, Text.c_str(), static_cast<int>(Text.size()));
}

void TCanvas::TextRect(const RECT& Rect, int X, int Y, const std::wstring& Text) {
    RequireFont();
    RequireBrush();
    UINT Options = ETO_CLIPPED;
    // Fills the whole of Rect with the background colour RequireBrush has set, not just the area
    // behind the glyphs.
    if (FBrush.Style() != bsClear)
        Options |= ETO_OPAQUE;
    ::ExtTextOutW(FHandle, X, Y, Options, &Rect, Text.c_str(), static_cast<UINT>(Text.size()), nullptr);
}

int TCanvas::DrawText(const std::wstring& Text, RECT& Rect, UINT Format) {
    RequireFont();
    RequireBrush();
    return ::DrawTextW(FHandle, Text.c_str(), static_cast<int>(Text.size()), &Rect, Format);
}

SIZE TCanvas::TextExtent(const std::wstring& Text) {
    RequireFont();
    SIZE Size{};
    ::GetTextExtentPoint32W(FHandle, Text.c_str(), static_cast<int>(Text.size()), &Size);
    return Size;
}

TColor TCanvas::Pixels(int X, int Y) const {
    COLORREF C = ::GetPixel(FHandle, X, Y);
    // CLR_INVALID has all bits set and would otherwise pass for a system colour.
    return C == CLR_INVALID ? clNone : static_cast<TColor>(C);
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
    ::SetPixelV(FHandle, X, Y, ColorToRGB(Color));
}

void TCanvas::Draw(int X, int Y, TGraphic& Graphic) {
    if (Graphic.Empty())
        return;
    // Right and bottom are exclusive: X = 10 and a width of 32 give 42.
    Graphic.Draw(*this, RECT{X, Y, X + Graphic.Width(), Y + Graphic.Height()});
}

void TCanvas::StretchDraw(const RECT& Rect, TGraphic& Graphic) {
    if (!Graphic.Empty())
        Graphic.Draw(*this, Rect);
}

} // namespace forms
