#pragma once
#include <windows.h>

#include <stdexcept>
#include <string>

// The operating-system error: a Windows error code and the system's message for it.
class EOSError : public std::runtime_error {
public:
    EOSError(DWORD Code, const std::wstring& Text);
    DWORD ErrorCode;
    std::wstring Message;
};

[[noreturn]] void RaiseOSError(DWORD ErrorCode);
