#include "frmOrdanel.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "reader/HelperThread.h"
#include "reader/uIndexDatReaderThreaded.h"
#include "results/CellText.h"
#include "results/DatePeriods.h"
#include "results/DetailsText.h"

using namespace forms;

namespace {

// Runs Action inside one update bracket of the tree. The bracket closes also when Action fails, and a
// failure while closing it reaches the caller instead of ending the program from a destructor.
template <typename TAction> void InUpdateBracket(vtree::TBaseVirtualTree& Tree, TAction Action) {
    Tree.BeginUpdate();
    try {
        Action();
    } catch (...) {
        Tree.EndUpdate();
        throw;
    }
    Tree.EndUpdate();
}

// Posted by the filter's thread when its copy of a large reading's addresses is made.
constexpr UINT WM_FILTER_READY = WM_APP + 0x53;

} // namespace

TOrdanel2::TOrdanel2(TComponent* AOwner) : TForm(AOwner) {
    SetCaption(L"Ordanel");
    SetClientWidth(600);
    SetClientHeight(521);
    SetColor(clBtnFace);
    Font().SetName(L"MS Shell Dlg 2");
    Font().SetHeight(-11);
    SetPosition(poOwnerFormCenter);
    SetScaled(false);
    BuildLayout();
    FResults.SetOnFilterReady([this] {
        if (const HWND To = FFilterReadyTo)
            PostMessageW(To, WM_FILTER_READY, 0, 0);
    });
    FReadings.OnProgress = [this](TRecordedUrlThread* Sender, int32_t Percent, int32_t Count,
                                  const std::wstring& File) { ThreadProgress(Sender, Percent, Count, File); };
    FReadings.OnFound = [this](TRecordedUrlThread* Sender, size_t Count) { ThreadFound(Sender, Count); };
    FReadings.OnDone = [this](TRecordedUrlThread* Sender, TUrlEntryStore& Entries, uint32_t Elapsed) {
        ThreadDoneEx(Sender, Entries, Elapsed);
    };
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    DoCreate();
}

TOrdanel2::~TOrdanel2() = default;

void TOrdanel2::FormShow(TObject*) {
    ProgressBar1->SetPosition(0);
    PanelReading->SetVisible(true);
    PanelTop->SetEnabled(false);
    StartReading(L"");
}

void TOrdanel2::StartReading(const std::wstring& Folder, const std::wstring& File) {
    // Without a thread nothing will report the end of this reading: the window ends it here, keeping what
    // it shows.
    if (!FReadings.Read(Folder, File))
        CompleteReading();
}

void TOrdanel2::StartSearching(const std::wstring& File) {
    // The reading panel shows again, over the rows of the last reading, with room for Cancel beside the bar.
    Label5->SetCaption(L"Searching the file for records. Please wait...");
    ProgressBar1->SetPosition(0);
    ProgressBar1->SetWidth(PanelReading->Width() - 2 * ProgressBar1->Left() - btnCancel->Width() - 8);
    btnCancel->SetLeft(PanelReading->Width() - ProgressBar1->Left() - btnCancel->Width());
    btnCancel->SetEnabled(true);
    Label1->SetCaption(File);
    for (TControl* Shown : std::initializer_list<TControl*>{ProgressBar1, Label1, btnCancel, PanelReading})
        Shown->SetVisible(true);
    PanelTop->SetEnabled(false);
    btnClose->SetEnabled(false);
    if (!FReadings.Search(File))
        CompleteReading();
}

void TOrdanel2::btnCancelClick(TObject*) {
    FReadings.StopSearch();
    btnCancel->SetEnabled(false);
    Label5->SetCaption(L"Stopping the search...");
}

void TOrdanel2::ThreadProgress(TRecordedUrlThread* Sender, int32_t Percent, int32_t EntryCount,
                               const std::wstring& FileName) {
    // Progress is only shown: a report that cannot be shown is dropped, not turned into an error.
    try {
        ProgressBar1->SetPosition(std::clamp(Percent, 0, 100));
        // A search for records tells the bytes searched of the file's.
        if (Sender && Sender->CarveTotal() > 0)
            Label1->SetCaption(FileName + L"\r\n" + std::to_wstring(Sender->CarvedBytes() >> 20) + L" of " +
                               std::to_wstring(Sender->CarveTotal() >> 20) + L" MiB searched");
        else
            Label1->SetCaption(FileName);
        Label3->SetCaption(std::to_wstring(EntryCount));
    } catch (...) {
    }
}

void TOrdanel2::ThreadFound(TRecordedUrlThread*, size_t Count) noexcept {
    // A row for each entry, and a header for each of the few date groups. A few thousand rows cost
    // nothing worth a thread.
    constexpr size_t GroupsAtMost = 64;
    if (Count < TwoThreadsFrom)
        return;
    try {
        GVST->ReserveNodes(Count + GroupsAtMost);
    } catch (...) {
        // no room to be had ahead: the rows take it as they come
    }
}

void TOrdanel2::ThreadDoneEx(TRecordedUrlThread* Sender, TUrlEntryStore& Entries, uint32_t Elapsed) {
    if (!TakeOver(Sender, Entries)) {
        CompleteReading();
        return;
    }
    PopulateTree();
    const auto* Reading = dynamic_cast<const TWindowReading*>(Sender);
    ShowReadingProblems(Reading ? Reading->Problems : TReadingProblems{});
    ShowWhatWasRead(Sender != nullptr);
    try {
        std::wstring Found = FoundEntriesText(static_cast<int>(FResults.Entries().size()), Elapsed);
        if (Reading && Reading->CarvingStopped())
            Found +=
                L" (the search was stopped at " + std::to_wstring(Reading->Percent()) + L"% of the file)";
        SetCaption(Caption() + L" - " + Found);
    } catch (...) {
    }
    const bool First = !FReadingFinished;
    FReadingFinished = true;
    for (TMenuItem* Item : {mnuCopy, mnuCopyAddress, mnuSelectAll, mnuSaveList})
        Item->SetEnabled(true);
    if (First && OnReadingFinished)
        OnReadingFinished(this);
}

// Shown without a box to press away: a reading that found nothing because nothing could be read must
// not look like an empty profile, and one that read all says nothing more. The hint lists at most 30
// files, to stay on the screen; assistive tools read all of them.
void TOrdanel2::ShowReadingProblems(const TReadingProblems& Problems) noexcept {
    try {
        lblProblems->SetCaption(ReadingProblemsSummary(Problems));
        lblProblems->SetHint(ReadingProblemsDetails(Problems, 30));
        lblProblems->SetAccessibleDescription(ReadingProblemsDetails(Problems));
        lblProblems->SetLeft(Label3->Left() + Label3->Width() + 12);
        lblProblems->SetVisible(!Problems.empty());
    } catch (...) {
        lblProblems->SetVisible(false);
    }
}

// Beside the count (and the problems, when told), up to Close: a path too long for the room keeps its
// start and its last name, the whole of it in the hint.
void TOrdanel2::ShowWhatWasRead(bool Named) noexcept {
    try {
        const TLabel* Before = lblProblems->Visible() ? lblProblems : Label3;
        const int Left = Before->Left() + Before->Width() + 12;
        lblRead->SetBounds(Left, Label3->Top(), std::max(0, btnClose->Left() - 8 - Left), Label3->Height());
        lblRead->SetCaption(Named ? FReadings.What() : std::wstring());
        lblRead->SetHint(lblRead->Caption());
        lblRead->SetVisible(!lblRead->Caption().empty());
    } catch (...) {
        lblRead->SetVisible(false);
    }
}

// Everything that can fail is made before the window lets go of anything: when it fails, the window
// keeps its entries and rows, and the reading's entries are freed with the thread.
bool TOrdanel2::TakeOver(TRecordedUrlThread* Sender, TUrlEntryStore& Entries) {
    std::vector<std::wstring> Sources;
    try {
        if (Sender)
            Sources = Sender->Sources();
    } catch (...) {
        return false;
    }
    if (!FResults.TakeOver(Entries, std::move(Sources), Sender ? Sender->CodePage : 0))
        return false;
    ClearRows();
    return true;
}

// Leaves the tree without rows and the filter without entries; it is the way back from a failure.
void TOrdanel2::ClearRows() noexcept {
    AwaitFilter(false);
    try {
        InUpdateBracket(*GVST, [this] { GVST->Clear(); });
    } catch (...) {
    }
    FResults.ClearRows();
    try {
        Activity->Clear();
        mnuShowAllDays->SetVisible(false);
    } catch (...) {
    }
    ShowFocusedDetails();
}

// Every entry gets its row once per reading; the filter then only hides and shows rows. A failure on
// the way leaves no rows rather than some, and the completion runs whatever happened.
void TOrdanel2::PopulateTree() {
    try {
        InUpdateBracket(*GVST, [this] { FillTree(); });
    } catch (...) {
        ClearRows();
    }
    CompleteReading();
}

void TOrdanel2::FillTree() {
    GVST->Clear();
    // The clock is read once per population, so that all of it is grouped from one moment.
    FResults.Group(NowDateValue());
    // The strip's days are counted afresh, none of them chosen.
    Activity->CountEntries(FResults.Entries());
    mnuShowAllDays->SetVisible(false);
    // A finished reading that found nothing leaves an empty tree: rows of an earlier folder must not
    // pass for this one's.
    for (size_t Group = 0; Group < FResults.Groups().size(); ++Group) {
        GVST->AddChildren(GVST->AddChild(nullptr), static_cast<uint32_t>(FResults.GroupSize(Group)));
    }
    if (!FResults.Groups().empty())
        ApplyFilter();
}

const TUrlEntry* TOrdanel2::EntryOf(vtree::PVirtualNode Node) const {
    if (!Node || !Node->Parent || Node->Parent == GVST->RootNode())
        return nullptr;
    return FResults.EntryAt(Node->Parent->Index, Node->Index);
}

template <typename TVisit> void TOrdanel2::ForEachRow(TVisit Visit) const {
    for (vtree::PVirtualNode Group = GVST->GetFirst(); Group; Group = Group->NextSibling)
        for (vtree::PVirtualNode Node = Group->FirstChild; Node; Node = Node->NextSibling)
            Visit(Node);
}

// Shows the rows the filter text matches, on the strip's chosen days when some are, and the groups that
// keep any, every group expanded, nothing selected or focused and the list at its top: as a list made
// afresh for this text would be.
void TOrdanel2::ApplyFilter() {
    if (Activity->Chosen())
        FResults.ChooseDays(Activity->ChosenFirstDay(), Activity->ChosenLastDay());
    else
        FResults.ShowAllDays();
    // The changes come in row order, so one walk forwards finds every changed row: past whole groups
    // first, then along the rows of one.
    vtree::PVirtualNode Group = GVST->GetFirst();
    size_t GroupIndex = 0;
    vtree::PVirtualNode Node = Group ? Group->FirstChild : nullptr;
    size_t NodeIndex = 0;
    FResults.Apply([&](size_t InGroup, size_t Index, bool Shown) {
        for (; GroupIndex < InGroup; ++GroupIndex) {
            Group = Group->NextSibling;
            Node = Group->FirstChild;
            NodeIndex = 0;
        }
        for (; NodeIndex < Index; ++NodeIndex)
            Node = Node->NextSibling;
        GVST->SetFiltered(Node, !Shown);
    });
    GroupIndex = 0;
    for (vtree::PVirtualNode Group = GVST->GetFirst(); Group; Group = GVST->GetNextSibling(Group)) {
        GVST->SetFiltered(Group, FResults.ShownInGroup(GroupIndex++) == 0);
        GVST->SetExpanded(Group, true);
    }
    GVST->ClearSelection();
    GVST->SetFocusedNode(nullptr);
    GVST->SetOffsetY(0);
    // Hiding the focused row takes the focus away without a word: the pane follows here.
    ShowFocusedDetails();
}

// Each step runs also when the one before it fails: the window must never stay behind its reading
// panel with Close disabled.
void TOrdanel2::CompleteReading() noexcept {
    const auto Step = [](auto Action) {
        try {
            Action();
        } catch (...) {
        }
    };
    Step([this] { Label3->SetCaption(std::to_wstring(FResults.Entries().size())); });
    Step([this] { PanelReading->SetVisible(false); });
    Step([this] { ProgressBar1->SetVisible(false); });
    Step([this] { Label1->SetVisible(false); });
    Step([this] { btnCancel->SetVisible(false); });
    Step([this] { PanelTop->SetEnabled(true); });
    Step([this] { btnClose->SetEnabled(true); });
}

void TOrdanel2::SetFilterText(const std::wstring& Text) {
    if (!FResults.SetFilterText(Text))
        return;
    // A text typed while the filter still makes its copy of a large reading's addresses shows its rows
    // once the copy is made, so that typing never waits for it; clearing the text shows every row at once.
    AwaitFilter(!Text.empty() && !FResults.FilterReady());
    if (!FFilterWaiting)
        Refilter();
}

// The filter's thread posts WM_FILTER_READY to FFilterReadyTo as it ends. It may have ended before the
// window set where: the window then shows the rows at once.
void TOrdanel2::AwaitFilter(bool Waiting) noexcept {
    if (Waiting && !FFilterWaiting && HandleAllocated()) {
        FFilterReadyTo = WindowHandle();
        FFilterWaiting = !FResults.FilterReady();
        if (!FFilterWaiting)
            FFilterReadyTo = nullptr;
    } else if (!Waiting && FFilterWaiting) {
        FFilterReadyTo = nullptr;
        FFilterWaiting = false;
    }
}

LRESULT TOrdanel2::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_FILTER_READY) {
        if (FFilterWaiting && FResults.FilterReady()) {
            AwaitFilter(false);
            Refilter();
        }
        return 0;
    }
    return TForm::WndProc(Msg, WParam, LParam);
}

void TOrdanel2::Refilter() {
    if (!FResults.Groups().empty()) {
        try {
            InUpdateBracket(*GVST, [this] { ApplyFilter(); });
        } catch (...) {
            ClearRows();
        }
    }
    CompleteReading();
}

void TOrdanel2::txtFilterChange(TObject*) {
    SetFilterText(txtFilter->Text());
}

// A row counts when the filter shows it and it, or its group row, is selected.
std::vector<const TUrlEntry*> TOrdanel2::SelectedEntries() const {
    std::vector<const TUrlEntry*> Entries;
    if (GVST->SelectedCount() == 0)
        return Entries;
    ForEachRow([&](vtree::PVirtualNode Node) {
        if (!GVST->IsFiltered(Node) && (GVST->Selected(Node) || GVST->Selected(Node->Parent)))
            Entries.push_back(EntryOf(Node));
    });
    return Entries;
}

std::vector<const TUrlEntry*> TOrdanel2::ShownEntries() const {
    return FResults.ShownEntries();
}

void TOrdanel2::btnCloseClick(TObject*) {
    Close();
}

void TOrdanel2::GVSTGetText(vtree::TBaseVirtualTree* Sender, vtree::PVirtualNode Node,
                            vtree::TColumnIndex Column, vtree::TVSTTextType, std::wstring& CellText) {
    if (Node && Node->Parent == Sender->RootNode()) {
        if (Column == 0 && Node->Index < FResults.Groups().size())
            CellText = NameCellText(GetDatePeriodCaption(FResults.Groups()[Node->Index].Period));
        return;
    }
    const TUrlEntry* Entry = EntryOf(Node);
    if (!Entry)
        return;
    switch (Column) {
    case 0:
        CellText = NameCellText(Entry->Url);
        break;
    case 1:
        CellText = TimeCellText(Entry->LastModified);
        break;
    case 2:
        CellText = TimeCellText(Entry->LastAccessed);
        break;
    default:
        break;
    }
}

// The hint of a cut cell shows the whole address, also past the cell's 255 characters, and the whole
// time text.
void TOrdanel2::GVSTGetHintText(vtree::PVirtualNode Node, vtree::TColumnIndex Column,
                                std::wstring& HintText) {
    const TUrlEntry* Entry = EntryOf(Node);
    if (!Entry)
        return;
    if (Column == 0)
        HintText = Entry->Url.Wide();
    else if (Column == 1 || Column == 2)
        HintText = DateTimeText(Column == 1 ? Entry->LastModified : Entry->LastAccessed);
}

// A deleted record's row is greyed, and assistive tools are told so. On the focused list's highlight it
// keeps the highlight's own text colour: grey on it could hardly be read.
void TOrdanel2::GVSTPaintText(vtree::TCanvas& Canvas, vtree::PVirtualNode Node) {
    const TUrlEntry* Entry = EntryOf(Node);
    if (Entry && Entry->State == rsDeleted && Canvas.Font().Color() != GVST->Colors.SelectionTextColor)
        Canvas.Font().SetColor(clGrayText);
}

void TOrdanel2::GVSTGetAccessibleDescription(vtree::PVirtualNode Node, std::wstring& Description) {
    const TUrlEntry* Entry = EntryOf(Node);
    if (Entry && Entry->State == rsDeleted)
        Description += Description.empty() ? L"State: deleted" : L", State: deleted";
}

// A hidden strip narrows nothing: the chosen days go with it.
void TOrdanel2::SetActivityVisible(bool Value) {
    if (Value != Activity->Visible()) {
        if (!Value)
            Activity->ClearChoice();
        Activity->SetVisible(Value);
        LayOutDetails();
    }
    if (mnuActivity)
        mnuActivity->SetChecked(Activity->Visible());
}

void TOrdanel2::ActivityChoiceChange(TObject*) {
    mnuShowAllDays->SetVisible(Activity->Chosen());
    Refilter();
}

void TOrdanel2::SetDetailsVisible(bool Value) {
    if (Value == memDetails->Visible())
        return;
    memDetails->SetVisible(Value);
    LayOutDetails();
    // A hidden pane is not kept up to date: it catches up when it shows again.
    FDetailsOfEntry = true;
    ShowFocusedDetails();
}

// Read again for each entry focused, never kept: the window holds nothing more per entry for it.
void TOrdanel2::ShowFocusedDetails() noexcept {
    if (!memDetails->Visible())
        return;
    try {
        const TUrlEntry* Entry = EntryOf(GVST->FocusedNode());
        if (!Entry) {
            if (FDetailsOfEntry)
                memDetails->SetText(NoEntryDetailsText);
            FDetailsOfEntry = false;
            return;
        }
        FDetailsOfEntry = true;
        memDetails->SetText(ReadDetailsText(*Entry, FResults.SourceOf(*Entry), FResults.CodePage()));
    } catch (...) {
        try {
            memDetails->SetText(L"");
        } catch (...) {
        }
    }
}
