#include "components/URLLabel.h"

#include "forms/Forms.h"
#include "support/ShellCall.h"

#include <oleacc.h>

TAutoURLLabel::TAutoURLLabel(forms::TComponent* AOwner) : forms::TCustomLabel(AOwner) {
    FLastCaption.clear();
    Font().SetColor(forms::clBlue);
    Font().SetStyle(forms::fsUnderline);
    // A link keeps its own look rather than following its parent's font.
    SetParentFont(false);
    SetWidth(100);
}

void TAutoURLLabel::SetURL(const std::wstring& Value) {
    FURL = Value;
    Refresh();
}

void TAutoURLLabel::MouseMove(forms::TShiftState Shift, int X, int Y) {
    forms::TCustomLabel::MouseMove(Shift, X, Y);
    if (!Caption().empty())
        SetCursor(crAutoURLLabel);
}

long TAutoURLLabel::AccessibleRole() const {
    return ROLE_SYSTEM_LINK;
}

void TAutoURLLabel::AccessibleDefaultAction() {
    MouseDown(forms::mbLeft, 0, 0, 0);
}

void TAutoURLLabel::MouseDown(forms::TMouseButton Button, forms::TShiftState Shift, int X, int Y) {
    forms::TCustomLabel::MouseDown(Button, Shift, X, Y);
    if (Caption().empty())
        return;
    // Whatever the shell makes of the address, the label stays quiet and usable.
    try {
        ShellExecuteCall(nullptr, L"open", FURL.c_str(), nullptr, nullptr, SW_RESTORE);
    } catch (...) {
    }
}

void TAutoURLLabel::TextChanged() {
    const std::wstring caption = Caption();
    if (FLastCaption == FURL || FURL.empty())
        FURL = caption;
    FLastCaption = caption;
    // The base fits an auto-sized label to its new text and repaints it.
    forms::TCustomLabel::TextChanged();
    Refresh();
}

TAutoURLLabelCursor::TAutoURLLabelCursor() {
    forms::Screen->SetCursor(crAutoURLLabel, LoadCursorW(GetModuleHandleW(nullptr), L"AUTOURLLABELCURSOR"));
}

TAutoURLLabelCursor::~TAutoURLLabelCursor() {
    if (HCURSOR cursor = forms::Screen->RemoveCursor(crAutoURLLabel))
        DestroyCursor(cursor);
}
