#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/GroupedVirtualStringTree.h"
#include "forms/ComCtrls.h"
#include "forms/ExtCtrls.h"
#include "forms/Forms.h"
#include "forms/Menus.h"
#include "forms/StdCtrls.h"
#include "reader/UrlEntry.h"
#include "results/DateTimeText.h"
#include "results/RowFilter.h"

class TRecordedUrlThread;

// The results window: starts readings, shows their progress, then the entries grouped by date period
// with the filter. The main window docks it as its body.
class TOrdanel2 : public forms::TForm {
public:
    explicit TOrdanel2(forms::TComponent* AOwner);
    ~TOrdanel2() override;

    forms::TPanel* PanelTop;
    forms::TLabel* Label8;
    forms::TBevel* Bevel2;
    forms::TButtonedEdit* txtFilter;
    forms::TLabel* Label6;
    forms::TButton* btnFilter;
    forms::TLabel* Label4;
    forms::TEdit* txtFind;
    forms::TButton* btnFindNext;
    forms::TButton* btnFindPrevious;
    forms::TImage* imgNotFound;
    forms::TLabel* lblNotFound;
    forms::TPanel* PanelMain;
    TGroupedVirtualStringTree* GVST;
    forms::TPanel* PanelReading;
    forms::TLabel* Label5;
    forms::TProgressBar* ProgressBar1;
    forms::TLabel* Label1;
    forms::TLabel* Label2;
    forms::TLabel* Label3;
    forms::TButton* btnClose;
    forms::TListBox* ListBoxIndexdatContents;
    forms::TPopupMenu* PopupMenuFilter;

    void StartReading(const std::wstring& Folder);
    void SetFilterText(const std::wstring& Text);
    void PopulateTree();

    // What the window shows from the entries of the last finished reading (tests read them).
    const std::vector<TUrlEntry*>& UrlEntries() const { return FUrlEntries; }
    const std::wstring& FilterText() const { return FFilterText; }
    // How often the window has ended a reading (or a filter change) and become usable again.
    int Completions() const { return FCompletions; }

    void ThreadProgress(TRecordedUrlThread* Sender, int32_t Percent, int32_t EntryCount, const std::wstring& FileName);
    void ThreadDoneEx(TRecordedUrlThread* Sender, TUrlEntryStore& Entries, uint32_t Elapsed);

private:
    void FormCreate(forms::TObject* Sender);
    void FormDestroy(forms::TObject* Sender);
    void FormShow(forms::TObject* Sender);
    void btnCloseClick(forms::TObject* Sender);
    void txtFilterChange(forms::TObject* Sender);
    void btnFilterClick(forms::TObject* Sender);
    void txtFindChange(forms::TObject* Sender);
    void btnFindNextClick(forms::TObject* Sender);
    void btnFindPreviousClick(forms::TObject* Sender);
    void ResetFindState();
    void FindFrom(int First, int Last, int Step, forms::TButton* Pressed);
    void ListBoxIndexdatContentsData(forms::TWinControl* Control, int Index, std::wstring& Data);
    void GVSTGetText(vtree::TBaseVirtualTree* Sender, vtree::PVirtualNode Node, vtree::TColumnIndex Column,
                     vtree::TVSTTextType TextType, std::wstring& CellText);
    bool TakeOver(TUrlEntryStore& Entries);
    void ClearRows() noexcept;
    void FillTree();
    void CompleteReading() noexcept;
    void ApplyFilter();
    void FitTimeColumns();
    void BuildLayout();
    void BuildHiddenControls();

    std::vector<std::wstring> FUrlStrings;
    std::vector<TUrlEntry*> FUrlEntries;
    std::wstring FFilterText;
    // The window owns the entries of the last finished reading; the previous batch goes when a new
    // reading hands its entries over.
    TUrlEntryStore FEntryBatch;
    // The tree row of each of FUrlEntries, and which of them the filter shows.
    std::vector<vtree::PVirtualNode> FRows;
    TRowFilter FRowFilter;
    // Readings still running when the window goes hold this; it tells them the window is gone.
    std::shared_ptr<TOrdanel2*> FAlive;
    int FCompletions = 0;
};
