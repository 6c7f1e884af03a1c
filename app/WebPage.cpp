/*
 * Finds the user's browser in the registry and opens the program's web pages with it. OpenWebPage
 * takes the text from ReadBrowserCommand, has BrowserProgramOf cut the program out of it, and
 * falls back to the shell when that yields nothing. The address functions append their paths to
 * WebSiteAddress.
 */
#include "app/WebPage.h"

#include "support/ShellCall.h"
#include "support/UniqueHandle.h"
#include "support/VersionInfo.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace {} // namespace

std::wstring ReadBrowserCommand() {
    HKEY opened = nullptr;
    // Read access is all that is needed; asking for more fails for accounts that may not write the key.
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"http\\shell\\open\\command", 0, KEY_READ, &opened) !=
        ERROR_SUCCESS)
        return L"";
    const TRegistryKey key(opened);
    DWORD type = 0;
    DWORD size = 0;
    // This first call, without a buffer, only asks for the type and the size in bytes.
    if (RegQueryValueExW(key.get(), nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return L"";
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return L"";
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    // Should the value have grown since its size was asked, this call fails and the result is
    // empty.
    if (RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
        ERROR_SUCCESS)
        return L"";
    // The stored string need not end in a terminator; the buffer has one more character than it.
    return std::wstring(buffer.data());
}

std::wstring BrowserProgramOf(const std::wstring& Command) {
    // From "C:\Web\browse.exe" -u %1 the result is C:\Web\browse.exe. A command without two double
    // quotes gives an empty string, which sends OpenWebPage to its fallback.
    size_t open = Command.find(L'"');
    std::wstring rest = open == std::wstring::npos ? Command : Command.substr(open + 1);
    size_t close = rest.find(L'"');
    if (close == std::wstring::npos)
        return L"";
    return rest.substr(0, close);
}

void OpenWebPage(const std::wstring& Address) {
    std::wstring program = BrowserProgramOf(ReadBrowserCommand());
    if (!program.empty())
        ShellExecuteCall(GetDesktopWindow(), L"open", program.c_str(), Address.c_str(), nullptr,
                         SW_SHOWNORMAL);
    else
        ShellExecuteCall(GetDesktopWindow(), L"open", Address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::wstring UpdateCheckAddress() {
    return std::wstring(WebSiteAddress) + L"/go/check-for-update/?product=ordanel&version=" +
           GetFileVersionString(L"");
}

std::wstring SupportAddress() {
    return std::wstring(WebSiteAddress) + L"/support/";
}
std::wstring ProductAddress() {
    return std::wstring(WebSiteAddress) + L"/products/Ordanel/";
}
std::wstring SweepsteadAddress() {
    return std::wstring(WebSiteAddress) + L"/products/Sweepstead/";
}
