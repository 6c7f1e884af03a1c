#pragma once
#include <windows.h>

#include <memory>
#include <type_traits>

#include "UniqueHandle.h"

namespace forms {

// The kinds of handle the program holds, each owned by a TUniqueHandle.
namespace handlekinds {
// An open file, or any other kernel object CreateFile gives; INVALID_HANDLE_VALUE holds none.
struct TFile {
    using THandle = HANDLE;
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE Handle) { CloseHandle(Handle); }
};
// A kernel object whose functions give null for none, such as a file mapping.
struct TObject {
    using THandle = HANDLE;
    static HANDLE Invalid() { return nullptr; }
    static void Close(HANDLE Handle) { CloseHandle(Handle); }
};
// A FindFirstFile search.
struct TSearch {
    using THandle = HANDLE;
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE Handle) { FindClose(Handle); }
};
// An open registry key.
struct TKey {
    using THandle = HKEY;
    static HKEY Invalid() { return nullptr; }
    static void Close(HKEY Key) { RegCloseKey(Key); }
};
// A view of a file mapping.
struct TView {
    using THandle = const void*;
    static const void* Invalid() { return nullptr; }
    static void Close(const void* View) { UnmapViewOfFile(View); }
};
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
} // namespace handlekinds

using TFileHandle = TUniqueHandle<handlekinds::TFile>;
using TObjectHandle = TUniqueHandle<handlekinds::TObject>;
using TSearchHandle = TUniqueHandle<handlekinds::TSearch>;
using TRegistryKey = TUniqueHandle<handlekinds::TKey>;
using TMappedView = TUniqueHandle<handlekinds::TView>;
using UniqueFont = TUniqueHandle<handlekinds::TGdiObject<HFONT>>;
using UniquePen = TUniqueHandle<handlekinds::TGdiObject<HPEN>>;
using UniqueBrush = TUniqueHandle<handlekinds::TGdiObject<HBRUSH>>;
using UniqueBitmap = TUniqueHandle<handlekinds::TGdiObject<HBITMAP>>;
using UniqueMemoryDC = TUniqueHandle<handlekinds::TMemoryDC>;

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
