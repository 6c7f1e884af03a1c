#pragma once
#include "AccessibleObject.h"

namespace forms {

class TWinControl;
class TControl;

// What assistive tools see of the client area of a windowed control that holds controls without a
// window of their own (labels, links): its child windows first, as the system's objects for them,
// then those controls as simple children with their caption as name, their role, state and place.
// Everything else about the client area comes from the system's standard object.
class TControlsAccessible final : public TAccessibleObject {
  public:
    explicit TControlsAccessible(TWinControl& Control);

    HRESULT STDMETHODCALLTYPE get_accChildCount(long* Count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT Child, IDispatch** Object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT Child, BSTR* Name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Child, BSTR* Value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT Child, BSTR* Description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Child, VARIANT* Role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT Child, VARIANT* State) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* Selection) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT Child, BSTR* Action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long Flags, VARIANT Child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* Left, long* Top, long* Width, long* Height,
                                          VARIANT Child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long Direction, VARIANT Start, VARIANT* End) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long X, long Y, VARIANT* Child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT Child) override;

  private:
    HWND ClientWindow() const override;
    void Forget() override { FControl = nullptr; }
    long WindowCount() const;
    HWND Window(long Id) const;
    // The windowless control a child id stands for; null for the control itself and for windows.
    TControl* Graphic(long Id) const;
    bool Known(const VARIANT& Child) const;

    TWinControl* FControl;
};

// Whether the control holds any control without a window that assistive tools should know of.
bool HasAccessibleGraphics(const TWinControl& Control);

} // namespace forms
