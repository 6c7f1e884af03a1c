/*
 * Tests menu shortcuts from their text to the click they cause. AddItem builds the items, each
 * adding to a counter when clicked. The tests then check the text shown in the menu, the search
 * through nested items, and the path of a real key message through the application's message loop.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/forms/Forms.h"
#include "support/HeldControlKey.h"

using namespace forms;

namespace {

// Owner frees the item, while Under is the menu or item it appears in. The handler keeps a
// reference to Clicks, so the counter must still exist whenever the item can be clicked.
TMenuItem* AddItem(TComponent* Owner, TMenuItem& Under, const wchar_t* Caption, TShortCut Keys, int& Clicks) {
    auto* Item = new TMenuItem(Owner);
    Item->SetCaption(Caption);
    Item->SetShortCut(Keys);
    Item->OnClick = [&Clicks](TObject*) { ++Clicks; };
    Under.Add(Item);
    return Item;
}

TEST(MenuShortCut, ShowsAfterATabAndNamesItsKeys) {
    EXPECT_EQ(ShortCutToText(ShortCut('S', ssCtrl)), L"Ctrl+S");
    EXPECT_EQ(ShortCutToText(ShortCut(VK_DELETE, ssShift | ssCtrl)), L"Ctrl+Shift+Del");
    EXPECT_EQ(ShortCutToText(ShortCut(VK_F10, ssShift)), L"Shift+F10");
    EXPECT_EQ(ShortCutToText(0), L"");

    TPopupMenu Menu(nullptr);
    int Clicks = 0;
    AddItem(&Menu, Menu.Items(), L"&Save list as...", ShortCut('S', ssCtrl), Clicks);
    wchar_t Line[64] = {};
    // Reads the text from the system's own menu, where the tab separates the caption from the
    // shortcut.
    GetMenuStringW(Menu.Handle(), 0, Line, 64, MF_BYPOSITION);
    EXPECT_STREQ(Line, L"&Save list as...\tCtrl+S");
}

TEST(MenuShortCut, FindsVisibleItemsAtAnyDepthAndClicksOnlyEnabledOnes) {
    TMainMenu Menu(nullptr);
    int Clicks = 0;
    TMenuItem* File = AddItem(&Menu, Menu.Items(), L"File", 0, Clicks);
    TMenuItem* Save = AddItem(&Menu, *File, L"Save", ShortCut('S', ssCtrl), Clicks);
    TMenuItem* Hidden = AddItem(&Menu, *File, L"Hidden", ShortCut('H', ssCtrl), Clicks);
    Hidden->SetVisible(false);
    EXPECT_EQ(Menu.FindShortCut(ShortCut('S', ssCtrl)), Save);
    EXPECT_EQ(Menu.FindShortCut(ShortCut('S', 0)), nullptr);
    EXPECT_EQ(Menu.FindShortCut(ShortCut('H', ssCtrl)), nullptr);
    Save->SetEnabled(false);
    EXPECT_TRUE(Menu.IsShortCut(ShortCut('S', ssCtrl))) << "the key is the item's, enabled or not";
    EXPECT_EQ(Clicks, 0);
    Save->SetEnabled(true);
    // IsShortCut is more than a query: when the item is enabled it also clicks it.
    EXPECT_TRUE(Menu.IsShortCut(ShortCut('S', ssCtrl)));
    EXPECT_EQ(Clicks, 1);
}

// A key pressed in a control goes to its popup menu's items first, then to its form's menu.
TEST(MenuShortCut, TheMessageLoopClicksTheItemOfTheFocusedControlOrOfItsForm) {
    TForm Form(nullptr);
    auto* Menu = new TMainMenu(&Form);
    auto* Popup = new TPopupMenu(&Form);
    int Saves = 0, Copies = 0, FormCopies = 0;
    TMenuItem* File = AddItem(&Form, Menu->Items(), L"File", 0, Saves);
    AddItem(&Form, *File, L"Save", ShortCut('S', ssCtrl), Saves);
    AddItem(&Form, *File, L"Copy", ShortCut('C', ssCtrl), FormCopies);
    AddItem(&Form, Popup->Items(), L"Copy", ShortCut('C', ssCtrl), Copies);
    Form.SetMenu(Menu);
    auto* Edit = new TEdit(&Form);
    Edit->SetParent(&Form);
    Edit->SetPopupMenu(Popup);
    Form.Show();
    Application->ProcessMessages();

    {
        // WM_KEYDOWN does not say whether Ctrl is down, so the key has to be held while the
        // messages are processed. The block ends before the press that must come without it.
        THeldControlKey Ctrl;
        for (const WORD Key : {'C', 'S'}) {
            PostMessageW(Edit->Handle(), WM_KEYDOWN, Key, 1);
            Application->ProcessMessages();
        }
    }
    // Ctrl+C is in both menus and the popup's item wins; Ctrl+S is only in the form's menu, so it
    // gets there.
    EXPECT_EQ(Copies, 1);
    EXPECT_EQ(FormCopies, 0);
    EXPECT_EQ(Saves, 1);

    PostMessageW(Edit->Handle(), WM_KEYDOWN, 'S', 1);
    Application->ProcessMessages();
    EXPECT_EQ(Saves, 1) << "without Ctrl the key is the edit's";
}

} // namespace
