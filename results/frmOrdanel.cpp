#include "frmOrdanel.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "forms/Clipboard.h"
#include "reader/FileSystem.h"
#include "reader/HelperThread.h"
#include "reader/IndexTime.h"
#include "reader/uIndexDatReaderThreaded.h"
#include "results/CellText.h"
#include "results/CopiedRows.h"
#include "results/DatePeriods.h"
#include "results/DetailsText.h"
#include "results/RowsReadAgain.h"
#include "results/SaveWholeFile.h"
#include "support/DialogFont.h"

#include "forms/Handles.h"
#include "forms/Placement.h"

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

} // namespace

TOrdanel2::TOrdanel2(TComponent* AOwner) : TForm(AOwner), FAlive(std::make_shared<TOrdanel2*>(this)) {
    SetCaption(L"Ordanel");
    SetClientWidth(600);
    SetClientHeight(521);
    SetColor(clBtnFace);
    Font().SetName(L"MS Shell Dlg 2");
    Font().SetHeight(-11);
    SetPosition(poOwnerFormCenter);
    SetScaled(false);
    BuildLayout();
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    DoCreate();
}

TOrdanel2::~TOrdanel2() {
    *FAlive = nullptr;
}

void TOrdanel2::BuildLayout() {
    PanelTop = Place<TPanel>(this, this, 0, 0, 600, 64);
    PanelTop->SetAlign(alTop);
    PanelTop->SetBevelOuter(bvNone);
    PanelTop->SetColor(clWhite);
    PanelTop->SetParentBackground(false);
    PanelTop->SetShowCaption(false);

    Label8 = Place<TLabel>(this, PanelTop, 8, 4, 585, 29);
    Label8->SetAnchors(akLeft | akRight | akBottom);
    Label8->SetAutoSize(false);
    Label8->SetWordWrap(true);
    Label8->SetTransparent(true);
    Label8->SetCaption(
        L"Ordanel reads the index.dat files directly. This ensures that the data you get is exactly "
        L"what's stored inside the index.dat files.");

    Bevel2 = Place<TBevel>(this, PanelTop, 0, 56, 600, 8);
    Bevel2->SetAlign(alBottom);
    Bevel2->SetShape(bsBottomLine);

    BuildHiddenControls();

    txtFilter = Place<TButtonedEdit>(this, PanelTop, 448, 32, 145, 21);
    txtFilter->SetAnchors(akTop | akRight);
    txtFilter->SetTextHint(L"Enter text to search for");
    txtFilter->SetAccessibleName(L"Filter");
    txtFilter->OnChange = [this](TObject* Sender) { txtFilterChange(Sender); };

    PanelMain = Place<TPanel>(this, this, 0, 64, 600, 457);
    PanelMain->SetAnchors(akLeft | akTop | akRight | akBottom);
    PanelMain->SetBevelOuter(bvNone);
    PanelMain->SetParentBackground(false);
    PanelMain->SetShowCaption(false);

    Activity = Place<TActivityChart>(this, PanelMain, 8, 8, 585, FActivityHeight);
    Activity->SetAnchors(akLeft | akTop | akRight);
    Activity->OnChoiceChange = [this](TObject* Sender) { ActivityChoiceChange(Sender); };

    GVST = Place<TGroupedVirtualStringTree>(this, PanelMain, 8, 68, 585, 237);
    GVST->SetAnchors(akLeft | akTop | akRight | akBottom);
    const struct {
        const wchar_t* Text;
        int Width;
    } Columns[] = {{L"Name", 310}, {L"Last Modified Date", 120}, {L"Last Accessed Date", 120}};
    for (const auto& C : Columns) {
        vtree::TVirtualTreeColumn* Column = GVST->Header.Columns.Add();
        Column->Text = C.Text;
        Column->Width = C.Width;
    }
    GVST->Header.Columns.Items(0)->Options.Include(vtree::coSmartResize);
    GVST->Header.Options = {vtree::hoColumnResize, vtree::hoDblClickResize, vtree::hoDrag,
                            vtree::hoShowSortGlyphs, vtree::hoVisible};
    GVST->Header.SortColumn = 0;
    GVST->Header.AutoSizeIndex = 0;
    GVST->Header.FontName = L"Tahoma";
    GVST->Header.FontHeight = -11;
    GVST->IncrementalSearch = vtree::isVisibleOnly;
    GVST->TreeOptions.MiscOptions = {vtree::toCheckSupport, vtree::toToggleOnDblClick};
    GVST->TreeOptions.PaintOptions = {vtree::toHideFocusRect, vtree::toShowButtons};
    // Several rows can be selected to copy them, and a right-click selects the row it opens the menu on.
    GVST->TreeOptions.SelectionOptions = {vtree::toFullRowSelect, vtree::toMultiSelect,
                                          vtree::toRightClickSelect};
    GVST->SetGroupOptions(
        {goGroupCountShow, goGroupCloseable, goGroupHeaderFocusable, goDrawGroupSelection, goShowGroups});
    GVST->SetGroupsEnabled(false);
    GVST->OnCompareNodes = [](vtree::TBaseVirtualTree*, vtree::PVirtualNode, vtree::PVirtualNode,
                              vtree::TColumnIndex, int&) {};
    GVST->OnFreeNode = [](vtree::TBaseVirtualTree*, vtree::PVirtualNode) {};
    GVST->OnGetText = [this](vtree::TBaseVirtualTree* Sender, vtree::PVirtualNode Node,
                             vtree::TColumnIndex Column, vtree::TVSTTextType TextType,
                             std::wstring& CellText) {
        GVSTGetText(Sender, Node, Column, TextType, CellText);
    };
    // The hint of a cut cell shows the whole address, also past the cell's 255 characters, and the
    // whole time text.
    GVST->OnGetHintText = [this](vtree::TBaseVirtualTree*, vtree::PVirtualNode Node,
                                 vtree::TColumnIndex Column, std::wstring& HintText) {
        const TUrlEntry* Entry = EntryOf(Node);
        if (!Entry)
            return;
        if (Column == 0)
            HintText = Entry->Url.Wide();
        else if (Column == 1 || Column == 2)
            HintText = DateTimeText(Column == 1 ? Entry->LastModified : Entry->LastAccessed);
    };
    GVST->SetNodeDataSize(0);
    // A deleted record's row is greyed, and assistive tools are told so. On the focused list's highlight
    // it keeps the highlight's own text colour: grey on it could hardly be read.
    GVST->OnPaintText = [this](vtree::TBaseVirtualTree*, vtree::TCanvas& Canvas, vtree::PVirtualNode Node,
                               vtree::TColumnIndex) {
        const TUrlEntry* Entry = EntryOf(Node);
        if (Entry && Entry->State == rsDeleted && Canvas.Font().Color() != GVST->Colors.SelectionTextColor)
            Canvas.Font().SetColor(clGrayText);
    };
    GVST->OnGetAccessibleDescription = [this](vtree::TBaseVirtualTree*, vtree::PVirtualNode Node,
                                              std::wstring& Description) {
        const TUrlEntry* Entry = EntryOf(Node);
        if (Entry && Entry->State == rsDeleted)
            Description += Description.empty() ? L"State: deleted" : L", State: deleted";
    };
    GVST->OnFocusChanged = [this](vtree::TBaseVirtualTree*, vtree::PVirtualNode, vtree::TColumnIndex) {
        ShowFocusedDetails();
    };

    splDetails = Place<TSplitter>(this, PanelMain, 8, 305, 585, 6);
    splDetails->SetAnchors(akLeft | akRight | akBottom);
    splDetails->SetAccessibleName(L"Details pane height");
    splDetails->OnMove = [this](TSplitter*, int Top) { MoveDetailsSplitter(Top); };
    splDetails->OnReset = [this](TObject*) {
        FDetailsChosen = 0;
        LayOutDetails();
    };

    memDetails = Place<TMemo>(this, PanelMain, 8, 309, 585, 108);
    memDetails->SetAnchors(akLeft | akRight | akBottom);
    memDetails->SetReadOnly(true);
    memDetails->SetAccessibleName(L"Details");
    memDetails->SetText(NoEntryDetailsText);

    PanelReading = Place<TPanel>(this, PanelMain, 10, 120, 579, 81);
    PanelReading->SetAnchors(akLeft | akTop | akRight);
    PanelReading->SetBevelOuter(bvNone);
    PanelReading->SetColor(clWindow);
    PanelReading->SetParentBackground(false);
    PanelReading->SetShowCaption(false);

    Label5 = Place<TLabel>(this, PanelReading, 0, 0, 579, 13);
    Label5->SetAlign(alTop);
    Label5->SetAutoSize(false);
    Label5->SetAlignment(taCenter);
    Label5->SetCaption(L"Reading index.dat files contents. Please wait...");

    ProgressBar1 = Place<TProgressBar>(this, PanelReading, 16, 24, 551, 17);
    ProgressBar1->SetAnchors(akLeft | akRight | akBottom);
    ProgressBar1->SetRange(0, 100);

    Label1 = Place<TLabel>(this, PanelReading, 0, 48, 579, 33);
    Label1->SetAnchors(akLeft | akRight | akBottom);
    Label1->SetAutoSize(false);
    Label1->SetAlignment(taCenter);
    Label1->SetWordWrap(true);
    Label1->SetCaption(L"Current FileName");

    btnCancel = Place<TButton>(this, PanelReading, 488, 20, 75, 25);
    btnCancel->SetAnchors(akTop | akRight);
    btnCancel->SetCaption(L"Cancel");
    btnCancel->SetVisible(false);
    btnCancel->OnClick = [this](TObject* Sender) { btnCancelClick(Sender); };

    Label2 = Place<TLabel>(this, PanelMain, 8, 423, 74, 13);
    Label2->SetAnchors(akLeft | akBottom);
    Label2->SetCaption(L"Items Found:");
    Label2->Font().SetStyle(fsBold);

    Label3 = Place<TLabel>(this, PanelMain, 90, 423, 7, 13);
    Label3->SetAnchors(akLeft | akBottom);
    Label3->SetCaption(L"0");
    Label3->Font().SetStyle(fsBold);

    lblProblems = Place<TLabel>(this, PanelMain, 110, 423, 7, 13);
    lblProblems->SetAnchors(akLeft | akBottom);
    lblProblems->Font().SetColor(clMaroon);
    lblProblems->SetVisible(false);

    lblRead = Place<TLabel>(this, PanelMain, 130, 423, 380, 13);
    lblRead->SetAnchors(akLeft | akRight | akBottom);
    lblRead->SetAutoSize(false);
    lblRead->SetShowAccelChar(false);
    lblRead->SetPathEllipsis(true);
    lblRead->SetVisible(false);

    btnClose = Place<TButton>(this, PanelMain, 520, 425, 75, 25);
    btnClose->SetAnchors(akRight | akBottom);
    btnClose->SetCaption(L"Close");
    btnClose->SetEnabled(false);
    btnClose->ModalResult = mrOk;
    btnClose->OnClick = [this](TObject* Sender) { btnCloseClick(Sender); };

    BuildListMenu();

    ListBoxIndexdatContents = Place<TListBox>(this, PanelMain, 8, 10, 585, 409);
    ListBoxIndexdatContents->SetAnchors(akLeft | akTop | akRight | akBottom);
    ListBoxIndexdatContents->SetVisible(false);
    ListBoxIndexdatContents->SetStyle(lbVirtual);
    ListBoxIndexdatContents->SetItemHeight(13);
    ListBoxIndexdatContents->OnData = [this](TWinControl* Control, int Index, std::wstring& Data) {
        ListBoxIndexdatContentsData(Control, Index, Data);
    };
}

// The period filter and the find row: kept hidden, nothing shows them.
void TOrdanel2::BuildHiddenControls() {
    Label6 = Place<TLabel>(this, PanelTop, 8, 40, 28, 13);
    Label6->SetCaption(L"Filter:");
    btnFilter = Place<TButton>(this, PanelTop, 48, 36, 73, 22);
    btnFilter->SetCaption(L"All entries");
    btnFilter->OnClick = [this](TObject* Sender) { btnFilterClick(Sender); };
    PopupMenuFilter = new TPopupMenu(this);
    for (const wchar_t* Caption :
         {L"All entries", L"Today", L"Yesterday", L"This week", L"Last week", L"This month", L"Last month"}) {
        auto* Item = new TMenuItem(this);
        Item->SetCaption(Caption);
        PopupMenuFilter->Items().Add(Item);
    }

    Label4 = Place<TLabel>(this, PanelTop, 240, 40, 28, 13);
    Label4->SetCaption(L"Find:");
    Label4->Font().SetStyle(fsBold);
    txtFind = Place<TEdit>(this, PanelTop, 272, 36, 145, 21);
    txtFind->OnChange = [this](TObject* Sender) { txtFindChange(Sender); };
    btnFindNext = Place<TButton>(this, PanelTop, 424, 36, 83, 21);
    btnFindNext->SetCaption(L"Find &Next");
    btnFindNext->OnClick = [this](TObject* Sender) { btnFindNextClick(Sender); };
    btnFindPrevious = Place<TButton>(this, PanelTop, 512, 36, 83, 21);
    btnFindPrevious->SetCaption(L"Find &Previous");
    btnFindPrevious->OnClick = [this](TObject* Sender) { btnFindPreviousClick(Sender); };
    imgNotFound = Place<TImage>(this, PanelTop, 152, 39, 16, 16);
    lblNotFound = Place<TLabel>(this, PanelTop, 172, 32, 61, 31);
    lblNotFound->SetAutoSize(false);
    lblNotFound->SetWordWrap(true);
    lblNotFound->SetCaption(L"Phrase not found");
    for (TControl* C : std::initializer_list<TControl*>{Label6, btnFilter, Label4, txtFind, btnFindNext,
                                                        btnFindPrevious, imgNotFound, lblNotFound}) {
        C->SetAnchors(C == Label6 || C == btnFilter ? akLeft | akTop : akTop | akRight);
        C->SetVisible(false);
    }
}

namespace {

// The user's documents folder; empty when the system cannot name it (the dialog then chooses).
std::wstring DocumentsFolder() {
    wchar_t Path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, Path)))
        return L"";
    return Path;
}

// The types the save dialog offers, in the order of its filter: the list, then the list with details.
constexpr TExportFormat SavedFormats[] = {TExportFormat::Csv, TExportFormat::JsonLines,
                                          TExportFormat::TabSeparated};
constexpr int SavedTypes = 3;

// Whether the type chosen in the dialog is one of those with details.
bool SavedWithDetails(int FilterIndex) {
    return FilterIndex > SavedTypes;
}

// The type a saved file is written in: the one its extension names, else the one chosen in the dialog.
TExportFormat SavedFormatOf(const std::wstring& Path, int FilterIndex) {
    const size_t Dot = Path.find_last_of(L'.');
    const size_t Slash = Path.find_last_of(L"\\/");
    if (Dot != std::wstring::npos && (Slash == std::wstring::npos || Dot > Slash)) {
        const std::wstring Extension = LowerCase(Path.substr(Dot + 1));
        if (Extension == L"csv")
            return TExportFormat::Csv;
        if (Extension == L"jsonl" || Extension == L"json")
            return TExportFormat::JsonLines;
        if (Extension == L"txt" || Extension == L"tsv" || Extension == L"tab")
            return TExportFormat::TabSeparated;
    }
    return SavedFormats[(std::clamp(FilterIndex, 1, 2 * SavedTypes) - 1) % SavedTypes];
}

// The hourglass while the window is busy with the user's command, and the pointer as it was after.
struct TWaitCursor {
    HCURSOR Was = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    ~TWaitCursor() { SetCursor(Was); }
    TWaitCursor() = default;
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

// The tree's context menu; its shortcuts work while the tree has the focus.
void TOrdanel2::BuildListMenu() {
    PopupMenuList = new TPopupMenu(this);
    auto Item = [this](const wchar_t* Caption, TShortCut Keys, std::function<void()> Action) {
        auto* New = new TMenuItem(this);
        New->SetCaption(Caption);
        New->SetShortCut(Keys);
        New->SetEnabled(false);
        if (Action)
            New->OnClick = [Action](TObject*) { Action(); };
        PopupMenuList->Items().Add(New);
        return New;
    };
    Copy1 = Item(L"&Copy", ShortCut('C', ssCtrl), [this] { CopySelection(false); });
    Copyaddress1 = Item(L"Copy &address", 0, [this] { CopySelection(true); });
    Selectall1 = Item(L"Select &all", ShortCut('A', ssCtrl), [this] { GVST->SelectAll(); });
    // There while the activity strip narrows the rows to some days; Esc in the list lets go of them.
    Showalldays1 = Item(L"Show all &days", ShortCut(VK_ESCAPE, 0), [this] { Activity->ClearChoice(); });
    Showalldays1->SetEnabled(true);
    Showalldays1->SetVisible(false);
    N1 = Item(L"-", 0, nullptr);
    Savelistas1 = Item(L"&Save list as...", ShortCut('S', ssCtrl), [this] { SaveListAs(); });
    PopupMenuList->OnPopup = [this](TObject* Sender) { PopupMenuListPopup(Sender); };
    GVST->SetPopupMenu(PopupMenuList);

    SaveDialog = new TSaveDialog(this);
    SaveDialog->Filter =
        L"CSV files (*.csv)|*.csv|JSON lines (*.jsonl)|*.jsonl|Tab-separated text (*.txt)|*.txt|"
        L"CSV with details (*.csv)|*.csv|JSON lines with details (*.jsonl)|*.jsonl|"
        L"Tab-separated text with details (*.txt)|*.txt";
    SaveDialog->DefaultExt = L"csv";
    // The program's own working folder is no place for a list: the dialog opens in the user's
    // documents, and later in the folder saved to last. It leaves the working folder as it was.
    SaveDialog->Options =
        ofOverwritePrompt | ofHideReadOnly | ofPathMustExist | ofEnableSizing | ofNoChangeDir;
    SaveDialog->InitialDir = DocumentsFolder();
}

// Copying needs selected rows; everything needs a finished reading.
void TOrdanel2::PopupMenuListPopup(TObject*) {
    for (TMenuItem* Item : {Copy1, Copyaddress1, Selectall1, Savelistas1})
        Item->SetEnabled(FReadingFinished);
    Copy1->SetEnabled(FReadingFinished && GVST->SelectedCount() > 0);
    Copyaddress1->SetEnabled(Copy1->Enabled());
}

void TOrdanel2::FormCreate(TObject*) {
    ApplyDialogFont(*this);
    FitTimeColumns();
    // "Items Found:" is as wide as its glyphs reach in the dialog font: the count starts after it.
    Label3->SetLeft(std::max(Label3->Left(), Label2->Left() + Label2->Width() + 4));
    FUrlStrings.clear();
    PanelTop->SetDoubleBuffered(true);
    forms::TWindowDC Screen(nullptr);
    vtree::TCanvas Canvas(Screen.Handle());
    Canvas.Font().Assign(memDetails->Font());
    // Eight lines, the edit box's frame and its margin above and below the text.
    FDetailsHeight = 8 * Canvas.TextHeight(L"Ag") + 8;
    LayOutDetails();
    PanelMain->OnResize = [this](TObject*) { LayOutDetails(); };
}

// The pane keeps its height at the bottom of the list's room, above "Items Found:"; the tree takes the
// rest, under the activity strip when that is shown, and the splitter lies between them. In a window too
// low for both, each takes half, unless the splitter was moved: then the pane keeps the height chosen as
// far as the list keeps a few rows. Hidden, the pane leaves it all to the tree. The strip takes at most a
// quarter of the room: in a low window it gives up its height to the list first.
void TOrdanel2::LayOutDetails() {
    constexpr int Gap = 4;
    const int Whole = std::max(0, Label2->Top() - 6 - Activity->Top());
    const int Strip = std::min(FActivityHeight, Whole / 4);
    Activity->SetBounds(Activity->Left(), Activity->Top(), Activity->Width(), Strip);
    const int Top = Activity->Top() + (Activity->Visible() ? Strip + Gap : 0);
    const int Room = std::max(0, Label2->Top() - 6 - Top);
    const bool Shown = memDetails->Visible();
    const int Bar = Shown ? splDetails->Height() : 0;
    int Pane = 0;
    if (Shown)
        Pane = FDetailsChosen > 0 ? std::min(FDetailsChosen, MostDetailsHeight(Room))
                                  : std::min(FDetailsHeight, std::max(0, (Room - Bar) / 2));
    const int Tree = std::max(0, Room - Pane - Bar);
    GVST->SetBounds(GVST->Left(), Top, GVST->Width(), Tree);
    splDetails->SetBounds(GVST->Left(), Top + Tree, GVST->Width(), splDetails->Height());
    splDetails->SetVisible(Shown);
    memDetails->SetBounds(GVST->Left(), Top + Room - Pane, GVST->Width(), Pane);
}

int TOrdanel2::MostDetailsHeight(int Room) const {
    // The header and two rows of the list.
    const int ListLeast = 3 * (-GVST->Font().Height() + 8);
    return std::max(0, Room - splDetails->Height() - ListLeast);
}

void TOrdanel2::MoveDetailsSplitter(int Top) {
    const int Bottom = memDetails->Top() + memDetails->Height();
    const int Room = Bottom - GVST->Top();
    // At least a line of the pane's text, so that it can always be seen and dragged back.
    const int PaneLeast = std::min(FDetailsHeight / 4, MostDetailsHeight(Room));
    FDetailsChosen = std::clamp(Bottom - Top - splDetails->Height(), std::max(1, PaneLeast),
                                std::max(1, MostDetailsHeight(Room)));
    LayOutDetails();
}

// A hidden strip narrows nothing: the chosen days go with it.
void TOrdanel2::SetActivityVisible(bool Value) {
    if (Value != Activity->Visible()) {
        if (!Value)
            Activity->ClearChoice();
        Activity->SetVisible(Value);
        LayOutDetails();
    }
    if (Activity1)
        Activity1->SetChecked(Activity->Visible());
}

void TOrdanel2::AddViewItems(TMenuItem& View) {
    Activity1 = new TMenuItem(this);
    Activity1->SetCaption(L"&Activity");
    Activity1->SetChecked(Activity->Visible());
    Activity1->OnClick = [this](TObject*) { SetActivityVisible(!Activity->Visible()); };
    View.Add(Activity1);
}

void TOrdanel2::ActivityChoiceChange(TObject*) {
    Showalldays1->SetVisible(Activity->Chosen());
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

// Both time columns show their whole text: as wide as the longest time text of the user's date and time
// format in the tree's font, and never narrower than they were laid out. The address column takes what
// is left of the tree's width, now and whenever the window is resized.
void TOrdanel2::FitTimeColumns() {
    forms::TWindowDC Screen(nullptr);
    vtree::TCanvas Canvas(Screen.Handle());
    Canvas.Font().Assign(GVST->Font());
    int Widest = 0;
    for (int Month = 1; Month <= 12; ++Month)
        for (const int Hour : {0, 10, 12, 22})
            Widest = std::max(
                Widest, Canvas.TextWidth(TimeCellText(EncodeDateTime({2026, Month, 28, Hour, 58, 58, 0}))));
    for (const vtree::TColumnIndex Column : {1, 2}) {
        vtree::TVirtualTreeColumn* Item = GVST->Header.Columns.Items(Column);
        Item->Width = std::max(Item->Width, Widest + 2 * GVST->TextMargin + 4);
    }
    GVST->Header.Options.Include(vtree::hoAutoResize);
    GVST->Header.Changed();
    GVST->Header.AutoFit(GVST->RowsClientWidth());
}

void TOrdanel2::FormDestroy(TObject*) {
    FUrlStrings.clear();
}

void TOrdanel2::FormShow(TObject*) {
    ListBoxIndexdatContents->SetStyle(lbVirtual);
    ProgressBar1->SetPosition(0);
    PanelReading->SetVisible(true);
    PanelTop->SetEnabled(false);
    StartReading(L"");
}

void TOrdanel2::StartReading(const std::wstring& Folder, const std::wstring& File) {
    // Only told: a name that cannot be made leaves the reading unnamed.
    try {
        FReadingWhat = L"Read: " + (Folder.empty() ? std::wstring(L"the account's folders")
                                    : File.empty() ? Folder
                                                   : File + L" and " + Folder);
    } catch (...) {
        FReadingWhat.clear();
    }
    RunReading([&](TWindowReading& Thread) {
        Thread.Folder = Folder;
        Thread.File = File;
    });
}

void TOrdanel2::StartSearching(const std::wstring& File) {
    // The reading panel shows again, over the rows of the last reading, with room for Cancel beside the bar.
    Label5->SetCaption(L"Searching the file for records. Please wait...");
    ProgressBar1->SetPosition(0);
    ProgressBar1->SetWidth(PanelReading->Width() - 2 * ProgressBar1->Left() - btnCancel->Width() - 8);
    btnCancel->SetLeft(PanelReading->Width() - ProgressBar1->Left() - btnCancel->Width());
    btnCancel->SetEnabled(true);
    Label1->SetCaption(File);
    try {
        FReadingWhat = L"Searched: " + File;
    } catch (...) {
        FReadingWhat.clear();
    }
    for (TControl* Shown : std::initializer_list<TControl*>{ProgressBar1, Label1, btnCancel, PanelReading})
        Shown->SetVisible(true);
    PanelTop->SetEnabled(false);
    btnClose->SetEnabled(false);
    RunReading([&](TWindowReading& Thread) {
        Thread.SearchedFile = File;
        FStopSearch = Thread.StopCarving;
    });
}

void TOrdanel2::btnCancelClick(TObject*) {
    if (FStopSearch)
        *FStopSearch = true;
    btnCancel->SetEnabled(false);
    Label5->SetCaption(L"Stopping the search...");
}

void TOrdanel2::RunReading(const std::function<void(TWindowReading&)>& Set) {
    ListBoxIndexdatContents->SetCount(0);
    FUrlStrings.clear();
    try {
        auto Thread = std::make_unique<TWindowReading>();
        Set(*Thread);
        // Put in the order shown on the reading's threads, so that this one only shows them.
        Thread->Arrange = TResultsModel::PutInShownOrder;
        // A reading that outlives the window reports to nobody; its entries are then freed with it.
        std::shared_ptr<TOrdanel2*> Alive = FAlive;
        Thread->OnProgress = [Alive](TRecordedUrlThread* Sender, int32_t Percent, int32_t Count,
                                     const std::wstring& File) {
            if (*Alive)
                (*Alive)->ThreadProgress(Sender, Percent, Count, File);
        };
        Thread->OnFound = [Alive](TRecordedUrlThread* Sender, size_t Count) {
            if (*Alive)
                (*Alive)->ThreadFound(Sender, Count);
        };
        Thread->OnDoneEx = [Alive](TRecordedUrlThread* Sender, TUrlEntryStore& Entries, uint32_t Elapsed) {
            if (*Alive)
                (*Alive)->ThreadDoneEx(Sender, Entries, Elapsed);
        };
        Thread.release()->Start();
    } catch (...) {
        // No thread will report the end of this reading: the window ends it here, keeping what it shows.
        CompleteReading();
    }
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
    for (TMenuItem* Item : {Copy1, Copyaddress1, Selectall1, Savelistas1})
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
        lblRead->SetCaption(Named ? FReadingWhat : std::wstring());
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
        Showalldays1->SetVisible(false);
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
    Showalldays1->SetVisible(false);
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

namespace {
constexpr UINT_PTR FilterTimer = 1;
constexpr UINT FilterTimerMs = 20;
} // namespace

void TOrdanel2::AwaitFilter(bool Waiting) noexcept {
    if (Waiting && !FFilterWaiting && HandleAllocated()) {
        FFilterWaiting = SetTimer(WindowHandle(), FilterTimer, FilterTimerMs, nullptr) != 0;
    } else if (!Waiting && FFilterWaiting) {
        KillTimer(WindowHandle(), FilterTimer);
        FFilterWaiting = false;
    }
}

LRESULT TOrdanel2::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_TIMER && WParam == FilterTimer) {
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

void TOrdanel2::CopySelection(bool AddressesOnly) {
    const std::vector<const TUrlEntry*> Entries = SelectedEntries();
    if (!FReadingFinished || Entries.empty())
        return;
    SetClipboardText(CopiedRowsText(Entries, AddressesOnly), WindowHandle());
}

void TOrdanel2::SaveListAs() {
    if (!FReadingFinished || !SaveDialog->Execute())
        return;
    SaveList(SaveDialog->FileName, SavedFormatOf(SaveDialog->FileName, SaveDialog->FilterIndex),
             SavedWithDetails(SaveDialog->FilterIndex));
}

bool TOrdanel2::SaveList(const std::wstring& Path, TExportFormat Format, bool WithDetails) {
    const std::vector<const TUrlEntry*> Entries = ShownEntries();
    DWORD Error = 0;
    if (WithDetails) {
        TRowsReadAgain Again;
        std::wstring Why;
        {
            TWaitCursor Waiting;
            if (!Again.Read(Entries, FResults.Sources(), FResults.CodePage(), Why)) {
                Application->ShowException(
                    L"The list could not be saved with details to \"" + Path + L"\".\n\n" + Why +
                    L".\n\nRead the files again to save them as they are now. Any file "
                    L"that was already there is unchanged.");
                return false;
            }
        }
        const TDetailsOfParts Details = Again.DetailsOfEntries();
        TTimeline Timeline;
        Timeline.Clocks = &Again.Clocks;
        Error = SaveWholeFile(Path, [&](const TWritePiece& Write) {
            WriteRows(Again.Rows, Format, Write, &Again.Sources(), &Details, {}, &Timeline);
        });
    } else {
        Error = SaveWholeFile(Path, [&](const TWritePiece& Write) { WriteRows(Entries, Format, Write); });
    }
    if (Error == 0) {
        // The next save starts in this folder, with this name offered.
        const size_t Slash = Path.find_last_of(L"\\/");
        if (Slash != std::wstring::npos) {
            SaveDialog->InitialDir = Path.substr(0, Slash + 1);
            SaveDialog->FileName = Path.substr(Slash + 1);
        }
        return true;
    }
    Application->ShowException(L"The list could not be saved to \"" + Path + L"\".\n\n" +
                               SystemErrorText(static_cast<int>(Error)) +
                               L".\n\nAny file that was already there is unchanged.");
    return false;
}

void TOrdanel2::btnCloseClick(TObject*) {
    Close();
}

void TOrdanel2::ListBoxIndexdatContentsData(TWinControl*, int Index, std::wstring& Data) {
    if (Index >= 0 && static_cast<size_t>(Index) < FUrlStrings.size())
        Data = FUrlStrings[static_cast<size_t>(Index)];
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

void TOrdanel2::btnFilterClick(TObject*) {
    POINT At;
    if (GetCursorPos(&At))
        PopupMenuFilter->Popup(At.x, At.y);
}

void TOrdanel2::ResetFindState() {
    if (txtFind->Color() == clWindow)
        return;
    txtFind->SetColor(clWindow);
    imgNotFound->SetVisible(false);
    lblNotFound->SetVisible(false);
    btnFindNext->SetEnabled(true);
    btnFindPrevious->SetEnabled(true);
}

void TOrdanel2::txtFindChange(TObject*) {
    ResetFindState();
}

void TOrdanel2::FindFrom(int First, int Last, int Step, TButton* Pressed) {
    ResetFindState();
    const std::wstring Wanted = txtFind->Text();
    auto Upper = [](std::wstring Text) {
        if (!Text.empty())
            CharUpperBuffW(Text.data(), static_cast<DWORD>(Text.size()));
        return Text;
    };
    const std::wstring Needle = Upper(Wanted);
    for (int i = First; Step > 0 ? i <= Last : i >= Last; i += Step) {
        std::wstring Item;
        ListBoxIndexdatContentsData(ListBoxIndexdatContents, i, Item);
        if (Upper(Item).find(Needle) != std::wstring::npos) {
            ListBoxIndexdatContents->SetItemIndex(i);
            return;
        }
    }
    txtFind->SetColor(static_cast<TColor>(RGB(255, 102, 102)));
    imgNotFound->SetVisible(true);
    lblNotFound->SetVisible(true);
    Pressed->SetEnabled(false);
}

void TOrdanel2::btnFindNextClick(TObject*) {
    FindFrom(ListBoxIndexdatContents->ItemIndex() + 1, ListBoxIndexdatContents->Count() - 1, 1, btnFindNext);
}

void TOrdanel2::btnFindPreviousClick(TObject*) {
    const int Selected = ListBoxIndexdatContents->ItemIndex();
    const int Start = Selected <= 0 ? ListBoxIndexdatContents->Count() - 1 : Selected - 1;
    FindFrom(Start, 0, -1, btnFindPrevious);
}
