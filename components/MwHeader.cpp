#include "components/MwHeader.h"

#include <exception>
#include <utility>

namespace {

const wchar_t* const PictureType = L"MW_PICTURES";

const wchar_t* StyleResource(THeaderStyle Style) {
    switch (Style) {
    case hsDarkBlue:
        return L"MW_HEADER_BKGND_3";
    case hsLightBlue:
        return L"MW_HEADER_BKGND_2";
    case hsIntegrator:
        return L"MW_HEADER_BKGND_4";
    default:
        return L"";
    }
}

const wchar_t* BackgroundResource(THeaderBackgroundStyle Style) {
    switch (Style) {
    case hbsStripes1:
        return L"MW_HEADER_BACKGROUND_1";
    case hbsStripes2:
        return L"MW_HEADER_BACKGROUND_2";
    case hbsLines:
        return L"MW_HEADER_BACKGROUND_3";
    case hbsCurves:
        return L"MW_HEADER_BACKGROUND_4";
    case hbsWaves:
        return L"MW_HEADER_BACKGROUND_5";
    default:
        return L"";
    }
}

// By name, not by number: htGrid2 and htGrid3 use the tiles named GRID1 and GRID2.
const wchar_t* TextureResource(THeaderTexture Texture) {
    switch (Texture) {
    case htGeometric:
        return L"MW_HEADER_TEXTURE_GEOMETRIC";
    case htGrain:
        return L"MW_HEADER_TEXTURE_GRAIN";
    case htGrid:
        return L"MW_HEADER_TEXTURE_GRID";
    case htGrid2:
        return L"MW_HEADER_TEXTURE_GRID1";
    case htGrid3:
        return L"MW_HEADER_TEXTURE_GRID2";
    case htLines:
        return L"MW_HEADER_TEXTURE_LINES";
    case htStripes:
        return L"MW_HEADER_TEXTURE_STRIPES";
    case htPaper:
        return L"MW_HEADER_TEXTURE_PAPER";
    case htSquare:
        return L"MW_HEADER_TEXTURE_SQUARE";
    case htDot:
        return L"MW_HEADER_TEXTURE_DOT";
    case htMetal:
        return L"MW_HEADER_TEXTURE_METAL";
    default:
        return L"";
    }
}

const wchar_t* SeparatorResource(THeaderSeparator Separator) {
    return Separator == hspShadow ? L"MW_SHADOW_DIVIDER_1" : L"";
}

// Loads into a fresh picture; a picture that fails to load is replaced by an empty one rather than
// left half-made.
template <typename TPicture> std::unique_ptr<TPicture> LoadNamed(const std::wstring& Name) {
    auto picture = std::make_unique<TPicture>();
    if (Name.empty())
        return picture;
    try {
        forms::TResourceStream stream(GetModuleHandleW(nullptr), Name, PictureType);
        picture->LoadFromStream(stream);
    } catch (const std::exception&) {
        picture = std::make_unique<TPicture>();
    }
    return picture;
}

} // namespace

TMwHeader::TMwHeader(forms::TComponent* AOwner) : forms::TPanel(AOwner) {
    SetStyle(hsDarkBlue);
    SetBackgroundStyle(hbsStripes1);
    SetHeaderTexture(htNone);
    SetHeaderSeparator(hspShadow);
}

TMwHeader::~TMwHeader() {
    FSeparatorImage.reset();
    FStyleBitmap.reset();
    FBackgroundImage.reset();
    FTextureImage.reset();
}

std::unique_ptr<forms::TPngImage> TMwHeader::LoadPicture(const std::wstring& Name) {
    return LoadNamed<forms::TPngImage>(Name);
}

std::unique_ptr<forms::TBitmap> TMwHeader::LoadBitmap(const std::wstring& Name) {
    return LoadNamed<forms::TBitmap>(Name);
}

// Each setter makes its new picture before it lets go of the old one: when making it fails, the layer
// keeps its picture and its value, never an empty field.
void TMwHeader::SetStyle(THeaderStyle Value) {
    auto Picture = LoadBitmap(StyleResource(Value));
    FStyle = Value;
    FStyleBitmap = std::move(Picture);
    Repaint();
}

void TMwHeader::SetBackgroundStyle(THeaderBackgroundStyle Value) {
    auto Picture = LoadPicture(BackgroundResource(Value));
    FBackgroundStyle = Value;
    FBackgroundImage = std::move(Picture);
    Repaint();
}

void TMwHeader::SetHeaderTexture(THeaderTexture Value) {
    auto Picture = LoadPicture(TextureResource(Value));
    FHeaderTexture = Value;
    FTextureImage = std::move(Picture);
    Repaint();
}

void TMwHeader::SetHeaderSeparator(THeaderSeparator Value) {
    auto Picture = LoadPicture(SeparatorResource(Value));
    FHeaderSeparator = Value;
    FSeparatorImage = std::move(Picture);
    Repaint();
}

void TMwHeader::Paint() {
    forms::TCanvas& canvas = Canvas();
    const int width = Width();
    const int height = Height();
    const RECT client{0, 0, width, height};

    canvas.Pen().SetStyle(forms::psClear);
    canvas.Brush().SetStyle(forms::bsSolid);
    if (FStyleBitmap->Width() > 0) {
        // The gradient's top colour continues above it when the panel is taller than the gradient.
        canvas.Brush().SetColor(FStyleBitmap->Canvas().Pixels(0, 0));
        canvas.FillRect(client);
        canvas.StretchDraw({0, height - FStyleBitmap->Height(), width, height}, *FStyleBitmap);
    } else {
        canvas.Brush().SetColor(Color());
        canvas.FillRect(client);
    }

    if (FBackgroundImage->Width() > 0)
        canvas.Draw(0, height - FBackgroundImage->Height(), *FBackgroundImage);

    const int tileWidth = FTextureImage->Width();
    const int tileHeight = FTextureImage->Height();
    if (tileWidth > 0 && tileHeight > 0)
        for (int y = 0; y < height; y += tileHeight)
            for (int x = 0; x < width; x += tileWidth)
                canvas.Draw(x, y, *FTextureImage);

    // The strip's left end fades in too slowly for a window edge: its first 100 columns stay hidden.
    if (FSeparatorImage->Width() > 0)
        canvas.Draw(-100, height - FSeparatorImage->Height(), *FSeparatorImage);
}

void TMwHeader::EraseBackground(HDC DC) {
    (void)DC;
}

LRESULT TMwHeader::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_ERASEBKGND)
        return -1;
    return forms::TPanel::WndProc(Msg, WParam, LParam);
}
