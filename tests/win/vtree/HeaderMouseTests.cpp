#include "TreeFixture.h"

using namespace vtree;

namespace {

void HeaderMouse(TBaseVirtualTree& tree, UINT msg, int x)
{
    // the header lies just above the client area: its presses come with a negative y
    SendMessageW(tree.Handle(), msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, -5));
}

} // namespace

TEST_F(GroupedTreeTest, LosingTheMouseCaptureEndsAHeaderResizeOrClick)
{
    Tree->Header.Options.Include(hoVisible);
    Tree->Header.Columns.Add()->Width = 100;
    Tree->Header.Columns.Add()->Width = 100;
    int clicks = 0;
    Tree->OnHeaderClick = [&](TBaseVirtualTree*, TColumnIndex) { ++clicks; };

    HeaderMouse(*Tree, WM_LBUTTONDOWN, 100);
    ASSERT_EQ(GetCapture(), Tree->Handle()) << "pressed on the edge of the first column";
    ReleaseCapture();
    HeaderMouse(*Tree, WM_MOUSEMOVE, 160);
    HeaderMouse(*Tree, WM_LBUTTONUP, 160);
    EXPECT_EQ(Tree->Header.Columns[0]->Width, 100) << "the resize ended with the capture";

    HeaderMouse(*Tree, WM_LBUTTONDOWN, 30);
    ASSERT_EQ(GetCapture(), Tree->Handle());
    ReleaseCapture();
    HeaderMouse(*Tree, WM_LBUTTONUP, 30);
    EXPECT_EQ(clicks, 0) << "a release after the capture was lost is no click";

    HeaderMouse(*Tree, WM_LBUTTONDOWN, 30);
    HeaderMouse(*Tree, WM_LBUTTONUP, 30);
    EXPECT_EQ(clicks, 1);
    HeaderMouse(*Tree, WM_LBUTTONDOWN, 100);
    HeaderMouse(*Tree, WM_MOUSEMOVE, 160);
    HeaderMouse(*Tree, WM_LBUTTONUP, 160);
    EXPECT_EQ(Tree->Header.Columns[0]->Width, 160);
}
