#pragma once
#include "forms/ExtCtrls.h"
#include "forms/Pictures.h"

#include <cstdint>
#include <memory>
#include <string>

enum THeaderStyle : uint8_t { hsNone, hsDarkBlue, hsLightBlue, hsIntegrator };
enum THeaderBackgroundStyle : uint8_t { hbsNone, hbsStripes1, hbsStripes2, hbsLines, hbsCurves, hbsWaves };
enum THeaderTexture : uint8_t {
    htNone,
    htGeometric,
    htGrain,
    htGrid,
    htGrid2,
    htGrid3,
    htLines,
    htStripes,
    htPaper,
    htSquare,
    htDot,
    htMetal
};
enum THeaderSeparator : uint8_t { hspNone, hspShadow };

// A window header painted from the program's own pictures: a vertical gradient, a translucent pattern,
// an optional tiled texture and an optional shadow along the bottom edge, in that order. The panel's
// caption and bevels are never drawn.
class TMwHeader : public forms::TPanel {
  public:
    explicit TMwHeader(forms::TComponent* AOwner);
    ~TMwHeader() override;

    THeaderStyle Style() const { return FStyle; }
    void SetStyle(THeaderStyle Value);
    THeaderBackgroundStyle BackgroundStyle() const { return FBackgroundStyle; }
    void SetBackgroundStyle(THeaderBackgroundStyle Value);
    THeaderTexture HeaderTexture() const { return FHeaderTexture; }
    void SetHeaderTexture(THeaderTexture Value);
    THeaderSeparator HeaderSeparator() const { return FHeaderSeparator; }
    void SetHeaderSeparator(THeaderSeparator Value);

    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

    // The picture of resource type "MW_PICTURES" of that name; an empty picture for an empty name, or
    // when the resource is missing or cannot be decoded, so that a damaged picture costs its layer only.
    static std::unique_ptr<forms::TPngImage> LoadPicture(const std::wstring& Name);

    // Read-only views of the loaded layers.
    const forms::TPngImage& SeparatorImage() const { return *FSeparatorImage; }
    const forms::TBitmap& StyleBitmap() const { return *FStyleBitmap; }
    const forms::TPngImage& BackgroundImage() const { return *FBackgroundImage; }
    const forms::TPngImage& TextureImage() const { return *FTextureImage; }

  protected:
    void Paint() override;
    // Paint covers the whole client area; erasing first would only flicker.
    void EraseBackground(HDC DC) override;

  private:
    static std::unique_ptr<forms::TBitmap> LoadBitmap(const std::wstring& Name);

    std::unique_ptr<forms::TPngImage> FSeparatorImage;
    std::unique_ptr<forms::TBitmap> FStyleBitmap;
    std::unique_ptr<forms::TPngImage> FBackgroundImage;
    std::unique_ptr<forms::TPngImage> FTextureImage;
    THeaderStyle FStyle = hsNone;
    THeaderBackgroundStyle FBackgroundStyle = hbsNone;
    THeaderTexture FHeaderTexture = htNone;
    THeaderSeparator FHeaderSeparator = hspNone;
};
