// Runs natively and under Wine: both sides must turn stored text into the same UTF-16.
#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "reader/AnsiText.h"

namespace {

TEST(CodePages, DecodeStoredTextAlikeOnEverySystem) {
    const struct {
        uint32_t CodePage;
        std::string Stored;
        std::wstring Text;
    } Cases[] = {
        {1252, "caf\xE9 \x80", L"caf\u00E9 \u20AC"},
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", L"\u041F\u0440\u0438\u0432\u0435\u0442"},
        {932, "\x93\xFA\x96\x7B \xB1", L"\u65E5\u672C \uFF71"},
        {65001, "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9", L"\u65E5\u672C \u00E9"},
    };
    for (const auto& C : Cases) {
        EXPECT_TRUE(CanDecodeCodePage(C.CodePage)) << C.CodePage;
        EXPECT_EQ(AnsiToUtf16(C.Stored.data(), C.Stored.size(), C.CodePage), C.Text) << C.CodePage;
    }
    // UTF-16 is a valid code page but not text these files can hold; the others are no code page at all.
    for (const uint32_t CodePage : {0u, 1200u, 9999u, 42u})
        EXPECT_FALSE(CanDecodeCodePage(CodePage)) << CodePage;
}

#ifdef _WIN32
// Windows-1252 is decoded by a table of the program's own: every byte as the system decodes it, named
// and as the ANSI code page where that is 1252.
TEST(CodePages, Windows1252AsTheSystemDecodesIt) {
    std::string Every(256, '\0');
    for (int Byte = 0; Byte < 256; ++Byte)
        Every[static_cast<size_t>(Byte)] = static_cast<char>(Byte);
    for (const uint32_t CodePage : {1252u, 0u}) {
        if (CodePage == 0 && GetACP() != 1252)
            continue;
        std::wstring System(Every.size(), L'\0');
        ASSERT_EQ(MultiByteToWideChar(CodePage ? CodePage : CP_ACP, 0, Every.data(),
                                      static_cast<int>(Every.size()), System.data(),
                                      static_cast<int>(System.size())),
                  256);
        EXPECT_EQ(AnsiToUtf16(Every.data(), Every.size(), CodePage), System) << CodePage;
    }
}
#endif

} // namespace
