/*
 * Drives the Win32 list box in two styles. A standard box keeps its strings in FItems and mirrors
 * each change into the window; a virtual one gives the window just a row count and asks OnData for
 * the text as a row is drawn. Properties set while there is no window wait in fields until
 * CreateWnd sends them, and DestroyWnd reads the selection back so that the next window can start
 * with it. Drawing, measuring and selection messages come back from the parent to WndProc, which
 * answers them or turns them into Click.
 */
#include "StdCtrls.h"

#include <stdexcept>

namespace forms {

// The items of a standard list box: kept here and mirrored into the window while it exists.
class TListBox::TListBoxStrings : public TStrings {
  public:
    explicit TListBoxStrings(TListBox& Owner) : FOwner(Owner) {}
    int Count() const override { return static_cast<int>(FItems.size()); }
    std::wstring Get(int Index) const override { return FItems.at(static_cast<size_t>(Index)); }
    // Delete checks the range first, so Index == Count() throws here although Insert alone would
    // append.
    void Put(int Index, const std::wstring& Value) override {
        Delete(Index);
        Insert(Index, Value);
    }
    void Insert(int Index, const std::wstring& Value) override {
        if (Index < 0 || Index > Count())
            throw std::out_of_range("List index out of bounds");
        FItems.insert(FItems.begin() + Index, Value);
        if (HWND Window = Window_())
            SendMessageW(Window, LB_INSERTSTRING, static_cast<WPARAM>(Index),
                         reinterpret_cast<LPARAM>(Value.c_str()));
    }
    void Delete(int Index) override {
        if (Index < 0 || Index >= Count())
            throw std::out_of_range("List index out of bounds");
        FItems.erase(FItems.begin() + Index);
        if (HWND Window = Window_())
            SendMessageW(Window, LB_DELETESTRING, static_cast<WPARAM>(Index), 0);
    }
    void Clear() override {
        FItems.clear();
        if (HWND Window = Window_())
            SendMessageW(Window, LB_RESETCONTENT, 0, 0);
    }
    // Appends without clearing, so the window must still be empty. CreateParams adds no LBS_SORT,
    // which keeps window indexes equal to those in FItems.
    void Fill(HWND Window) const {
        for (const std::wstring& Item : FItems)
            SendMessageW(Window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Item.c_str()));
    }

  private:
    // Null in the virtual style, whose window holds no strings. Edits made then stay in FItems and
    // reach the window when CreateWnd next fills a standard one.
    HWND Window_() const { return FOwner.FStyle == lbStandard ? FOwner.WindowHandle() : nullptr; }
    TListBox& FOwner;
    std::vector<std::wstring> FItems;
};

TListBox::TListBox(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TListBoxStrings>(*this)) {
    SetTabStop(true);
    FColor = clWindow;
    FWidth = 121;
    FHeight = 97;
}

TListBox::~TListBox() {
    // Done in this body because FItems and this class's overrides are out of reach once it ends.
    DestroyHandle();
}

TStrings& TListBox::Items() {
    return *FItems;
}

void TListBox::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.SubclassName = L"LISTBOX";
    Params.Style |= WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP;
    // LB_SETCOUNT works only with LBS_NODATA, which in turn requires a fixed-height owner-drawn
    // box.
    if (FStyle == lbVirtual)
        Params.Style |= LBS_NODATA | LBS_OWNERDRAWFIXED;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TListBox::CreateWnd() {
    HWND Window = WindowHandle();
    if (FStyle == lbVirtual) {
        SendMessageW(Window, LB_SETITEMHEIGHT, 0, FItemHeight);
        SendMessageW(Window, LB_SETCOUNT, static_cast<WPARAM>(FCount), 0);
    } else {
        FItems->Fill(Window);
    }
    // Comes last, as a row can be selected only once it exists; -1 leaves nothing selected.
    SendMessageW(Window, LB_SETCURSEL, static_cast<WPARAM>(FItemIndex), 0);
}

void TListBox::DestroyWnd() {
    FItemIndex = ItemIndex();
}

void TListBox::SetStyle(TListBoxStyle Value) {
    if (Value == FStyle)
        return;
    FStyle = Value;
    // LBS_NODATA is fixed when a window is created, so the other style needs a new window.
    RecreateWnd();
}

int TListBox::Count() const {
    return FStyle == lbVirtual ? FCount : FItems->Count();
}

void TListBox::SetCount(int Value) {
    if (FStyle != lbVirtual)
        throw std::logic_error("Only a virtual list box takes an item count");
    FCount = Value < 0 ? 0 : Value;
    if (HandleAllocated()) {
        SendMessageW(WindowHandle(), LB_SETCOUNT, static_cast<WPARAM>(FCount), 0);
        // OnData may have new text for the rows even when their number is the same.
        Invalidate();
    }
}

void TListBox::SetItemHeight(int Value) {
    FItemHeight = Value;
    if (HandleAllocated() && FStyle == lbVirtual)
        SendMessageW(WindowHandle(), LB_SETITEMHEIGHT, 0, Value);
}

int TListBox::ItemIndex() const {
    if (!HandleAllocated())
        return FItemIndex;
    // The user's clicks change the window's selection and not FItemIndex, so the window is asked
    // while it exists. LB_ERR, which is -1, means no selection.
    return static_cast<int>(SendMessageW(WindowHandle(), LB_GETCURSEL, 0, 0));
}

// LB_SETCURSEL sends no LBN_SELCHANGE, so a selection made from code doesn't run Click.
void TListBox::SetItemIndex(int Value) {
    FItemIndex = Value;
    if (HandleAllocated())
        SendMessageW(WindowHandle(), LB_SETCURSEL, static_cast<WPARAM>(Value), 0);
}

// A standard box gives an empty string for a bad index, where Get would throw. In the virtual
// style the index goes to OnData unchecked.
std::wstring TListBox::ItemText(int Index) {
    std::wstring Data;
    if (FStyle == lbVirtual) {
        if (OnData)
            OnData(this, Index, Data);
    } else if (Index >= 0 && Index < FItems->Count()) {
        Data = FItems->Get(Index);
    }
    return Data;
}

void TListBox::DrawItem(const DRAWITEMSTRUCT& Item) {
    // Windows passes -1 when an empty box has to show the focus: there is no row to draw.
    if (Item.itemID == static_cast<UINT>(-1))
        return;
    bool Selected = (Item.itemState & ODS_SELECTED) != 0;
    TCanvas Canvas(Item.hDC);
    Canvas.Font().Assign(Font());
    Canvas.Font().SetColor(Selected ? clHighlightText : Font().Color());
    Canvas.Brush().SetColor(Selected ? clHighlight : Color());
    Canvas.FillRect(Item.rcItem);
    RECT R = Item.rcItem;
    R.left += 2;
    // Cleared only after the fill, so that the text is drawn over the row's colour without a
    // background of its own.
    Canvas.Brush().SetStyle(bsClear);
    Canvas.DrawText(ItemText(static_cast<int>(Item.itemID)), R, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (Item.itemState & ODS_FOCUS)
        DrawFocusRect(Item.hDC, &Item.rcItem);
}

LRESULT TListBox::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_REFLECT_BASE + WM_DRAWITEM) {
        DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(LParam));
        return TRUE;
    }
    if (Msg == WM_REFLECT_BASE + WM_MEASUREITEM) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(LParam)->itemHeight = static_cast<UINT>(FItemHeight);
        return TRUE;
    }
    if (Msg == WM_REFLECT_BASE + WM_COMMAND) {
        if (HIWORD(WParam) == LBN_SELCHANGE)
            Click();
        return 0;
    }
    return TWinControl::WndProc(Msg, WParam, LParam);
}

} // namespace forms
