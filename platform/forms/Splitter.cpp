/*
 * Draws a horizontal bar that the user drags, or moves with the arrow and page keys, to divide the
 * space above and below it. The bar does not change its own place: mouse and keys both end in
 * Move, which reports the wanted top through OnMove and leaves the moving to the handler. A double
 * click asks for a reset through OnReset.
 */
#include <windows.h>

#include <oleacc.h>

#include "ExtCtrls.h"
#include "NamedAccessible.h"

namespace forms {

TSplitter::TSplitter(TComponent* AOwner) : TCustomControl(AOwner) {
    FColor = clBtnFace;
    FCursor = crSizeNS;
    SetTabStop(true);
}

TSplitter::~TSplitter() {
    // Disconnect comes first because Release gives up only the control's own reference, and the
    // object may live on in other hands.
    if (FNamedAccessible) {
        FNamedAccessible->Disconnect();
        FNamedAccessible->Release();
    }
}

// Top is passed on unclamped and may be negative, so limits are the handler's to apply.
void TSplitter::Move(int Top) {
    if (OnMove && Top != FTop)
        OnMove(this, Top);
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    FDragging = true;
    FGrip = Y;
}

// Y is in the bar's own client area, which moves with it: the place wanted is where the mouse is now,
// less where in the bar it took hold.
void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    // With the bar at 200, gripped at 3 and the mouse now at Y 10, the wanted top is 207. Once it
    // is there the same mouse place reads as Y 3, which gives 207 again, and Move stays quiet.
    if (FDragging)
        Move(FTop + Y - FGrip);
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft)
        FDragging = false;
}

void TSplitter::DblClick() {
    FDragging = false;
    TCustomControl::DblClick();
    if (OnReset)
        OnReset(this);
}

void TSplitter::Paint() {
    TCanvas& C = Canvas();
    RECT Client = ClientRect();
    C.Brush().SetColor(Color());
    C.FillRect(Client);
    // The grip: a few dots in the middle, as the system draws them on its own bars.
    C.Brush().SetColor(clBtnShadow);
    // Five squares of 2 by 2 pixels, 4 apart: with Middle at 100 their left edges are 91, 95, 99,
    // 103 and 107.
    const int Middle = (Client.left + Client.right) / 2, Y = (Client.top + Client.bottom) / 2 - 1;
    for (int i = -2; i <= 2; ++i) {
        const RECT Dot{Middle + i * 4 - 1, Y, Middle + i * 4 + 1, Y + 2};
        C.FillRect(Dot);
    }
    if (Focused())
        DrawFocusRect(C.Handle(), &Client);
}

LRESULT TSplitter::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_GETOBJECT:
        // Both sides are cut to 32 bits because the object id is negative and may arrive with or
        // without sign extension.
        if (static_cast<DWORD>(LParam) == static_cast<DWORD>(OBJID_CLIENT) && !FAccessibleName.empty()) {
            if (!FNamedAccessible)
                FNamedAccessible = new TNamedAccessible(*this, FAccessibleName);
            return LresultFromObject(__uuidof(IAccessible), WParam,
                                     static_cast<IAccessible*>(FNamedAccessible));
        }
        break;
    case WM_GETDLGCODE:
        // Without this answer, dialog-style keyboard navigation would take the arrow keys to move
        // the focus.
        return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Invalidate();
        break;
    case WM_CANCELMODE:
        FDragging = false;
        break;
    case WM_KEYDOWN:
        switch (WParam) {
        case VK_UP:
            Move(FTop - Step);
            return 0;
        case VK_DOWN:
            Move(FTop + Step);
            return 0;
        case VK_PRIOR:
            Move(FTop - 5 * Step);
            return 0;
        case VK_NEXT:
            Move(FTop + 5 * Step);
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return TCustomControl::WndProc(Msg, WParam, LParam);
}

} // namespace forms
