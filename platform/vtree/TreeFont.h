#pragma once

#include "FormsAdapter.h"

namespace vtree {

// Gives Target the face, size, style and colour of Source. Unlike TFont::Assign it keeps Target's font
// handle while face, size and style stay the same, so painting a cell does not create a font each time.
void AssignKeepingHandle(forms::TFont& Target, const forms::TFont& Source);

} // namespace vtree
