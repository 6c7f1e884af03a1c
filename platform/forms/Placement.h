#pragma once
#include "Controls.h"

namespace forms {

// One row of a window's layout table: makes a control owned by Owner, puts it on Parent and places it.
template <typename T>
T* Place(TComponent* Owner, TWinControl* Parent, int Left, int Top, int Width, int Height) {
    T* Control = new T(Owner);
    Control->SetParent(Parent);
    Control->SetBounds(Left, Top, Width, Height);
    return Control;
}

} // namespace forms
