#pragma once

#include "forms/Controls.h"
#include "forms/Graphics.h"

// The names the tree takes from the form library.
namespace vtree {

using forms::TCanvas;
using forms::TColor;
using forms::TComponent;
using TControlBase = forms::TCustomControl;
using forms::clBlack;
using forms::clBtnFace;
using forms::clBtnShadow;
using forms::clGray;
using forms::clHighlight;
using forms::clHighlightText;
using forms::clNavy;
using forms::clNone;
using forms::clWindow;
using forms::clWindowText;
using forms::taCenter;
using forms::taLeftJustify;
using forms::TAlignment;
using forms::taRightJustify;

} // namespace vtree
