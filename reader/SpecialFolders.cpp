/*
 * Asks the Windows shell for each folder by its CSIDL or known-folder id and turns a failed lookup
 * into an empty string, so one missing folder does not stop the others.
 */
#include "SpecialFolders.h"

#include <shlobj.h>
#include <windows.h>

namespace {

std::wstring SpecialFolderPath(int Csidl) {
    LPITEMIDLIST Pidl = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, Csidl, &Pidl)) || !Pidl)
        return L"";
    wchar_t Buffer[MAX_PATH + 1] = {};
    const bool Found = SHGetPathFromIDListW(Pidl, Buffer) != FALSE;
    // The shell allocated this list for the caller, so it is freed whether or not the conversion
    // worked; the path is already in Buffer.
    CoTaskMemFree(Pidl);
    return Found ? std::wstring(Buffer) : std::wstring();
}

// The account's LocalLow folder, where protected-mode programs write: known to the system by this id only.
std::wstring LocalLowPath() {
    static const GUID LocalAppDataLow = {
        0xA520A1A4, 0x1780, 0x4FF6, {0xBD, 0x18, 0x16, 0x73, 0x43, 0xC5, 0xAF, 0x16}};
    PWSTR Path = nullptr;
    std::wstring Found;
    if (SUCCEEDED(SHGetKnownFolderPath(LocalAppDataLow, 0, nullptr, &Path)) && Path)
        Found = Path;
    // Runs after a failure too: freeing null does nothing, and Found holds its own copy.
    CoTaskMemFree(Path);
    return Found;
}

} // namespace

TSpecialFolders LookUpSpecialFolders() {
    TSpecialFolders Folders;
    Folders.Cookies = SpecialFolderPath(CSIDL_COOKIES);
    Folders.History = SpecialFolderPath(CSIDL_HISTORY);
    Folders.InternetCache = SpecialFolderPath(CSIDL_INTERNET_CACHE);
    Folders.AppData = {SpecialFolderPath(CSIDL_APPDATA), SpecialFolderPath(CSIDL_LOCAL_APPDATA),
                       LocalLowPath()};
    return Folders;
}
