/*
 * Drives the grouped tree with simulated mouse presses and keys and checks expansion, selection,
 * focus and group captions afterwards. The tests fill the tree with groups of given sizes, choose
 * group options, then send input to a row found through RowTop. Many of them go on from the state
 * the previous step left behind, so the order of presses within a test is part of what it checks.
 */
#include "TreeFixture.h"

using namespace vtree;

TEST_F(GroupedTreeTest, CountsGoAfterTheCaptionInColumnZeroOnly) {
    Tree->Header.Columns.Add();
    Tree->Header.Columns.Add();
    Fill({3, 0});
    // Of the three items the first is checked, the middle one is left alone and the last is in the
    // mixed state. Mixed does not count as checked, hence 1 of 3 below.
    Tree->SetCheckType(Group(0)->FirstChild, ctCheckBox);
    Tree->SetCheckState(Group(0)->FirstChild, csCheckedNormal);
    Tree->SetCheckType(Group(0)->LastChild, ctTriStateCheckBox);
    Tree->SetCheckState(Group(0)->LastChild, csMixedNormal);
    struct TCase {
        TGroupOptions Options;
        const wchar_t* Group0;
        const wchar_t* Group1;
    } cases[] = {
        {{goGroupCountShow}, L"Group 0 (3)", L"Group 1 (0)"},
        {{goGroupCheckedCountShow}, L"Group 0 (1)", L"Group 1 (0)"},
        {{goGroupCountShow, goGroupCheckedCountShow}, L"Group 0 (1/3)", L"Group 1 (0/0)"},
        {{}, L"Group 0", L"Group 1"},
    };
    for (const TCase& c : cases) {
        Tree->SetGroupOptions(c.Options + TGroupOptions{goShowGroups});
        EXPECT_EQ(Tree->GetText(Group(0), 0), c.Group0);
        EXPECT_EQ(Tree->GetText(Group(1), 0), c.Group1);
        EXPECT_EQ(Tree->GetText(Group(0), 1), L"");
        EXPECT_EQ(Tree->GetText(Group(0)->FirstChild, 0), L"http://example.com/0");
    }
    // An empty caption still gets its count, including the separating space.
    SetCaption(Group(1), L"");
    Tree->SetGroupOptions({goGroupCountShow});
    EXPECT_EQ(Tree->GetText(Group(1), 0), L" (0)");
}

TEST_F(GroupedTreeTest, ArrowZoneEndsToggleAndOnePixelOutsideSelects) {
    Fill({2, 2});
    PVirtualNode group = Group(1);
    const int w = Tree->ClientWidth() - Tree->Margins.Right;
    // With an 18-pixel arrow, 85 * 18 / 100 is 15 and 15 * 18 / 100 is 2 in whole numbers, so the
    // zone runs from w - 17 to w - 4, both ends included.
    const int a = w - (85 * 18) / 100 - 2;
    const int b = w - (15 * 18) / 100 - 2;
    const int y = RowTop(group) + 5;
    for (int x : {a, b}) {
        Press(x, y);
        EXPECT_FALSE(Tree->Expanded(group)) << x;
        EXPECT_FALSE(Tree->Selected(group));
        Press(x, y);
        EXPECT_TRUE(Tree->Expanded(group)) << x;
    }
    // One pixel outside the zone, at w - 18 and w - 3, a press selects the group and leaves it
    // expanded. The selection is cleared first so that the second position cannot pass on the
    // first one's result.
    for (int x : {a - 1, b + 1}) {
        Tree->ClearSelection();
        Press(x, y);
        EXPECT_TRUE(Tree->Expanded(group)) << x;
        EXPECT_TRUE(Tree->Selected(group)) << x;
        EXPECT_EQ(Tree->FocusedNode(), group);
    }
}

TEST_F(GroupedTreeTest, PressOnGroupRowFollowsTheSelectionOptions) {
    Fill({2, 2});
    const int y = RowTop(Group(1)) + 5;
    // Selected beforehand to show that a press on another group replaces the old selection.
    Tree->SetSelected(Group(0)->FirstChild, true);
    Press(20, y);
    EXPECT_TRUE(Tree->Selected(Group(1)));
    EXPECT_TRUE(Tree->Selected(Group(1)->FirstChild));
    EXPECT_TRUE(Tree->Selected(Group(1)->LastChild));
    EXPECT_FALSE(Tree->Selected(Group(0)->FirstChild));
    EXPECT_EQ(Tree->FocusedNode(), Group(1));

    // Without multiple selection the group's items cannot be selected along with it, so just the
    // group row is.
    Tree->TreeOptions.SelectionOptions.Exclude(toMultiSelect);
    Press(20, RowTop(Group(0)) + 5);
    EXPECT_TRUE(Tree->Selected(Group(0)));
    EXPECT_EQ(Tree->SelectedCount(), 1);

    Tree->SetGroupOptions({goGroupCloseable, goShowGroups});
    Press(20, RowTop(Group(1)) + 5);
    // With these options a press on a group row selects nothing, yet it still clears the old
    // selection; the focus stays where it was.
    EXPECT_EQ(Tree->SelectedCount(), 0);
    EXPECT_EQ(Tree->FocusedNode(), Group(0));
}

TEST_F(GroupedTreeTest, SingleGroupExpandedTogglesAnywhereAndCollapsesTheOthers) {
    Fill({2, 2, 2});
    Tree->SetGroupOptions({goSingleGroupExpanded, goGroupCloseable, goShowGroups});
    EXPECT_FALSE(Tree->TreeOptions.MiscOptions.Contains(toToggleOnDblClick));
    // x = 20 is far from the arrow, so the whole row acts as the toggle. Group 1 was open, so this
    // press closes it and the other two with it; the second press opens it again.
    Press(20, RowTop(Group(1)) + 5);
    EXPECT_FALSE(Tree->Expanded(Group(0)));
    EXPECT_FALSE(Tree->Expanded(Group(1)));
    EXPECT_FALSE(Tree->Expanded(Group(2)));
    EXPECT_EQ(Tree->SelectedCount(), 0);
    Press(20, RowTop(Group(1)) + 5);
    EXPECT_TRUE(Tree->Expanded(Group(1)));
    Tree->SetGroupOptions({goGroupCloseable});
    EXPECT_TRUE(Tree->TreeOptions.MiscOptions.Contains(toToggleOnDblClick));
}

TEST_F(GroupedTreeTest, GroupRowsRefuseTheFocusUnlessFocusable) {
    Fill({2, 2});
    Tree->SetGroupOptions({goGroupCloseable, goShowGroups});
    Press(30, RowTop(Group(0)->LastChild) + 5);
    EXPECT_EQ(Tree->FocusedNode(), Group(0)->LastChild);
    // The next row down is Group(1), which refuses the focus. The focus stays on the item and does
    // not skip ahead to the group's first item.
    Key(VK_DOWN);
    EXPECT_EQ(Tree->FocusedNode(), Group(0)->LastChild);
    // Clearing the focus is refused as well while these options are set.
    Tree->SetFocusedNode(nullptr);
    EXPECT_EQ(Tree->FocusedNode(), Group(0)->LastChild);
    Tree->SetGroupOptions({goGroupCloseable});
    Key(VK_DOWN);
    EXPECT_EQ(Tree->FocusedNode(), Group(1));
}

TEST_F(GroupedTreeTest, LeftAndRightAreDroppedOnGroupRowsOnlyWhenNotCloseable) {
    Fill({2, 2});
    Press(20, RowTop(Group(0)) + 5);
    ASSERT_EQ(Tree->FocusedNode(), Group(0));
    // The group can hold the focus but is not closeable, so the Left key must have no effect on
    // it.
    Tree->SetGroupOptions({goGroupHeaderFocusable});
    Key(VK_LEFT);
    EXPECT_TRUE(Tree->Expanded(Group(0)));
    Tree->SetGroupOptions({goGroupHeaderFocusable, goGroupCloseable});
    Key(VK_LEFT);
    EXPECT_FALSE(Tree->Expanded(Group(0)));
    Key(VK_RIGHT);
    EXPECT_TRUE(Tree->Expanded(Group(0)));
}

TEST_F(GroupedTreeTest, DoubleClickInTheArrowZoneLeavesTheGroupAsItWas) {
    Fill({2, 2});
    const int w = Tree->ClientWidth() - Tree->Margins.Right;
    const int y = RowTop(Group(1)) + 5;
    Press(w - 8, y);
    // A double click arrives as a press and then a double-click message. In the arrow zone each of
    // them toggles, so the group ends up expanded again.
    Press(w - 8, y, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(Tree->Expanded(Group(1)));
    Press(20, y);
    // Away from the arrow the press merely selects, and the double click alone collapses the
    // group.
    Press(20, y, WM_LBUTTONDBLCLK);
    EXPECT_FALSE(Tree->Expanded(Group(1)));
    EXPECT_TRUE(Tree->Selected(Group(1)));
}

TEST_F(GroupedTreeTest, KeyboardWalksVisibleRows) {
    Fill({3, 3});
    Press(30, RowTop(Group(0)->FirstChild) + 5);
    Key(VK_END);
    EXPECT_EQ(Tree->FocusedNode(), Group(1)->LastChild);
    Key(VK_HOME);
    EXPECT_EQ(Tree->FocusedNode(), Group(0));
    // The eight rows fit on one page, so Page Down from the top lands on the last row.
    Key(VK_NEXT);
    EXPECT_EQ(Tree->FocusedNode(), Group(1)->LastChild);
    Key(VK_UP);
    EXPECT_EQ(Tree->FocusedNode(), Group(1)->LastChild->PrevSibling);
}

TEST_F(GroupedTreeTest, IncrementalSearchFindsVisibleRows) {
    Fill({3, 3});
    Tree->IncrementalSearch = isVisibleOnly;
    Tree->SetExpanded(Group(0), false);
    SendMessageW(Tree->Handle(), WM_CHAR, L'h', 1);
    // Group captions start with G and the items with h. The items of the collapsed group are
    // passed over, which makes the first item of the second group the first match.
    EXPECT_EQ(Tree->FocusedNode(), Group(1)->FirstChild);
}
