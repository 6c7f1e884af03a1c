/*
 * Keeps menus as trees of items and builds the Win32 menu from a tree when its handle is asked
 * for. A setter, Insert or Remove climbs to the root item, whose TMenu drops the built handle; a
 * main menu shown on a top-level form puts a fresh one in place at once. Items also register under
 * a command number, by which Popup gets from the number Windows returns to the item to click.
 * Shortcuts are looked up in the tree itself and need no built menu.
 */
#include "Menus.h"

#include <algorithm>
#include <map>

#include "Forms.h"

namespace forms {

namespace {

// Never destroyed: the application object, a global made before the first item, frees the forms and
// their items at exit, after a function-local static would already be gone.
std::map<UINT, TMenuItem*>& Commands() {
    static auto* Map = new std::map<UINT, TMenuItem*>;
    return *Map;
}

// Numbers of destroyed items are not handed back. The count starts above 0 because TrackPopupMenu
// returns 0 when nothing was chosen.
UINT NextCommand = 0x100;

// Depth first, so the earliest match in menu order wins. A hidden item hides its whole submenu
// from the search, while a disabled item is still found.
TMenuItem* FindShortCutBelow(TMenuItem& Parent, TShortCut Value) {
    for (int i = 0; i < Parent.Count(); ++i) {
        TMenuItem* Item = Parent.Items(i);
        if (!Item->Visible() || Item->IsLine())
            continue;
        if (Item->ShortCut() == Value)
            return Item;
        if (TMenuItem* Below = FindShortCutBelow(*Item, Value))
            return Below;
    }
    return nullptr;
}

} // namespace

TShortCut ShortCut(WORD Key, TShiftState Shift) {
    // The low byte holds the key and the high bits the modifiers: 'S' with Ctrl gives 0x53 |
    // 0x4000 = 0x4053.
    TShortCut Value = static_cast<TShortCut>(Key & 0xFF);
    if (Shift & ssShift)
        Value |= scShift;
    if (Shift & ssCtrl)
        Value |= scCtrl;
    if (Shift & ssAlt)
        Value |= scAlt;
    return Value;
}

std::wstring ShortCutToText(TShortCut Value) {
    const WORD Key = Value & 0xFF;
    std::wstring Name;
    // The virtual-key codes of digits and capital letters equal their characters. Function keys
    // are counted from VK_F1, so VK_F5 gives 4 + 1, "F5".
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'))
        Name = static_cast<wchar_t>(Key);
    else if (Key >= VK_F1 && Key <= VK_F24)
        Name = L"F" + std::to_wstring(Key - VK_F1 + 1);
    else {
        static const struct {
            WORD Key;
            const wchar_t* Name;
        } Names[] = {{VK_DELETE, L"Del"},  {VK_INSERT, L"Ins"}, {VK_RETURN, L"Enter"}, {VK_ESCAPE, L"Esc"},
                     {VK_SPACE, L"Space"}, {VK_TAB, L"Tab"},    {VK_BACK, L"BkSp"},    {VK_HOME, L"Home"},
                     {VK_END, L"End"},     {VK_PRIOR, L"PgUp"}, {VK_NEXT, L"PgDn"}};
        for (const auto& Entry : Names)
            if (Entry.Key == Key)
                Name = Entry.Name;
    }
    // A key without a name gives no text even with modifiers, and AppendTo then shows the caption
    // alone.
    if (Name.empty())
        return L"";
    std::wstring Text;
    // The order is fixed: 0x6053 reads "Ctrl+Shift+S".
    if (Value & scCtrl)
        Text += L"Ctrl+";
    if (Value & scShift)
        Text += L"Shift+";
    if (Value & scAlt)
        Text += L"Alt+";
    return Text + Name;
}

TShortCut ShortCutOfKey(WORD Key) {
    return ShortCut(Key, KeyShiftState());
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(NextCommand++) {
    Commands()[FCommand] = this;
}

// Children are detached, not deleted, so one that outlives this item doesn't call back into it.
// Leaving the parent comes last and makes its menu rebuild without this item.
TMenuItem::~TMenuItem() {
    Commands().erase(FCommand);
    for (TMenuItem* Child : FItems)
        Child->FParentItem = nullptr;
    FItems.clear();
    if (FParentItem)
        FParentItem->Remove(this);
}

TMenuItem* TMenuItem::FindCommand(UINT Command) {
    auto It = Commands().find(Command);
    return It == Commands().end() ? nullptr : It->second;
}

void TMenuItem::Changed() {
    // Only the root knows its menu; a change in a subtree not yet attached to one has no further
    // effect.
    TMenuItem* Root = this;
    while (Root->FParentItem)
        Root = Root->FParentItem;
    if (Root->FMenu)
        Root->FMenu->MenuChanged();
}

void TMenuItem::SetCaption(const std::wstring& Value) {
    FCaption = Value;
    Changed();
}

void TMenuItem::SetVisible(bool Value) {
    FVisible = Value;
    Changed();
}

void TMenuItem::SetEnabled(bool Value) {
    FEnabled = Value;
    Changed();
}

void TMenuItem::SetChecked(bool Value) {
    FChecked = Value;
    Changed();
}

void TMenuItem::SetShortCut(TShortCut Value) {
    FShortCut = Value;
    Changed();
}

void TMenuItem::Add(TMenuItem* Item) {
    Insert(Count(), Item);
}

void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (Item->FParentItem)
        Item->FParentItem->Remove(Item);
    // Clamped after the removal above, which may have shortened this same list. Adding an item
    // again to its parent of three passes 3, finds two left and inserts at 2.
    Index = std::clamp(Index, 0, Count());
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParentItem = this;
    Changed();
}

void TMenuItem::Remove(TMenuItem* Item) {
    auto It = std::find(FItems.begin(), FItems.end(), Item);
    if (It == FItems.end())
        return;
    FItems.erase(It);
    Item->FParentItem = nullptr;
    Changed();
}

void TMenuItem::Click() {
    if (FEnabled && OnClick)
        OnClick(this);
}

void TMenuItem::AppendTo(HMENU Menu) const {
    for (const TMenuItem* Item : FItems) {
        if (!Item->FVisible)
            continue;
        if (Item->IsLine()) {
            AppendMenuW(Menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT Flags = MF_STRING;
        if (!Item->FEnabled)
            Flags |= MF_GRAYED;
        if (Item->FChecked)
            Flags |= MF_CHECKED;
        if (!Item->FItems.empty()) {
            // Once appended, the submenu belongs to Menu, and destroying the top menu frees it
            // too.
            HMENU Sub = CreatePopupMenu();
            Item->AppendTo(Sub);
            AppendMenuW(Menu, Flags | MF_POPUP, reinterpret_cast<UINT_PTR>(Sub), Item->FCaption.c_str());
        } else {
            const std::wstring Keys = ShortCutToText(Item->FShortCut);
            // Windows sets the text after the tab in a column of its own.
            const std::wstring Line = Keys.empty() ? Item->FCaption : Item->FCaption + L"\t" + Keys;
            AppendMenuW(Menu, Flags, Item->FCommand, Line.c_str());
        }
    }
}

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)) {
    FItems->FMenu = this;
}

TMenu::~TMenu() {
    FItems->FMenu = nullptr;
}

HMENU TMenu::Handle() {
    if (!FHandle) {
        HMENU Menu = CreateMenuHandle();
        FItems->AppendTo(Menu);
        FHandle.reset(Menu);
    }
    return FHandle.get();
}

void TMenu::MenuChanged() {
    FHandle.reset();
}

TMenuItem* TMenu::FindShortCut(TShortCut Value) {
    // 0 stands for no shortcut and would otherwise match the first visible item that has none.
    return Value ? FindShortCutBelow(*FItems, Value) : nullptr;
}

bool TMenu::IsShortCut(TShortCut Value) {
    TMenuItem* Item = FindShortCut(Value);
    if (!Item)
        return false;
    Item->Click();
    return true;
}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

TMainMenu::~TMainMenu() {
    // The form lets go of the menu while FHandle still exists; the base class frees it after this
    // body.
    if (FForm)
        FForm->SetMenu(nullptr);
}

HMENU TMainMenu::CreateMenuHandle() {
    return CreateMenu();
}

void TMainMenu::MenuChanged() {
    // A form inside a parent is a child window, which can't have a menu bar, so its menu is merely
    // dropped.
    HWND Window = FForm && !FForm->Parent() ? FForm->WindowHandle() : nullptr;
    if (!Window) {
        FHandle.reset();
        return;
    }
    // The window lets go of the old menu before it is destroyed.
    auto Old = std::move(FHandle);
    ::SetMenu(Window, Handle());
    DrawMenuBar(Window);
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

HMENU TPopupMenu::CreateMenuHandle() {
    return CreatePopupMenu();
}

void TPopupMenu::Popup(int X, int Y) {
    // Runs before Handle(), so that changes the handler makes to the items are in the menu that is
    // shown.
    if (OnPopup)
        OnPopup(this);
    HWND Owner = Application ? Application->ActiveWindowHandle() : nullptr;
    UINT Command = static_cast<UINT>(
        TrackPopupMenu(Handle(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN, X, Y, 0, Owner, nullptr));
    if (Command)
        if (TMenuItem* Item = TMenuItem::FindCommand(Command))
            Item->Click();
}

} // namespace forms
