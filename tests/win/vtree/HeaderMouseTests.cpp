/*
 * Drives the tree's header with synthetic mouse messages and checks what clicks and divider drags
 * do to the columns. HeaderMouse sends one message straight to the tree's window, so a gesture is
 * a press, any moves and a release, in that order. The first test breaks gestures off by releasing
 * the capture; the second drags and resizes around a column that fills spare room.
 */
#include "TreeFixture.h"

#include <functional>

using namespace vtree;

namespace {

void HeaderMouse(TBaseVirtualTree& tree, UINT msg, int x) {
    // the header lies just above the client area: its presses come with a negative y
    SendMessageW(tree.Handle(), msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, -5));
}

} // namespace

TEST_F(GroupedTreeTest, LosingTheMouseCaptureEndsAHeaderResizeOrClick) {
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

    // The same gestures with the capture left alone show that the checks above can fail: the click
    // counts once, and the drag from 100 to 160 adds 60 to the width of 100.
    HeaderMouse(*Tree, WM_LBUTTONDOWN, 30);
    HeaderMouse(*Tree, WM_LBUTTONUP, 30);
    EXPECT_EQ(clicks, 1);
    HeaderMouse(*Tree, WM_LBUTTONDOWN, 100);
    HeaderMouse(*Tree, WM_MOUSEMOVE, 160);
    HeaderMouse(*Tree, WM_LBUTTONUP, 160);
    EXPECT_EQ(Tree->Header.Columns[0]->Width, 160);
}

// The address column's set-up in the results window: it takes the room the two others leave.
TEST_F(GroupedTreeTest, TheAutoSizedColumnWidensByItsDividerAndKeepsTheWidthTheUserGaveIt) {
    Tree->Header.Options.Include(hoVisible);
    for (int width : {310, 120, 120})
        Tree->Header.Columns.Add()->Width = width;
    Tree->Header.AutoSizeIndex = 0;
    Tree->Header.Options.Include(hoAutoResize);
    Fill({30});
    Tree->Header.AutoFit(Tree->RowsClientWidth());
    TVirtualTreeColumn& address = *Tree->Header.Columns[0];
    const int room = address.Width;
    const int frame = 585 - Tree->RowsClientWidth(); // the borders and the vertical scroll bar
    ASSERT_EQ(room + 240 + frame, 585);

    // Moves in steps of 10 towards the target; the sign of step lets one loop condition serve both
    // directions, and the last move lands exactly on the target.
    const auto drag = [&](int from, int to) {
        HeaderMouse(*Tree, WM_LBUTTONDOWN, from);
        const int step = from < to ? 10 : -10;
        for (int x = from + step; (to - x) * step > 0; x += step)
            HeaderMouse(*Tree, WM_MOUSEMOVE, x);
        HeaderMouse(*Tree, WM_MOUSEMOVE, to);
        HeaderMouse(*Tree, WM_LBUTTONUP, to);
    };
    const auto resize = [&](int width) { Tree->SetBounds(8, 8, width, 409); };
    const int wide = room + 200;
    // The steps build on one another, so their order matters. At 1000 the spare room is 1000 -
    // frame - 240, which is room + 415 and beats the dragged width of room + 200; back at 585 it
    // is less than that width again, so the dragged width holds.
    const struct {
        const char* What;
        std::function<void()> Do;
        int Width;
    } Steps[] = {
        {"dragged wider, past the rows' right edge", [&] { drag(room - 1, wide - 1); }, wide},
        {"the tree made narrower", [&] { resize(400); }, wide},
        {"the tree made wider than that width needs", [&] { resize(1000); }, 1000 - frame - 240},
        {"the tree as it was", [&] { resize(585); }, wide},
        {"dragged narrower than the room the others leave", [&] { drag(wide + 1, 100); }, room},
    };
    for (const auto& step : Steps) {
        SCOPED_TRACE(step.What);
        step.Do();
        EXPECT_EQ(address.Width, step.Width);
        EXPECT_EQ(Tree->Header.Columns[1]->Width, 120);
        EXPECT_EQ(Tree->Header.Columns[1]->Left, address.Width);
    }
}
