#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Component.h"
#include "Controls.h"

namespace forms {

class TMenu;

// A menu item's shortcut: a virtual-key code plus scShift, scCtrl and scAlt; 0 is none.
using TShortCut = WORD;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
TShortCut ShortCut(WORD Key, TShiftState Shift);
// "Ctrl+S", "Shift+Del", "F5": the text a menu shows after its item's caption.
std::wstring ShortCutToText(TShortCut Value);
// The shortcut a key press makes with the modifier keys held at the time of its message.
TShortCut ShortCutOfKey(WORD Key);

// One menu entry. "&" marks the accelerator; a caption of "-" makes a separator. Invisible items
// are left out of the menu. An item with children opens a submenu. A shortcut is shown after a tab in
// the item's line and, pressed where its menu applies, clicks the item (TMenu::IsShortCut).
class TMenuItem : public TComponent {
  public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    std::wstring Caption() const { return FCaption; }
    void SetCaption(const std::wstring& Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool IsLine() const { return FCaption == L"-"; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);

    void Add(TMenuItem* Item);
    void Insert(int Index, TMenuItem* Item);
    void Remove(TMenuItem* Item);
    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
    TMenuItem* ParentItem() const { return FParentItem; }
    UINT Command() const { return FCommand; }

    virtual void Click();
    TNotifyEvent OnClick;

    // The item of a command identifier, if one exists.
    static TMenuItem* FindCommand(UINT Command);

  private:
    friend class TMenu;
    void Changed();
    void AppendTo(HMENU Menu) const;
    std::wstring FCaption;
    bool FVisible = true;
    bool FEnabled = true;
    bool FChecked = false;
    TShortCut FShortCut = 0;
    UINT FCommand = 0;
    TMenuItem* FParentItem = nullptr;
    TMenu* FMenu = nullptr; // set on the root item only
    std::vector<TMenuItem*> FItems;
};

class TMenu : public TComponent {
  public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    TMenuItem& Items() { return *FItems; }
    // Builds the Win32 menu from the items (again after every change).
    virtual HMENU Handle();
    // The visible item, at any depth, with this shortcut; null when none has it.
    TMenuItem* FindShortCut(TShortCut Value);
    // Clicks the item with this shortcut (a disabled one does nothing); false when no item has it.
    bool IsShortCut(TShortCut Value);

  protected:
    friend class TMenuItem;
    virtual void MenuChanged();
    virtual HMENU CreateMenuHandle() = 0;
    struct MenuDeleter {
        void operator()(HMENU Menu) const {
            if (Menu)
                DestroyMenu(Menu);
        }
    };
    std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter> FHandle;

  private:
    std::unique_ptr<TMenuItem> FItems;
};

class TCustomForm;

// The menu bar of a form (TCustomForm::SetMenu).
class TMainMenu : public TMenu {
  public:
    explicit TMainMenu(TComponent* AOwner);
    ~TMainMenu() override;

  protected:
    friend class TCustomForm;
    void MenuChanged() override;
    HMENU CreateMenuHandle() override;
    TCustomForm* FForm = nullptr;
};

class TPopupMenu : public TMenu {
  public:
    explicit TPopupMenu(TComponent* AOwner);
    // Shows the menu at a screen position and runs the chosen item's click.
    void Popup(int X, int Y);
    // Raised before the menu shows, so that its items can be brought up to date.
    TNotifyEvent OnPopup;

  protected:
    HMENU CreateMenuHandle() override;
};

} // namespace forms
