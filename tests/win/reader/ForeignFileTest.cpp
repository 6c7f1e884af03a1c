// A cache file that Wine's own wininet writes, read as any other: it begins its own way, but its
// records make it an index.dat file all the same.
#include <gtest/gtest.h>

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <string>

#include "reader/IndexDatReading.h"
#include "reader/SpecialFolders.h"

namespace {

struct TFileShape : TIndexDatReading {
    bool Read = false, Header = false;
    uint32_t Records = 0;

  protected:
    void DoFileRead(const std::wstring&, bool IndexDatHeader, uint32_t RecordCount) override {
        Read = true;
        Header = IndexDatHeader;
        Records = RecordCount;
    }
};

std::wstring Environment(const wchar_t* Name) {
    wchar_t Value[4096];
    const DWORD Length = GetEnvironmentVariableW(Name, Value, 4096);
    return Length && Length < 4096 ? std::wstring(Value, Length) : std::wstring();
}

// Whether this runs in the Wine prefix the test scripts made for the tests (ORDANEL_TEST_PREFIX), whose
// account is nobody's: never on Windows, never in someone's own prefix.
bool InTheTestPrefix() {
    const bool UnderWine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    const std::wstring Made = Environment(L"ORDANEL_TEST_PREFIX");
    return UnderWine && !Made.empty() && Environment(L"WINEPREFIX") == Made;
}

TEST(ForeignFile, ACacheFileWineWroteHasRecordsAndItsAddress) {
    // The entry goes into the account's own cache: only that of the prefix made for the tests.
    if (!InTheTestPrefix())
        GTEST_SKIP() << "writes into the account's own cache: runs only in the prefix made for the tests";
    const wchar_t* const Address = L"http://wine-written.example/page.html";
    wchar_t File[MAX_PATH] = {};
    ASSERT_TRUE(CreateUrlCacheEntryW(Address, 0, L"html", File, 0)) << GetLastError();
    HANDLE H = CreateFileW(File, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(H, INVALID_HANDLE_VALUE);
    DWORD Written = 0;
    WriteFile(H, "<html></html>", 13, &Written, nullptr);
    CloseHandle(H);
    FILETIME Zero{};
    ASSERT_TRUE(
        CommitUrlCacheEntryW(Address, File, Zero, Zero, NORMAL_CACHE_ENTRY, nullptr, 0, nullptr, nullptr))
        << GetLastError();

    TFileShape Reading;
    Reading.ReadFolder(LookUpSpecialFolders().InternetCache + L"\\Content.IE5");
    ASSERT_TRUE(Reading.Read) << "no index.dat below Content.IE5";
    EXPECT_GT(Reading.Records, 0u) << "header read as the browser's: " << Reading.Header;
    const auto& Entries = Reading.Entries();
    EXPECT_TRUE(
        std::any_of(Entries.begin(), Entries.end(), [&](const TUrlEntry& E) { return E.Url == Address; }));
    DeleteUrlCacheEntryW(Address);
}

} // namespace
