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
    if (!FControl)
        return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(Child))
        return E_INVALIDARG;
    *Name = Text(FName);
    return S_OK;
}

namespace {

void Clear(long* Out) {
    *Out = 0;
}
void Clear(BSTR* Out) {
    *Out = nullptr;
}
void Clear(IDispatch** Out) {
    *Out = nullptr;
}
void Clear(VARIANT* Out) {
    VariantInit(Out);
}

} // namespace

// The rest is the standard object's answer; what a call gives back is cleared first, so that a caller
// finds nothing stale in it when the control has gone.
template <typename TOut, typename TCall> HRESULT TNamedAccessible::Forward(TOut* Out, TCall Call) {
    if (!Out)
        return E_POINTER;
    Clear(Out);
    IAccessible* Std = Standard();
    return Std ? Call(*Std) : CO_E_OBJNOTCONNECTED;
}

HRESULT TNamedAccessible::get_accValue(VARIANT Child, BSTR* Value) {
    return Forward(Value, [&](IAccessible& Std) { return Std.get_accValue(Child, Value); });
}

HRESULT TNamedAccessible::get_accChildCount(long* Count) {
    return Forward(Count, [&](IAccessible& Std) { return Std.get_accChildCount(Count); });
}

HRESULT TNamedAccessible::get_accChild(VARIANT Child, IDispatch** Object) {
    return Forward(Object, [&](IAccessible& Std) { return Std.get_accChild(Child, Object); });
}

HRESULT TNamedAccessible::get_accDescription(VARIANT Child, BSTR* Description) {
    return Forward(Description, [&](IAccessible& Std) { return Std.get_accDescription(Child, Description); });
}

HRESULT TNamedAccessible::get_accRole(VARIANT Child, VARIANT* Role) {
    return Forward(Role, [&](IAccessible& Std) { return Std.get_accRole(Child, Role); });
}

HRESULT TNamedAccessible::get_accState(VARIANT Child, VARIANT* State) {
    return Forward(State, [&](IAccessible& Std) { return Std.get_accState(Child, State); });
}

HRESULT TNamedAccessible::get_accFocus(VARIANT* Focus) {
    return Forward(Focus, [&](IAccessible& Std) { return Std.get_accFocus(Focus); });
}

HRESULT TNamedAccessible::get_accSelection(VARIANT* Selection) {
    return Forward(Selection, [&](IAccessible& Std) { return Std.get_accSelection(Selection); });
}

HRESULT TNamedAccessible::get_accDefaultAction(VARIANT Child, BSTR* Action) {
    return Forward(Action, [&](IAccessible& Std) { return Std.get_accDefaultAction(Child, Action); });
}

HRESULT TNamedAccessible::accLocation(long* Left, long* Top, long* Width, long* Height, VARIANT Child) {
    if (!Top || !Width || !Height)
        return E_POINTER;
    *Top = *Width = *Height = 0;
    return Forward(Left, [&](IAccessible& Std) { return Std.accLocation(Left, Top, Width, Height, Child); });
}

HRESULT TNamedAccessible::accNavigate(long Direction, VARIANT Start, VARIANT* End) {
    return Forward(End, [&](IAccessible& Std) { return Std.accNavigate(Direction, Start, End); });
}

HRESULT TNamedAccessible::accHitTest(long X, long Y, VARIANT* Child) {
    return Forward(Child, [&](IAccessible& Std) { return Std.accHitTest(X, Y, Child); });
}

HRESULT TNamedAccessible::accSelect(long Flags, VARIANT Child) {
    IAccessible* Std = Standard();
    return Std ? Std->accSelect(Flags, Child) : CO_E_OBJNOTCONNECTED;
}

HRESULT TNamedAccessible::accDoDefaultAction(VARIANT Child) {
    IAccessible* Std = Standard();
    return Std ? Std->accDoDefaultAction(Child) : CO_E_OBJNOTCONNECTED;
}

} // namespace forms
