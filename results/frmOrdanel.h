#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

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
#include "results/WindowReading.h"

class TRecordedUrlThread;

// The results window: starts readings, shows their progress, then the entries grouped by date period
// with the filter. The main window docks it as its body. Its controls and their places are made in
// OrdanelLayout.cpp, copying and saving the list in OrdanelCopySave.cpp.
class TOrdanel2 : public forms::TForm {
  public:
    explicit TOrdanel2(forms::TComponent* AOwner);
    ~TOrdanel2() override;

    // The white band at the top: what the program does, and the filter box.
    forms::TPanel* PanelTop;
    // The band's line on what the program does.
    forms::TLabel* Label8;
    // The line under the band.
    forms::TBevel* Bevel2;
    // The filter: the rows whose address holds its text, whatever the case.
    forms::TButtonedEdit* txtFilter;
    // Everything under the band: the strip, the list, the pane and the count.
    forms::TPanel* PanelMain;
    // Over the tree: the entries by day of last access; a bar clicked narrows the rows to its days.
    TActivityChart* Activity;
    // The entries, grouped by date period, newest first.
    TGroupedVirtualStringTree* GVST;
    // Everything the focused entry's record holds, read again from its file when the focus moves.
    forms::TMemo* memDetails;
    // Between the list and the pane: dragged, or moved with Up and Down, it gives one the other's room.
    forms::TSplitter* splDetails;
    // Over the list while a reading runs: what it does, how far it is and the file it reads.
    forms::TPanel* PanelReading;
    // The reading panel's heading: reading, searching or stopping the search.
    forms::TLabel* Label5;
    // The percent of the reading done.
    forms::TProgressBar* ProgressBar1;
    // The file being read, and for a search the bytes searched of it.
    forms::TLabel* Label1;
    // Beside the progress bar while a file is searched for records: stops the search, and the rows found
    // before it are shown.
    forms::TButton* btnCancel;
    // "Items Found:".
    forms::TLabel* Label2;
    // The count of entries found: of the reading so far, then of the whole reading.
    forms::TLabel* Label3;
    // Beside the count: how many files could not be read, or were read only in part; each of them, and
    // why, in its hint. Hidden when everything was read.
    forms::TLabel* lblProblems;
    // After them: what the reading shown read, the folder or file chosen (the whole path in its hint) or
    // the account's folders.
    forms::TLabel* lblRead;
    // Closes the window, and with it the program; enabled once a reading has finished.
    forms::TButton* btnClose;
    // The tree's context menu, and the dialog "Save list as..." opens.
    forms::TPopupMenu* PopupMenuList;
    forms::TMenuItem* mnuCopy;
    forms::TMenuItem* mnuCopyAddress;
    forms::TMenuItem* mnuSelectAll;
    // There while the activity strip narrows the rows to some days; Esc in the list lets go of them.
    forms::TMenuItem* mnuShowAllDays;
    // The line between the list's own items and saving it.
    forms::TMenuItem* N1;
    forms::TMenuItem* mnuSaveList;
    // The View menu's item that hides and shows the activity strip; made by AddViewItems.
    forms::TMenuItem* mnuActivity = nullptr;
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
    // Layout (OrdanelLayout.cpp).
    void BuildLayout();
    void BuildTree();
    void BuildDetails();
    void BuildReadingPanel();
    void BuildCount();
    void BuildListMenu();
    void BuildSaveDialog();
    void FitTimeColumns();
    // The strip, the list, the splitter and the pane in the room between the band and the count.
    void LayOutDetails();
    // The highest the pane may be in the room the list and it share, leaving the list a few rows.
    int MostDetailsHeight(int Room) const;
    // The pane as high as the splitter at Top (in the list's parent) leaves it, within what is allowed.
    void MoveDetailsSplitter(int Top);

    void FormCreate(forms::TObject* Sender);
    void FormShow(forms::TObject* Sender);
    void btnCloseClick(forms::TObject* Sender);
    void btnCancelClick(forms::TObject* Sender);
    void txtFilterChange(forms::TObject* Sender);
    void GVSTGetText(vtree::TBaseVirtualTree* Sender, vtree::PVirtualNode Node, vtree::TColumnIndex Column,
                     vtree::TVSTTextType TextType, std::wstring& CellText);
    void GVSTGetHintText(vtree::PVirtualNode Node, vtree::TColumnIndex Column, std::wstring& HintText);
    void GVSTPaintText(vtree::TCanvas& Canvas, vtree::PVirtualNode Node);
    void GVSTGetAccessibleDescription(vtree::PVirtualNode Node, std::wstring& Description);
    void PopupMenuListPopup(forms::TObject* Sender);
    void ActivityChoiceChange(forms::TObject* Sender);

    bool TakeOver(TRecordedUrlThread* Sender, TUrlEntryStore& Entries);
    void PopulateTree();
    void ClearRows() noexcept;
    void FillTree();
    void CompleteReading() noexcept;
    void ApplyFilter();
    // Applies the text and the strip's chosen days again after either has changed.
    void Refilter();
    // Waits for the filter to be ready for a text typed before it was, told by a message the filter's
    // thread posts as it ends; or stops waiting.
    void AwaitFilter(bool Waiting) noexcept;
    void ShowFocusedDetails() noexcept;
    void ShowReadingProblems(const TReadingProblems& Problems) noexcept;
    // Names what the finished reading read, after the count and the problems; nothing unless Named (a
    // hand-over without a reading behind it).
    void ShowWhatWasRead(bool Named) noexcept;

    // The entry a row shows; none for a group row.
    const TUrlEntry* EntryOf(vtree::PVirtualNode Node) const;
    // Calls Visit(Node) for the entry rows in the tree's order.
    template <typename TVisit> void ForEachRow(TVisit Visit) const;

    // Where the filter's thread posts that it is ready, while a typed text waits for it; null otherwise.
    // Before FResults, so that it is there until the filter's thread has been joined.
    std::atomic<HWND> FFilterReadyTo{nullptr};
    // The last finished reading's entries, groups and shown rows; the tree mirrors its groups and rows.
    // A tree row carries no data: its entry is found from its group's index and its own, and rows are
    // never reordered. A million rows so save a pointer each.
    TResultsModel FResults;
    // The readings started; the last of them to end is the one shown.
    TWindowReadings FReadings;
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
};
