#pragma once
#include "AccessibleObject.h"

namespace forms {

class TWinControl;

// What assistive tools see of the client area of a control the system's standard object describes
// well, except for its name: an edit box with no label beside it has nothing to take a name from (its
// cue banner is no name). The name is the control's; everything else comes from the standard object.
class TNamedAccessible final : public TAccessibleObject {
  public:
    TNamedAccessible(TWinControl& Control, const std::wstring& Name);

    HRESULT STDMETHODCALLTYPE get_accChildCount(long* Count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT Child, IDispatch** Object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT Child, BSTR* Name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Child, BSTR* Value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT Child, BSTR* Description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Child, VARIANT* Role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT Child, VARIANT* State) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* Focus) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* Selection) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT Child, BSTR* Action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long Flags, VARIANT Child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* Left, long* Top, long* Width, long* Height,
                                          VARIANT Child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long Direction, VARIANT Start, VARIANT* End) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long X, long Y, VARIANT* Child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT Child) override;

    void SetName(const std::wstring& Name) { FName = Name; }

  private:
    HWND ClientWindow() const override;
    void Forget() override { FControl = nullptr; }
    template <typename TOut, typename TCall> HRESULT Forward(TOut* Out, TCall Call);

    TWinControl* FControl;
    std::wstring FName;
};

} // namespace forms
