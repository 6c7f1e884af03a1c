/*
 * Shows a picture it owns at natural size, centred or stretched, working out the target rectangle
 * afresh on each paint. Auto-size instead fits the control to a non-empty picture.
 */
#include "ExtCtrls.h"

namespace forms {

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
    FWidth = 105;
    FHeight = 105;
}

void TImage::SetPicture(std::unique_ptr<TGraphic> Value) {
    FPicture = std::move(Value);
    AdjustSize();
    Invalidate();
}

void TImage::AdjustSize() {
    if (FAutoSize && FPicture && !FPicture->Empty())
        SetBounds(FLeft, FTop, FPicture->Width(), FPicture->Height());
}

void TImage::SetAutoSize(bool Value) {
    FAutoSize = Value;
    AdjustSize();
}

void TImage::SetStretch(bool Value) {
    FStretch = Value;
    Invalidate();
}

void TImage::SetCenter(bool Value) {
    FCenter = Value;
    Invalidate();
}

void TImage::SetTransparent(bool Value) {
    FTransparent = Value;
    Invalidate();
}

void TImage::Paint() {
    if (!FPicture || FPicture->Empty())
        return;
    RECT R{0, 0, FPicture->Width(), FPicture->Height()};
    // Stretching takes precedence over centring.
    if (FStretch) {
        R = ClientRect();
    } else if (FCenter) {
        // A picture larger than the control gets a negative offset: 205 wide in 105 gives -50,
        // overhanging both sides equally.
        OffsetRect(&R, (Width() - FPicture->Width()) / 2, (Height() - FPicture->Height()) / 2);
    }
    FPicture->Draw(Canvas(), R);
}

} // namespace forms
