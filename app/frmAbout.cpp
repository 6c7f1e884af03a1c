/*
 * Builds the About box in code and fills in its version line as the last step of construction. The
 * constructor places the controls through small helpers, then DoCreate leads to FormCreate, which
 * joins the version text and the program's build date into one caption. FormatLongBuildDate turns
 * the numeric date into text by integer arithmetic and asks Windows only for the month's name. The
 * logo and the web link share one address, held by the link.
 */
#include "app/frmAbout.h"

#include "app/WebPage.h"
#include "resources/Legal.h"
#include "support/BuildDate.h"
#include "support/DialogFont.h"
#include "support/ModulePath.h"
#include "support/ShellCall.h"
#include "support/VersionInfo.h"

#include <cmath>
#include <cwchar>
#include <memory>

#include "forms/Placement.h"

using namespace forms;

namespace {

// The form is both the owner and the parent of the label. Transparency lets the form's white
// background show behind the text.
TLabel* PlaceLabel(TForm* Form, int Left, int Top, int Width, int Height, const std::wstring& Caption) {
    TLabel* label = Place<TLabel>(Form, Form, Left, Top, Width, Height);
    label->SetTransparent(true);
    label->SetCaption(Caption);
    return label;
}

// Caption is what the user sees and URL is the address kept with the link, so the two may differ,
// as they do for the download link.
TAutoURLLabel* PlaceLink(TForm* Form, int Left, int Top, int Width, int Height, const std::wstring& Caption,
                         const std::wstring& URL) {
    TAutoURLLabel* link = Place<TAutoURLLabel>(Form, Form, Left, Top, Width, Height);
    link->Font().SetName(L"MS Shell Dlg 2");
    link->Font().SetHeight(-11);
    link->SetTransparent(true);
    link->SetCaption(Caption);
    link->SetURL(URL);
    return link;
}

TBevel* PlaceTopLine(TComponent* Owner, TWinControl* Parent, int Left, int Top, int Width, int Height) {
    TBevel* bevel = Place<TBevel>(Owner, Parent, Left, Top, Width, Height);
    bevel->SetShape(bsTopLine);
    return bevel;
}

// Looks in the running executable, which is the module a null name stands for, under the resource
// type MW_PICTURES. The caller receives ownership of the picture and hands it on to an image
// control.
std::unique_ptr<TGraphic> PictureResource(const wchar_t* Name) {
    auto picture = std::make_unique<TPngImage>();
    picture->LoadFromStream(TResourceStream(GetModuleHandleW(nullptr), Name, L"MW_PICTURES"));
    return picture;
}

} // namespace

TAbout::TAbout(TComponent* AOwner) : TForm(AOwner) {
    SetCaption(L"About");
    SetBorderStyle(bsDialog);
    SetPosition(poOwnerFormCenter);
    SetColor(clWhite);
    Font().SetName(L"MS Shell Dlg 2");
    Font().SetHeight(-11);
    SetClientWidth(515);
    SetClientHeight(396);

    Label3 = PlaceLabel(this, 104, 16, 139, 19, L"Ordanel");
    Label3->Font().SetName(L"Tahoma");
    Label3->Font().SetHeight(-16);
    Label3->Font().SetStyle(fsBold);
    // Keeps the larger bold font set just above from being replaced by the form's own.
    Label3->SetParentFont(false);
    lblVersion = PlaceLabel(this, 257, 19, 45, 13, L"lblVersion");
    Label5 = PlaceLabel(this, 104, 48, 240, 26, CopyrightNotice);
    lblURL = PlaceLink(this, 280, 120, 134, 13, WebSiteAddress, WebSiteAddress);
    Label17 = PlaceLabel(this, 280, 104, 26, 13, L"Web:");
    Label6 = Place<TLabel>(this, this, 16, 280, 491, 65);
    Label6->SetAutoSize(false);
    Label6->SetWordWrap(true);
    Label6->SetTransparent(true);
    Label6->SetAnchors(akLeft | akTop | akRight);
    Label6->SetCaption(LegalWarning);
    ImageProgramIcon = Place<TImage>(this, this, 16, 16, 64, 64);
    ImageProgramIcon->SetAutoSize(true);
    ImageProgramIcon->SetTransparent(true);
    ImageProgramIcon->SetPicture(PictureResource(L"ORDANEL_ICON_64"));
    Bevel2 = PlaceTopLine(this, this, 104, 192, 403, 9);
    Bevel2->SetAnchors(akLeft | akTop | akRight);
    Bevel3 = PlaceTopLine(this, this, 104, 88, 403, 9);
    Bevel3->SetAnchors(akLeft | akTop | akRight);
    Label1 = PlaceLabel(this, 280, 144, 42, 13, L"Support:");
    AutoURLLabel1 = PlaceLink(this, 280, 160, 175, 13, std::wstring(WebSiteAddress) + L"/support",
                              std::wstring(WebSiteAddress) + L"/support");
    Bevel4 = PlaceTopLine(this, this, 16, 264, 491, 9);
    Bevel4->SetAnchors(akLeft | akTop | akRight);
    AutoURLLabel2 = PlaceLink(this, 104, 232, 269, 13, L"Download Sweepstead and protect your privacy today!",
                              std::wstring(WebSiteAddress) + L"/download/");
    Label2 = Place<TLabel>(this, this, 104, 208, 377, 17);
    Label2->SetAutoSize(false);
    Label2->SetWordWrap(true);
    Label2->SetTransparent(true);
    Label2->SetCaption(L"Do you want to automatically clean the index.dat files contents?");
    Image2 = Place<TImage>(this, this, 104, 120, 148, 39);
    Image2->SetCursor(crHandPoint);
    Image2->SetAutoSize(true);
    Image2->SetStretch(true);
    Image2->SetTransparent(true);
    Image2->SetPicture(PictureResource(L"MW_LOGO_ABOUT"));
    Image2->OnClick = [this](TObject* Sender) { Image2Click(Sender); };
    // The strip starts at 355 and is 41 high, so it ends at 396, the client height set above.
    PanelBottom = Place<TPanel>(this, this, 0, 355, 515, 41);
    PanelBottom->SetAlign(alBottom);
    PanelBottom->SetBevelOuter(bvNone);
    PanelBottom->SetParentBackground(false);
    PanelBottom->SetShowCaption(false);
    Bevel1 = PlaceTopLine(this, PanelBottom, 0, 0, 515, 9);
    Bevel1->SetAlign(alTop);
    btnOK = Place<TButton>(this, PanelBottom, 426, 8, 75, 25);
    btnOK->SetCaption(L"OK");
    btnOK->SetAnchors(akTop | akRight);
    // Cancel makes Esc press this button too. Setting ModalResult is enough to end ShowModal, so
    // the button needs no click handler.
    btnOK->Cancel = true;
    btnOK->ModalResult = mrOk;

    // The handler must be assigned before DoCreate, and both come last because FormCreate writes
    // to lblVersion, which has to exist by then.
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    DoCreate();
}

void TAbout::FormCreate(TObject* Sender) {
    (void)Sender;
    ApplyDialogFont(*this);
    // The date is always the running program's own, even when a version.exe speaks for its version.
    std::wstring date = FormatLongBuildDate(GetFileBuildDate(ProgramFileName()));
    std::wstring version = GetVersionText(true, false, true, L"");
    lblVersion->SetCaption(L"Version " + version + L" (" + date + L")");
}

void TAbout::Image2Click(TObject* Sender) {
    (void)Sender;
    // Takes the address from lblURL, so changing that link changes the logo's target as well.
    ShellExecuteCall(Handle(), L"open", lblURL->URL().c_str(), nullptr, nullptr, SW_SHOW);
}

// Date counts days, with the time of day as its fraction, which floor drops. For example, 25569 is
// 1 January 1970: days becomes 719468, era 4, dayOfEra 135080, yearOfEra 369 and dayOfYear 306.
std::wstring FormatLongBuildDate(double Date) {
    // Days since 30 December 1899 to a civil date (proleptic Gregorian), counted from 1 March of year 0
    // so that leap days fall at the end of each year.
    long long days = static_cast<long long>(std::floor(Date)) - 25569 + 719468;
    // An era is 400 years, or 146097 days. Division in C++ rounds toward zero, so negative days
    // are shifted first to round down: -1 gives era -1 and dayOfEra 146096, which keeps dayOfEra
    // from 0 to 146096.
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    long long dayOfEra = days - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives a year from 0 to 399.
    long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Counted from March, month lengths repeat in groups of five months with 153 days. Day 306
    // gives 1532 / 153 = 10, which is January, and the next line gives day 1.
    long long monthIndex = (5 * dayOfYear + 2) / 153;
    int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February close a year that began in March, so they belong to the next calendar
    // year: 369 + 1600 + 1 = 1970.
    long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    wchar_t name[80] = L"";
    // The twelve month name constants are consecutive, so month must be 1 to 12. If the call
    // fails, name stays empty.
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + month - 1, name, 80);
    wchar_t yearText[16];
    swprintf(yearText, 16, L"%04lld", year);
    return std::wstring(name) + L" " + std::to_wstring(day) + L", " + yearText;
}
