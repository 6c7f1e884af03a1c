#include "TreeFixture.h"

using namespace vtree;

namespace {

// Rests the mouse on a point of the tree for a while, with the messages that brings, and returns the
// hint window then shown, if any.
HWND RestMouseAt(TGroupedVirtualStringTree& Tree, POINT Client) {
    POINT Screen = Client;
    ClientToScreen(Tree.Handle(), &Screen);
    const DWORD Start = GetTickCount();
    DWORD Moved = Start - 1000;
    MSG Msg;
    while (GetTickCount() - Start < 2000) {
        // Other programs on the same display may move the pointer or cover the tree for a moment: the
        // pointer is put back, and the move told again now and then, which starts the rest anew only
        // when the tree lost track of it.
        POINT Now;
        if (GetCursorPos(&Now) && (Now.x != Screen.x || Now.y != Screen.y))
            SetCursorPos(Screen.x, Screen.y);
        if (GetTickCount() - Moved >= 300) {
            PostMessageW(Tree.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(Client.x, Client.y));
            Moved = GetTickCount();
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&Msg);
        HWND Hint = FindWindowW(TTreeHint::ClassName, nullptr);
        if (Hint && IsWindowVisible(Hint))
            return Hint;
    }
    return nullptr;
}

std::wstring TextOf(HWND Window) {
    wchar_t Text[256] = {};
    GetWindowTextW(Window, Text, 256);
    return Text;
}

} // namespace

TEST_F(GroupedTreeTest, AHintShowsTheWholeTextOfACutCellAndOnlyOfOne) {
    Tree->Header.Columns.Add()->Width = 120;
    Fill({2});
    PVirtualNode Long = Tree->GetFirstChild(Group(0));
    PVirtualNode Short = Tree->GetNextSibling(Long);
    SetCaption(Long, L"http://example.com/an/address/far/too/long/for/its/cell.html");
    SetCaption(Short, L"short");
    Tree->OnGetHintText = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex, std::wstring& Hint) {
        Hint += L"!";
    };

    HWND Hint = RestMouseAt(*Tree, {40, RowTop(Long) + 9});
    ASSERT_NE(Hint, nullptr) << "no hint over a cut cell";
    EXPECT_EQ(TextOf(Hint), L"http://example.com/an/address/far/too/long/for/its/cell.html!");

    // A key, a cell shown whole and a group row all leave no hint.
    PostMessageW(Tree->Handle(), WM_KEYDOWN, VK_SHIFT, 0);
    MSG Msg;
    while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&Msg);
    EXPECT_FALSE(IsWindowVisible(Hint));
    EXPECT_EQ(RestMouseAt(*Tree, {40, RowTop(Short) + 9}), nullptr) << "a hint over a cell shown whole";
    EXPECT_EQ(RestMouseAt(*Tree, {40, RowTop(Group(0)) + 9}), nullptr) << "a hint over a group row";
}
