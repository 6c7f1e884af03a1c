/*
 * Runs the main window: it decides whether this system can hold index.dat files at all, and then
 * either docks the results window or shows a notice. The constructor builds the layout and the
 * menu first, because FormCreate, reached through DoCreate, uses both. FResultsWindow stays null
 * when the version check fails, so the handlers that use it test it first. Menu commands pick a
 * file or folder and pass it to the results window, which does the reading, searching and saving.
 * The web commands go through OpenWebPage.
 */
#include "frmMain.h"

#include <windows.h>

#include "app/WebPage.h"
#include "app/frmAbout.h"
#include "forms/Pictures.h"
#include "forms/Placement.h"
#include "reader/AsciiFold.h"
#include "reader/FileSystem.h"
#include "reader/IndexDatReading.h"
#include "results/frmOrdanel.h"
#include "support/UniqueHandle.h"

using namespace forms;

TfrmOrdanelMain* frmOrdanelMain = nullptr;

namespace {

void SetFont(TControl* Control, int Height, TFontStyles Style, TColor Color) {
    Control->Font().SetName(L"MS Shell Dlg 2");
    Control->Font().SetHeight(Height);
    Control->Font().SetStyle(Style);
    Control->Font().SetColor(Color);
}

// A value that is missing or not text reads as empty.
std::wstring ReadText(HKEY Key, const wchar_t* Name) {
    // The first query asks only for type and size; Size is in bytes, hence the divisions by
    // sizeof(wchar_t) below.
    DWORD Type = 0, Size = 0;
    if (RegQueryValueExW(Key, Name, nullptr, &Type, nullptr, &Size) != ERROR_SUCCESS ||
        (Type != REG_SZ && Type != REG_EXPAND_SZ))
        return L"";
    std::wstring Text(Size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(Key, Name, nullptr, nullptr, reinterpret_cast<BYTE*>(Text.data()), &Size) !=
        ERROR_SUCCESS)
        return L"";
    // Cuts the text at its first null. Otherwise the stored terminator and the spare character
    // would count as part of the string and spoil comparisons and joins.
    Text.resize(wcsnlen(Text.c_str(), Size / sizeof(wchar_t)));
    return Text;
}

} // namespace

TSystemVersion WindowsVersion() {
    // The real version, whatever compatibility shims say to GetVersionEx.
    using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW Info{};
    // RtlGetVersion requires the structure's size to be filled in before the call. If the function
    // cannot be found, the zeroed structure yields version 0.0, which IndexDatFilesPossible treats
    // as an old Windows.
    Info.dwOSVersionInfoSize = sizeof Info;
    if (auto RtlGetVersion = reinterpret_cast<TRtlGetVersion>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion"))))
        RtlGetVersion(&Info);
    return {Info.dwMajorVersion, Info.dwMinorVersion};
}

std::wstring InternetExplorerVersionText() {
    HKEY Opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Internet Explorer", 0, KEY_READ, &Opened) !=
        ERROR_SUCCESS)
        return L"";
    const TRegistryKey Key(Opened);
    // From Internet Explorer 10 on, "Version" still begins with 9 (as in 9.10 or 9.11) and the
    // real number is in "svcVersion". Reading "Version" first would therefore let newer browsers
    // pass as version 9.
    if (RegQueryValueExW(Key.get(), L"svcVersion", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
        return ReadText(Key.get(), L"svcVersion");
    return ReadText(Key.get(), L"Version");
}

// "11.0.9600" gives 11. Text with no dot, with nothing before the dot, or with a character other
// than a digit there gives 0, so an empty version text does too.
int MajorVersionOf(const std::wstring& VersionText) {
    const size_t Dot = VersionText.find(L'.');
    if (Dot == std::wstring::npos || Dot == 0)
        return 0;
    int Value = 0;
    for (size_t i = 0; i < Dot; ++i) {
        // The limit is tested before multiplying: with Value at most 100000000, the next step
        // reaches at most 1000000009, which fits an int.
        if (VersionText[i] < L'0' || VersionText[i] > L'9' || Value > 100000000)
            return 0;
        Value = Value * 10 + (VersionText[i] - L'0');
    }
    return Value;
}

// Windows 8 is version 6.2, so 6.1 (Windows 7) passes and 6.2 does not. IeVersion is called only
// when Windows itself passes. An unreadable browser version counts as 0 and is accepted, so the
// results window still appears.
bool IndexDatFilesPossible(TSystemVersion Windows, const std::function<std::wstring()>& IeVersion) {
    if (Windows.Major > 6 || (Windows.Major == 6 && Windows.Minor >= 2))
        return false;
    return MajorVersionOf(IeVersion()) < 10;
}

// Expects a plain RGB colour with red in the lowest byte. The weights 77, 151 and 28 add up to
// 256, so the shift by 8 brings the sum back to the range 0 to 255, with green counting most and
// blue least.
int BrightnessOf(TColor Color) {
    const auto Value = static_cast<uint32_t>(Color);
    const uint32_t R = Value & 0xFF, G = (Value >> 8) & 0xFF, B = (Value >> 16) & 0xFF;
    return static_cast<int>((R * 77 + G * 151 + B * 28) >> 8);
}

// Black on light colours, white on dark ones. The main window's 10706201 is red 25, green 93, blue
// 163; its brightness is 20532 >> 8 = 80, below 128, so the text is white.
TColor ContrastTextColor(TColor Color) {
    return BrightnessOf(Color) >= 128 ? static_cast<TColor>(0x000000) : static_cast<TColor>(0xFFFFFF);
}

TfrmOrdanelMain::TfrmOrdanelMain(TComponent* AOwner) : TForm(AOwner) {
    SetCaption(L"Ordanel");
    SetClientWidth(722);
    SetClientHeight(547);
    SetColor(static_cast<TColor>(10706201));
    Font().SetName(L"MS Shell Dlg 2");
    Font().SetHeight(-11);
    SetPosition(poScreenCenter);
    // Layout and menu must exist before DoCreate: FormCreate docks into ContainerPanel, adds items
    // to View1 and changes Details1.
    BuildLayout();
    BuildMenu();
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnClose = [](TObject*, TCloseAction&) {};
    OnDestroy = [](TObject*) {};
    DoCreate();
}

void TfrmOrdanelMain::BuildLayout() {
    pnlBottom = Place<TPanel>(this, this, 0, 522, 722, 25);
    pnlBottom->SetAlign(alBottom);
    pnlBottom->SetBevelOuter(bvNone);
    pnlBottom->SetShowCaption(false);
    pnlBottom->SetParentBackground(true);

    // This label and the next belong to the bottom panel as well as lying in it. Their clSilver
    // colour is provisional, as FormShow replaces it.
    Label1 = Place<TLabel>(pnlBottom, pnlBottom, 8, 4, 494, 13);
    Label1->SetAnchors(akLeft | akBottom);
    Label1->SetCaption(
        L"Want to erase all the index.dat files contents? Download Sweepstead and protect your "
        L"privacy today!");
    SetFont(Label1, -11, fsUnderline, clSilver);
    Label1->SetTransparent(true);
    Label1->SetCursor(crHandPoint);
    Label1->OnClick = [this](TObject* Sender) { FindoutmoreaboutSweepstead1Click(Sender); };

    Label2 = Place<TLabel>(pnlBottom, pnlBottom, 616, 4, 89, 13);
    Label2->SetAnchors(akRight | akBottom);
    Label2->SetAlignment(taRightJustify);
    Label2->SetCaption(L"Check for Updates");
    SetFont(Label2, -11, 0, clSilver);
    Label2->SetTransparent(true);
    Label2->SetCursor(crHandPoint);
    Label2->OnClick = [this](TObject* Sender) { CheckforUpdates1Click(Sender); };

    ContainerPanel = Place<TPanel>(this, this, 0, 0, 722, 522);
    ContainerPanel->SetAlign(alClient);
    ContainerPanel->SetBevelOuter(bvNone);
    ContainerPanel->SetShowCaption(false);
    ContainerPanel->SetColor(clWhite);
    ContainerPanel->SetParentBackground(false);

    // Starts hidden; FormCreate reveals it only when it creates no results window, so the two
    // never share the panel.
    lblIndexDatNotAvailble = Place<TLabel>(this, ContainerPanel, 16, 200, 689, 41);
    lblIndexDatNotAvailble->SetAnchors(akLeft | akTop | akRight);
    lblIndexDatNotAvailble->SetVisible(false);
    lblIndexDatNotAvailble->SetAlignment(taCenter);
    lblIndexDatNotAvailble->SetAutoSize(false);
    lblIndexDatNotAvailble->SetWordWrap(true);
    SetFont(lblIndexDatNotAvailble, -12, 0, clWindowText);
    lblIndexDatNotAvailble->SetCaption(L"No index.dat files where found on your PC. The most likely reason "
                                       L"is because you are using Windows 8 or "
                                       L"newer and/or Internet Explorer 10 or newer which no longer create "
                                       L"and store information on index.dat "
                                       L"files.");

    // Aligned to the top, it takes 65 of the container's 522 pixels and leaves the rest to the
    // results window, which is aligned to fill the client area.
    MwHeader1 = Place<TMwHeader>(this, ContainerPanel, 0, 0, 722, 65);
    MwHeader1->SetAlign(alTop);
    MwHeader1->SetStyle(hsDarkBlue);
    MwHeader1->SetBackgroundStyle(hbsStripes1);
    MwHeader1->SetHeaderTexture(htNone);
    MwHeader1->SetHeaderSeparator(hspShadow);

    Label9 = Place<TLabel>(this, MwHeader1, 10, 16, 224, 29);
    Label9->SetCaption(L"Ordanel 4");
    SetFont(Label9, -24, fsBold, clWindow);
    Label9->SetTransparent(true);

    Label10 = Place<TLabel>(this, MwHeader1, 576, 40, 134, 13);
    Label10->SetAnchors(akTop | akRight);
    Label10->SetAlignment(taRightJustify);
    Label10->SetCaption(WebSiteAddress);
    SetFont(Label10, -11, fsUnderline, clScrollBar);
    Label10->SetTransparent(true);
    Label10->SetCursor(crHandPoint);
    Label10->OnClick = [this](TObject* Sender) { MerrowindSoftwareWebSite1Click(Sender); };

    Image1 = Place<TImage>(this, MwHeader1, 582, 8, 124, 33);
    Image1->SetAnchors(akTop | akRight);
    // The picture is loaded while still owned here, then ownership moves to Image1, so Logo must
    // not be used afterwards.
    auto Logo = std::make_unique<TPngImage>();
    Logo->LoadFromStream(TResourceStream(GetModuleHandleW(nullptr), L"MW_LOGO_HEADER", L"MW_PICTURES"));
    Image1->SetPicture(std::move(Logo));
    Image1->SetAutoSize(true);
    Image1->SetTransparent(true);
    Image1->SetCursor(crHandPoint);
    Image1->OnClick = [this](TObject* Sender) { MerrowindSoftwareWebSite1Click(Sender); };

    OpenDialog = new TOpenDialog(this);
    // Examiners rename the copies they collect (case42-index.dat, jdoe.dat): the second entry shows them.
    OpenDialog->Filter = L"index.dat files|index.dat|All files (*.*)|*.*";
    OpenDialog->Options = ofHideReadOnly | ofPathMustExist | ofEnableSizing;

    FolderDialog = new TFolderDialog(this);
    FolderDialog->Title = L"Read a folder";

    SearchDialog = new TOpenDialog(this);
    SearchDialog->Title = L"Search a file for records";
    SearchDialog->Filter = L"All files (*.*)|*.*";
    SearchDialog->Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing;
}

void TfrmOrdanelMain::BuildMenu() {
    MainMenu1 = new TMainMenu(this);
    // Creates one item, appends it to Under and returns it, so the order of the calls below is the
    // order on screen. A null Handler leaves OnClick unset, as for submenu titles and for the "-"
    // separators.
    auto Item = [this](TMenuItem& Under, const wchar_t* Caption, bool Visible,
                       void (TfrmOrdanelMain::*Handler)(TObject*)) {
        auto* New = new TMenuItem(this);
        New->SetCaption(Caption);
        New->SetVisible(Visible);
        // Handler is captured by value because the item's click comes long after this call has
        // returned.
        if (Handler)
            New->OnClick = [this, Handler](TObject* Sender) { (this->*Handler)(Sender); };
        Under.Add(New);
        return New;
    };
    TMenuItem& Bar = MainMenu1->Items();
    File1 = Item(Bar, L"File", true, nullptr);
    Advanced1 = Item(*File1, L"Advanced", true, nullptr);
    Browseindexdat1 =
        Item(*Advanced1, L"&Browse Custom index.dat folder", true, &TfrmOrdanelMain::Browseindexdat1Click);
    Readafolder1 = Item(*Advanced1, L"&Read a folder...", true, &TfrmOrdanelMain::Readafolder1Click);
    Searchafile1 =
        Item(*Advanced1, L"&Search a file for records...", true, &TfrmOrdanelMain::Searchafile1Click);
    // Saving needs a finished reading; the results window enables it then.
    Savelistas1 = Item(*File1, L"&Save list as...", true, &TfrmOrdanelMain::Savelistas1Click);
    Savelistas1->SetShortCut(ShortCut('S', ssCtrl));
    Savelistas1->SetEnabled(false);
    N3 = Item(*File1, L"-", true, nullptr);
    Close1 = Item(*File1, L"Close", true, &TfrmOrdanelMain::Close1Click);
    View1 = Item(Bar, L"&View", true, nullptr);
    // Checked while the results window shows its details pane; there is none without that window.
    Details1 = Item(*View1, L"&Details", true, &TfrmOrdanelMain::Details1Click);
    Details1->SetChecked(true);
    Details1->SetEnabled(false);
    Help1 = Item(Bar, L"Help", true, nullptr);
    Help2 = Item(*Help1, L"Help", false, &TfrmOrdanelMain::Help2Click);
    CheckforUpdates1 = Item(*Help1, L"Check for Updates", true, &TfrmOrdanelMain::CheckforUpdates1Click);
    N1 = Item(*Help1, L"-", false, nullptr);
    MerrowindSoftwareWebSite1 =
        Item(*Help1, L"Merrowind Software Web Site", true, &TfrmOrdanelMain::MerrowindSoftwareWebSite1Click);
    OrdanelWebSite1 = Item(*Help1, L"Ordanel Web Site", true, &TfrmOrdanelMain::OrdanelWebSite1Click);
    FindoutmoreaboutSweepstead1 = Item(*Help1, L"Find out more about Sweepstead", true,
                                       &TfrmOrdanelMain::FindoutmoreaboutSweepstead1Click);
    N2 = Item(*Help1, L"-", true, nullptr);
    About1 = Item(*Help1, L"About", true, &TfrmOrdanelMain::About1Click);
    SetMenu(MainMenu1);
}

// When the version check fails, only the notice appears: FResultsWindow stays null, and Details1
// and Savelistas1 keep the disabled state that BuildMenu gave them.
void TfrmOrdanelMain::FormCreate(TObject*) {
    if (!IndexDatFilesPossible(WindowsVersion(), InternetExplorerVersionText)) {
        lblIndexDatNotAvailble->SetVisible(true);
        return;
    }
    FResultsWindow = new TOrdanel2(this);
    FResultsWindow->OnClose = [this](TObject* Sender, TCloseAction& Action) {
        ResultsWindowClose(Sender, Action);
    };
    FResultsWindow->OnReadingFinished = [this](TObject*) { Savelistas1->SetEnabled(true); };
    Details1->SetEnabled(true);
    // The check mark set in BuildMenu is only a starting value; the window's actual state replaces
    // it here.
    Details1->SetChecked(FResultsWindow->DetailsVisible());
    FResultsWindow->AddViewItems(*View1);
    // The window is kept hidden while it loses its border and moves into the container, and is
    // shown only once it is docked.
    FResultsWindow->SetVisible(false);
    FResultsWindow->SetBorderStyle(bsNone);
    FResultsWindow->SetParent(ContainerPanel);
    FResultsWindow->SetAlign(alClient);
    FResultsWindow->Show();
}

void TfrmOrdanelMain::FormShow(TObject*) {
    // The bottom panel takes on its parent's background, so the form's colour decides which text
    // colour can be read on it.
    Label1->Font().SetColor(ContrastTextColor(Color()));
    Label2->Font().SetColor(ContrastTextColor(Color()));
}

void TfrmOrdanelMain::ResultsWindowClose(TObject*, TCloseAction&) {
    // The results window fills the main window, so closing it ends the main window as well.
    Close();
}

void TfrmOrdanelMain::Close1Click(TObject*) {
    Close();
}

void TfrmOrdanelMain::Savelistas1Click(TObject*) {
    if (FResultsWindow)
        FResultsWindow->SaveListAs();
}

void TfrmOrdanelMain::Details1Click(TObject*) {
    if (!FResultsWindow)
        return;
    FResultsWindow->SetDetailsVisible(!FResultsWindow->DetailsVisible());
    // Reads the state back from the window instead of assuming the change, so the check mark
    // matches what is shown.
    Details1->SetChecked(FResultsWindow->DetailsVisible());
}

void TfrmOrdanelMain::Browseindexdat1Click(TObject*) {
    if (!OpenDialog->Execute(WindowHandle()))
        return;
    const std::wstring& Chosen = OpenDialog->FileName;
    // A disk image or a memory dump chosen here is no index.dat file: searching it for records is offered.
    if (FResultsWindow && FileIsNoIndexDat(Chosen)) {
        const std::wstring Question =
            L"\"" + Chosen +
            L"\" is not an index.dat file.\n\nSearch it for records wherever they lie "
            L"in it?\n\nNo reads the index.dat files of its folder.";
        const int Answer =
            MessageBoxW(WindowHandle(), Question.c_str(), L"Ordanel", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (Answer == IDYES)
            FResultsWindow->StartSearching(Chosen);
        // Yes has started the search and Cancel wants nothing, so both stop here. No goes on to
        // read the folder that holds the chosen file.
        if (Answer != IDNO)
            return;
    }
    const size_t Slash = Chosen.find_last_of(L"\\/");
    // A file at a drive's root lies in "C:\", not in "C:" (which names the drive's current folder).
    const bool AtRoot = Slash != std::wstring::npos && Slash > 0 && Chosen[Slash - 1] == L':';
    const std::wstring Folder =
        Slash == std::wstring::npos ? L"" : Chosen.substr(0, AtRoot ? Slash + 1 : Slash);
    // The walk reads every file named index.dat in the folder and below it; a file chosen under another
    // name is read as well.
    const std::wstring Name = Chosen.substr(Slash == std::wstring::npos ? 0 : Slash + 1);
    // Empty when the walk will meet the file anyway, as with "INDEX.DAT", since case is ignored.
    // For "case42-index.dat" it is the full path, which StartReading receives beside the folder.
    const std::wstring Renamed = SameTextAsciiFold(Name, L"index.dat") ? L"" : Chosen;
    // A name without any slash leaves Folder empty, and then nothing is read.
    if (!Folder.empty() && FolderExistsAt(Folder) && FResultsWindow)
        FResultsWindow->StartReading(Folder, Renamed);
}

void TfrmOrdanelMain::Readafolder1Click(TObject*) {
    // The tests run from left to right: without a results window the dialog is not shown, and
    // Folder is looked at only after the user has confirmed a choice.
    if (FResultsWindow && FolderDialog->Execute(WindowHandle()) && FolderExistsAt(FolderDialog->Folder))
        FResultsWindow->StartReading(FolderDialog->Folder);
}

void TfrmOrdanelMain::Searchafile1Click(TObject*) {
    if (FResultsWindow && SearchDialog->Execute(WindowHandle()))
        FResultsWindow->StartSearching(SearchDialog->FileName);
}

void TfrmOrdanelMain::About1Click(TObject*) {
    // The main window is passed as owner, yet the unique_ptr destroys the box as soon as ShowModal
    // returns, so repeated showings do not pile up.
    std::unique_ptr<TAbout> About(new TAbout(this));
    About->ShowModal();
}

void TfrmOrdanelMain::CheckforUpdates1Click(TObject*) {
    OpenWebPage(UpdateCheckAddress());
}
void TfrmOrdanelMain::Help2Click(TObject*) {
    OpenWebPage(SupportAddress());
}
void TfrmOrdanelMain::MerrowindSoftwareWebSite1Click(TObject*) {
    OpenWebPage(WebSiteAddress);
}
void TfrmOrdanelMain::OrdanelWebSite1Click(TObject*) {
    OpenWebPage(ProductAddress());
}
// Serves both the Help menu item and the underlined label at the bottom, just as
// CheckforUpdates1Click serves its menu item and Label2.
void TfrmOrdanelMain::FindoutmoreaboutSweepstead1Click(TObject*) {
    OpenWebPage(SweepsteadAddress());
}
