/*
 * Checks the About box: its version label, links, pictures and fonts, and what a click on the logo
 * opens. The expected label is put together from a version text and the link day of the running
 * test program, which LinkDay works out with Windows calls alone, so that a mistake in the
 * program's own date code cannot hide in both. Month names come from the user's regional settings,
 * so the tests hold in any language.
 */
#include "ShellCapture.h"
#include "ShellTestFiles.h"

#include "app/WebPage.h"
#include "app/frmAbout.h"
#include "support/BuildDate.h"

#include <gtest/gtest.h>

namespace {

// The full name of a month in the user's language, as the regional settings give it.
std::wstring MonthName(int Month) {
    // The constants for the month names follow one another, so 9 for September gives
    // LOCALE_SMONTHNAME9. If the call fails, the name stays empty.
    wchar_t Name[80] = L"";
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + Month - 1, Name, 80);
    return Name;
}

// In whatever language the user's month names are: the month's full name, the day, a comma, the year.
TEST(AboutDate, IsTheLongMonthNameTheDayAndTheYear) {
    // Dates are days counted from 30 December 1899, with the time of day as the fraction: 2.0 is 1
    // January 1900 and 25569 is 1 January 1970. 36585.999 is still 29 February, as the fraction is
    // cut off and not rounded up.
    const struct {
        double Date;
        int Month;
        const wchar_t* DayAndYear;
    } Cases[] = {
        {41663.6117, 1, L" 24, 2014"}, {36585.0, 2, L" 29, 2000"},  {36585.999, 2, L" 29, 2000"},
        {2.0, 1, L" 1, 1900"},         {25569.0, 1, L" 1, 1970"},   {73050.5, 12, L" 31, 2099"},
        {41912.0, 9, L" 30, 2014"},    {41820.25, 6, L" 30, 2014"},
    };
    for (const auto& C : Cases) {
        ASSERT_FALSE(MonthName(C.Month).empty());
        EXPECT_EQ(FormatLongBuildDate(C.Date), MonthName(C.Month) + C.DayAndYear) << C.Date;
    }
}

// The day this test program was linked, read from its image header by the system's own calendar
// routines, not by the program's.
std::wstring LinkDay() {
    // The module handle of the running program is the address of its image in memory, where the
    // DOS header leads to the NT headers.
    const auto* Image = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
    const auto* Dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(Image);
    const auto* Nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(Image + Dos->e_lfanew);
    // The stamp counts seconds from 1970, a FILETIME steps of 100 nanoseconds from 1601. The years
    // between are 11644473600 seconds, and a second has 10000000 steps. The sum is done in 64
    // bits, as it would not fit in 32.
    const ULONGLONG Ticks = (ULONGLONG{Nt->FileHeader.TimeDateStamp} + 11644473600ull) * 10000000ull;
    const FILETIME Time{static_cast<DWORD>(Ticks), static_cast<DWORD>(Ticks >> 32)};
    SYSTEMTIME Day{};
    FileTimeToSystemTime(&Time, &Day);
    return MonthName(Day.wMonth) + L" " + std::to_wstring(Day.wDay) + L", " + std::to_wstring(Day.wYear);
}

// For version 4.00c, linked on 24 January 2014, English settings give "Version 4.00c (January 24,
// 2014)".
std::wstring ExpectedVersionLabel(const std::wstring& Version) {
    return L"Version " + Version + L" (" + LinkDay() + L")";
}

TEST(About, ShowsVersionWithBuildLetterAndTheProgramsBuildDate) {
    TAbout about(nullptr);
    EXPECT_EQ(about.lblVersion->Caption(), ExpectedVersionLabel(L"4.00c"));
    EXPECT_EQ(about.Caption(), L"About");
    EXPECT_EQ(about.ClientWidth(), 515);
    EXPECT_EQ(about.ClientHeight(), 396);
    EXPECT_EQ(about.lblURL->URL(), WebSiteAddress);
    EXPECT_EQ(about.AutoURLLabel1->URL(), std::wstring(WebSiteAddress) + L"/support");
    EXPECT_EQ(about.AutoURLLabel2->URL(), std::wstring(WebSiteAddress) + L"/download/");
    EXPECT_EQ(about.AutoURLLabel2->Caption(), L"Download Sweepstead and protect your privacy today!");
    EXPECT_EQ(about.btnOK->ModalResult, forms::mrOk);
    EXPECT_TRUE(about.btnOK->Cancel);
    EXPECT_EQ(about.Image2->Picture()->Width(), 148);
    EXPECT_EQ(about.ImageProgramIcon->Picture()->Width(), 64);
    // The product name keeps its weight and height and takes the dialog font's face.
    EXPECT_EQ(about.Label3->Font().Name(), about.Font().Name());
    EXPECT_EQ(about.Label3->Font().Height(), -16);
    EXPECT_EQ(about.Label3->Font().Style(), static_cast<forms::TFontStyles>(forms::fsBold));
    EXPECT_EQ(about.lblURL->Font().Name(), about.Font().Name());
    EXPECT_EQ(about.lblURL->Font().Color(), forms::clBlue);
}

TEST(About, VersionExeGivesTheVersionButNotTheDate) {
    // The file must lie beside the test program before the box is made. Left there, it would also
    // change the label the test above expects.
    std::wstring versionExe = TestProgramFolder() + L"version.exe";
    CopyFileOrThrow(ProbePath(L"probe_v4_0_0_50"), versionExe);
    TScopedPath remove(versionExe);
    TAbout about(nullptr);
    // No build letter now, but the date is still that of the running program and not of
    // version.exe.
    EXPECT_EQ(about.lblVersion->Caption(), ExpectedVersionLabel(L"4.00"));
}

TEST(About, LogoOpensWhateverAddressTheWebLinkHolds) {
    TAbout about(nullptr);
    TShellCapture shell;
    about.Image2Click(about.Image2);
    // Changed between two clicks: the second must open the new address, so the logo has to read
    // the link when it is clicked.
    about.lblURL->SetURL(L"http://elsewhere.example/");
    about.Image2Click(about.Image2);
    // Fatal, because the lines below index both calls.
    ASSERT_EQ(shell.Calls.size(), 2u);
    EXPECT_EQ(shell.Calls[0].File, WebSiteAddress);
    EXPECT_EQ(shell.Calls[1].File, L"http://elsewhere.example/");
    EXPECT_EQ(shell.Calls[1].Owner, about.Handle());
    EXPECT_EQ(shell.Calls[1].Verb, L"open");
    EXPECT_FALSE(shell.Calls[1].HasParameters);
    EXPECT_EQ(shell.Calls[1].Show, SW_SHOW);
}

} // namespace
