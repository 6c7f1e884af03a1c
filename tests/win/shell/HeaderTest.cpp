/*
 * Checks TMwHeader, a panel painted in layers: a style gradient, a background picture, a texture
 * and a separator. Some tests compare the sizes of the loaded pictures with the property values;
 * others paint the header into a memory bitmap through TPaintedHeader and read single pixels. To
 * look at one layer, a pixel test first sets the others to their none value. The last test makes
 * allocations fail inside the setters and checks that value and picture still agree.
 */
#include "components/MwHeader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <utility>

#include "support/AllocationFaults.h"

namespace {

// The using declaration makes Paint callable from the tests, so a header can be painted straight
// into a bitmap without a window.
class TTestHeader : public TMwHeader {
  public:
    TTestHeader() : TMwHeader(nullptr) {}
    using TMwHeader::Paint;
};

// Paints a header into a 32-bit top-down bitmap and reads its pixels back.
class TPaintedHeader {
  public:
    TPaintedHeader(TTestHeader& Header, int Width, int Height) : FWidth(Width) {
        Header.SetBounds(0, 0, Width, Height);
        BITMAPINFO info{};
        // The negative height makes row 0 the top row. Pixels of 32 bits need no row padding, so
        // pixel X, Y is simply at index Y * Width + X.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), Width, -Height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        FBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        FPixels = static_cast<uint32_t*>(bits);
        for (int i = 0; i < Width * Height; ++i)
            FPixels[i] = 0x00FF00FF; // magenta: anything left of it was not painted
        FDC = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(FDC, FBitmap);
        Header.Canvas().SetHandle(FDC);
        Header.Paint();
        // The canvas borrows the device context for this one paint. Taking the handle away keeps
        // the header from holding a context that the destructor deletes.
        Header.Canvas().SetHandle(nullptr);
        // GDI may batch drawing calls, so they must be flushed before the pixels are read directly
        // from memory.
        GdiFlush();
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back in first.
        SelectObject(FDC, old);
    }
    ~TPaintedHeader() {
        DeleteDC(FDC);
        DeleteObject(FBitmap);
    }
    COLORREF Pixel(int X, int Y) const {
        // The bitmap stores 0x00RRGGBB while COLORREF has red in the lowest byte, so the channels
        // are taken apart and reordered: 0x003D7AC7 becomes RGB(61, 122, 199).
        uint32_t p = FPixels[Y * FWidth + X];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

  private:
    int FWidth;
    HBITMAP FBitmap;
    HDC FDC;
    uint32_t* FPixels;
};

// Sum of the three channels, from 0 for black to 765 for white.
int Brightness(COLORREF C) {
    return GetRValue(C) + GetGValue(C) + GetBValue(C);
}

TEST(MwHeader, CreatesWithDarkBlueStripesAndShadowLoaded) {
    TTestHeader header;
    EXPECT_EQ(header.Style(), hsDarkBlue);
    EXPECT_EQ(header.BackgroundStyle(), hbsStripes1);
    EXPECT_EQ(header.HeaderTexture(), htNone);
    EXPECT_EQ(header.HeaderSeparator(), hspShadow);
    EXPECT_EQ(header.StyleBitmap().Height(), 96);
    EXPECT_EQ(header.BackgroundImage().Width(), 1329);
    EXPECT_EQ(header.TextureImage().Width(), 0);
    EXPECT_EQ(header.SeparatorImage().Width(), 918);
}

// One header runs through all the values, so every step must also replace the picture of the step
// before. Style and background begin with their none value, which shows that a picture loaded by
// the constructor is dropped again.
TEST(MwHeader, EachValueLoadsItsPictureByName) {
    TTestHeader header;
    const std::pair<THeaderStyle, SIZE> styles[] = {
        {hsNone, {0, 0}}, {hsDarkBlue, {1, 96}}, {hsLightBlue, {6, 112}}, {hsIntegrator, {4, 98}}};
    for (auto [value, size] : styles) {
        header.SetStyle(value);
        EXPECT_EQ(header.StyleBitmap().Width(), size.cx) << value;
        EXPECT_EQ(header.StyleBitmap().Height(), size.cy) << value;
    }
    const std::pair<THeaderBackgroundStyle, SIZE> backgrounds[] = {
        {hbsNone, {0, 0}},      {hbsStripes1, {1329, 295}}, {hbsStripes2, {1329, 295}},
        {hbsLines, {879, 250}}, {hbsCurves, {920, 260}},    {hbsWaves, {1300, 214}}};
    for (auto [value, size] : backgrounds) {
        header.SetBackgroundStyle(value);
        EXPECT_EQ(header.BackgroundImage().Width(), size.cx) << value;
        EXPECT_EQ(header.BackgroundImage().Height(), size.cy) << value;
    }
    const std::pair<THeaderTexture, SIZE> textures[] = {
        {htNone, {0, 0}},      {htGeometric, {1920, 200}}, {htGrain, {64, 64}}, {htGrid, {64, 64}},
        {htGrid2, {56, 56}},   {htGrid3, {50, 50}},        {htLines, {64, 64}}, {htStripes, {64, 64}},
        {htPaper, {100, 100}}, {htSquare, {20, 20}},       {htDot, {8, 8}},     {htMetal, {8, 8}}};
    for (auto [value, size] : textures) {
        header.SetHeaderTexture(value);
        EXPECT_EQ(header.TextureImage().Width(), size.cx) << value;
        EXPECT_EQ(header.TextureImage().Height(), size.cy) << value;
    }
    header.SetHeaderSeparator(hspNone);
    EXPECT_EQ(header.SeparatorImage().Width(), 0);
    header.SetHeaderSeparator(hspShadow);
    EXPECT_EQ(header.SeparatorImage().Width(), 918);
}

// When no picture is found, LoadPicture still returns an object that can be asked for its width,
// not null.
TEST(MwHeader, AMissingPictureLeavesAnEmptyLayer) {
    EXPECT_EQ(TMwHeader::LoadPicture(L"NO_SUCH_PICTURE")->Width(), 0);
    EXPECT_EQ(TMwHeader::LoadPicture(L"")->Width(), 0);
}

TEST(MwHeader, TallPanelShowsTheGradientsTopColourAboveTheGradient) {
    TTestHeader header;
    header.SetBackgroundStyle(hbsNone);
    header.SetHeaderSeparator(hspNone);
    // The gradient is 96 rows high and sits at the bottom: 150 - 96 = 54, so rows 0 to 53 are
    // plain fill and row 54 is the gradient's first row. Both must show the top colour, without a
    // seam between 53 and 54.
    TPaintedHeader painted(header, 200, 150);
    for (int y : {0, 20, 53, 54})
        EXPECT_EQ(painted.Pixel(100, y), RGB(61, 122, 199)) << y;
    EXPECT_EQ(painted.Pixel(0, 149), RGB(13, 83, 154));
    EXPECT_EQ(painted.Pixel(199, 149), RGB(13, 83, 154));
    // Row 100 is gradient row 46, so its blue must lie strictly between 199 at the top and 154 at
    // the bottom.
    COLORREF middle = painted.Pixel(100, 100);
    EXPECT_LT(GetBValue(middle), 199);
    EXPECT_GT(GetBValue(middle), 154);
}

TEST(MwHeader, WithoutStyleItFillsWithThePanelColourAndNeverShowsTheCaption) {
    TTestHeader header;
    header.SetStyle(hsNone);
    header.SetBackgroundStyle(hbsNone);
    header.SetHeaderSeparator(hspNone);
    header.SetColor(RGB(0x33, 0x66, 0x99));
    header.SetCaption(L"Never drawn");
    // With all four layers off, one pixel of caption text would be enough to break the comparison
    // below.
    TPaintedHeader painted(header, 120, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(painted.Pixel(x, y), RGB(0x33, 0x66, 0x99)) << x << "," << y;
}

// The grid tiles carry one line along their top and left edges, so the lines show the tile size.
TEST(MwHeader, TexturesAreTiledFromTheTopLeftAtTheirOwnSize) {
    const std::pair<THeaderTexture, int> cases[] = {{htGrid2, 56}, {htGrid3, 50}};
    for (auto [texture, tile] : cases) {
        TTestHeader header;
        header.SetStyle(hsNone);
        header.SetBackgroundStyle(hbsNone);
        header.SetHeaderSeparator(hspNone);
        // On black, whatever brightness is found comes from the texture.
        header.SetColor(RGB(0, 0, 0));
        header.SetHeaderTexture(texture);
        // Row 7 and column 7 lie inside the first tile, clear of the lines that run along them, so
        // they meet just the crossing lines. For a tile of 56 these are columns 0, 56, 112, 168,
        // 224 and 280.
        TPaintedHeader painted(header, 300, 130);
        for (int x = 0; x < 300; ++x)
            EXPECT_EQ(Brightness(painted.Pixel(x, 7)) > 0, x % tile == 0) << tile << ": column " << x;
        for (int y = 0; y < 130; ++y)
            EXPECT_EQ(Brightness(painted.Pixel(7, y)) > 0, y % tile == 0) << tile << ": row " << y;
    }
}

TEST(MwHeader, ShadowIsBottomAlignedWithItsFirstHundredColumnsHidden) {
    TTestHeader header;
    header.SetStyle(hsNone);
    header.SetBackgroundStyle(hbsNone);
    header.SetColor(RGB(255, 255, 255));
    {
        TPaintedHeader painted(header, 1000, 65);
        // Drawn at the panel's left edge, the strip would have faded to almost nothing at column 0.
        EXPECT_LT(Brightness(painted.Pixel(0, 64)), 3 * 230);
        // The strip is symmetric about its middle column 458.5, which lands on panel column 358.5.
        for (int x : {0, 50, 200, 350})
            EXPECT_NEAR(Brightness(painted.Pixel(x, 64)), Brightness(painted.Pixel(717 - x, 64)), 3) << x;
        EXPECT_LT(Brightness(painted.Pixel(358, 64)), Brightness(painted.Pixel(0, 64)));
        // The strip is 918 columns wide and 100 of them are hidden, so it ends at column 817 and
        // the panel colour returns at 818.
        for (int x = 818; x < 1000; ++x)
            ASSERT_EQ(painted.Pixel(x, 64), RGB(255, 255, 255)) << x;
        // The strip is 12 rows high: 65 - 12 = 53, so row 52 is the last one above it.
        for (int x = 0; x < 1000; ++x)
            ASSERT_EQ(painted.Pixel(x, 52), RGB(255, 255, 255)) << x;
    }
    header.SetHeaderSeparator(hspNone);
    {
        TPaintedHeader painted(header, 1000, 65);
        EXPECT_EQ(painted.Pixel(359, 64), RGB(255, 255, 255));
    }
}

// Each allocation of a setter fails in turn: the layer keeps its old value and picture, or takes the new
// value with its picture or, as for a picture that cannot be loaded, an empty one; the panel still paints.
TEST(MwHeader, ASetterThatCannotMakeItsPictureLeavesAPictureThatAgreesWithItsValue) {
    const struct {
        const char* Name;
        std::function<void(TMwHeader&)> Set;
        // The picture's size and whether the layer holds the new value.
        std::function<std::pair<int, bool>(const TMwHeader&)> Layer;
        // Picture height for the style and width for the other layers, before and after a
        // successful set.
        int OldSize, NewSize;
    } Setters[] = {
        {"Style", [](TMwHeader& H) { H.SetStyle(hsLightBlue); },
         [](const TMwHeader& H) {
             return std::pair{H.StyleBitmap().Height(), H.Style() == hsLightBlue};
         },
         96, 112},
        {"BackgroundStyle", [](TMwHeader& H) { H.SetBackgroundStyle(hbsWaves); },
         [](const TMwHeader& H) {
             return std::pair{H.BackgroundImage().Width(), H.BackgroundStyle() == hbsWaves};
         },
         1329, 1300},
        {"HeaderTexture", [](TMwHeader& H) { H.SetHeaderTexture(htGrid2); },
         [](const TMwHeader& H) {
             return std::pair{H.TextureImage().Width(), H.HeaderTexture() == htGrid2};
         },
         0, 56},
        {"HeaderSeparator", [](TMwHeader& H) { H.SetHeaderSeparator(hspNone); },
         [](const TMwHeader& H) {
             return std::pair{H.SeparatorImage().Width(), H.HeaderSeparator() == hspNone};
         },
         918, 0},
    };
    for (const auto& Setter : Setters) {
        bool Failed = true;
        // N is the number of the allocation that fails. It grows until a run gets through without
        // reaching the failing one, which means that all the setter's allocations have had their
        // turn; 1000 merely bounds the loop.
        for (int64_t N = 1; Failed && N < 1000; ++N) {
            SCOPED_TRACE(std::string(Setter.Name) + ", allocation " + std::to_string(N) + " fails");
            // Built before the fault is armed, so that N counts the setter's allocations and not
            // the constructor's.
            TTestHeader Header;
            allocation_faults::FailNth(N);
            // The setter may let bad_alloc out or deal with it itself. Both are accepted, since
            // the state of the layer is what counts.
            try {
                Setter.Set(Header);
            } catch (const std::bad_alloc&) {
            }
            // The outcome is read first and the fault then switched off, because the checks and
            // the painting below may allocate too.
            Failed = allocation_faults::Failed();
            allocation_faults::FailNth(0);
            const auto [Size, New] = Setter.Layer(Header);
            // Size 0 with the new value is the empty layer left when the picture could not be
            // made. With the old value the old picture must still be there, for instance height 96
            // for the style.
            if (New) {
                EXPECT_TRUE(Size == Setter.NewSize || Size == 0) << Size;
            } else {
                EXPECT_EQ(Size, Setter.OldSize);
            }
            // A pixel that is still magenta means that no layer and no fill reached it.
            TPaintedHeader Painted(Header, 200, 65);
            EXPECT_NE(Painted.Pixel(10, 10), RGB(255, 0, 255)) << "not painted";
        }
        EXPECT_FALSE(Failed) << "stopped before a run in which no allocation failed";
    }
}

} // namespace
