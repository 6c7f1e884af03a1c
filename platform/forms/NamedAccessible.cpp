/*
 * Gives a control's accessible name from a stored string and supplies the window, while there is
 * one, to the base class.
 */
#include "NamedAccessible.h"

#include "Controls.h"

namespace forms {

TNamedAccessible::TNamedAccessible(TWinControl& Control, const std::wstring& Name)
    : FControl(&Control), FName(Name) {}

HWND TNamedAccessible::ClientWindow() const {
    return FControl && FControl->HandleAllocated() ? FControl->WindowHandle() : nullptr;
}

HRESULT TNamedAccessible::get_accName(VARIANT Child, BSTR* Name) {
    if (!Name)
        return E_POINTER;
    *Name = nullptr;
    // After Forget(), a client still holding this object gets an error, not a name.
    if (!FControl)
        return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(Child))
        return E_INVALIDARG;
    *Name = Text(FName);
    return S_OK;
}

} // namespace forms
