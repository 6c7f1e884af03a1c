/*
 * Loads pictures from bytes in memory and compares the pixels they give with known colours. A PNG
 * is blended over a filled canvas, a bitmap file is read pixel by pixel and then stretched, and
 * cut-off PNG bytes or a resource name that is not there must raise std::runtime_error. To test
 * drawing, a TCanvas draws on the device context of a TRendered, whose pixels are then read back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "FormsTestSupport.h"
#include "platform/forms/Pictures.h"

using namespace forms;

namespace {

// 2 x 1 RGBA: red at half alpha, opaque blue.
const unsigned char TwoPixelPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xF4,
    0x22, 0x7F, 0x8A, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8,
    0xCF, 0xC0, 0xD0, 0xC0, 0xC0, 0xF0, 0xFF, 0x3F, 0x00, 0x0D, 0x7E, 0x03, 0x7E, 0xEA, 0x1E,
    0x17, 0x21, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Allows a difference of 2 in each channel, since blending may round either way: 126 to 130 pass
// for 128.
void ExpectNear(COLORREF Actual, int R, int G, int B) {
    EXPECT_NEAR(GetRValue(Actual), R, 2);
    EXPECT_NEAR(GetGValue(Actual), G, 2);
    EXPECT_NEAR(GetBValue(Actual), B, 2);
}

// A bottom-up 24-bit bitmap file, 2 x 2, as a resource compiler would store it.
std::vector<uint8_t> TwoByTwoBmp() {
    // Two pixels of blue, green and red take 6 bytes; the two zeros after them pad the row to a
    // multiple of 4, as the format demands.
    const uint8_t Rows[2][8] = {{0, 0, 255, 255, 0, 0, 0, 0},      // bottom: red, blue
                                {0, 255, 0, 255, 255, 255, 0, 0}}; // top: green, white
    BITMAPFILEHEADER File{};
    BITMAPINFOHEADER Info{};
    File.bfType = 0x4D42;
    // The headers take 14 and 40 bytes, so the pixels begin at 54 and the file is 70 bytes long.
    File.bfOffBits = sizeof(File) + sizeof(Info);
    File.bfSize = File.bfOffBits + sizeof(Rows);
    Info.biSize = sizeof(Info);
    Info.biWidth = 2;
    Info.biHeight = 2;
    Info.biPlanes = 1;
    Info.biBitCount = 24;
    std::vector<uint8_t> Bytes(File.bfSize);
    std::memcpy(Bytes.data(), &File, sizeof(File));
    std::memcpy(Bytes.data() + sizeof(File), &Info, sizeof(Info));
    std::memcpy(Bytes.data() + File.bfOffBits, Rows, sizeof(Rows));
    return Bytes;
}

} // namespace

TEST(PngImage, LoadedFromBytesAndBlendedOverAColourByItsAlpha) {
    TPngImage Png;
    EXPECT_TRUE(Png.Empty());
    Png.LoadFromBytes(TwoPixelPng, sizeof(TwoPixelPng));
    ASSERT_EQ(Png.Width(), 2);
    ASSERT_EQ(Png.Height(), 1);

    TRendered Target(nullptr, 4, 4);
    TCanvas Canvas(Target.DC());
    Canvas.Brush().SetColor(RGB(0, 255, 0));
    Canvas.FillRect(RECT{0, 0, 4, 4});
    Canvas.Draw(1, 2, Png);
    // Half of the red's 255 and half of the green below it: about 128 and 127.
    ExpectNear(Target.Pixel(1, 2), 128, 127, 0);
    ExpectNear(Target.Pixel(2, 2), 0, 0, 255);
    // The pixels left of and above the picture keep the fill, so a drawing shifted by one would
    // show.
    ExpectNear(Target.Pixel(0, 2), 0, 255, 0);
    ExpectNear(Target.Pixel(1, 1), 0, 255, 0);
}

TEST(PngImage, DamagedBytesThrowAndLeaveThePictureEmpty) {
    TPngImage Png;
    EXPECT_THROW(Png.LoadFromBytes(TwoPixelPng, 20), std::runtime_error);
    EXPECT_TRUE(Png.Empty());
}

TEST(Bitmap, FileBytesLoadTopRowFirstWithPixelsReadable) {
    std::vector<uint8_t> Bytes = TwoByTwoBmp();
    TBitmap Bitmap;
    Bitmap.LoadFromStream(TMemoryStream(Bytes.data(), Bytes.size()));
    ASSERT_EQ(Bitmap.Width(), 2);
    ASSERT_EQ(Bitmap.Height(), 2);
    EXPECT_EQ(Bitmap.Canvas().Pixels(0, 0), static_cast<TColor>(RGB(0, 255, 0)));
    EXPECT_EQ(Bitmap.Canvas().Pixels(1, 0), static_cast<TColor>(RGB(255, 255, 255)));
    EXPECT_EQ(Bitmap.Canvas().Pixels(0, 1), static_cast<TColor>(RGB(255, 0, 0)));
    EXPECT_EQ(Bitmap.Canvas().Pixels(1, 1), static_cast<TColor>(RGB(0, 0, 255)));

    // Stretch-drawn over a wider area, each column keeps its colour.
    TRendered Target(nullptr, 8, 2);
    TCanvas Canvas(Target.DC());
    Canvas.StretchDraw(RECT{0, 0, 8, 2}, Bitmap);
    // Two columns over 8 pixels get 4 each: x 3 is the last of the left one and x 4 the first of
    // the right one, where colours would mix first.
    EXPECT_EQ(Target.Pixel(3, 0), RGB(0, 255, 0));
    EXPECT_EQ(Target.Pixel(4, 1), RGB(0, 0, 255));
}

TEST(ResourceStream, MissingResourceThrows) {
    EXPECT_THROW(TResourceStream(GetModuleHandleW(nullptr), L"NO_SUCH_PICTURE", L"MW_PICTURES"),
                 std::runtime_error);
}
