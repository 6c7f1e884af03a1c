#pragma once
#include <windows.h>

#include <stdexcept>
#include <string>

namespace forms {

// An operating-system failure with its error code; the message is the system's text for the code.
class EOSError : public std::runtime_error {
  public:
    EOSError(DWORD Code, const std::string& Message) : std::runtime_error(Message), ErrorCode(Code) {}
    DWORD ErrorCode;
};

std::wstring SysErrorMessage(DWORD Code);
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseLastOSError(DWORD Code);

// Exception messages are narrow UTF-8; the windows show UTF-16.
std::wstring Utf8ToWide(const std::string& Text);
std::string WideToUtf8(const std::wstring& Text);

} // namespace forms
