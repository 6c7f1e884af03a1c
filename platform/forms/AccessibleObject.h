#pragma once
#include <windows.h>

#include <oleacc.h>

#include <string>

namespace forms {

// What the objects that tell assistive tools about our controls share: reference counting, no
// IDispatch, no help, names and values that cannot be set, the parent from the system's standard object
// of the window's client area, and disconnection: a tool may hold the object longer than the control
// lives, and every call after the control has gone answers CO_E_OBJNOTCONNECTED.
class TAccessibleObject : public IAccessible {
  public:
    // The control goes.
    void Disconnect();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Iid, void** Object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* Count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override;
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** Parent) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT Child, BSTR* Help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* File, VARIANT Child, long* Topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT Child, BSTR* Shortcut) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override;

  protected:
    TAccessibleObject() = default;
    virtual ~TAccessibleObject();
    // The window whose client area the object stands for; null once the control has gone.
    virtual HWND ClientWindow() const = 0;
    // The control has gone: forget it.
    virtual void Forget() = 0;
    // The system's standard object of the client area; null once the control has gone.
    IAccessible* Standard();
    // What to answer for a child id that names nothing: gone, or no such child.
    HRESULT Unknown() const { return ClientWindow() ? E_INVALIDARG : CO_E_OBJNOTCONNECTED; }

    static BSTR Text(const std::wstring& Value);
    static bool IsSelf(const VARIANT& Child) { return Child.vt == VT_I4 && Child.lVal == CHILDID_SELF; }
    static void SetId(VARIANT* Out, long Id) {
        Out->vt = VT_I4;
        Out->lVal = Id;
    }

  private:
    LONG FReferences = 1;
    IAccessible* FStandard = nullptr;
};

} // namespace forms
