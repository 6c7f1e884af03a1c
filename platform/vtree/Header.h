#pragma once

#include "TreeTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vtree {

enum class TVTColumnOption {
    coAllowClick,
    coDraggable,
    coEnabled,
    coParentBidiMode,
    coParentColor,
    coResizable,
    coShowDropMark,
    coVisible,
    coSmartResize,
    coAllowFocus,
};
using enum TVTColumnOption;
using TVTColumnOptions = TOptionSet<TVTColumnOption>;

enum class TVTHeaderOption {
    hoAutoResize,
    hoColumnResize,
    hoDblClickResize,
    hoDrag,
    hoShowSortGlyphs,
    hoVisible,
};
using enum TVTHeaderOption;
using TVTHeaderOptions = TOptionSet<TVTHeaderOption>;

class TVirtualTreeColumns;

class TVirtualTreeColumn {
  public:
    std::wstring Text;
    int Width = 50;
    int MinWidth = 10;
    TVTColumnOptions Options{coAllowClick, coDraggable,    coEnabled, coParentBidiMode, coParentColor,
                             coResizable,  coShowDropMark, coVisible, coAllowFocus};
    TAlignment Alignment = taLeftJustify;
    TColumnIndex Index = 0;
    int Position = 0;
    // Left edge in tree coordinates, valid after the header's layout.
    int Left = 0;
};

// Columns in creation order (Index) and in display order (Position).
class TVirtualTreeColumns {
  public:
    explicit TVirtualTreeColumns(std::function<void()> changed) : FChanged(std::move(changed)) {}
    TVirtualTreeColumn* Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    TVirtualTreeColumn* Items(TColumnIndex index) const;
    TVirtualTreeColumn* operator[](TColumnIndex index) const { return Items(index); }
    // Column indexes of the visible columns in display order.
    const std::vector<TColumnIndex>& PositionOrder() const { return FOrder; }
    void MoveToPosition(TColumnIndex column, int position);
    int TotalWidth() const;
    TColumnIndex ColumnAt(int x) const;
    void Clear();
    // Recomputes positions and left edges; called after any change to widths or order.
    void Layout();

  private:
    std::vector<std::unique_ptr<TVirtualTreeColumn>> FItems;
    std::vector<TColumnIndex> FOrder;
    std::function<void()> FChanged;
};

class TVTHeader {
  public:
    explicit TVTHeader(std::function<void()> changed);

    TVirtualTreeColumns Columns;
    TVTHeaderOptions Options{hoColumnResize, hoDrag, hoShowSortGlyphs};
    TColumnIndex SortColumn = NoColumn;
    TSortDirection SortDirection = sdAscending;
    TColumnIndex AutoSizeIndex = NoColumn;
    TColumnIndex MainColumn = 0;
    int Height = 19;
    std::wstring FontName = L"Tahoma";
    int FontHeight = -11;

    bool Visible() const { return Options.Contains(hoVisible); }
    // Gives the auto-size column the room the others leave within clientWidth, and never less than the
    // width the user last gave it by hand.
    void AutoFit(int clientWidth);
    // A width the user gives a column by hand (its divider dragged or double-clicked). The auto-size
    // column keeps it as the least it is auto-fitted to: it can be made wider than the room the others
    // leave (the rest then scrolls into view), and that width holds when the tree is resized.
    void SetWidthByHand(TColumnIndex index, int width);
    void Changed() { Columns.Layout(); }

  private:
    int FHandWidth = 0; // of the auto-size column
};

} // namespace vtree
