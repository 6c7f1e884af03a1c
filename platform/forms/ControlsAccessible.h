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

    ORDANEL_ACCESSIBLE_ANSWERS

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
