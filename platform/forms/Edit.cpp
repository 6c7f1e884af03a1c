/*
 * Wraps the system's EDIT window as a control. Settings are kept in fields, so they can be made
 * before the window exists: CreateParams and CreateWnd apply them at creation, the setters send
 * them to a live window. WndProc answers the messages about text changes, colours and
 * accessibility.
 */
#include <windows.h>

#include <commctrl.h>

#include "NamedAccessible.h"
#include "StdCtrls.h"

namespace forms {

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
    FColor = clWindow;
    FWidth = 121;
    FHeight = 21;
}

TEdit::~TEdit() {
    if (FNamedAccessible) {
        // Assistive tools may still hold references, so the object can outlive the edit and must
        // be cut off from it first.
        FNamedAccessible->Disconnect();
        FNamedAccessible->Release();
    }
}

void TEdit::SetAccessibleName(const std::wstring& Value) {
    FAccessibleName = Value;
    if (FNamedAccessible)
        FNamedAccessible->SetName(Value);
}

void TEdit::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.SubclassName = L"EDIT";
    Params.Style |= ES_AUTOHSCROLL | WS_TABSTOP;
    if (FReadOnly)
        Params.Style |= ES_READONLY;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TEdit::CreateWnd() {
    // TRUE keeps the hint visible while the empty edit has the focus.
    if (!FTextHint.empty())
        SendMessageW(WindowHandle(), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(FTextHint.c_str()));
}

void TEdit::SetTextHint(const std::wstring& Value) {
    FTextHint = Value;
    if (HandleAllocated())
        SendMessageW(WindowHandle(), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(FTextHint.c_str()));
}

void TEdit::SetReadOnly(bool Value) {
    FReadOnly = Value;
    if (HandleAllocated())
        SendMessageW(WindowHandle(), EM_SETREADONLY, Value, 0);
}

void TEdit::SelectAll() {
    if (HandleAllocated())
        SendMessageW(WindowHandle(), EM_SETSEL, 0, -1);
}

void TEdit::ColorChanged() {
    // The brush holds the old colour; the next colour message makes a new one.
    FBrush.reset();
    TWinControl::ColorChanged();
}

void TEdit::Change() {
    if (OnChange)
        OnChange(this);
}

LRESULT TEdit::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_GETOBJECT && static_cast<DWORD>(LParam) == static_cast<DWORD>(OBJID_CLIENT) &&
        !FAccessibleName.empty()) {
        if (!FNamedAccessible)
            FNamedAccessible = new TNamedAccessible(*this, FAccessibleName);
        return LresultFromObject(__uuidof(IAccessible), WParam, static_cast<IAccessible*>(FNamedAccessible));
    }
    if (Msg == WM_REFLECT_BASE + WM_COMMAND) {
        if (HIWORD(WParam) == EN_CHANGE) {
            // The caption is brought up to date first, so that OnChange handlers see the new text.
            FCaption = GetText();
            Change();
        }
        return 0;
    }
    // A read-only or disabled edit asks for its colours with WM_CTLCOLORSTATIC.
    if ((Msg == WM_REFLECT_BASE + WM_CTLCOLOREDIT || Msg == WM_REFLECT_BASE + WM_CTLCOLORSTATIC) &&
        (Color() != clWindow || Font().Color() != clWindowText)) {
        HDC DC = reinterpret_cast<HDC>(WParam);
        SetTextColor(DC, ColorToRGB(Font().Color()));
        SetBkColor(DC, ColorToRGB(Color()));
        // The system uses the brush after this call returns and doesn't free it, so the edit keeps
        // it.
        if (!FBrush)
            FBrush.reset(CreateSolidBrush(ColorToRGB(Color())));
        return reinterpret_cast<LRESULT>(FBrush.get());
    }
    return TWinControl::WndProc(Msg, WParam, LParam);
}

} // namespace forms
