/*
 * Checks the resources linked into the running program by reading their raw bytes, without going
 * through the classes that display them. ResourceBytes copies a resource into a vector, and the
 * PNG and BMP tests then pick header fields out at fixed offsets, after asserting that enough
 * bytes are there. The cursor is loaded through the Windows API instead, and the version strings
 * are looked up with VerQueryValueW.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Returns an empty vector if the resource does not exist, so callers must check the size before
// they index. The locked memory belongs to the module and needs no release.
std::vector<uint8_t> ResourceBytes(const wchar_t* Name, const wchar_t* Type) {
    HRSRC info = FindResourceW(nullptr, Name, Type);
    if (!info)
        return {};
    auto data = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, info)));
    return std::vector<uint8_t>(data, data + SizeofResource(nullptr, info));
}

// PNG stores its numbers with the highest byte first: 00 00 05 31 gives 5 * 256 + 49 = 1329. The
// first byte is widened to unsigned because shifting it by 24 could reach the sign bit of an int.
uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

struct TPictureCase {
    const wchar_t* Name;
    int Width, Height;
};

TEST(Resources, PngPicturesHaveTheirSizesAndCarryEightBitRgba) {
    const TPictureCase cases[] = {
        {L"MW_HEADER_BACKGROUND_1", 1329, 295},
        {L"MW_HEADER_BACKGROUND_2", 1329, 295},
        {L"MW_HEADER_BACKGROUND_3", 879, 250},
        {L"MW_HEADER_BACKGROUND_4", 920, 260},
        {L"MW_HEADER_BACKGROUND_5", 1300, 214},
        {L"MW_HEADER_TEXTURE_GEOMETRIC", 1920, 200},
        {L"MW_HEADER_TEXTURE_GRAIN", 64, 64},
        {L"MW_HEADER_TEXTURE_GRID", 64, 64},
        {L"MW_HEADER_TEXTURE_GRID1", 56, 56},
        {L"MW_HEADER_TEXTURE_GRID2", 50, 50},
        {L"MW_HEADER_TEXTURE_LINES", 64, 64},
        {L"MW_HEADER_TEXTURE_STRIPES", 64, 64},
        {L"MW_HEADER_TEXTURE_PAPER", 100, 100},
        {L"MW_HEADER_TEXTURE_SQUARE", 20, 20},
        {L"MW_HEADER_TEXTURE_DOT", 8, 8},
        {L"MW_HEADER_TEXTURE_METAL", 8, 8},
        {L"MW_SHADOW_DIVIDER_1", 918, 12},
        {L"MW_LOGO_HEADER", 124, 33},
        {L"MW_LOGO_ABOUT", 148, 39},
        {L"ORDANEL_ICON_64", 64, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.Name, c.Name + wcslen(c.Name)));
        std::vector<uint8_t> png = ResourceBytes(c.Name, L"MW_PICTURES");
        // 33 bytes are the 8-byte signature and the whole IHDR chunk: length 4, type 4, data 13
        // and checksum 4. The reads below stay within them.
        ASSERT_GE(png.size(), 33u);
        EXPECT_EQ(memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
        EXPECT_EQ(memcmp(png.data() + 12, "IHDR", 4), 0);
        EXPECT_EQ(BigEndian32(png.data() + 16), uint32_t(c.Width));
        EXPECT_EQ(BigEndian32(png.data() + 20), uint32_t(c.Height));
        // Byte 24 is the bit depth and byte 25 the colour type, where 6 means RGB with alpha.
        EXPECT_EQ(png[24], 8);
        EXPECT_EQ(png[25], 6);
    }
}

struct TGradientCase {
    const wchar_t* Name;
    int Width, Height;
    COLORREF Top, Bottom;
};

// Reads one pixel of a 24-bit bottom-up bitmap, with Y counted from the top. The start of the
// pixels is stored at byte 10, which is not aligned for a 32-bit read, hence memcpy.
COLORREF BmpPixel(const std::vector<uint8_t>& Bmp, int Width, int Height, int X, int Y) {
    uint32_t offset;
    memcpy(&offset, Bmp.data() + 10, 4);
    // Rows are padded to a multiple of four bytes: width 1 takes 4 bytes, width 6 takes 20 and
    // width 4 takes 12.
    int stride = (Width * 3 + 3) & ~3;
    // The bottom row is stored first, so Y = 0 of a 96-row picture is stored row 95. The bytes of
    // a pixel run blue, green, red.
    const uint8_t* p = Bmp.data() + offset + (Height - 1 - Y) * stride + X * 3;
    return RGB(p[2], p[1], p[0]);
}

TEST(Resources, GradientsAreUncompressedBottomUpBitmapsFromTheirTopToTheirBottomColour) {
    const TGradientCase cases[] = {
        {L"MW_HEADER_BKGND_3", 1, 96, RGB(61, 122, 199), RGB(13, 83, 154)},
        {L"MW_HEADER_BKGND_2", 6, 112, RGB(250, 250, 251), RGB(225, 235, 247)},
        {L"MW_HEADER_BKGND_4", 4, 98, RGB(25, 93, 163), RGB(22, 87, 155)},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bmp = ResourceBytes(c.Name, L"MW_PICTURES");
        // 54 bytes are the 14-byte file header and the 40-byte BITMAPINFOHEADER that follows it.
        ASSERT_GE(bmp.size(), 54u);
        BITMAPINFOHEADER info;
        memcpy(&info, bmp.data() + 14, sizeof info);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(info.biSize, 40u);
        EXPECT_EQ(info.biWidth, c.Width);
        // A positive height marks the rows as bottom-up, which BmpPixel relies on.
        EXPECT_EQ(info.biHeight, c.Height);
        EXPECT_EQ(info.biBitCount, 24);
        EXPECT_EQ(info.biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_EQ(BmpPixel(bmp, c.Width, c.Height, 0, 0), c.Top);
        EXPECT_EQ(BmpPixel(bmp, c.Width, c.Height, c.Width - 1, c.Height - 1), c.Bottom);
    }
}

TEST(Resources, LinkCursorIsAMonochromeThirtyTwoPixelHandWithItsHotSpotTopLeft) {
    HCURSOR cursor = LoadCursorW(GetModuleHandleW(nullptr), L"AUTOURLLABELCURSOR");
    ASSERT_NE(cursor, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 0u);
    EXPECT_EQ(info.yHotspot, 0u);
    // Without a colour bitmap the mask holds two 32-row halves, the AND mask above the XOR mask,
    // which is why its height is 64.
    EXPECT_EQ(info.hbmColor, nullptr);
    BITMAP mask{};
    GetObjectW(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, 32);
    EXPECT_EQ(mask.bmHeight, 64);
    // GetIconInfo creates new bitmaps for the caller, who has to delete them.
    DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    DestroyCursor(cursor);
}

TEST(Resources, ProgramCarriesItsIconManifestAndVersion) {
    EXPECT_NE(FindResourceW(nullptr, L"MAINICON", RT_GROUP_ICON), nullptr);
    std::vector<uint8_t> manifest = ResourceBytes(MAKEINTRESOURCEW(1), RT_MANIFEST);
    std::string text(manifest.begin(), manifest.end());
    EXPECT_NE(text.find("asInvoker"), std::string::npos);
    EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(text.find("35138b9a-5d96-4fbd-8e2d-a2440225f93a"), std::string::npos);

    std::vector<uint8_t> version = ResourceBytes(MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    ASSERT_FALSE(version.empty());
    void* value = nullptr;
    UINT length = 0;
    // The value returned points into the version vector, which must therefore outlive the
    // comparisons.
    ASSERT_TRUE(VerQueryValueW(version.data(), L"\\StringFileInfo\\040904B0\\CompanyName", &value, &length));
    EXPECT_STREQ(static_cast<wchar_t*>(value), L"Merrowind Software");
    ASSERT_TRUE(VerQueryValueW(version.data(), L"\\StringFileInfo\\040904B0\\ProductName", &value, &length));
    EXPECT_STREQ(static_cast<wchar_t*>(value), L"Ordanel");
}

} // namespace
