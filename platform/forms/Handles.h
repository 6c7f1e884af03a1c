#pragma once
#include <windows.h>

#include <memory>
#include <type_traits>

#include "support/UniqueHandle.h"

namespace forms {

// The kinds of drawing handle the windows hold, each owned by a TUniqueHandle.
namespace gdikinds {
// A GDI object (font, pen, brush, bitmap) of type T, deleted when given up.
template <typename T> struct TGdiObject {
    using THandle = T;
    static T Invalid() { return nullptr; }
    static void Close(T Object) { DeleteObject(Object); }
};
// A memory DC of one's own.
struct TMemoryDC {
    using THandle = HDC;
    static HDC Invalid() { return nullptr; }
    static void Close(HDC DC) { DeleteDC(DC); }
};
} // namespace gdikinds

using UniqueFont = TUniqueHandle<gdikinds::TGdiObject<HFONT>>;
using UniquePen = TUniqueHandle<gdikinds::TGdiObject<HPEN>>;
using UniqueBrush = TUniqueHandle<gdikinds::TGdiObject<HBRUSH>>;
using UniqueBitmap = TUniqueHandle<gdikinds::TGdiObject<HBITMAP>>;
using UniqueMemoryDC = TUniqueHandle<gdikinds::TMemoryDC>;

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
