#pragma once
#include <windows.h>

#include <memory>
#include <type_traits>

namespace forms {

struct GdiObjectDeleter {
    void operator()(void* Object) const {
        if (Object)
            DeleteObject(static_cast<HGDIOBJ>(Object));
    }
};
struct MemoryDCDeleter {
    void operator()(HDC DC) const {
        if (DC)
            DeleteDC(DC);
    }
};

using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;
using UniquePen = std::unique_ptr<std::remove_pointer_t<HPEN>, GdiObjectDeleter>;
using UniqueBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiObjectDeleter>;
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;
using UniqueMemoryDC = std::unique_ptr<std::remove_pointer_t<HDC>, MemoryDCDeleter>;

// A DC of a window (or of the screen when Window is null), released on scope exit.
class TWindowDC {
public:
    explicit TWindowDC(HWND Window = nullptr) : FWindow(Window), FDC(GetDC(Window)) {}
    ~TWindowDC() {
        if (FDC)
            ReleaseDC(FWindow, FDC);
    }
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    HDC Handle() const { return FDC; }

private:
    HWND FWindow;
    HDC FDC;
};

} // namespace forms
