/*
 * Renders group and item rows into pictures and checks single pixels or the box around a colour,
 * so that shapes are tested without stored images. InkOf finds the extent of one exact colour,
 * while CaptionInk finds smoothed text by leaving out the background and one other colour. Tests
 * usually fill the tree, set options, take a TRowPicture and then measure; a picture shows the
 * tree as it was when taken, so each change needs a new one. Most coordinates rely on group rows
 * being 18 pixels high.
 */
#include "TreeFixture.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

using namespace vtree;

namespace {

// The smallest box around the pixels of one colour in a part of a picture; empty (right < left) when
// there are none.
struct TInk {
    // The start values lie beyond any pixel on the opposite side, so the first match sets all four
    // edges. Without a match Right stays -1, below Left, which is what Empty tests.
    int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
    bool Empty() const { return Right < Left; }
};

// The searched area leaves out right and bottom, but the returned box includes its own last column
// and row. Its width is therefore Right - Left + 1.
TInk InkOf(const TRowPicture& rows, COLORREF color, int left, int top, int right, int bottom) {
    TInk ink;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (rows.At(x, y) == color) {
                ink.Left = std::min(ink.Left, x);
                ink.Right = std::max(ink.Right, x);
                ink.Top = std::min(ink.Top, y);
                ink.Bottom = std::max(ink.Bottom, y);
            }
    return ink;
}

// The caption of an 18-pixel group row: what is not the window's colour (its letters are smoothed, so
// not all of one colour) in the left half of the row, leaving out the rule line's row 9 and Other.
TInk CaptionInk(const TRowPicture& rows, int width, COLORREF other) {
    // Row 9 is skipped because the rule line crosses it, and the right half because the chevron is
    // there. Callers pass navy to ignore the group's line colour, or black to ignore the focus
    // frame.
    TInk ink;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < width / 2; ++x)
            if (y != 9 && rows.At(x, y) != Rgb(forms::clWindow) && rows.At(x, y) != other) {
                ink.Left = std::min(ink.Left, x);
                ink.Right = std::max(ink.Right, x);
                ink.Top = std::min(ink.Top, y);
                ink.Bottom = std::max(ink.Bottom, y);
            }
    return ink;
}

} // namespace

TEST_F(GroupedTreeTest, GroupBandUsesSelectionColoursOnlyWithTheFocusLook) {
    Fill({1, 1});
    Tree->SetSelected(Group(0), true);
    ::SetFocus(Form->Handle());
    const int width = Tree->ClientWidth();
    {
        // 72 pixels hold four 18-pixel rows: group, item, group, item. The sample at (3, 2) lies
        // left of the caption, so it shows the band and not a letter.
        TRowPicture rows(*Tree, width, 72);
        EXPECT_EQ(rows.At(3, 2), Rgb(forms::clWindow));
    }
    // Gives the tree the focused look although the form, not the tree, has the keyboard focus.
    Tree->TreeOptions.PaintOptions.Include(toPopupMode);
    {
        TRowPicture rows(*Tree, width, 72);
        EXPECT_EQ(rows.At(3, 2), Rgb(forms::clHighlight));
        EXPECT_EQ(rows.At(3, 18 + 2), Rgb(forms::clWindow)) << "the item below is not selected";
        EXPECT_EQ(rows.At(3, 36 + 2), Rgb(forms::clWindow)) << "the unselected group keeps the window colour";
    }
    // toPopupMode is still on here, so the highlight disappears because of the group option alone.
    Tree->SetGroupOptions(Tree->GroupOptions() - TGroupOptions{goDrawGroupSelection});
    TRowPicture rows(*Tree, width, 72);
    EXPECT_EQ(rows.At(3, 2), Rgb(forms::clWindow));
}

// The chevron is what changes between the expanded and the collapsed picture of a group row: it sits at
// the right end of the row, clear of its edge, centred on the row's middle, grows with the row, and points
// up (its tip on top, its two ends below) when the group is open.
TEST_F(GroupedTreeTest, ChevronPointsUpWhenExpandedAndDownWhenCollapsed) {
    const COLORREF navy = Rgb(forms::clNavy);
    int smaller = 0;
    for (int height : {16, 18, 22}) {
        SCOPED_TRACE(height);
        Tree->Clear();
        // Set before Fill, so that the new rows are measured with this pass's height.
        Tree->OnMeasureItem = [height](TBaseVirtualTree*, TCanvas*, PVirtualNode, int& h) { h = height; };
        Fill({1});
        const int width = Tree->ClientWidth();
        Tree->SetExpanded(Group(0), true);
        TRowPicture open(*Tree, width, height);
        Tree->SetExpanded(Group(0), false);
        TRowPicture closed(*Tree, width, height);
        // Becomes the leftmost column where the two pictures differ. If they were identical it
        // would stay at width, and the search for ink from there would come back empty and fail
        // the test.
        int changedLeft = width;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (open.At(x, y) != closed.At(x, y))
                    changedLeft = std::min(changedLeft, x);
        ASSERT_GT(changedLeft, width * 3 / 4) << "only the right end of the row changes";
        int inkWidth = 0;
        for (bool expanded : {true, false}) {
            SCOPED_TRACE(expanded ? "expanded" : "collapsed");
            const TRowPicture& rows = expanded ? open : closed;
            const TInk ink = InkOf(rows, navy, changedLeft, 0, width, height);
            ASSERT_FALSE(ink.Empty());
            EXPECT_LT(ink.Right, width - 6) << "clear of the row's right edge";
            EXPECT_GT(ink.Top, 0);
            EXPECT_LT(ink.Bottom, height - 1);
            // The sum of top and bottom is compared instead of their half, which avoids rounding:
            // in an 18-pixel row the exact middle gives 17, and a difference of 2 means one pixel
            // off centre.
            EXPECT_LE(std::abs((ink.Top + ink.Bottom) - (height - 1)), 2) << "centred on the row's middle";
            // Expanded, the tip is the topmost line and the ends are the bottom one; collapsed,
            // the two change places, so the same checks serve both shapes.
            const int tip = expanded ? ink.Top : ink.Bottom, ends = expanded ? ink.Bottom : ink.Top;
            const int centre = (ink.Left + ink.Right) / 2;
            // The right bound is exclusive, so this looks at three columns around the centre,
            // enough for a tip that is one or two pixels wide.
            EXPECT_TRUE(rows.Any(centre - 1, tip, centre + 2, tip + 1, navy)) << "the tip is in the middle";
            EXPECT_FALSE(rows.Any(ink.Left, tip, ink.Left + 2, tip + 1, navy));
            EXPECT_FALSE(rows.Any(ink.Right - 1, tip, ink.Right + 1, tip + 1, navy));
            EXPECT_TRUE(rows.Any(ink.Left, ends, ink.Left + 2, ends + 1, navy))
                << "both ends on the other side";
            EXPECT_TRUE(rows.Any(ink.Right - 1, ends, ink.Right + 1, ends + 1, navy));
            // The tip's column must be blank on the line of the ends; a filled triangle or a
            // horizontal bar would fail here.
            EXPECT_NE(rows.At(centre, ends), navy) << "the chevron points the other way";
            inkWidth = ink.Right - ink.Left + 1;
        }
        EXPECT_GT(inkWidth, smaller) << "a taller row has a wider chevron";
        // Carries this height's width to the next pass, so the widths must grow strictly from 16
        // to 18 to 22 pixels.
        smaller = inkWidth;
    }
}

// On the middle row (9 of an 18-pixel row) a one-pixel line runs from a little after the caption's last
// pixel to a little before the chevron.
TEST_F(GroupedTreeTest, RuleLineRunsFromAfterTheCaptionToBeforeTheArrow) {
    Fill({2});
    const int width = Tree->ClientWidth();
    TRowPicture rows(*Tree, width, 18);
    const COLORREF navy = Rgb(forms::clNavy);
    const int y = 9;
    const int captionRight = CaptionInk(rows, width, navy).Right;
    ASSERT_GT(captionRight, 8) << "the caption is drawn";
    // Walks right from the caption to the first navy pixel, then on to the last one of the
    // unbroken run. The gap before the chevron ends the run, so the chevron is not taken for part
    // of the line.
    int lineLeft = captionRight + 1;
    while (lineLeft < width && rows.At(lineLeft, y) != navy)
        ++lineLeft;
    int lineRight = lineLeft;
    while (lineRight + 1 < width && rows.At(lineRight + 1, y) == navy)
        ++lineRight;
    EXPECT_GT(lineLeft, captionRight + 2) << "a gap after the caption";
    EXPECT_LE(lineLeft, captionRight + 12) << "the line starts right after the caption";
    EXPECT_GT(lineRight - lineLeft, width / 2);
    // Sampled ten pixels into the line, where the rows above and below must be free of navy.
    EXPECT_NE(rows.At(lineLeft + 10, y - 1), navy) << "one pixel thick";
    EXPECT_NE(rows.At(lineLeft + 10, y + 1), navy);
    const TInk chevron = InkOf(rows, navy, lineRight + 1, 0, width, 18);
    ASSERT_FALSE(chevron.Empty()) << "the chevron follows the line";
    EXPECT_GT(chevron.Left, lineRight + 2) << "a gap before the chevron";
}

// The frame is dotted (every other pixel) on the row's top and bottom lines and around the caption: from
// two pixels before the text to just after its last pixel.
TEST_F(GroupedTreeTest, FocusedGroupCarriesADottedFrameAroundItsCaption) {
    Fill({1});
    Tree->TreeOptions.PaintOptions.Include(toPopupMode);
    Tree->SetFocusedNode(Group(0));
    // In popup mode a selected group is filled with the highlight colour, which would disturb the
    // search for the caption against the window colour.
    Tree->ClearSelection();
    const int width = Tree->ClientWidth();
    TRowPicture rows(*Tree, width, 18);
    const COLORREF black = RGB(0, 0, 0);
    // The dots fall on even coordinates: x = 6 is set on the top line and x = 7 is not, and down
    // the left side row 16 is set and row 15 is not.
    EXPECT_EQ(rows.At(6, 0), black);
    EXPECT_NE(rows.At(7, 0), black);
    EXPECT_EQ(rows.At(6, 16), black);
    EXPECT_NE(rows.At(6, 15), black) << "odd rows of the left side are not dotted";
    // Searches the top line alone, so black pixels of the caption further down cannot be mistaken
    // for the frame's right end.
    const int right = InkOf(rows, black, 0, 0, width / 2, 1).Right;
    const TInk caption = CaptionInk(rows, width, black);
    ASSERT_FALSE(caption.Empty());
    EXPECT_GT(caption.Left, 6);
    EXPECT_GT(right, caption.Right) << "the frame closes after the caption";
    EXPECT_LE(right, caption.Right + 6) << "and hugs it";
    EXPECT_EQ(rows.At(right, 2), black) << "the right side";
    EXPECT_NE(rows.At(right, 3), black);
    // Two columns are checked because every other pixel is blank, and the dot on the bottom line
    // may fall on either of them.
    EXPECT_TRUE(rows.Any(right - 1, 17, right + 1, 18, black)) << "the bottom line reaches the right side";
    EXPECT_FALSE(rows.Any(right + 1, 0, width / 2, 18, black)) << "nothing of the frame beyond it";
}

TEST_F(GroupedTreeTest, ItemHeightGrowthShiftsContentsByHalf) {
    PVirtualNode group = Tree->AddChild(nullptr);
    PVirtualNode multi = Tree->AddChild(group);
    Tree->BeginUpdate();
    Tree->AddChild(group);
    Tree->AddChild(group);
    Tree->FullExpand();
    Tree->EndUpdate();
    PVirtualNode single = group->LastChild;
    // Half the growth, rounded towards zero.
    for (auto [growth, half] : {std::pair{3, 1}, std::pair{-3, -1}, std::pair{2, 1}}) {
        Tree->SetItemHeightGrowth(growth);
        std::vector<std::pair<PVirtualNode, LONG>> seen;
        Tree->OnBeforeCellPaint = [&](TBaseVirtualTree*, TCanvas*, PVirtualNode node, TColumnIndex,
                                      TVTCellPaintMode, RECT cell, RECT& content) {
            // The shift is the distance from the cell's top to the content's top as handed to the
            // callback.
            seen.push_back({node, content.top - cell.top});
        };
        TRowPicture rows(*Tree, Tree->ClientWidth(), 200);
        for (auto [node, shift] : seen) {
            if (node == group || node == multi) {
                EXPECT_EQ(shift, half) << growth;
            }
            // The last item was added inside the update bracket and gets no shift, unlike the
            // group and the item added before it.
            if (node == single) {
                EXPECT_EQ(shift, 0);
            }
        }
        // The checks above sit in a loop that passes when nothing was recorded, so this makes sure
        // that the callback ran for the rows.
        EXPECT_GE(seen.size(), 4u);
    }
}

TEST_F(GroupedTreeTest, GroupFontColorNoneUsesTheCanvasFontColour) {
    Tree->Font().SetColor(forms::clRed);
    Tree->SetGroupFontColor(forms::clNone);
    Fill({2});
    const int width = Tree->ClientWidth();
    TRowPicture rows(*Tree, width, 18);
    EXPECT_TRUE(rows.Any(8, 0, 40, 18, Rgb(forms::clRed))) << "the caption";
    EXPECT_EQ(rows.At(width / 2, 9), Rgb(forms::clRed)) << "the rule line across the middle of the row";
}

TEST_F(GroupedTreeTest, FirstLineOfMultiLineItemsTakesTheChosenColour) {
    Tree->SetItemHeightGrowth(0);
    PVirtualNode group = Tree->AddChild(nullptr);
    PVirtualNode item = Tree->AddChild(group);
    SetCaption(item, L"First line\nSecond line");
    Tree->SetExpanded(group, true);
    forms::TColor chosen = forms::clRed;
    int asked = 0;
    // Captures chosen by reference, so assigning it later changes the colour for the next picture
    // without installing a new handler.
    Tree->SetOnGetNodeColor([&](const TBaseVirtualTree*, PVirtualNode, TColumnIndex, forms::TColor& color) {
        ++asked;
        color = chosen;
    });
    { TRowPicture measure(*Tree, Tree->ClientWidth(), 100); }
    // Read after a first picture, because the row gets its two-line height when it is measured for
    // drawing.
    RECT r = Tree->GetDisplayRect(item);
    ASSERT_GT(r.bottom - r.top, 20) << "two lines of text";
    const int mid = (r.top + r.bottom) / 2;
    const COLORREF red = Rgb(forms::clRed);
    {
        TRowPicture rows(*Tree, Tree->ClientWidth(), r.bottom);
        // The middle of the row separates the two text lines: red must appear above it and nowhere
        // below.
        EXPECT_TRUE(rows.Any(0, r.top, 300, mid, red));
        EXPECT_FALSE(rows.Any(0, mid + 1, 300, r.bottom, red));
    }
    // With clNone neither line may turn red.
    chosen = forms::clNone;
    TRowPicture rows(*Tree, Tree->ClientWidth(), r.bottom);
    EXPECT_FALSE(rows.Any(0, r.top, 300, r.bottom, red));
    // The count restarts here, and the next picture is 18 pixels high, so it covers the group row
    // and not the item.
    asked = 0;
    { TRowPicture again(*Tree, Tree->ClientWidth(), 18); }
    EXPECT_EQ(asked, 0) << "never asked for the single-line group row";
}
