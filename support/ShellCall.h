#pragma once
#include <windows.h>

#include <shellapi.h>

// Every page and file the program hands to the shell goes through this pointer, so that tests can see
// what would have been opened without starting a browser.
using TShellExecuteW = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
inline TShellExecuteW ShellExecuteCall = ::ShellExecuteW;
