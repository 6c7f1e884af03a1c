#pragma once

#include <windows.h>

#include <string>

namespace vtree {

// A small window beside the mouse that shows the whole text of a cell the tree had to cut, the way
// list and tree controls do. Its window text is that text, so other programs can read it.
class TTreeHint {
  public:
    TTreeHint() = default;
    ~TTreeHint();
    TTreeHint(const TTreeHint&) = delete;
    TTreeHint& operator=(const TTreeHint&) = delete;

    // Shows Text in Font just below and right of the screen point, kept on the monitor.
    void Show(HWND Owner, const std::wstring& Text, HFONT Font, POINT Screen);
    void Hide();
    bool Visible() const { return FWindow && IsWindowVisible(FWindow); }

    static constexpr const wchar_t* ClassName = L"VTreeHint";

  private:
    static LRESULT CALLBACK WindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);
    void Paint();

    HWND FWindow = nullptr;
    std::wstring FText;
    HFONT FFont = nullptr;
};

} // namespace vtree
