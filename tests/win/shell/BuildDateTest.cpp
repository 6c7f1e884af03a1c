/*
 * Checks that GetFileBuildDate turns the time stamp in a program's image header into a day number
 * in UTC, and that it raises the system's error for a file that has none. The tests that read a
 * date patch a chosen stamp into a scratch copy of a probe program, so that the probe itself stays
 * as it is.
 */
#include "ShellTestFiles.h"

#include "forms/SysUtils.h"
#include "support/BuildDate.h"

#include <gtest/gtest.h>

namespace {

constexpr DWORD KnownStamp = 1390574456; // 24 January 2014, 14:40:56 UTC
// 25569 days lead up to 1970 and the stamp adds 16094 whole ones, which makes 41663. The 52856
// seconds left over are the fraction.
constexpr double KnownDate = 41663.0 + (14 * 3600 + 40 * 60 + 56) / 86400.0;

TEST(BuildDate, IsTheImageHeaderStampInUtc) {
    TScratchFolder folder;
    std::wstring copy = folder.Path() + L"stamped.exe";
    CopyFileOrThrow(ProbePath(L"probe_v4_0_0_51"), copy);
    PatchTimeDateStamp(copy, KnownStamp);
    // A billionth of a day is under a tenth of a millisecond, so a stamp one second off fails.
    EXPECT_NEAR(GetFileBuildDate(copy), KnownDate, 1e-9);
}

TEST(BuildDate, StampsAboveTwoToTheThirtyOneAreUnsigned) {
    TScratchFolder folder;
    std::wstring copy = folder.Path() + L"late.exe";
    CopyFileOrThrow(ProbePath(L"probe_v4_0_0_51"), copy);
    // Read as a signed number this would be -1, a second before 1970.
    PatchTimeDateStamp(copy, 0xFFFFFFFFu);
    // 7 February 2106, 06:28:15 UTC: day 75279 counted from 30 December 1899.
    EXPECT_NEAR(GetFileBuildDate(copy), 75279.0 + (6 * 3600 + 28 * 60 + 15) / 86400.0, 1e-9);
}

// A path the ANSI code page cannot express must be read like any other.
TEST(BuildDate, ReadsAFileInAFolderOutsideTheAnsiCodePage) {
    // Both the folder and the file have names beyond ASCII, so neither part of the path may be
    // narrowed on the way.
    TScratchFolder folder(L"-\u041F\u0440\u043E\u0431\u0430-\u8A66\u9A13");
    std::wstring copy = folder.Path() + L"\u0444\u0430\u0439\u043B.exe";
    CopyFileOrThrow(ProbePath(L"probe_v4_0_0_51"), copy);
    PatchTimeDateStamp(copy, KnownStamp);
    EXPECT_NEAR(GetFileBuildDate(copy), KnownDate, 1e-9);
}

// Gives the code of the error raised for Path. If none is raised, the test is marked as failed and
// 0 comes back.
DWORD ErrorCodeOf(const std::wstring& Path) {
    try {
        GetFileBuildDate(Path);
    } catch (const forms::EOSError& e) {
        EXPECT_STRNE(e.what(), "");
        return e.ErrorCode;
    }
    ADD_FAILURE() << "no error raised";
    return 0;
}

TEST(BuildDate, RaisesTheOperatingSystemErrorForFilesThatAreNoImage) {
    TScratchFolder folder;
    EXPECT_EQ(ErrorCodeOf(folder.Path() + L"missing.exe"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    WriteFileBytes(folder.Path() + L"empty.exe", "");
    EXPECT_EQ(ErrorCodeOf(folder.Path() + L"empty.exe"), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));

    // Long enough for a DOS header, but without its MZ mark.
    WriteFileBytes(folder.Path() + L"text.exe", std::string(200, 'x'));
    EXPECT_EQ(ErrorCodeOf(folder.Path() + L"text.exe"), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));

    // A DOS header whose new-header offset points past the end of the file.
    std::string dos(sizeof(IMAGE_DOS_HEADER), '\0');
    dos[0] = 'M';
    dos[1] = 'Z';
    // Positive, yet so near the top of a LONG that 16 more would overflow it.
    LONG beyond = 0x7FFFFFF0;
    memcpy(&dos[offsetof(IMAGE_DOS_HEADER, e_lfanew)], &beyond, sizeof beyond);
    WriteFileBytes(folder.Path() + L"truncated.exe", dos);
    EXPECT_EQ(ErrorCodeOf(folder.Path() + L"truncated.exe"), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));

    // A folder exists but does not open as a file, and the system's own refusal must come through
    // unchanged.
    EXPECT_EQ(ErrorCodeOf(folder.Path()), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

} // namespace
