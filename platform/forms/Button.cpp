/*
 * Wraps the system's BUTTON window class as a control and turns its click notification into
 * Click(), which can also set the modal result of the form it is on.
 */
#include "Forms.h"
#include "StdCtrls.h"

namespace forms {

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
    FColor = clBtnFace;
    FWidth = 75;
    FHeight = 25;
}

void TButton::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.SubclassName = L"BUTTON";
    Params.Style |= (FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP;
}

void TButton::SetDefault(bool Value) {
    FDefault = Value;
    // Without a window the stored flag is enough: CreateParams() reads it when the window is
    // created.
    if (HandleAllocated())
        SendMessageW(WindowHandle(), BM_SETSTYLE, Value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click() {
    // The form's result is set before the inherited Click(), so whatever that runs finds it in
    // place and can still change it.
    if (ModalResult != mrNone)
        if (TCustomForm* Form = GetParentForm(this))
            Form->SetModalResult(ModalResult);
    TWinControl::Click();
}

LRESULT TButton::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    // Windows sends BN_CLICKED to the button's parent; it is handled here in its reflected form.
    if (Msg == WM_REFLECT_BASE + WM_COMMAND && HIWORD(WParam) == BN_CLICKED) {
        Click();
        return 0;
    }
    return TWinControl::WndProc(Msg, WParam, LParam);
}

} // namespace forms
