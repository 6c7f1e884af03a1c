#include "TreeFixture.h"

#include <cmath>

using namespace vtree;

namespace {

int CaptionWidth(TBaseVirtualTree& tree, const std::wstring& text)
{
    HDC screen = GetDC(nullptr);
    int width = 0;
    {
        forms::TCanvas canvas(screen);
        canvas.Font().Assign(tree.Font());
        width = canvas.TextWidth(text);
    }
    ReleaseDC(nullptr, screen);
    return width;
}

} // namespace

TEST_F(GroupedTreeTest, GroupBandUsesSelectionColoursOnlyWithTheFocusLook)
{
    Fill({1, 1});
    Tree->SetSelected(Group(0), true);
    ::SetFocus(Form->Handle());
    const int width = Tree->ClientWidth();
    {
        TRowPicture rows(*Tree, width, 72);
        EXPECT_EQ(rows.At(3, 2), Rgb(forms::clWindow));
    }
    Tree->TreeOptions.PaintOptions.Include(toPopupMode);
    {
        TRowPicture rows(*Tree, width, 72);
        EXPECT_EQ(rows.At(3, 2), Rgb(forms::clHighlight));
        EXPECT_EQ(rows.At(3, 18 + 2), Rgb(forms::clWindow)) << "the item below is not selected";
        EXPECT_EQ(rows.At(3, 36 + 2), Rgb(forms::clWindow)) << "the unselected group keeps the window colour";
    }
    Tree->SetGroupOptions(Tree->GroupOptions() - TGroupOptions{goDrawGroupSelection});
    TRowPicture rows(*Tree, width, 72);
    EXPECT_EQ(rows.At(3, 2), Rgb(forms::clWindow));
}

TEST_F(GroupedTreeTest, ChevronPointsUpWhenExpandedAndDownWhenCollapsed)
{
    const COLORREF navy = Rgb(forms::clNavy);
    for (int height : {16, 18, 22}) {
        Tree->Clear();
        Tree->OnMeasureItem = [height](TBaseVirtualTree*, TCanvas*, PVirtualNode, int& h) { h = height; };
        Fill({1});
        for (bool expanded : {true, false}) {
            Tree->SetExpanded(Group(0), expanded);
            const int width = Tree->ClientWidth();
            TRowPicture rows(*Tree, width, height);
            const int arrowLeft = width - 6 - (height + 1);
            const int s = static_cast<int>(std::lround((height + 1) / 5.0));
            const int d = expanded ? 1 : -1;
            const int x0 = arrowLeft + ((height + 1) - s) / 2;
            const int y0 = height / 2 + (d * s) / 2;
            EXPECT_TRUE(rows.Any(x0 + s - 1, y0 - d * s - 1, x0 + s + 2, y0 - d * s + 2, navy)) << height;
            EXPECT_TRUE(rows.Any(x0 - 1, y0 - 1, x0 + 2, y0 + 2, navy)) << height;
            EXPECT_TRUE(rows.Any(x0 + 2 * s - 1, y0 - 1, x0 + 2 * s + 2, y0 + 2, navy)) << height;
            EXPECT_NE(rows.At(x0 + s, y0 + d * 2), navy) << height << " the chevron points the other way";
        }
    }
}

TEST_F(GroupedTreeTest, RuleLineRunsFromAfterTheCaptionToBeforeTheArrow)
{
    Fill({2});
    const int width = Tree->ClientWidth();
    TRowPicture rows(*Tree, width, 18);
    const int w = CaptionWidth(*Tree, L"Group 0 (2)") + 6;
    const int y = 9;
    const int lineRight = width - 6 - 19 - 2;
    const COLORREF navy = Rgb(forms::clNavy);
    EXPECT_EQ(rows.At(8 + w, y), navy);
    EXPECT_NE(rows.At(8 + w - 1, y), navy);
    EXPECT_EQ(rows.At(lineRight - 1, y), navy);
    EXPECT_NE(rows.At(lineRight, y), navy);
    EXPECT_NE(rows.At(8 + w, y - 1), navy);
}

TEST_F(GroupedTreeTest, FocusedGroupCarriesADottedFrameAroundItsCaption)
{
    Fill({1});
    Tree->TreeOptions.PaintOptions.Include(toPopupMode);
    Tree->SetFocusedNode(Group(0));
    Tree->ClearSelection();
    TRowPicture rows(*Tree, Tree->ClientWidth(), 18);
    const int right = 6 + CaptionWidth(*Tree, L"Group 0 (1)") + 6 - 3;
    const COLORREF black = RGB(0, 0, 0);
    EXPECT_EQ(rows.At(6, 0), black);
    EXPECT_NE(rows.At(7, 0), black);
    EXPECT_EQ(rows.At(6, 16), black);
    EXPECT_NE(rows.At(6, 15), black) << "odd rows of the left side are not dotted";
    EXPECT_EQ(rows.At(right - 1 - ((right - 1) % 2 != 0), 17), black);
    EXPECT_NE(rows.At(right + 1, 0), black);
}

TEST_F(GroupedTreeTest, ItemHeightGrowthShiftsContentsByHalf)
{
    PVirtualNode group = Tree->AddChild(nullptr);
    PVirtualNode multi = Tree->AddChild(group);
    Tree->BeginUpdate();
    Tree->AddChild(group);
    Tree->AddChild(group);
    Tree->FullExpand();
    Tree->EndUpdate();
    PVirtualNode single = group->LastChild;
    for (int growth : {3, -3, 2}) {
        Tree->SetItemHeightGrowth(growth);
        std::vector<std::pair<PVirtualNode, LONG>> seen;
        Tree->OnBeforeCellPaint = [&](TBaseVirtualTree*, TCanvas*, PVirtualNode node, TColumnIndex, TVTCellPaintMode,
                                      RECT cell, RECT& content) { seen.push_back({node, content.top - cell.top}); };
        TRowPicture rows(*Tree, Tree->ClientWidth(), 200);
        for (auto [node, shift] : seen) {
            if (node == group || node == multi) {
                EXPECT_EQ(shift, growth / 2) << growth;
            }
            if (node == single) {
                EXPECT_EQ(shift, 0);
            }
        }
        EXPECT_GE(seen.size(), 4u);
    }
}

TEST_F(GroupedTreeTest, GroupFontColorNoneUsesTheCanvasFontColour)
{
    Tree->Font().SetColor(forms::clRed);
    Tree->SetGroupFontColor(forms::clNone);
    Fill({2});
    TRowPicture rows(*Tree, Tree->ClientWidth(), 18);
    const int w = CaptionWidth(*Tree, L"Group 0 (2)") + 6;
    EXPECT_EQ(rows.At(8 + w + 4, 9), Rgb(forms::clRed));
}

TEST_F(GroupedTreeTest, FirstLineOfMultiLineItemsTakesTheChosenColour)
{
    Tree->SetItemHeightGrowth(0);
    PVirtualNode group = Tree->AddChild(nullptr);
    PVirtualNode item = Tree->AddChild(group);
    SetCaption(item, L"First line\nSecond line");
    Tree->SetExpanded(group, true);
    forms::TColor chosen = forms::clRed;
    int asked = 0;
    Tree->SetOnGetNodeColor([&](const TBaseVirtualTree*, PVirtualNode, TColumnIndex, forms::TColor& color) {
        ++asked;
        color = chosen;
    });
    { TRowPicture measure(*Tree, Tree->ClientWidth(), 100); }
    RECT r = Tree->GetDisplayRect(item);
    ASSERT_GT(r.bottom - r.top, 20) << "two lines of text";
    const int mid = (r.top + r.bottom) / 2;
    const COLORREF red = Rgb(forms::clRed);
    {
        TRowPicture rows(*Tree, Tree->ClientWidth(), r.bottom);
        EXPECT_TRUE(rows.Any(0, r.top, 300, mid, red));
        EXPECT_FALSE(rows.Any(0, mid + 1, 300, r.bottom, red));
    }
    chosen = forms::clNone;
    TRowPicture rows(*Tree, Tree->ClientWidth(), r.bottom);
    EXPECT_FALSE(rows.Any(0, r.top, 300, r.bottom, red));
    asked = 0;
    { TRowPicture again(*Tree, Tree->ClientWidth(), 18); }
    EXPECT_EQ(asked, 0) << "never asked for the single-line group row";
}
