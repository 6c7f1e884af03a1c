#include <windows.h>

#include "StdCtrls.h"

namespace forms {

TMemo::TMemo(TComponent* AOwner) : TEdit(AOwner) {
    FWidth = 185;
    FHeight = 89;
}

void TMemo::CreateParams(TCreateParams& Params) {
    TEdit::CreateParams(Params);
    // Without horizontal scrolling the lines wrap at the box's width, a long address within itself.
    Params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
    Params.Style |= ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;
}

LRESULT TMemo::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    // A multi-line edit box of Windows 7 ignores Ctrl+A (and beeps): it selects all here, as elsewhere.
    if (Msg == WM_CHAR && WParam == 1) {
        SelectAll();
        return 0;
    }
    return TEdit::WndProc(Msg, WParam, LParam);
}

} // namespace forms
