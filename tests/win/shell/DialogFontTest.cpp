/*
 * Checks how ApplyDialogFont hands the system message font to a form and to the controls the form
 * owns. TMetricsScope points SystemParametersInfoCall at a fake that fills in a known font or
 * fails, and TFontForm builds a small form whose controls differ in whether they follow the form's
 * font. The fake has to be in place before ApplyDialogFont runs; afterwards the tests compare
 * faces, heights and styles.
 */
#include "support/DialogFont.h"
#include "components/URLLabel.h"
#include "forms/ExtCtrls.h"

#include <gtest/gtest.h>

namespace {

// A message font unlike any designed one, so that every attribute it passes on can be seen.
struct TFakeMetrics {
    // Static, because a plain WINAPI callback has no object to store into; the test reads both
    // values after the call.
    static inline UINT SizeAsked = 0;
    static inline UINT ParamAsked = 0;
    static BOOL WINAPI Succeed(UINT Action, UINT Param, PVOID Data, UINT WinIni) {
        auto metrics = static_cast<NONCLIENTMETRICSW*>(Data);
        SizeAsked = metrics->cbSize;
        ParamAsked = Param;
        if (Action != SPI_GETNONCLIENTMETRICS || WinIni != 0)
            return FALSE;
        LOGFONTW& font = metrics->lfMessageFont;
        // Clearing the record first leaves underline and strike-out off, so italic is the single
        // style the form can pick up.
        font = {};
        font.lfHeight = -15;
        font.lfWeight = FW_NORMAL;
        font.lfItalic = TRUE;
        font.lfCharSet = DEFAULT_CHARSET;
        wcscpy_s(font.lfFaceName, L"Courier New");
        return TRUE;
    }
    static BOOL WINAPI Fail(UINT, UINT, PVOID, UINT) { return FALSE; }
};

class TMetricsScope {
  public:
    explicit TMetricsScope(TSystemParametersInfoW Fake) { SystemParametersInfoCall = Fake; }
    // Puts back the real API function rather than the previous pointer, so two scopes must not be
    // nested.
    ~TMetricsScope() { SystemParametersInfoCall = ::SystemParametersInfoW; }
};

struct TFontForm {
    forms::TForm Form{nullptr};
    forms::TLabel* Follower;
    forms::TLabel* Title;
    TAutoURLLabel* Link;
    forms::TPanel* Panel;
    forms::TLabel* PanelOwned;
    forms::TComponent* NotAControl;

    TFontForm() {
        Form.Font().SetName(L"MS Shell Dlg 2");
        Form.Font().SetHeight(-11);
        Follower = new forms::TLabel(&Form);
        Follower->SetParent(&Form);
        Title = new forms::TLabel(&Form);
        Title->SetParent(&Form);
        Title->Font().SetName(L"Tahoma");
        Title->Font().SetHeight(-16);
        Title->Font().SetStyle(forms::fsBold);
        // From here on Title has a font of its own; Follower never makes this call and so takes
        // whatever the form has.
        Title->SetParentFont(false);
        Link = new TAutoURLLabel(&Form);
        Link->SetParent(&Form);
        Link->Font().SetName(L"MS Shell Dlg 2");
        Link->Font().SetHeight(-11);
        Panel = new forms::TPanel(&Form);
        Panel->SetParent(&Form);
        PanelOwned = new forms::TLabel(Panel);
        PanelOwned->SetParent(Panel);
        PanelOwned->Font().SetName(L"Arial");
        PanelOwned->SetParentFont(false);
        NotAControl = new forms::TComponent(&Form);
    }
};

TEST(DialogFont, GivesTheFormTheMessageFontAndOwnFontsItsFaceOnly) {
    TMetricsScope scope(&TFakeMetrics::Succeed);
    TFontForm f;
    ApplyDialogFont(f.Form);
    // 504 is the size of NONCLIENTMETRICSW with its padded border field: five LOGFONTW records of
    // 92 bytes and eleven four-byte numbers.
    EXPECT_EQ(TFakeMetrics::SizeAsked, 504u);
    EXPECT_EQ(TFakeMetrics::ParamAsked, 504u);

    EXPECT_EQ(f.Form.Font().Name(), L"Courier New");
    EXPECT_EQ(f.Form.Font().Height(), -15);
    EXPECT_EQ(f.Form.Font().Style(), static_cast<forms::TFontStyles>(forms::fsItalic));

    EXPECT_EQ(f.Follower->Font().Name(), L"Courier New");
    EXPECT_EQ(f.Follower->Font().Height(), -15);

    // The face changes, but the height of -16 and the bold style survive, and the fake's italic is
    // not added.
    EXPECT_EQ(f.Title->Font().Name(), L"Courier New");
    EXPECT_EQ(f.Title->Font().Height(), -16);
    EXPECT_EQ(f.Title->Font().Style(), static_cast<forms::TFontStyles>(forms::fsBold));

    EXPECT_EQ(f.Link->Font().Name(), L"Courier New");
    EXPECT_EQ(f.Link->Font().Height(), -11);
    EXPECT_EQ(f.Link->Font().Color(), forms::clBlue);
    EXPECT_EQ(f.Link->Font().Style(), static_cast<forms::TFontStyles>(forms::fsUnderline));

    // Owned by the panel, not by the form: not visited.
    EXPECT_EQ(f.PanelOwned->Font().Name(), L"Arial");
}

TEST(DialogFont, FailedMetricsRequestChangesNothing) {
    TMetricsScope scope(&TFakeMetrics::Fail);
    TFontForm f;
    ApplyDialogFont(f.Form);
    EXPECT_EQ(f.Form.Font().Name(), L"MS Shell Dlg 2");
    EXPECT_EQ(f.Form.Font().Height(), -11);
    EXPECT_EQ(f.Follower->Font().Name(), L"MS Shell Dlg 2");
    EXPECT_EQ(f.Title->Font().Name(), L"Tahoma");
    EXPECT_EQ(f.Link->Font().Name(), L"MS Shell Dlg 2");
}

} // namespace
