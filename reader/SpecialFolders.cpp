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
    CoTaskMemFree(Pidl);
    return Found ? std::wstring(Buffer) : std::wstring();
}

} // namespace

TSpecialFolders LookUpSpecialFolders() {
    TSpecialFolders Folders;
    Folders.Cookies = SpecialFolderPath(CSIDL_COOKIES);
    Folders.History = SpecialFolderPath(CSIDL_HISTORY);
    Folders.InternetCache = SpecialFolderPath(CSIDL_INTERNET_CACHE);
    return Folders;
}
