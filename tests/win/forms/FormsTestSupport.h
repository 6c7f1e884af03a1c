#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/forms/Forms.h"

// Renders a window of ours (its own painting and its graphic children) into a 32-bit bitmap and
// reads pixels from it, independent of what is on screen.
class TRendered {
  public:
    TRendered(HWND Window, int Width, int Height) : FWidth(Width), FHeight(Height) {
        BITMAPINFO Info{};
        Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        Info.bmiHeader.biWidth = Width;
        Info.bmiHeader.biHeight = -Height;
        Info.bmiHeader.biPlanes = 1;
        Info.bmiHeader.biBitCount = 32;
        void* Bits = nullptr;
        FDC = CreateCompatibleDC(nullptr);
        FBitmap = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
        FBits = static_cast<uint32_t*>(Bits);
        FOld = SelectObject(FDC, FBitmap);
        if (Window)
            SendMessageW(Window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(FDC), PRF_CLIENT | PRF_ERASEBKGND);
        GdiFlush();
    }
    ~TRendered() {
        SelectObject(FDC, FOld);
        DeleteObject(FBitmap);
        DeleteDC(FDC);
    }
    HDC DC() const { return FDC; }
    COLORREF Pixel(int X, int Y) const {
        GdiFlush();
        uint32_t P = FBits[Y * FWidth + X];
        return RGB((P >> 16) & 0xFF, (P >> 8) & 0xFF, P & 0xFF);
    }

  private:
    int FWidth, FHeight;
    HDC FDC;
    HBITMAP FBitmap;
    HGDIOBJ FOld;
    uint32_t* FBits;
};

// Handles what is waiting in the queue (painting, posted messages).
inline void Pump() {
    forms::Application->ProcessMessages();
}
