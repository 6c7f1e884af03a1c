#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/GroupedVirtualStringTree.h"
#include "export/ExportFormat.h"
#include "forms/ComCtrls.h"
#include "forms/Dialogs.h"
#include "forms/ExtCtrls.h"
#include "forms/Forms.h"
#include "forms/Menus.h"
#include "forms/StdCtrls.h"
#include "reader/UrlEntry.h"
#include "results/ActivityChart.h"
#include "results/DateTimeText.h"
#include "results/ReadingProblems.h"
#include "results/ResultsModel.h"

class TRecordedUrlThread;
class TWindowReading;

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
    // Over the tree: the entries by day of last access; a bar clicked narrows the rows to its days.
    TActivityChart* Activity;
    TGroupedVirtualStringTree* GVST;
    // Everything the focused entry's record holds, read again from its file when the focus moves.
    forms::TMemo* memDetails;
    // Between the list and the pane: dragged, or moved with Up and Down, it gives one the other's room.
    forms::TSplitter* splDetails;
    forms::TPanel* PanelReading;
    forms::TLabel* Label5;
    forms::TProgressBar* ProgressBar1;
    forms::TLabel* Label1;
    // Beside the progress bar while a file is searched for records: stops the search, and the rows found
    // before it are shown.
    forms::TButton* btnCancel;
    forms::TLabel* Label2;
    forms::TLabel* Label3;
    // Beside the count: how many files could not be read, or were read only in part; each of them, and
    // why, in its hint. Hidden when everything was read.
    forms::TLabel* lblProblems;
    // After them: what the reading shown read, the folder or file chosen (the whole path in its hint) or
    // the account's folders.
    forms::TLabel* lblRead;
    forms::TButton* btnClose;
    forms::TListBox* ListBoxIndexdatContents;
    forms::TPopupMenu* PopupMenuFilter;
    // The tree's context menu, and the dialog "Save list as..." opens.
    forms::TPopupMenu* PopupMenuList;
    forms::TMenuItem *Copy1, *Copyaddress1, *Selectall1, *N1, *Savelistas1, *Showalldays1;
    // The View menu's item that hides and shows the activity strip; made by AddViewItems.
    forms::TMenuItem* Activity1 = nullptr;
    forms::TSaveDialog* SaveDialog;

    // Reads Folder (empty: the user's own folders) and, when given, File as well, whatever its name.
    void StartReading(const std::wstring& Folder, const std::wstring& File = L"");
    // Searches File, a file of any kind, for records wherever they lie in it, showing the bytes searched
    // and a Cancel button; its rows are then shown as a reading's are.
    void StartSearching(const std::wstring& File);
    // Raised when the first reading has finished.
    forms::TNotifyEvent OnReadingFinished;

    // The entries of the selected rows, a selected group row standing for the entries under it that
    // the filter shows, each once, in the tree's order.
    std::vector<const TUrlEntry*> SelectedEntries() const;
    // The entries the filter shows (all of the reading when no filter is set), in the tree's order.
    std::vector<const TUrlEntry*> ShownEntries() const;
    // Puts the selected entries on the clipboard: address and both time texts, or the addresses alone.
    void CopySelection(bool AddressesOnly);
    // Asks for a file and a type, then saves the shown entries there.
    void SaveListAs();
    // Saves the shown entries to Path in Format; on failure shows a message naming the file and the
    // system's reason, and returns false. With details, each row also tells where its record lies and
    // what it holds, as the exporter's --details does: read again from the files for the save.
    bool SaveList(const std::wstring& Path, TExportFormat Format, bool WithDetails = false);
    void SetFilterText(const std::wstring& Text);
    // The details pane under the list: shown at first.
    bool DetailsVisible() const { return memDetails->Visible(); }
    void SetDetailsVisible(bool Value);
    // Shows or hides the activity strip over the list (shown at first).
    void SetActivityVisible(bool Value);
    // Adds the window's own items to the main window's View menu.
    void AddViewItems(forms::TMenuItem& View);

    void ThreadProgress(TRecordedUrlThread* Sender, int32_t Percent, int32_t EntryCount,
                        const std::wstring& FileName);
    // Readies the tree's room for the rows of a reading that found Count entries, while it puts them
    // in order: the rows are then made the sooner.
    void ThreadFound(TRecordedUrlThread* Sender, size_t Count) noexcept;
    void ThreadDoneEx(TRecordedUrlThread* Sender, TUrlEntryStore& Entries, uint32_t Elapsed);

  protected:
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

  private:
    // Waits, on a timer, for the filter to be ready for a text typed before it was; or stops waiting.
    void AwaitFilter(bool Waiting) noexcept;
    void FormCreate(forms::TObject* Sender);
    void FormDestroy(forms::TObject* Sender);
    void FormShow(forms::TObject* Sender);
    void btnCloseClick(forms::TObject* Sender);
    void btnCancelClick(forms::TObject* Sender);
    // Starts a reading on a thread of its own, set up by Set.
    void RunReading(const std::function<void(TWindowReading&)>& Set);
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
    bool TakeOver(TRecordedUrlThread* Sender, TUrlEntryStore& Entries);
    void PopulateTree();
    void ClearRows() noexcept;
    void FillTree();
    void CompleteReading() noexcept;
    void BuildListMenu();
    void PopupMenuListPopup(forms::TObject* Sender);
    void ApplyFilter();
    // Applies the text and the strip's chosen days again after either has changed.
    void Refilter();
    void ActivityChoiceChange(forms::TObject* Sender);
    void FitTimeColumns();
    void BuildLayout();
    void BuildHiddenControls();
    void ShowFocusedDetails() noexcept;
    void LayOutDetails();
    // The highest the pane may be in the room the list and it share, leaving the list a few rows.
    int MostDetailsHeight(int Room) const;
    // The pane as high as the splitter at Top (in the list's parent) leaves it, within what is allowed.
    void MoveDetailsSplitter(int Top);
    void ShowReadingProblems(const TReadingProblems& Problems) noexcept;
    // Names what the finished reading read, after the count and the problems; nothing unless Named (a
    // hand-over without a reading behind it).
    void ShowWhatWasRead(bool Named) noexcept;

    // The entry a row shows; none for a group row.
    const TUrlEntry* EntryOf(vtree::PVirtualNode Node) const;
    // Calls Visit(Node) for the entry rows in the tree's order.
    template <typename TVisit> void ForEachRow(TVisit Visit) const;

    std::vector<std::wstring> FUrlStrings;
    // The last finished reading's entries, groups and shown rows; the tree mirrors its groups and rows.
    // A tree row carries no data: its entry is found from its group's index and its own, and rows are
    // never reordered. A million rows so save a pointer each.
    TResultsModel FResults;
    // The details pane's height when the window has room for it: eight lines of its font.
    int FDetailsHeight = 0;
    // The height chosen with the splitter; 0 until it is moved, and again after a double click on it.
    int FDetailsChosen = 0;
    // The activity strip's height when the window has room for it.
    int FActivityHeight = 56;
    // Whether the pane shows an entry's details (and not the word on what to do without one).
    bool FDetailsOfEntry = false;
    // Whether a reading has finished: until then there is nothing to copy or save.
    bool FReadingFinished = false;
    // Whether a typed filter text waits for the filter to be ready.
    bool FFilterWaiting = false;
    // Readings still running when the window goes hold this; it tells them the window is gone.
    std::shared_ptr<TOrdanel2*> FAlive;
    // What the reading last started reads: "Read: " and the folder, or "Searched: " and the file.
    std::wstring FReadingWhat;
    // Stops the search for records last started; null when none was.
    std::shared_ptr<std::atomic<bool>> FStopSearch;
};
