#include "TreeFont.h"

#include <cwchar>

namespace vtree {

namespace {

bool SameLogFont(const LOGFONTW& a, const LOGFONTW& b) {
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           std::wcscmp(a.lfFaceName, b.lfFaceName) == 0;
}

} // namespace

void AssignKeepingHandle(forms::TFont& Target, const forms::TFont& Source) {
    if (SameLogFont(Target.LogFont(), Source.LogFont()))
        Target.SetColor(Source.Color());
    else
        Target.Assign(Source);
}

} // namespace vtree
