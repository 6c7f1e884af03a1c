#pragma once
#include "forms/Forms.h"

#include <windows.h>

// Gives a form the font that the user's Windows settings prescribe for message boxes. Controls that follow
// the form's font take it whole; controls with a font of their own take only its face name.
void ApplyDialogFont(forms::TForm& Form);

// The metrics request goes through this pointer, so that tests can make it fail.
using TSystemParametersInfoW = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT);
inline TSystemParametersInfoW SystemParametersInfoCall = ::SystemParametersInfoW;
