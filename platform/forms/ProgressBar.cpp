/*
 * Shows progress with the system's progress bar window. Range and position live in fields, so they
 * can be set before the window exists; CreateWnd sends them once it does, and later changes are
 * sent at once.
 */
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "ComCtrls.h"

namespace forms {

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 150;
    FHeight = 17;
}

void TProgressBar::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.SubclassName = PROGRESS_CLASSW;
}

void TProgressBar::CreateWnd() {
    SendMessageW(WindowHandle(), PBM_SETRANGE32, static_cast<WPARAM>(FMin), static_cast<LPARAM>(FMax));
    SendMessageW(WindowHandle(), PBM_SETPOS, static_cast<WPARAM>(FPosition), 0);
}

void TProgressBar::SetRange(int AMin, int AMax) {
    // A reversed range shrinks to its lower end, SetRange(10, 5) giving 10 to 10, because
    // std::clamp needs its low bound not above its high one.
    if (AMax < AMin)
        AMax = AMin;
    FMin = AMin;
    FMax = AMax;
    FPosition = std::clamp(FPosition, FMin, FMax);
    if (HandleAllocated()) {
        SendMessageW(WindowHandle(), PBM_SETRANGE32, static_cast<WPARAM>(FMin), static_cast<LPARAM>(FMax));
        SendMessageW(WindowHandle(), PBM_SETPOS, static_cast<WPARAM>(FPosition), 0);
    }
}

void TProgressBar::SetPosition(int Value) {
    FPosition = std::clamp(Value, FMin, FMax);
    if (HandleAllocated())
        SendMessageW(WindowHandle(), PBM_SETPOS, static_cast<WPARAM>(FPosition), 0);
}

} // namespace forms
