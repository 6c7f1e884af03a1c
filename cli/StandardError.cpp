#include "StandardError.h"

#include <cstdio>

#include "reader/AnsiText.h"

#ifdef _WIN32
#include <windows.h>
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// A console answers GetConsoleMode; a file, a pipe or the NUL device does not (_isatty says yes to NUL).
bool ConsoleMode(DWORD& Mode, DWORD Handle = STD_ERROR_HANDLE) {
    return GetConsoleMode(GetStdHandle(Handle), &Mode) != FALSE;
}
#endif

} // namespace

void WriteStandardError(const std::string& Utf8) {
#ifdef _WIN32
    DWORD Mode;
    if (ConsoleMode(Mode)) {
        const std::wstring Text = Utf8ToUtf16(Utf8);
        DWORD Written;
        WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), Text.data(), static_cast<DWORD>(Text.size()), &Written,
                      nullptr);
        return;
    }
#endif
    std::fwrite(Utf8.data(), 1, Utf8.size(), stderr);
    std::fflush(stderr);
}

TProgressStyle StandardErrorProgressStyle() {
#ifdef _WIN32
    // The console's mode is the user's: it is read, never changed.
    DWORD Mode = 0;
    if (!ConsoleMode(Mode))
        return TProgressStyle::None;
    return (Mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) ? TProgressStyle::Escapes : TProgressStyle::Plain;
#else
    return isatty(STDERR_FILENO) ? TProgressStyle::Escapes : TProgressStyle::None;
#endif
}

bool StandardOutputIsTerminal() {
#ifdef _WIN32
    DWORD Mode;
    return ConsoleMode(Mode, STD_OUTPUT_HANDLE);
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}
