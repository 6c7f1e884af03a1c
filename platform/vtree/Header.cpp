/*
 * Keeps the header's columns in two orders and works out where they stand. Index is the creation
 * order and the key into FItems; Position is the display order, hidden columns included. Layout
 * turns positions and widths into left edges and FOrder, which TotalWidth and ColumnAt read, so a
 * change to order or visibility counts there only after Layout has run. TVTHeader sits on top and
 * sets the width of the auto-size column.
 */
#include "Header.h"

#include <algorithm>

namespace vtree {

TVirtualTreeColumn* TVirtualTreeColumns::Add() {
    auto column = std::make_unique<TVirtualTreeColumn>();
    column->Index = Count();
    column->Position = Count();
    // The column is held by pointer, so its address stays good while FItems grows, until Clear.
    FItems.push_back(std::move(column));
    Layout();
    return FItems.back().get();
}

TVirtualTreeColumn* TVirtualTreeColumns::Items(TColumnIndex index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return FItems[static_cast<std::size_t>(index)].get();
}

void TVirtualTreeColumns::MoveToPosition(TColumnIndex column, int position) {
    TVirtualTreeColumn* moved = Items(column);
    if (!moved)
        return;
    // The range ends at Count() - 1 because the insert comes after the erase. With A B C D, moving
    // A to 2 leaves B C D and gives B C A D.
    position = std::clamp(position, 0, Count() - 1);
    std::vector<TVirtualTreeColumn*> order;
    for (auto& c : FItems)
        order.push_back(c.get());
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->Position < b->Position; });
    order.erase(std::find(order.begin(), order.end(), moved));
    order.insert(order.begin() + position, moved);
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i]->Position = static_cast<int>(i);
    Layout();
}

int TVirtualTreeColumns::TotalWidth() const {
    int width = 0;
    for (TColumnIndex c : FOrder)
        width += Items(c)->Width;
    return width;
}

TColumnIndex TVirtualTreeColumns::ColumnAt(int x) const {
    for (TColumnIndex c : FOrder) {
        const TVirtualTreeColumn* column = Items(c);
        if (x >= column->Left && x < column->Left + column->Width)
            return c;
    }
    return NoColumn;
}

void TVirtualTreeColumns::Clear() {
    FItems.clear();
    Layout();
}

void TVirtualTreeColumns::Layout() {
    std::vector<TVirtualTreeColumn*> order;
    for (auto& c : FItems)
        order.push_back(c.get());
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->Position < b->Position; });
    FOrder.clear();
    int left = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i]->Position = static_cast<int>(i);
        // A hidden column keeps its place in Position, so it comes back where it was, but takes no
        // room and its Left is not updated.
        if (!order[i]->Options.Contains(coVisible))
            continue;
        order[i]->Left = left;
        left += order[i]->Width;
        FOrder.push_back(order[i]->Index);
    }
    if (FChanged)
        FChanged();
}

TVTHeader::TVTHeader(std::function<void()> changed) : Columns(std::move(changed)) {}

void TVTHeader::AutoFit(int clientWidth) {
    TVirtualTreeColumn* column = Columns.Items(AutoSizeIndex);
    if (!Options.Contains(hoAutoResize) || !column)
        return;
    // TotalWidth counts visible columns only, so a hidden auto-size column has nothing to take
    // off.
    int others = Columns.TotalWidth() - (column->Options.Contains(coVisible) ? column->Width : 0);
    // With 400 pixels of client width and 150 taken by the others the column gets 250, or 300 if
    // that was its last width by hand.
    int width = std::max({column->MinWidth, FHandWidth, clientWidth - others});
    if (width != column->Width) {
        column->Width = width;
        Columns.Layout();
    }
}

void TVTHeader::SetWidthByHand(TColumnIndex index, int width) {
    TVirtualTreeColumn* column = Columns.Items(index);
    if (!column)
        return;
    column->Width = std::max(column->MinWidth, width);
    // Set before Layout, whose change callback may lead to AutoFit.
    if (index == AutoSizeIndex)
        FHandWidth = column->Width;
    Columns.Layout();
}

} // namespace vtree
