/*
 * Turns Windows error codes into EOSError exceptions and converts text between UTF-8 and UTF-16.
 * The system's text for a code is wide, so it passes through WideToUtf8 before it becomes an
 * exception message.
 */
#include "SysUtils.h"

namespace forms {

std::wstring SysErrorMessage(DWORD Code) {
    wchar_t* Buffer = nullptr;
    // The system allocates the buffer itself, hence the address of the pointer as an argument and
    // LocalFree afterwards. Inserts are ignored because no values are supplied for placeholders
    // such as %1. On failure Buffer stays null and the text is empty.
    DWORD Length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, Code, 0, reinterpret_cast<wchar_t*>(&Buffer), 0, nullptr);
    std::wstring Text(Buffer ? Buffer : L"", Length);
    if (Buffer)
        LocalFree(Buffer);
    // System messages end in a line break, which would spoil text joined to them.
    while (!Text.empty() && (Text.back() == L'\n' || Text.back() == L'\r' || Text.back() == L' '))
        Text.pop_back();
    return Text;
}

void RaiseLastOSError() {
    // The code is read before anything else runs, as later system calls may overwrite it.
    RaiseLastOSError(GetLastError());
}

void RaiseLastOSError(DWORD Code) {
    std::wstring Text = SysErrorMessage(Code);
    std::string Message = "System Error.  Code: " + std::to_string(Code) + ".";
    if (!Text.empty())
        Message += "\n" + WideToUtf8(Text);
    throw EOSError(Code, Message);
}

std::wstring Utf8ToWide(const std::string& Text) {
    if (Text.empty())
        return {};
    // The first call only measures: the two bytes of "é" give a Length of 1. No terminator is
    // counted, since the size is passed explicitly.
    int Length = MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
    if (Length <= 0) {
        // Not UTF-8: read it in the ANSI code page rather than losing it.
        Length = MultiByteToWideChar(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
        std::wstring Wide(static_cast<size_t>(Length), L'\0');
        MultiByteToWideChar(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()), Wide.data(), Length);
        return Wide;
    }
    std::wstring Wide(static_cast<size_t>(Length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Wide.data(), Length);
    return Wide;
}

std::string WideToUtf8(const std::wstring& Text) {
    if (Text.empty())
        return {};
    int Length = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string Narrow(static_cast<size_t>(Length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Narrow.data(), Length,
                        nullptr, nullptr);
    return Narrow;
}

} // namespace forms
