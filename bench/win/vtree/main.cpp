// Times the grouped tree at a million rows: filling in one update bracket, painting, scrolling to the
// end, a press on a group row outside its arrow (which walks every node), and the keys that clear the
// selection it leaves.
#include "components/GroupedVirtualStringTree.h"
#include "forms/Forms.h"

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

using namespace vtree;

namespace {

struct TRow {
    // The text lies inside the node's data, so no row has memory of its own to free. The longest
    // one written, the address for 999999, takes 25 characters and a terminator.
    wchar_t Name[40];
};

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

void PaintNow(TBaseVirtualTree& tree) {
    // RDW_UPDATENOW has the window paint before the call returns, so a clock read next includes
    // the painting. Invalidating alone would leave it to a message loop, which main never runs.
    RedrawWindow(tree.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

} // namespace

int main() {
    constexpr int Groups = 7;
    constexpr int Items = 1000000;
    auto form = std::make_unique<forms::TForm>(nullptr);
    form->SetBounds(0, 0, 640, 480);
    auto* tree = new TGroupedVirtualStringTree(form.get());
    tree->SetParent(form.get());
    tree->SetBounds(8, 8, 585, 409);
    for (const wchar_t* caption : {L"Name", L"Last Modified Date", L"Last Accessed Date"})
        tree->Header.Columns.Add()->Text = caption;
    tree->Header.Options.Include(hoVisible);
    tree->OnGetText = [](TBaseVirtualTree* sender, PVirtualNode node, TColumnIndex column, TVSTTextType,
                         std::wstring& text) {
        if (column == 0)
            text = static_cast<TRow*>(sender->GetNodeData(node))->Name;
        else if (column > 0)
            text = L"01/02/2024 10:11:12";
    };
    form->Show();
    tree->Handle();
    // An empty paint before the first clock starts keeps one-time window set-up out of the
    // figures.
    PaintNow(*tree);

    auto start = std::chrono::steady_clock::now();
    tree->BeginUpdate();
    tree->Clear();
    // This must come before the first AddChild, as the loop writes a whole TRow into each node's
    // data.
    tree->SetNodeDataSize(sizeof(TRow));
    PVirtualNode group = nullptr;
    for (int i = 0; i < Items; ++i) {
        // The added 1 keeps the count at seven: groups start at 0, 142858 and so on to 857148,
        // whereas a step of 142857 would start an eighth at 999999. Row 0 starts a group, so group
        // is set before a row goes under it.
        if (i % (Items / Groups + 1) == 0) {
            group = tree->AddChild(nullptr);
            std::swprintf(static_cast<TRow*>(tree->GetNodeData(group))->Name, 40, L"Period %d", i);
        }
        PVirtualNode node = tree->AddChild(group);
        std::swprintf(static_cast<TRow*>(tree->GetNodeData(node))->Name, 40, L"http://example.com/%d", i);
    }
    tree->FullExpand();
    tree->EndUpdate();
    double add = Ms(start);
    start = std::chrono::steady_clock::now();
    PaintNow(*tree);
    double firstPaint = Ms(start);

    // Nothing has changed since the last paint, so the gap between the two figures is work done
    // only the first time.
    start = std::chrono::steady_clock::now();
    PaintNow(*tree);
    double repaint = Ms(start);

    start = std::chrono::steady_clock::now();
    SendMessageW(tree->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
    PaintNow(*tree);
    double scrollEnd = Ms(start);

    start = std::chrono::steady_clock::now();
    SendMessageW(tree->Handle(), WM_VSCROLL, SB_LINEUP, 0);
    PaintNow(*tree);
    double scrollLine = Ms(start);

    start = std::chrono::steady_clock::now();
    // This also brings the first row back into view after the scroll to the end; the press below
    // aims at where that row is shown.
    SendMessageW(tree->Handle(), WM_KEYDOWN, VK_HOME, 1);
    PaintNow(*tree);
    double home = Ms(start);

    int y = tree->GetDisplayRect(tree->GetFirst()).top + 5;
    start = std::chrono::steady_clock::now();
    // Each SendMessageW returns once the tree has handled the message. No PaintNow follows here or
    // after the two keys below, so these figures leave out the forced repaint that the earlier
    // ones include.
    SendMessageW(tree->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, y));
    SendMessageW(tree->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(40, y));
    double press = Ms(start);
    // Read at once, because the keys sent next change the selection.
    const long long pressSelected = tree->SelectedCount();

    start = std::chrono::steady_clock::now();
    SendMessageW(tree->Handle(), WM_KEYDOWN, VK_END, 1);
    double endKey = Ms(start);

    start = std::chrono::steady_clock::now();
    SendMessageW(tree->Handle(), WM_KEYDOWN, VK_UP, 1);
    double upKey = Ms(start);

    std::printf("nodes: %lld (%d groups)\n", static_cast<long long>(tree->TotalCount()), Groups);
    std::printf("add in one bracket:          %8.1f ms\n", add);
    std::printf("first paint:                 %8.1f ms\n", firstPaint);
    std::printf("add + first paint:           %8.1f ms\n", add + firstPaint);
    std::printf("repaint:                     %8.1f ms\n", repaint);
    std::printf("scroll to end + repaint:     %8.1f ms\n", scrollEnd);
    std::printf("scroll one line + repaint:   %8.1f ms\n", scrollLine);
    std::printf("Home key + repaint:          %8.1f ms\n", home);
    std::printf("press on group row (walk):   %8.1f ms, %lld selected\n", press, pressSelected);
    std::printf("End key, clears that group:  %8.1f ms\n", endKey);
    std::printf("Up key, last row selected:   %8.1f ms\n", upKey);
    return 0;
}
