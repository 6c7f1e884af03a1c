#pragma once
#include <windows.h>

#include <string>

namespace forms {

// Puts Text on the clipboard as Unicode text (CF_UNICODETEXT), replacing what it held. False when the
// clipboard stayed taken by another program or the memory could not be had.
bool SetClipboardText(const std::wstring& Text, HWND Owner = nullptr);

// The clipboard's Unicode text; empty when it holds none.
std::wstring ClipboardText();

} // namespace forms
