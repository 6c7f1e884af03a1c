/*
 * Checks how the tree's structure grows and is reported: change reports inside and outside update
 * brackets, the set-up given to single items, node data, and rows found by offset. Handlers store
 * reports as TReport records, which the tests clear between steps so that a count covers one step.
 * The last test builds the same tree twice, node by node and in bulk, and walks both side by side.
 */
#include "TreeFixture.h"

#include <algorithm>

using namespace vtree;

namespace {
struct TReport {
    PVirtualNode Node;
    TChangeReason Reason;
};
} // namespace

TEST_F(GroupedTreeTest, ReportsAdditionsAtOnceOutsideABracketAndOnceAtItsEnd) {
    std::vector<TReport> reports;
    Tree->OnStructureChange = [&](TBaseVirtualTree*, PVirtualNode node, TChangeReason reason) {
        reports.push_back({node, reason});
    };
    PVirtualNode group = Tree->AddChild(nullptr);
    Tree->AddChild(group);
    ASSERT_EQ(reports.size(), 2u);
    // A report names the parent that gained a child; for a top-level group that is null.
    EXPECT_EQ(reports[0].Node, nullptr);
    EXPECT_EQ(reports[0].Reason, crChildAdded);
    EXPECT_EQ(reports[1].Node, group);
    EXPECT_EQ(reports[1].Reason, crChildAdded);

    reports.clear();
    Tree->BeginUpdate();
    Tree->AddChild(group);
    EXPECT_TRUE(reports.empty());
    Tree->EndUpdate();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Node, group);
    EXPECT_EQ(reports[0].Reason, crChildAdded);

    // A bracket with one addition kept the plain reason above; two additions to the same group
    // come as one report with the accumulated reason.
    reports.clear();
    Tree->BeginUpdate();
    Tree->AddChild(group);
    Tree->AddChild(group);
    Tree->EndUpdate();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Node, group);
    EXPECT_EQ(reports[0].Reason, crAccumulated);
}

TEST_F(GroupedTreeTest, DelayedReportsComeLaterAccumulated) {
    std::vector<TReport> reports;
    Tree->OnStructureChange = [&](TBaseVirtualTree*, PVirtualNode node, TChangeReason reason) {
        reports.push_back({node, reason});
    };
    PVirtualNode group = Tree->AddChild(nullptr);
    // The group was added before the delay was set, so its report has already come and must not
    // count.
    reports.clear();
    Tree->ChangeDelay = 20;
    PVirtualNode item = Tree->AddChild(group);
    EXPECT_TRUE(reports.empty());
    DWORD start = GetTickCount();
    MSG msg;
    // The delayed report arrives through the message queue, so the loop has to dispatch messages
    // while it waits; it gives up after two seconds, and the size check below then fails.
    while (reports.empty() && GetTickCount() - start < 2000) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        Sleep(5);
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Reason, crAccumulated);
    // The report came late and accumulated, so this item went without the check box that an item
    // reported at once receives.
    EXPECT_NE(Tree->CheckType(item), ctTriStateCheckBox);
}

TEST_F(GroupedTreeTest, SetsUpItemsAddedOneAtATimeOnly) {
    PVirtualNode group = Tree->AddChild(nullptr);
    PVirtualNode single = Tree->AddChild(group);
    EXPECT_EQ(Tree->CheckType(single), ctTriStateCheckBox);
    EXPECT_TRUE(Tree->MultiLine(single));
    EXPECT_TRUE(single->States.Contains(vsInitialized));
    EXPECT_FALSE(Tree->MultiLine(group));
    EXPECT_EQ(Tree->CheckType(group), ctNone);

    // Two items in one bracket end in an accumulated report, and so stay without check boxes and
    // multi-line text, unlike the single item above.
    Tree->BeginUpdate();
    PVirtualNode a = Tree->AddChild(group);
    PVirtualNode b = Tree->AddChild(group);
    Tree->EndUpdate();
    EXPECT_EQ(Tree->CheckType(a), ctNone);
    EXPECT_EQ(Tree->CheckType(b), ctNone);
    EXPECT_FALSE(Tree->MultiLine(b));

    Tree->SetMultiLineItems(false);
    PVirtualNode plain = Tree->AddChild(group);
    EXPECT_EQ(Tree->CheckType(plain), ctNone);
    EXPECT_FALSE(Tree->MultiLine(plain));
}

TEST_F(GroupedTreeTest, MultiLineItemsReappliesToItemsButNotGroupsOrCheckBoxes) {
    PVirtualNode group = Tree->AddChild(nullptr);
    PVirtualNode single = Tree->AddChild(group);
    Fill({2});
    // Fill appends its group after the one already there, hence index 1, and adds its items in a
    // bracket, so they start without check boxes. Switching multi-line items on again reaches them
    // too but leaves check types alone.
    PVirtualNode bulk = Group(1)->FirstChild;
    Tree->SetMultiLineItems(false);
    EXPECT_FALSE(Tree->MultiLine(single));
    EXPECT_EQ(Tree->CheckType(single), ctTriStateCheckBox);
    Tree->SetMultiLineItems(true);
    EXPECT_TRUE(Tree->MultiLine(single));
    EXPECT_TRUE(Tree->MultiLine(bulk));
    EXPECT_EQ(Tree->CheckType(bulk), ctNone);
    EXPECT_FALSE(Tree->MultiLine(group));
    EXPECT_FALSE(Tree->MultiLine(Group(1)));
}

TEST_F(GroupedTreeTest, NodeDataIsZeroFilledAndAskedForWhenUnset) {
    TGroupedVirtualStringTree other(nullptr);
    // No data size is set on this tree, so it has to ask this handler before it can make the first
    // node.
    other.OnGetNodeDataSize = [](TBaseVirtualTree*, int& size) { size = 40; };
    PVirtualNode node = other.AddChild(nullptr);
    EXPECT_EQ(other.NodeDataSize(), 40);
    auto* bytes = static_cast<unsigned char*>(other.GetNodeData(node));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(bytes[i], 0);
    int freed = 0;
    other.OnFreeNode = [&](TBaseVirtualTree*, PVirtualNode) { ++freed; };
    other.AddChild(node);
    // Frees the node and its child, hence two calls. The counter is declared after the tree and so
    // goes first; emptying the tree here leaves no node to be reported to it later.
    other.Clear();
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(other.TotalCount(), 0);
}

TEST_F(GroupedTreeTest, FindsRowsByOffsetAcrossLargeGroups) {
    Fill({1000, 3, 600});
    EXPECT_EQ(Tree->TotalCount(), 1606);
    EXPECT_EQ(Tree->TotalHeight(), 1606 * 18);
    int top = 0;
    // Rows above the second group: the first group's own row and its 1000 items, 1001 in all. An
    // offset 5 pixels into the next row must give that row's top, 18018, not the offset itself.
    PVirtualNode node = Tree->GetNodeAt(0, 1001 * 18 + 5, false, top);
    EXPECT_EQ(node, Group(1));
    EXPECT_EQ(top, 1001 * 18);
    Tree->SetExpanded(Group(0), false);
    // With the first group shut, 1 + 4 + 601 = 606 rows remain. Offset 72 is the exact start of
    // row 4, the third item of the second group.
    EXPECT_EQ(Tree->TotalHeight(), 606 * 18);
    EXPECT_EQ(Tree->GetNodeAt(0, 18 * 4, false, top), Group(1)->LastChild);
    PVirtualNode last = Group(2)->LastChild;
    Tree->SetNodeHeight(Group(2)->FirstChild, 40);
    RECT r = Tree->GetDisplayRect(last);
    // Adding the scroll offset turns the client position into one within the content. The last row
    // has 605 rows above it, one of them 40 - 18 = 22 pixels taller.
    EXPECT_EQ(r.top + Tree->OffsetY(), 605 * 18 + 22);
}

// Children added at once, in room readied ahead, are the children as many single additions make them:
// links, places, heights, zero-filled data and rows found by offset, also after single ones and across the
// blocks a parent indexes its children by.
TEST_F(GroupedTreeTest, ChildrenAddedAtOnceAreThoseAddedOneByOne) {
    TGroupedVirtualStringTree bulk(nullptr);
    bulk.SetNodeDataSize(12); // not a whole number of pointers: the records still lie apart
    bulk.AddChild(nullptr);
    bulk.ReserveNodes(2000); // room readied while a node is there, left by the clearing for those after it
    bulk.Clear();
    Tree->BeginUpdate();
    bulk.BeginUpdate();
    // Every group first gets one single child in both trees, so the bulk addition must continue
    // existing links and indexes. The counts make 4 groups and 908 items, 912 rows.
    for (const std::uint32_t count : {3u, 600u, 1u, 300u}) {
        PVirtualNode one = Tree->AddChild(nullptr), all = bulk.AddChild(nullptr);
        Tree->AddChild(one);
        bulk.AddChild(all);
        for (std::uint32_t i = 0; i < count; ++i)
            Tree->AddChild(one);
        bulk.AddChildren(all, count);
    }
    Tree->FullExpand();
    bulk.FullExpand();
    Tree->EndUpdate();
    bulk.EndUpdate();
    ASSERT_EQ(bulk.TotalCount(), Tree->TotalCount());
    EXPECT_EQ(bulk.TotalHeight(), Tree->TotalHeight());
    // Goes on while either walk still has a node, so that a tree that ends early fails the check
    // inside instead of cutting the comparison short.
    for (PVirtualNode a = Tree->GetFirstVisible(), b = bulk.GetFirstVisible(); a || b;
         a = Tree->GetNextVisible(a), b = bulk.GetNextVisible(b)) {
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->Index, b->Index);
        EXPECT_EQ(a->ChildCount, b->ChildCount);
        EXPECT_EQ(a->TotalHeight, b->TotalHeight);
        EXPECT_EQ(Tree->GetNodeLevel(a), bulk.GetNodeLevel(b));
        EXPECT_TRUE(!b->NextSibling || b->NextSibling->PrevSibling == b);
        // A node is its parent's last child exactly when it has no next sibling. This holds for
        // top-level groups too, so their Parent must not be null.
        EXPECT_EQ(b->Parent->LastChild == b, !b->NextSibling);
        const auto* data = static_cast<const unsigned char*>(bulk.GetNodeData(b));
        EXPECT_TRUE(std::all_of(data, data + 12, [](unsigned char c) { return c == 0; }));
    }
    // Offsets that hit the first group's row, the second group's row (row 5), the middle of its
    // items and two rows of the last group, the last one near the end of the 912 rows.
    for (const int y : {0, 18 * 5, 18 * 300, 18 * 700, 18 * 909}) {
        int topA = 0, topB = 0;
        const PVirtualNode a = Tree->GetNodeAt(0, y, false, topA), b = bulk.GetNodeAt(0, y, false, topB);
        ASSERT_TRUE(a && b) << y;
        EXPECT_EQ(a->Index, b->Index) << y;
        EXPECT_EQ(topA, topB) << y;
    }
}
