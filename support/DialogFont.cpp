#include "support/DialogFont.h"

// The Windows Vista layout, which ends with the padded border width; older systems would reject it, and the
// form would keep its designed font.
static_assert(sizeof(NONCLIENTMETRICSW) == 504, "NONCLIENTMETRICSW must have the 504-byte layout");

void ApplyDialogFont(forms::TForm& Form) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoCall(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return;
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    if (!font)
        return;
    Form.Font().SetHandle(font);

    const std::wstring face = Form.Font().Name();
    for (int i = 0; i < Form.ComponentCount(); ++i) {
        auto control = dynamic_cast<forms::TControl*>(Form.Components(i));
        if (control && !control->ParentFont())
            control->Font().SetName(face);
    }
}
