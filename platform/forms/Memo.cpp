#include <windows.h>

#include "NamedAccessible.h"
#include "StdCtrls.h"

namespace forms {

TMemo::TMemo(TComponent* AOwner) : TEdit(AOwner) {
    FWidth = 185;
    FHeight = 89;
}

TMemo::~TMemo() {
    if (FAccessible) {
        FAccessible->Disconnect();
        FAccessible->Release();
    }
}

void TMemo::CreateParams(TCreateParams& Params) {
    TEdit::CreateParams(Params);
    // Without horizontal scrolling the lines wrap at the box's width, a long address within itself.
    Params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
    Params.Style |= ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;
}

void TMemo::SetAccessibleName(const std::wstring& Value) {
    FAccessibleName = Value;
    if (FAccessible)
        FAccessible->SetName(Value);
}

LRESULT TMemo::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_GETOBJECT && static_cast<DWORD>(LParam) == static_cast<DWORD>(OBJID_CLIENT) &&
        !FAccessibleName.empty()) {
        if (!FAccessible)
            FAccessible = new TNamedAccessible(*this, FAccessibleName);
        return LresultFromObject(__uuidof(IAccessible), WParam, static_cast<IAccessible*>(FAccessible));
    }
    // A multi-line edit box of Windows 7 ignores Ctrl+A (and beeps): it selects all here, as elsewhere.
    if (Msg == WM_CHAR && WParam == 1) {
        SelectAll();
        return 0;
    }
    return TEdit::WndProc(Msg, WParam, LParam);
}

} // namespace forms
