/*
 * Compares the vertical scroll bar and the scroll offset with the tree's content after changes and
 * wheel turns. The range test reads the bar through VerticalRange straight after a change, then
 * again after an empty update bracket, and expects the same figures. The wheel test sets the
 * system's line count, sends wheel messages and checks how far the offset moved.
 */
#include "TreeFixture.h"

#include <functional>

using namespace vtree;

namespace {

struct TScrollRange {
    int Max;
    UINT Page;
    int Pos;
    bool operator==(const TScrollRange&) const = default;
};

TScrollRange VerticalRange(TBaseVirtualTree& tree) {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(tree.Handle(), SB_VERT, &si);
    return {si.nMax, si.nPage, si.nPos};
}

} // namespace

TEST_F(GroupedTreeTest, ScrollRangeFollowsChangesMadeOutsideAnUpdateBracket) {
    struct TStep {
        const char* Name;
        std::function<void()> Change;
    } steps[] = {
        {"add groups",
         [&] {
             for (int i = 0; i < 40; ++i)
                 Tree->AddChild(nullptr);
         }},
        {"add items to an expanded group",
         [&] {
             Tree->SetExpanded(Group(0), true);
             for (int i = 0; i < 30; ++i)
                 Tree->AddChild(Group(0));
         }},
        {"scroll down", [&] { Tree->SetOffsetY(Tree->TotalHeight()); }},
        {"collapse", [&] { Tree->SetExpanded(Group(0), false); }},
        {"expand", [&] { Tree->SetExpanded(Group(0), true); }},
        {"taller row", [&] { Tree->SetNodeHeight(Group(1), 300); }},
        {"clear", [&] { Tree->Clear(); }},
    };
    for (const TStep& step : steps) {
        step.Change();
        const TScrollRange seen = VerticalRange(*Tree);
        const std::int64_t height = Tree->TotalHeight();
        // The bar's maximum is inclusive, so a height of 18 gives 17; the cleared tree has height
        // 0 and expects 0, not -1.
        EXPECT_EQ(seen.Max, height > 0 ? height - 1 : 0) << step.Name;
        EXPECT_EQ(seen.Pos, Tree->OffsetY()) << step.Name;
        Tree->BeginUpdate();
        Tree->EndUpdate();
        EXPECT_EQ(seen, VerticalRange(*Tree)) << step.Name << ": as an update bracket leaves it";
    }
}

TEST_F(GroupedTreeTest, WheelScrollsByTheSystemsLinesOrByPages) {
    Fill({200});
    UINT saved = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &saved, 0);
    const std::int64_t page = Tree->ClientHeight();
    struct TCase {
        UINT Lines;
        std::int64_t Step;
    } cases[] = {{3, 3 * 18}, {1, 18}, {WHEEL_PAGESCROLL, page}};
    for (const TCase& c : cases) {
        // The setting is shared by the whole system, hence the saved value put back after the
        // loop. The checks are EXPECT, which do not leave the test and so cannot skip that.
        SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, c.Lines, nullptr, 0);
        Tree->SetOffsetY(0);
        SendMessageW(Tree->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
        EXPECT_EQ(Tree->OffsetY(), c.Step) << "down, lines " << c.Lines;
        // Two steps down and one up must end one step down, well clear of offset 0, where the top
        // of the content would hide a move that went too far.
        SendMessageW(Tree->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
        SendMessageW(Tree->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
        EXPECT_EQ(Tree->OffsetY(), c.Step) << "up, lines " << c.Lines;
    }
    SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, saved, nullptr, 0);
}
