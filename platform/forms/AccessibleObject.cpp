/*
 * Answers a tool's accessibility calls about a window's client area by handing them to the
 * system's standard object for that area. Standard() creates that object on first need and keeps
 * it, and Forward() wraps the calls that give something back: it checks the out pointer, clears
 * it, then calls or answers CO_E_OBJNOTCONNECTED. Disconnect() cuts the link while the tool may
 * still hold references; the object itself lives until Release() brings its count to zero.
 */
#include "AccessibleObject.h"

namespace forms {

// Releases the standard object when Disconnect() has not already done so. Forget() is not called
// here: it is pure virtual in this class, and the derived part is already destroyed by now.
TAccessibleObject::~TAccessibleObject() {
    if (FStandard)
        FStandard->Release();
}

// Forget() comes first so that ClientWindow() is null from then on and Standard() cannot create a
// new object after the old one is released. Setting FStandard to null also keeps the destructor
// from releasing it twice.
void TAccessibleObject::Disconnect() {
    Forget();
    if (FStandard) {
        FStandard->Release();
        FStandard = nullptr;
    }
}

// Created only while there is a window, and reused afterwards. The pointer stays owned by this
// object, with no reference added for the caller, and it can be null, so callers test it.
IAccessible* TAccessibleObject::Standard() {
    if (!FStandard && ClientWindow())
        CreateStdAccessibleObject(ClientWindow(), OBJID_CLIENT, __uuidof(IAccessible),
                                  reinterpret_cast<void**>(&FStandard));
    return FStandard;
}

// The length is passed explicitly, so zeros inside the text survive, and an empty string gives an
// empty BSTR, not a null one. The receiver owns the result and frees it.
BSTR TAccessibleObject::Text(const std::wstring& Value) {
    return SysAllocStringLen(Value.data(), static_cast<UINT>(Value.size()));
}

namespace {

// The overload is picked by the type of the out pointer, which lets Forward() serve numbers,
// strings, objects and variants alike.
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
    // VariantInit, not VariantClear: an out parameter may arrive uninitialised, so nothing it
    // seems to hold may be released.
    VariantInit(Out);
}

} // namespace

// For example, get_accChildCount after Disconnect() sets *Count to 0 and answers
// CO_E_OBJNOTCONNECTED; with a null Count it answers E_POINTER and the standard object is not even
// created.
template <typename TOut, typename TCall> HRESULT TAccessibleObject::Forward(TOut* Out, TCall Call) {
    if (!Out)
        return E_POINTER;
    Clear(Out);
    IAccessible* Std = Standard();
    return Std ? Call(*Std) : CO_E_OBJNOTCONNECTED;
}

HRESULT TAccessibleObject::QueryInterface(REFIID Iid, void** Object) {
    if (!Object)
        return E_POINTER;
    // All three interfaces get the same pointer, which keeps COM's rule that an object has one
    // IUnknown identity. The added reference belongs to the caller.
    if (Iid == __uuidof(IUnknown) || Iid == __uuidof(IDispatch) || Iid == __uuidof(IAccessible)) {
        *Object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *Object = nullptr;
    return E_NOINTERFACE;
}

ULONG TAccessibleObject::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&FReferences));
}

ULONG TAccessibleObject::Release() {
    // The new count is kept in a local because the object may be gone by the return. The count
    // starts at 1, the creator's own reference, so the creator has to release it too.
    const LONG Left = InterlockedDecrement(&FReferences);
    if (Left == 0)
        delete this;
    return static_cast<ULONG>(Left);
}

// Zero type descriptions, in keeping with the three IDispatch calls below, which are not
// implemented.
HRESULT TAccessibleObject::GetTypeInfoCount(UINT* Count) {
    if (!Count)
        return E_POINTER;
    *Count = 0;
    return S_OK;
}
HRESULT TAccessibleObject::GetTypeInfo(UINT, LCID, ITypeInfo**) {
    return E_NOTIMPL;
}
HRESULT TAccessibleObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}
HRESULT TAccessibleObject::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}

HRESULT TAccessibleObject::get_accParent(IDispatch** Parent) {
    return Forward(Parent, [&](IAccessible& Std) { return Std.get_accParent(Parent); });
}

// S_FALSE with a null string is the success answer for "there is none"; the standard object is not
// asked.
HRESULT TAccessibleObject::get_accHelp(VARIANT, BSTR* Help) {
    if (!Help)
        return E_POINTER;
    *Help = nullptr;
    return S_FALSE;
}

// Both outputs are optional here; the one that is given gets its "none" value.
HRESULT TAccessibleObject::get_accHelpTopic(BSTR* File, VARIANT, long* Topic) {
    if (File)
        *File = nullptr;
    if (Topic)
        *Topic = -1;
    return S_FALSE;
}

HRESULT TAccessibleObject::get_accKeyboardShortcut(VARIANT Child, BSTR* Shortcut) {
    if (!Shortcut)
        return E_POINTER;
    *Shortcut = nullptr;
    // Only the object itself can have a shortcut. A child id such as 3, or a missing standard
    // object, ends in S_FALSE with a null string.
    IAccessible* Std = IsSelf(Child) ? Standard() : nullptr;
    return Std ? Std->get_accKeyboardShortcut(Child, Shortcut) : S_FALSE;
}

HRESULT TAccessibleObject::put_accName(VARIANT, BSTR) {
    return E_NOTIMPL;
}
HRESULT TAccessibleObject::put_accValue(VARIANT, BSTR) {
    return E_NOTIMPL;
}

HRESULT TAccessibleObject::get_accName(VARIANT Child, BSTR* Name) {
    return Forward(Name, [&](IAccessible& Std) { return Std.get_accName(Child, Name); });
}

HRESULT TAccessibleObject::get_accValue(VARIANT Child, BSTR* Value) {
    return Forward(Value, [&](IAccessible& Std) { return Std.get_accValue(Child, Value); });
}

HRESULT TAccessibleObject::get_accChildCount(long* Count) {
    return Forward(Count, [&](IAccessible& Std) { return Std.get_accChildCount(Count); });
}

HRESULT TAccessibleObject::get_accChild(VARIANT Child, IDispatch** Object) {
    return Forward(Object, [&](IAccessible& Std) { return Std.get_accChild(Child, Object); });
}

HRESULT TAccessibleObject::get_accDescription(VARIANT Child, BSTR* Description) {
    return Forward(Description, [&](IAccessible& Std) { return Std.get_accDescription(Child, Description); });
}

HRESULT TAccessibleObject::get_accRole(VARIANT Child, VARIANT* Role) {
    return Forward(Role, [&](IAccessible& Std) { return Std.get_accRole(Child, Role); });
}

HRESULT TAccessibleObject::get_accState(VARIANT Child, VARIANT* State) {
    return Forward(State, [&](IAccessible& Std) { return Std.get_accState(Child, State); });
}

HRESULT TAccessibleObject::get_accFocus(VARIANT* Focus) {
    return Forward(Focus, [&](IAccessible& Std) { return Std.get_accFocus(Focus); });
}

HRESULT TAccessibleObject::get_accSelection(VARIANT* Selection) {
    return Forward(Selection, [&](IAccessible& Std) { return Std.get_accSelection(Selection); });
}

HRESULT TAccessibleObject::get_accDefaultAction(VARIANT Child, BSTR* Action) {
    return Forward(Action, [&](IAccessible& Std) { return Std.get_accDefaultAction(Child, Action); });
}

HRESULT TAccessibleObject::accLocation(long* Left, long* Top, long* Width, long* Height, VARIANT Child) {
    // Forward() checks and clears only Left, so the other three outputs are checked and cleared
    // here first.
    if (!Top || !Width || !Height)
        return E_POINTER;
    *Top = *Width = *Height = 0;
    return Forward(Left, [&](IAccessible& Std) { return Std.accLocation(Left, Top, Width, Height, Child); });
}

HRESULT TAccessibleObject::accNavigate(long Direction, VARIANT Start, VARIANT* End) {
    return Forward(End, [&](IAccessible& Std) { return Std.accNavigate(Direction, Start, End); });
}

HRESULT TAccessibleObject::accHitTest(long X, long Y, VARIANT* Child) {
    return Forward(Child, [&](IAccessible& Std) { return Std.accHitTest(X, Y, Child); });
}

// Nothing is given back through a pointer, so the connection test is made directly instead of
// through Forward(). The same holds for accDoDefaultAction.
HRESULT TAccessibleObject::accSelect(long Flags, VARIANT Child) {
    IAccessible* Std = Standard();
    return Std ? Std->accSelect(Flags, Child) : CO_E_OBJNOTCONNECTED;
}

HRESULT TAccessibleObject::accDoDefaultAction(VARIANT Child) {
    IAccessible* Std = Standard();
    return Std ? Std->accDoDefaultAction(Child) : CO_E_OBJNOTCONNECTED;
}

} // namespace forms
