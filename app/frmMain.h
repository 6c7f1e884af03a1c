#pragma once
#include <functional>
#include <string>

#include "components/MwHeader.h"
#include "forms/Dialogs.h"
#include "forms/ExtCtrls.h"
#include "forms/Forms.h"
#include "forms/Menus.h"
#include "forms/StdCtrls.h"

class TOrdanel2;

// Where the version gate looks; tests replace these.
struct TSystemVersion {
    unsigned Major, Minor;
};
TSystemVersion WindowsVersion();
// The installed Internet Explorer version text ("svcVersion", else "Version"), empty when none.
std::wstring InternetExplorerVersionText();
// The major version of a version text: the number before its first ".", 0 when there is none.
int MajorVersionOf(const std::wstring& VersionText);
// Whether index.dat files can exist here: before Windows 8, with Internet Explorer 9 or older.
bool IndexDatFilesPossible(TSystemVersion Windows, const std::function<std::wstring()>& IeVersion);

int BrightnessOf(forms::TColor Color);
forms::TColor ContrastTextColor(forms::TColor Color);

// The main window: header, the docked results window (or the notice), bottom links and the menu.
class TfrmOrdanelMain : public forms::TForm {
  public:
    explicit TfrmOrdanelMain(forms::TComponent* AOwner);

    forms::TPanel* pnlBottom;
    forms::TLabel* Label1;
    forms::TLabel* Label2;
    forms::TPanel* ContainerPanel;
    forms::TLabel* lblIndexDatNotAvailble;
    TMwHeader* MwHeader1;
    forms::TLabel* Label9;
    forms::TLabel* Label10;
    forms::TImage* Image1;
    forms::TMainMenu* MainMenu1;
    forms::TMenuItem *File1, *Advanced1, *Browseindexdat1, *Readafolder1, *Searchafile1, *Savelistas1, *N3,
        *Close1, *View1, *Details1, *Help1, *Help2, *CheckforUpdates1, *N1, *MerrowindSoftwareWebSite1,
        *OrdanelWebSite1, *FindoutmoreaboutSweepstead1, *N2, *About1;
    forms::TOpenDialog* OpenDialog;
    // Chooses a file of any kind to search for records.
    forms::TOpenDialog* SearchDialog;
    // Read a folder...: every index.dat file in the folder chosen (a profile, a collected folder) and below.
    forms::TFolderDialog* FolderDialog;

    TOrdanel2* ResultsWindow() const { return FResultsWindow; }

    void Browseindexdat1Click(forms::TObject* Sender);
    void Readafolder1Click(forms::TObject* Sender);
    void Searchafile1Click(forms::TObject* Sender);
    void About1Click(forms::TObject* Sender);

  private:
    void FormCreate(forms::TObject* Sender);
    void FormShow(forms::TObject* Sender);
    void ResultsWindowClose(forms::TObject* Sender, forms::TCloseAction& Action);
    void Close1Click(forms::TObject* Sender);
    void Savelistas1Click(forms::TObject* Sender);
    void Details1Click(forms::TObject* Sender);
    void CheckforUpdates1Click(forms::TObject* Sender);
    void Help2Click(forms::TObject* Sender);
    void MerrowindSoftwareWebSite1Click(forms::TObject* Sender);
    void OrdanelWebSite1Click(forms::TObject* Sender);
    void FindoutmoreaboutSweepstead1Click(forms::TObject* Sender);
    void BuildLayout();
    void BuildMenu();

    TOrdanel2* FResultsWindow = nullptr;
};

extern TfrmOrdanelMain* frmOrdanelMain;
