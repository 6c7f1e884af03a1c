#include "AccessibleObject.h"

namespace forms {

TAccessibleObject::~TAccessibleObject() {
    if (FStandard)
        FStandard->Release();
}

void TAccessibleObject::Disconnect() {
    Forget();
    if (FStandard) {
        FStandard->Release();
        FStandard = nullptr;
    }
}

IAccessible* TAccessibleObject::Standard() {
    if (!FStandard && ClientWindow())
        CreateStdAccessibleObject(ClientWindow(), OBJID_CLIENT, __uuidof(IAccessible),
                                  reinterpret_cast<void**>(&FStandard));
    return FStandard;
}

BSTR TAccessibleObject::Text(const std::wstring& Value) {
    return SysAllocStringLen(Value.data(), static_cast<UINT>(Value.size()));
}

HRESULT TAccessibleObject::QueryInterface(REFIID Iid, void** Object) {
    if (!Object)
        return E_POINTER;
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
    const LONG Left = InterlockedDecrement(&FReferences);
    if (Left == 0)
        delete this;
    return static_cast<ULONG>(Left);
}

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
    if (!Parent)
        return E_POINTER;
    *Parent = nullptr;
    IAccessible* Std = Standard();
    return Std ? Std->get_accParent(Parent) : CO_E_OBJNOTCONNECTED;
}

HRESULT TAccessibleObject::get_accHelp(VARIANT, BSTR* Help) {
    if (!Help)
        return E_POINTER;
    *Help = nullptr;
    return S_FALSE;
}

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
    IAccessible* Std = IsSelf(Child) ? Standard() : nullptr;
    return Std ? Std->get_accKeyboardShortcut(Child, Shortcut) : S_FALSE;
}

HRESULT TAccessibleObject::put_accName(VARIANT, BSTR) {
    return E_NOTIMPL;
}
HRESULT TAccessibleObject::put_accValue(VARIANT, BSTR) {
    return E_NOTIMPL;
}

} // namespace forms
