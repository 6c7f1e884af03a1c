#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "Component.h"
#include "Handles.h"

namespace forms {

// $00BBGGRR (red in the low byte), or a system colour 0xFF0000nn with nn a COLOR_* index, which is
// looked up when the colour is used so it follows the user's scheme.
using TColor = int32_t;

constexpr TColor SystemColor(int Index) {
    return static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(Index));
}

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clScrollBar = SystemColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = SystemColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = SystemColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = SystemColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = SystemColor(COLOR_MENU);
constexpr TColor clWindow = SystemColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = SystemColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = SystemColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = SystemColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = SystemColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = SystemColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = SystemColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = SystemColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SystemColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SystemColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SystemColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SystemColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SystemColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = SystemColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = SystemColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = SystemColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = SystemColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = SystemColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = SystemColor(COLOR_INFOBK);
constexpr TColor clHotLight = SystemColor(COLOR_HOTLIGHT);

// clNone and clDefault resolve to black here; callers that give them a meaning test for them first.
COLORREF ColorToRGB(TColor Color);

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;
enum TFontPitch { fpDefault, fpVariable, fpFixed };

// A logical font. The handle is made on first use and remade after any change; a handle given with
// SetHandle is adopted (owned) together with the attributes it was made from.
class TFont : public TObject {
  public:
    TFont();
    ~TFont() override = default;
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    std::wstring Name() const { return FLogFont.lfFaceName; }
    void SetName(const std::wstring& Value);
    // Negative: character height in pixels; positive: cell height.
    int Height() const { return FLogFont.lfHeight; }
    void SetHeight(int Value);
    // Points at the screen's resolution.
    int Size() const;
    void SetSize(int Value);
    TFontStyles Style() const;
    void SetStyle(TFontStyles Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    BYTE Charset() const { return FLogFont.lfCharSet; }
    void SetCharset(BYTE Value);
    TFontPitch Pitch() const;
    void SetPitch(TFontPitch Value);

    HFONT Handle() const;
    void SetHandle(HFONT Value);
    const LOGFONTW& LogFont() const { return FLogFont; }
    void Assign(const TFont& Source);
    bool SameAs(const TFont& Other) const;

    TNotifyEvent OnChange;

  private:
    // Anyone holding the old handle (a DC, a window) lets go of it in OnChange; it is deleted afterwards.
    void Changed(UniqueFont NewHandle = UniqueFont());
    LOGFONTW FLogFont{};
    TColor FColor = clWindowText;
    mutable UniqueFont FHandle;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };

class TPen : public TObject {
  public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle Value);
    HPEN Handle() const;
    void Assign(const TPen& Source);
    TNotifyEvent OnChange;

  private:
    void Changed();
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    mutable UniquePen FHandle;
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush : public TObject {
  public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value);
    HBRUSH Handle() const;
    void Assign(const TBrush& Source);
    TNotifyEvent OnChange;

  private:
    void Changed();
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    mutable UniqueBrush FHandle;
};

class TGraphic;

// Drawing on a DC it does not own. Its pen, brush and font are selected into the DC when a drawing
// call needs them, and the DC's own objects are put back when the canvas lets go of the DC
// (SetHandle(nullptr) or destruction).
class TCanvas : public TObject {
  public:
    TCanvas();
    explicit TCanvas(HDC DC);
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    HDC Handle() const { return FHandle; }
    void SetHandle(HDC Value);
    bool HandleAllocated() const { return FHandle != nullptr; }

    TFont& Font() { return FFont; }
    TPen& Pen() { return FPen; }
    TBrush& Brush() { return FBrush; }

    void FillRect(const RECT& Rect);
    void FrameRect(const RECT& Rect);
    void Rectangle(int Left, int Top, int Right, int Bottom);
    void Rectangle(const RECT& Rect) { Rectangle(Rect.left, Rect.top, Rect.right, Rect.bottom); }
    void RoundRect(int Left, int Top, int Right, int Bottom, int RX, int RY);
    void Ellipse(int Left, int Top, int Right, int Bottom);
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    POINT PenPos() const;
    void TextOut(int X, int Y, const std::wstring& Text);
    // Text clipped to Rect, its top-left at X, Y.
    void TextRect(const RECT& Rect, int X, int Y, const std::wstring& Text);
    // DrawTextW with the canvas's font and colour; returns the height drawn (or measured with DT_CALCRECT).
    int DrawText(const std::wstring& Text, RECT& Rect, UINT Format);
    SIZE TextExtent(const std::wstring& Text);
    int TextWidth(const std::wstring& Text) { return TextExtent(Text).cx; }
    int TextHeight(const std::wstring& Text) { return TextExtent(Text).cy; }
    TColor Pixels(int X, int Y) const;
    void SetPixel(int X, int Y, TColor Color);
    void Draw(int X, int Y, TGraphic& Graphic);
    void StretchDraw(const RECT& Rect, TGraphic& Graphic);

    // Select the canvas's objects now (for callers that draw with raw GDI on Handle()).
    void RequireFont();
    void RequirePen();
    void RequireBrush();

  private:
    void ReleaseObjects();
    HDC FHandle = nullptr;
    TFont FFont;
    TPen FPen;
    TBrush FBrush;
    HGDIOBJ FOldFont = nullptr;
    HGDIOBJ FOldPen = nullptr;
    HGDIOBJ FOldBrush = nullptr;
    bool FFontSelected = false;
    bool FPenSelected = false;
    bool FBrushSelected = false;
};

} // namespace forms
