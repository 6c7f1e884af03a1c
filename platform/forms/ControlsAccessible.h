#pragma once
#include <windows.h>

#include <oleacc.h>

namespace forms {

class TWinControl;
class TControl;

// What assistive tools see of the client area of a windowed control that holds controls without a
// window of their own (labels, links): its child windows first, as the system's objects for them,
// then those controls as simple children with their caption as name, their role, state and place.
// Everything else about the client area comes from the system's standard object.
class TControlsAccessible final : public IAccessible {
public:
    explicit TControlsAccessible(TWinControl& Control);

    // The control goes: every later call answers that the object is gone.
    void Disconnect();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Iid, void** Object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* Count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** Parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* Count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT Child, IDispatch** Object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT Child, BSTR* Name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Child, BSTR* Value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT Child, BSTR* Description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Child, VARIANT* Role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT Child, VARIANT* State) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT Child, BSTR* Help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* File, VARIANT Child, long* Topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT Child, BSTR* Shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* Focus) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* Selection) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT Child, BSTR* Action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long Flags, VARIANT Child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* Left, long* Top, long* Width, long* Height, VARIANT Child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long Direction, VARIANT Start, VARIANT* End) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long X, long Y, VARIANT* Child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT Child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override;

private:
    ~TControlsAccessible();
    IAccessible* Standard();
    long WindowCount() const;
    HWND Window(long Id) const;
    // The windowless control a child id stands for; null for the control itself and for windows.
    TControl* Graphic(long Id) const;
    bool Known(const VARIANT& Child) const;

    LONG FReferences = 1;
    TWinControl* FControl;
    IAccessible* FStandard = nullptr;
};

// Whether the control holds any control without a window that assistive tools should know of.
bool HasAccessibleGraphics(const TWinControl& Control);

} // namespace forms
