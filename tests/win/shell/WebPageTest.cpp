/*
 * Checks which program is taken from the http open command and what OpenWebPage then asks the
 * shell to start. Each launch test first redirects HKEY_CLASSES_ROOT to a scratch key, writes or
 * omits the command there, then puts a TShellCapture in place and calls OpenWebPage, whose single
 * recorded call is compared field by field. That order matters, because the command has to be in
 * the registry before OpenWebPage looks for it. The remaining tests cover the parsing alone and
 * the way the web addresses are put together.
 */
#include "ShellCapture.h"

#include "app/WebPage.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Points HKEY_CLASSES_ROOT of this process at a scratch key, so that the http open command can be set per
// test without touching the machine's own file associations.
class TScratchClassesRoot {
  public:
    TScratchClassesRoot() {
        // The process id keeps test processes that run at the same time out of each other's keys.
        std::wstring name = L"Software\\OrdanelTests\\Classes" + std::to_wstring(GetCurrentProcessId());
        FName = name;
        RegCreateKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &FKey, nullptr);
        // When the key could not be created FKey is still null and no redirection is tried, so a
        // test must look at Ready before it writes a command.
        Ready = FKey && RegOverridePredefKey(HKEY_CLASSES_ROOT, FKey) == ERROR_SUCCESS;
    }
    ~TScratchClassesRoot() {
        // A null key restores the normal mapping. This comes first, so the process never has
        // HKEY_CLASSES_ROOT pointing at a key that is being deleted.
        RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        if (FKey) {
            RegDeleteTreeW(FKey, nullptr);
            RegCloseKey(FKey);
        }
        // RegDeleteTreeW emptied the key but left the key itself, which has to be deleted by name
        // from its parent.
        RegDeleteKeyW(HKEY_CURRENT_USER, FName.c_str());
    }
    TScratchClassesRoot(const TScratchClassesRoot&) = delete;
    TScratchClassesRoot& operator=(const TScratchClassesRoot&) = delete;

    HKEY CommandKey() {
        HKEY key = nullptr;
        // The key must be volatile because its parent is: Windows refuses a permanent subkey below
        // a volatile one. The caller closes the returned handle.
        RegCreateKeyExW(FKey, L"http\\shell\\open\\command", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr);
        return key;
    }
    void SetCommand(const std::wstring& Command) {
        HKEY key = CommandKey();
        // The size is in bytes and includes the terminating null, so a 10-character command is
        // stored as 22 bytes. The null name selects the key's default value.
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(Command.c_str()),
                       static_cast<DWORD>((Command.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    void SetNumber(DWORD Value) {
        HKEY key = CommandKey();
        RegSetValueExW(key, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&Value), sizeof Value);
        RegCloseKey(key);
    }
    bool Ready = false;

  private:
    HKEY FKey = nullptr;
    std::wstring FName;
};

// Position and meaning of the quoted text do not matter: an unquoted program followed by "%1"
// yields %1, and a leading empty pair of quotes yields an empty program. Fewer than two quotes
// also give an empty result.
TEST(BrowserProgram, IsTheTextBetweenTheFirstTwoDoubleQuotes) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {LR"("C:\Program Files\Browser\browser.exe" -nohome "%1")",
         LR"(C:\Program Files\Browser\browser.exe)"},
        {LR"("C:\b.exe")", LR"(C:\b.exe)"},
        {LR"(C:\b.exe %1)", L""},
        {LR"("C:\b.exe %1)", L""},
        {LR"(C:\b.exe -- %1")", L""},
        {LR"(C:\b.exe "%1")", L"%1"},
        {LR"("" "%1")", L""},
        {L"", L""},
    };
    for (const auto& [command, program] : cases)
        EXPECT_EQ(BrowserProgramOf(command), program) << command;
}

struct TOpenCase {
    const char* Name;
    std::optional<std::wstring> Command; // no value: no command key at all
    const wchar_t* ExpectedFile;         // nullptr: the address itself
};

TEST(OpenWebPage, StartsTheQuotedBrowserWithTheAddressOrHandsTheAddressToTheShell) {
    const std::wstring address = std::wstring(WebSiteAddress) + L"/support/";
    const TOpenCase cases[] = {
        {"no command", std::nullopt, nullptr},
        {"quoted program with options", LR"("C:\Browser\b.exe" -osint -url "%1")", LR"(C:\Browser\b.exe)"},
        {"no quotes", LR"(C:\Browser\b.exe %1)", nullptr},
        {"one quote", LR"("C:\Browser\b.exe %1)", nullptr},
        {"quoted placeholder", LR"(C:\Browser\b.exe "%1")", L"%1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Built anew for each case and destroyed at the end of the pass, so a command from one
        // case cannot leak into the next.
        TScratchClassesRoot classes;
        if (!classes.Ready)
            GTEST_SKIP() << "HKEY_CLASSES_ROOT cannot be redirected here";
        if (c.Command)
            classes.SetCommand(*c.Command);
        TShellCapture shell;
        OpenWebPage(address);
        ASSERT_EQ(shell.Calls.size(), 1u);
        const auto& call = shell.Calls[0];
        EXPECT_EQ(call.Owner, GetDesktopWindow());
        EXPECT_EQ(call.Verb, L"open");
        EXPECT_FALSE(call.HasDirectory);
        EXPECT_EQ(call.Show, SW_SHOWNORMAL);
        // With a quoted program the address is the sole parameter; the command's own options, such
        // as -osint -url, are dropped.
        if (c.ExpectedFile) {
            EXPECT_EQ(call.File, c.ExpectedFile);
            EXPECT_EQ(call.Parameters, address);
        } else {
            EXPECT_EQ(call.File, address);
            EXPECT_FALSE(call.HasParameters);
        }
    }
}

TEST(OpenWebPage, ACommandThatIsNoStringOrAKeyWithoutDefaultValueCountsAsNone) {
    // The first pass stores a REG_DWORD as the default value, the second creates the key and
    // leaves it without one. Both must end with the address itself being opened.
    for (bool number : {true, false}) {
        TScratchClassesRoot classes;
        if (!classes.Ready)
            GTEST_SKIP() << "HKEY_CLASSES_ROOT cannot be redirected here";
        if (number)
            classes.SetNumber(42);
        else
            RegCloseKey(classes.CommandKey());
        TShellCapture shell;
        OpenWebPage(WebSiteAddress);
        ASSERT_EQ(shell.Calls.size(), 1u);
        EXPECT_EQ(shell.Calls[0].File, WebSiteAddress);
        EXPECT_FALSE(shell.Calls[0].HasParameters);
    }
}

TEST(WebAddresses, AreAllBuiltFromTheSiteAddress) {
    const std::wstring site = WebSiteAddress;
    EXPECT_EQ(site.rfind(L"http://", 0), 0u);
    // The other addresses append paths that begin with a slash, so a trailing one here would
    // double it.
    EXPECT_NE(site.back(), L'/');
    EXPECT_EQ(SupportAddress(), site + L"/support/");
    EXPECT_EQ(ProductAddress(), site + L"/products/Ordanel/");
    EXPECT_EQ(SweepsteadAddress(), site + L"/products/Sweepstead/");
}

} // namespace
