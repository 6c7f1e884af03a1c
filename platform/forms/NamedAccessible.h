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

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT Child, BSTR* Name) override;

    void SetName(const std::wstring& Name) { FName = Name; }

  private:
    HWND ClientWindow() const override;
    void Forget() override { FControl = nullptr; }

    TWinControl* FControl;
    std::wstring FName;
};

} // namespace forms
