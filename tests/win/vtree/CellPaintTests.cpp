/*
 * Checks two things about drawing cells: which font handle reaches the canvas, and how the content
 * margin affects a row's measured height. Both tests render the tree into a TRowPicture, which
 * triggers the tree's paint callbacks, and judge what those callbacks saw.
 */
#include "TreeFixture.h"

#include <set>

using namespace vtree;

TEST_F(GroupedTreeTest, CellsAreDrawnWithOneFontHandleUntilTheFontChanges) {
    Tree->Header.Columns.Add()->Width = 200;
    Tree->Header.Columns.Add()->Width = 200;
    Fill({4, 4});
    std::set<HFONT> handles;
    Tree->OnDrawText = [&](TBaseVirtualTree*, TCanvas* canvas, PVirtualNode, TColumnIndex,
                           const std::wstring&, const RECT&,
                           bool&) { handles.insert(canvas->Font().Handle()); };
    const int width = Tree->ClientWidth();
    { TRowPicture rows(*Tree, width, 180); }
    { TRowPicture rows(*Tree, width, 180); }
    // Two full paints of both groups must share one handle; a set keeps each distinct handle once,
    // so a font recreated per cell would show up here.
    EXPECT_EQ(handles.size(), 1u);

    Tree->Font().SetHeight(-20);
    handles.clear();
    { TRowPicture rows(*Tree, width, 180); }
    ASSERT_EQ(handles.size(), 1u);
    LOGFONTW font{};
    // GetObjectW fails for a deleted handle, so the font must still exist after the painting is
    // over.
    ASSERT_NE(GetObjectW(*handles.begin(), sizeof(font), &font), 0);
    EXPECT_EQ(font.lfHeight, -20);
}

TEST_F(GroupedTreeTest, MeasuringAsksForTheContentMarginAndWrapsWithinIt) {
    PVirtualNode group = Tree->AddChild(nullptr);
    PVirtualNode item = Tree->AddChild(group);
    SetCaption(item, L"http://example.com/a/rather/long/address/that/wraps/when/narrow");
    Tree->SetExpanded(group, true);
    const int width = Tree->ClientWidth();
    { TRowPicture rows(*Tree, width, 200); }
    // The height with the full width available, as the baseline for the narrowed measurement.
    const int wide = Tree->NodeHeight(item);

    std::vector<TVTCellPaintMode> modes;
    Tree->OnBeforeCellPaint = [&](TBaseVirtualTree*, TCanvas*, PVirtualNode node, TColumnIndex,
                                  TVTCellPaintMode mode, RECT, RECT& content) {
        if (node != item)
            return;
        modes.push_back(mode);
        // Leaves 80 pixels for the text, which forces the long address to wrap.
        content.left = content.right - 80;
    };
    Tree->ReinitNode(item, false);
    { TRowPicture rows(*Tree, width, 200); }
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.front(), cpmGetContentMargin) << "asked when the row is measured, before it is painted";
    EXPECT_EQ(modes.back(), cpmPaint);
    EXPECT_GT(Tree->NodeHeight(item), wide) << "the text wraps within the narrower content";
}
