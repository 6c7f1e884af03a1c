#pragma once
#include <windows.h>

#include <oleacc.h>

#include <string>

// The answers about the client area and its children, which an object may give in its own way: the base
// gives the standard object's, and an object that tells its children itself declares them all with this
// one list.
#define ORDANEL_ACCESSIBLE_ANSWERS                                                                           \
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* Count) override;                                       \
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT Child, IDispatch** Object) override;                      \
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT Child, BSTR* Name) override;                               \
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Child, BSTR* Value) override;                             \
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT Child, BSTR* Description) override;                 \
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Child, VARIANT* Role) override;                            \
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT Child, VARIANT* State) override;                          \
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* Focus) override;                                         \
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* Selection) override;                                 \
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT Child, BSTR* Action) override;                    \
    HRESULT STDMETHODCALLTYPE accSelect(long Flags, VARIANT Child) override;                                 \
    HRESULT STDMETHODCALLTYPE accLocation(long* Left, long* Top, long* Width, long* Height, VARIANT Child)   \
        override;                                                                                            \
    HRESULT STDMETHODCALLTYPE accNavigate(long Direction, VARIANT Start, VARIANT* End) override;             \
    HRESULT STDMETHODCALLTYPE accHitTest(long X, long Y, VARIANT* Child) override;                           \
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT Child) override;

namespace forms {

// What the objects that tell assistive tools about our controls share: reference counting, no
// IDispatch, no help, names and values that cannot be set, and disconnection: a tool may hold the object
// longer than the control lives, and every call after the control has gone answers CO_E_OBJNOTCONNECTED.
// Everything else is the answer of the system's standard object of the window's client area, unless a
// control's object says otherwise: each overrides what it tells in its own way.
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

    // The standard object's answers.
    ORDANEL_ACCESSIBLE_ANSWERS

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
    // The standard object's answer through Call; what a call gives back (Out) is cleared first, so that a
    // caller finds nothing stale in it when the control has gone.
    template <typename TOut, typename TCall> HRESULT Forward(TOut* Out, TCall Call);

    LONG FReferences = 1;
    IAccessible* FStandard = nullptr;
};

} // namespace forms
