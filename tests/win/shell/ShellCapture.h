/*
 * Swaps the ShellExecuteCall hook for a recorder as long as the object lives. Record is static and
 * finds its object through FActive, so one capture at a time may be alive.
 */
#pragma once
#include "support/ShellCall.h"

#include <stdexcept>
#include <string>
#include <vector>

// Stands in for the shell while alive: records every call instead of opening anything.
struct TShellCallRecord {
    HWND Owner;
    std::wstring Verb, File, Parameters;
    // A null argument is stored as an empty string; these flags keep the difference.
    bool HasParameters, HasDirectory;
    INT Show;
};

class TShellCapture {
  public:
    TShellCapture();
    ~TShellCapture();
    TShellCapture(const TShellCapture&) = delete;
    TShellCapture& operator=(const TShellCapture&) = delete;
    std::vector<TShellCallRecord> Calls;
    bool Throw = false;

  private:
    static HINSTANCE WINAPI Record(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
    static TShellCapture* FActive;
    TShellExecuteW FPrevious;
};

inline TShellCapture* TShellCapture::FActive = nullptr;

inline TShellCapture::TShellCapture() : FPrevious(ShellExecuteCall) {
    FActive = this;
    ShellExecuteCall = &Record;
}

inline TShellCapture::~TShellCapture() {
    ShellExecuteCall = FPrevious;
    FActive = nullptr;
}

inline HINSTANCE WINAPI TShellCapture::Record(HWND Owner, LPCWSTR Verb, LPCWSTR File, LPCWSTR Parameters,
                                              LPCWSTR Directory, INT Show) {
    FActive->Calls.push_back({Owner, Verb ? Verb : L"", File ? File : L"", Parameters ? Parameters : L"",
                              Parameters != nullptr, Directory != nullptr, Show});
    // The call is recorded before the throw, so it counts even when it fails.
    if (FActive->Throw)
        throw std::runtime_error("shell failure");
    // ShellExecuteW reports failure by values up to 32, so the caller sees a failed call here.
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(ERROR_FILE_NOT_FOUND));
}
