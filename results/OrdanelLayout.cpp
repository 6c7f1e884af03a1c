// The results window's controls, menus and places: where each is made, how it is anchored, and how the
// list, the activity strip and the details pane share the room when the window changes size. What they
// do is in frmOrdanel.cpp.
#include "frmOrdanel.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>

#include "forms/Handles.h"
#include "forms/Placement.h"
#include "reader/IndexTime.h"
#include "results/CellText.h"
#include "results/DetailsText.h"
#include "support/DialogFont.h"

using namespace forms;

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

    BuildTree();
    BuildDetails();
    BuildReadingPanel();
    BuildCount();
    BuildListMenu();
    BuildSaveDialog();
}

void TOrdanel2::BuildTree() {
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
    GVST->SetNodeDataSize(0);
    GVST->OnCompareNodes = [](vtree::TBaseVirtualTree*, vtree::PVirtualNode, vtree::PVirtualNode,
                              vtree::TColumnIndex, int&) {};
    GVST->OnFreeNode = [](vtree::TBaseVirtualTree*, vtree::PVirtualNode) {};
    GVST->OnGetText = [this](vtree::TBaseVirtualTree* Sender, vtree::PVirtualNode Node,
                             vtree::TColumnIndex Column, vtree::TVSTTextType TextType,
                             std::wstring& CellText) {
        GVSTGetText(Sender, Node, Column, TextType, CellText);
    };
    GVST->OnGetHintText = [this](vtree::TBaseVirtualTree*, vtree::PVirtualNode Node,
                                 vtree::TColumnIndex Column,
                                 std::wstring& HintText) { GVSTGetHintText(Node, Column, HintText); };
    GVST->OnPaintText = [this](vtree::TBaseVirtualTree*, vtree::TCanvas& Canvas, vtree::PVirtualNode Node,
                               vtree::TColumnIndex) { GVSTPaintText(Canvas, Node); };
    GVST->OnGetAccessibleDescription = [this](vtree::TBaseVirtualTree*, vtree::PVirtualNode Node,
                                              std::wstring& Description) {
        GVSTGetAccessibleDescription(Node, Description);
    };
    GVST->OnFocusChanged = [this](vtree::TBaseVirtualTree*, vtree::PVirtualNode, vtree::TColumnIndex) {
        ShowFocusedDetails();
    };
}

void TOrdanel2::BuildDetails() {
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
}

// Made after the tree, so that it lies over it.
void TOrdanel2::BuildReadingPanel() {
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
}

// The row under the list: "Items Found:", the count, the problems, what was read, and Close.
void TOrdanel2::BuildCount() {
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
}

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
    mnuCopy = Item(L"&Copy", ShortCut('C', ssCtrl), [this] { CopySelection(false); });
    mnuCopyAddress = Item(L"Copy &address", 0, [this] { CopySelection(true); });
    mnuSelectAll = Item(L"Select &all", ShortCut('A', ssCtrl), [this] { GVST->SelectAll(); });
    mnuShowAllDays = Item(L"Show all &days", ShortCut(VK_ESCAPE, 0), [this] { Activity->ClearChoice(); });
    mnuShowAllDays->SetEnabled(true);
    mnuShowAllDays->SetVisible(false);
    N1 = Item(L"-", 0, nullptr);
    mnuSaveList = Item(L"&Save list as...", ShortCut('S', ssCtrl), [this] { SaveListAs(); });
    PopupMenuList->OnPopup = [this](TObject* Sender) { PopupMenuListPopup(Sender); };
    GVST->SetPopupMenu(PopupMenuList);
}

namespace {

// The user's documents folder; empty when the system cannot name it (the dialog then chooses).
std::wstring DocumentsFolder() {
    wchar_t Path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, Path)))
        return L"";
    return Path;
}

} // namespace

// Its types are in the order SavedFormatOf and SavedWithDetails (OrdanelCopySave.cpp) read them.
void TOrdanel2::BuildSaveDialog() {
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

void TOrdanel2::AddViewItems(TMenuItem& View) {
    mnuActivity = new TMenuItem(this);
    mnuActivity->SetCaption(L"&Activity");
    mnuActivity->SetChecked(Activity->Visible());
    mnuActivity->OnClick = [this](TObject*) { SetActivityVisible(!Activity->Visible()); };
    View.Add(mnuActivity);
}

// What depends on the dialog font is placed once it is set.
void TOrdanel2::FormCreate(TObject*) {
    ApplyDialogFont(*this);
    FitTimeColumns();
    // "Items Found:" is as wide as its glyphs reach in the dialog font: the count starts after it.
    Label3->SetLeft(std::max(Label3->Left(), Label2->Left() + Label2->Width() + 4));
    PanelTop->SetDoubleBuffered(true);
    forms::TWindowDC Screen(nullptr);
    vtree::TCanvas Canvas(Screen.Handle());
    Canvas.Font().Assign(memDetails->Font());
    // Eight lines, the edit box's frame and its margin above and below the text.
    FDetailsHeight = 8 * Canvas.TextHeight(L"Ag") + 8;
    LayOutDetails();
    PanelMain->OnResize = [this](TObject*) { LayOutDetails(); };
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
