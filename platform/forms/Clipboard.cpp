#include "Clipboard.h"

#include <cstring>

namespace forms {

namespace {

// Another program may hold the clipboard for a moment: a few tries before giving up.
class TOpenClipboard {
  public:
    explicit TOpenClipboard(HWND Owner) {
        for (int Try = 0; Try < 20 && !FOpen; ++Try) {
            FOpen = OpenClipboard(Owner) != FALSE;
            if (!FOpen)
                Sleep(10);
        }
    }
    ~TOpenClipboard() {
        if (FOpen)
            CloseClipboard();
    }
    explicit operator bool() const { return FOpen; }

  private:
    bool FOpen = false;
};

} // namespace

bool SetClipboardText(const std::wstring& Text, HWND Owner) {
    const size_t Bytes = (Text.size() + 1) * sizeof(wchar_t);
    HGLOBAL Memory = GlobalAlloc(GMEM_MOVEABLE, Bytes);
    if (!Memory)
        return false;
    if (void* Target = GlobalLock(Memory)) {
        std::memcpy(Target, Text.c_str(), Bytes);
        GlobalUnlock(Memory);
    }
    TOpenClipboard Clipboard(Owner);
    // Once the clipboard has taken the memory it is the clipboard's to free.
    if (!Clipboard || !EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, Memory)) {
        GlobalFree(Memory);
        return false;
    }
    return true;
}

std::wstring ClipboardText() {
    TOpenClipboard Clipboard(nullptr);
    if (!Clipboard)
        return L"";
    HANDLE Data = GetClipboardData(CF_UNICODETEXT);
    if (!Data)
        return L"";
    std::wstring Text;
    if (const auto* Chars = static_cast<const wchar_t*>(GlobalLock(Data))) {
        Text.assign(Chars, wcsnlen(Chars, GlobalSize(Data) / sizeof(wchar_t)));
        GlobalUnlock(Data);
    }
    return Text;
}

} // namespace forms
