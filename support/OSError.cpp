/*
 * Turns a Windows error code into a thrown exception: RaiseOSError looks up the system's text for
 * the code, and the constructor keeps the whole message as UTF-16 in Message and as UTF-8 for
 * what().
 */
#include "support/OSError.h"

namespace {

// The system allocates the buffer, so it is freed here once copied; when no text is found the
// pointer stays null and the result is empty.
std::wstring SystemMessage(DWORD Code) {
    wchar_t* text = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, Code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message(text ? text : L"", length);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return message;
}

std::string Narrow(const std::wstring& Text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, Text.c_str(), static_cast<int>(Text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text.c_str(), static_cast<int>(Text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace

EOSError::EOSError(DWORD Code, const std::wstring& Text) : std::runtime_error(Narrow(Text)), ErrorCode(Code), Message(Text) {}

void RaiseOSError(DWORD ErrorCode) {
    throw EOSError(ErrorCode, L"System Error.  Code: " + std::to_wstring(ErrorCode) + L".\r\n" + SystemMessage(ErrorCode));
}
