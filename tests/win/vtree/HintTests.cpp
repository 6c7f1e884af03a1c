#include "TreeFixture.h"

using namespace vtree;

namespace {

// Rests the mouse on a point of the tree for a while, with the messages that brings, and returns the
// hint window then shown, if any.
HWND RestMouseAt(TGroupedVirtualStringTree& Tree, POINT Client)
{
    POINT Screen = Client;
    ClientToScreen(Tree.Handle(), &Screen);
    SetCursorPos(Screen.x, Screen.y);
    PostMessageW(Tree.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(Client.x, Client.y));
    const DWORD Until = GetTickCount() + 1200;
    MSG Msg;
    while (GetTickCount() < Until) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&Msg);
    }
    HWND Hint = FindWindowW(TTreeHint::ClassName, nullptr);
    return Hint && IsWindowVisible(Hint) ? Hint : nullptr;
}

std::wstring TextOf(HWND Window)
{
    wchar_t Text[256] = {};
    GetWindowTextW(Window, Text, 256);
    return Text;
}

} // namespace

TEST_F(GroupedTreeTest, AHintShowsTheWholeTextOfACutCellAndOnlyOfOne)
{
    Tree->Header.Columns.Add()->Width = 120;
    Fill({2});
    PVirtualNode Long = Tree->GetFirstChild(Group(0));
    PVirtualNode Short = Tree->GetNextSibling(Long);
    SetCaption(Long, L"http://example.com/an/address/far/too/long/for/its/cell.html");
    SetCaption(Short, L"short");
    Tree->OnGetHintText = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex, std::wstring& Hint) { Hint += L"!"; };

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
