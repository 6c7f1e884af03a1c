/*
 * Exercises selection, focus and the focused column through direct calls, presses and keys sent to
 * the tree's window. Tests fill the tree with expanded groups, act on it, then compare the tree's
 * own state with what CountSelected finds or with the calls recorded by the focus handlers. Many
 * steps start from the selection or focus the previous step left, so their order is part of the
 * test.
 */
#include "TreeFixture.h"

#include "support/HeldControlKey.h"

using namespace vtree;

namespace {

// Counts by walking the two levels of groups and items and asking node by node, independently of
// SelectedCount, so that the two can be checked against each other. Items of collapsed groups are
// counted too.
std::int64_t CountSelected(TBaseVirtualTree& tree) {
    std::int64_t count = 0;
    for (PVirtualNode group = tree.GetFirst(); group; group = tree.GetNextSibling(group)) {
        count += tree.Selected(group) ? 1 : 0;
        for (PVirtualNode item = tree.GetFirstChild(group); item; item = tree.GetNextSibling(item))
            count += tree.Selected(item) ? 1 : 0;
    }
    return count;
}

} // namespace

TEST_F(GroupedTreeTest, ClearingDeselectsEveryNodeSelectedSinceTheLastClear) {
    Fill({3, 200});
    PVirtualNode hidden = Group(0)->FirstChild;
    Tree->SetSelected(hidden, true);
    Tree->SetExpanded(Group(0), false);
    // selecting and deselecting the same rows over and over, as Ctrl+clicks do
    PVirtualNode a = Group(1)->FirstChild;
    PVirtualNode b = Group(1)->LastChild;
    // a is selected on even passes and b on multiples of three, so they change at different times
    // and are often set to the state they already have. The last pass, 499, deselects both, while
    // earlier passes may have left traces in the tree's bookkeeping.
    for (int i = 0; i < 500; ++i) {
        Tree->SetSelected(a, i % 2 == 0);
        Tree->SetSelected(b, i % 3 == 0);
    }
    EXPECT_EQ(Tree->SelectedCount(), CountSelected(*Tree));
    Tree->ClearSelection();
    EXPECT_EQ(Tree->SelectedCount(), 0);
    EXPECT_EQ(CountSelected(*Tree), 0);
    EXPECT_FALSE(Tree->Selected(hidden)) << "rows inside a collapsed group are cleared too";

    // Clearing the tree while a is selected must leave nothing of that selection behind for the
    // next ClearSelection to trip over. From here on a and b point to nodes that are gone.
    Tree->SetSelected(a, true);
    Tree->Clear();
    Fill({2});
    Tree->SetSelected(Group(0)->FirstChild, true);
    Tree->ClearSelection();
    EXPECT_EQ(CountSelected(*Tree), 0);
}

TEST_F(GroupedTreeTest, KeysAndClicksReplaceTheSelection) {
    Fill({3, 3});
    Press(20, RowTop(Group(0)) + 5);
    // A plain press on a group row selects the row and its items: 1 + 3 = 4.
    ASSERT_EQ(Tree->SelectedCount(), 4);
    Key(VK_DOWN);
    EXPECT_EQ(Tree->SelectedCount(), 1);
    EXPECT_TRUE(Tree->Selected(Group(0)->FirstChild));
    EXPECT_EQ(CountSelected(*Tree), 1);

    Tree->TreeOptions.SelectionOptions.Exclude(toMultiSelect);
    Tree->SetGroupOptions(Tree->GroupOptions() - TGroupOptions{goGroupHeaderFocusable});
    Press(20, RowTop(Group(1)) + 5);
    EXPECT_TRUE(Tree->Selected(Group(1)->LastChild)) << "one at a time, the last item stays selected";
    EXPECT_EQ(CountSelected(*Tree), 1);
}

TEST_F(GroupedTreeTest, CtrlShiftAndCtrlAExtendTheSelectionOverItemsAndGroupRows) {
    Fill({3, 3});
    PVirtualNode first = Group(0)->FirstChild;
    Press(20, RowTop(first) + 5);
    Press(20, RowTop(Group(1)) + 5, WM_LBUTTONDOWN, MK_CONTROL);
    EXPECT_TRUE(Tree->Selected(first));
    EXPECT_TRUE(Tree->Selected(Group(1)));
    EXPECT_FALSE(Tree->Selected(Group(1)->FirstChild)) << "the group row alone, as a plain press selects it";
    EXPECT_EQ(Tree->FocusedNode(), Group(1));

    // This press also makes first the starting point of the Shift range below, although it has
    // just been deselected.
    Press(20, RowTop(first) + 5, WM_LBUTTONDOWN, MK_CONTROL);
    EXPECT_FALSE(Tree->Selected(first)) << "Ctrl takes a selected row out";
    EXPECT_EQ(CountSelected(*Tree), 1);

    // The range runs over the three items of the first group, the second group's row and its three
    // items: 3 + 1 + 3 = 7.
    Press(20, RowTop(Group(1)->LastChild) + 5, WM_LBUTTONDOWN, MK_SHIFT);
    EXPECT_EQ(CountSelected(*Tree), 7) << "from the row pressed last, with Ctrl too, down to this one";
    EXPECT_TRUE(Tree->Selected(first) && Tree->Selected(Group(1)) && Tree->Selected(Group(1)->LastChild));

    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(CountSelected(*Tree), 1) << "a plain key replaces the selection";
    {
        // The key message carries no modifier state, so Ctrl has to be held apart from it. The
        // braces end the object's life before the next step, which must not run with Ctrl held.
        THeldControlKey Ctrl;
        Key('A');
    }
    // Both group rows and their items: 2 * (1 + 3) = 8. With the second group collapsed below, its
    // row still counts but its three items do not, which gives 5.
    EXPECT_EQ(CountSelected(*Tree), 8);

    Tree->SetExpanded(Group(1), false);
    Tree->ClearSelection();
    {
        THeldControlKey Ctrl;
        Key('A');
    }
    EXPECT_EQ(CountSelected(*Tree), 5) << "the rows shown, not those inside a collapsed group";
}

TEST_F(GroupedTreeTest, ARightPressSelectsWithoutTogglingAndKeepsASelectionItFallsIn) {
    Fill({3, 3});
    Tree->TreeOptions.SelectionOptions.Include(toRightClickSelect);
    // Aims at the toggle arrow near the right end of the group row: in from the client edge by the
    // right margin, half the row's height and 2 pixels more.
    const int arrowX = Tree->ClientWidth() - Tree->Margins.Right - Tree->NodeHeight(Group(1)) / 2 - 2;
    Press(arrowX, RowTop(Group(1)) + 5, WM_RBUTTONDOWN);
    EXPECT_TRUE(Tree->Expanded(Group(1))) << "the arrow toggles on a left press only";
    EXPECT_TRUE(Tree->Selected(Group(1)));

    Press(20, RowTop(Group(0)->FirstChild) + 5);
    // Shift from the first item to the last selects the three items without their group row. The
    // right press on one of them keeps all three, while the one outside the selection replaces it.
    Press(20, RowTop(Group(0)->LastChild) + 5, WM_LBUTTONDOWN, MK_SHIFT);
    ASSERT_EQ(CountSelected(*Tree), 3);
    Press(20, RowTop(Group(0)->FirstChild) + 5, WM_RBUTTONDOWN);
    EXPECT_EQ(CountSelected(*Tree), 3) << "the menu will act on the whole selection";
    Press(20, RowTop(Group(1)->FirstChild) + 5, WM_RBUTTONDOWN);
    EXPECT_EQ(CountSelected(*Tree), 1);
    EXPECT_TRUE(Tree->Selected(Group(1)->FirstChild));
}

TEST_F(GroupedTreeTest, CollapsingAGroupAsksBeforeMovingTheFocusToIt) {
    Fill({3, 3});
    const TGroupOptions focusable = Tree->GroupOptions();
    struct TCase {
        const char* Name;
        TGroupOptions Options;
        bool Allow;
        std::size_t Asked;
        bool Moves;
    } cases[] = {
        {"allowed", focusable, true, 1, true},
        {"refused by the application", focusable, false, 1, false},
        {"group rows not focusable", focusable - TGroupOptions{goGroupHeaderFocusable}, true, 0, false},
    };
    for (const TCase& c : cases) {
        // The handlers of the previous case refer to its local variables, which no longer exist,
        // so they are removed before the calls below can move the focus and fire them.
        Tree->OnFocusChanging = nullptr;
        Tree->OnFocusChanged = nullptr;
        Tree->SetGroupOptions(c.Options);
        Tree->SetExpanded(Group(0), true);
        PVirtualNode item = Group(0)->LastChild;
        // The focus sits on an item that the collapse will hide, which is what makes the tree try
        // to move it to the group row.
        Tree->SetFocusedNode(item);
        ASSERT_EQ(Tree->FocusedNode(), item) << c.Name;
        std::vector<PVirtualNode> asked, told;
        Tree->OnFocusChanging = [&](TBaseVirtualTree*, PVirtualNode old, PVirtualNode node, TColumnIndex,
                                    TColumnIndex, bool& allowed) {
            EXPECT_EQ(old, item) << c.Name;
            asked.push_back(node);
            allowed = c.Allow;
        };
        Tree->OnFocusChanged = [&](TBaseVirtualTree*, PVirtualNode node, TColumnIndex) {
            told.push_back(node);
        };
        Tree->SetExpanded(Group(0), false);
        EXPECT_FALSE(Tree->Expanded(Group(0))) << c.Name << ": a refusal keeps the focus, not the group open";
        ASSERT_EQ(asked.size(), c.Asked) << c.Name;
        // Where group rows cannot take the focus, nobody is asked and the list is empty, so its
        // first entry may be read just in the other cases.
        if (c.Asked) {
            EXPECT_EQ(asked[0], Group(0)) << c.Name;
        }
        EXPECT_EQ(Tree->FocusedNode(), c.Moves ? Group(0) : item) << c.Name;
        EXPECT_EQ(told, c.Moves ? std::vector<PVirtualNode>{Group(0)} : std::vector<PVirtualNode>{})
            << c.Name;
    }
}

TEST_F(GroupedTreeTest, ClicksAndSideKeysMoveTheFocusedColumn) {
    for (int i = 0; i < 3; ++i)
        Tree->Header.Columns.Add()->Width = 150;
    Fill({3});
    PVirtualNode first = Group(0)->FirstChild;
    PVirtualNode last = Group(0)->LastChild;
    std::vector<std::pair<PVirtualNode, TColumnIndex>> told;
    Tree->OnFocusChanged = [&](TBaseVirtualTree*, PVirtualNode node, TColumnIndex column) {
        told.push_back({node, column});
    };

    // The columns are 150 wide, so x = 200 falls in column 1 (150 to 299), 350 in column 2 and 60,
    // further down, in column 0.
    Press(200, RowTop(first) + 5);
    EXPECT_EQ(Tree->FocusedColumn(), 1);
    Press(350, RowTop(first) + 5);
    EXPECT_EQ(Tree->FocusedColumn(), 2) << "the same row in another column";
    const std::vector<std::pair<PVirtualNode, TColumnIndex>> clicks{{first, 1}, {first, 2}};
    EXPECT_EQ(told, clicks);

    Tree->Header.Columns[0]->Options.Exclude(coAllowFocus);
    Press(60, RowTop(last) + 5);
    EXPECT_EQ(Tree->FocusedNode(), last) << "a column that cannot take the focus leaves it where it was";
    EXPECT_EQ(Tree->FocusedColumn(), 2);

    Key(VK_LEFT);
    EXPECT_EQ(Tree->FocusedNode(), Group(0)) << "without extended focus Left goes to the parent";
    // Goes back down from the group row to its first item, where the side keys below are expected
    // to stay.
    Key(VK_DOWN);
    Tree->TreeOptions.SelectionOptions.Include(toExtendedFocus);
    // Starts in column 2. The second Left stays in column 1 because column 0 may not take the
    // focus, and the second Right stays in column 2, the last one. A key that changes nothing must
    // not be reported.
    struct TStep {
        WORD Key;
        TColumnIndex Column;
    } steps[] = {{VK_LEFT, 1}, {VK_LEFT, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 2}};
    for (const TStep& step : steps) {
        told.clear();
        const TColumnIndex before = Tree->FocusedColumn();
        Key(step.Key);
        EXPECT_EQ(Tree->FocusedColumn(), step.Column);
        EXPECT_EQ(Tree->FocusedNode(), first);
        EXPECT_EQ(told.size(), before == step.Column ? 0u : 1u);
    }

    // Allows a change of row but refuses a change of column, so the press in column 1 is turned
    // down.
    Tree->OnFocusChanging = [](TBaseVirtualTree*, PVirtualNode, PVirtualNode, TColumnIndex old,
                               TColumnIndex column, bool& allowed) { allowed = old == column; };
    Press(200, RowTop(first) + 5);
    EXPECT_EQ(Tree->FocusedColumn(), 2) << "a refused column change keeps the column";
}
