#pragma once

#include "FormsAdapter.h"
#include "Header.h"
#include "NodeStore.h"
#include "TreeHint.h"
#include "TreeTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <commctrl.h>

namespace vtree {

class TBaseVirtualTree;

struct TVTColors {
    TColor FocusedSelectionColor = clHighlight;
    TColor FocusedSelectionBorderColor = clHighlight;
    TColor UnfocusedSelectionColor = clBtnFace;
    TColor UnfocusedSelectionBorderColor = clBtnFace;
    TColor SelectionTextColor = clHighlightText;
    TColor TreeLineColor = clBtnShadow;
    TColor GridLineColor = clBtnFace;
};

struct TVTMargins {
    int Left = 3;
    int Top = 3;
    int Right = 3;
    int Bottom = 3;
};

// What one cell's painting hooks receive.
struct TVTPaintInfo {
    TCanvas* Canvas = nullptr;
    PVirtualNode Node = nullptr;
    TColumnIndex Column = NoColumn;
    int Position = 0;
    RECT CellRect{};
    RECT ContentRect{};
    int NodeWidth = 0;
};

// A small image list the tree draws node images from; it does not own the list.
struct TCustomImageList {
    HIMAGELIST Handle = nullptr;
    int Width = 16;
    int Height = 16;
};

using TVTGetNodeDataSizeEvent = std::function<void(TBaseVirtualTree* Sender, int& NodeDataSize)>;
using TVTFreeNodeEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node)>;
using TVTCompareEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node1, PVirtualNode Node2,
                                           TColumnIndex Column, int& Result)>;
using TVTFocusChangingEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode OldNode, PVirtualNode NewNode,
                       TColumnIndex OldColumn, TColumnIndex NewColumn, bool& Allowed)>;
using TVTFocusChangeEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column)>;
using TVTStructureChangeEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TChangeReason Reason)>;
using TVTMeasureItemEvent =
    std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node, int& NodeHeight)>;
using TVTBeforeCellPaintEvent = std::function<void(
    TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node, TColumnIndex Column,
    TVTCellPaintMode CellPaintMode, RECT CellRect, RECT& ContentRect)>;
using TVTAfterItemPaintEvent =
    std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node, RECT ItemRect)>;
using TVTGetImageEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TVTImageKind Kind,
                                            TColumnIndex Column, bool& Ghosted, int& ImageIndex)>;
using TVTGetImageExEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TVTImageKind Kind, TColumnIndex Column,
                       bool& Ghosted, int& ImageIndex, TCustomImageList*& ImageList)>;
using TVTInitNodeEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode ParentNode, PVirtualNode Node)>;
using TVTHeaderClickEvent = std::function<void(TBaseVirtualTree* Sender, TColumnIndex Column)>;

// The tree control: nodes, update bracket, header, scrolling, selection, keyboard, mouse and the paint
// cycle with its hooks. Texts are the string tree's business (TCustomVirtualStringTree).
class TBaseVirtualTree : public TControlBase {
  public:
    explicit TBaseVirtualTree(TComponent* AOwner);
    ~TBaseVirtualTree() override;

    // nodes
    int NodeDataSize() const { return FNodeDataSize; }
    void SetNodeDataSize(int value);
    void* GetNodeData(PVirtualNode Node);
    PVirtualNode AddChild(PVirtualNode Parent);
    // Adds Count children after Parent's last at once, as many calls of AddChild would inside one
    // update bracket, and tells it as one change of many (of one, for a single child).
    void AddChildren(PVirtualNode Parent, std::uint32_t Count);
    // Readies room for Count nodes to be added later, on a thread of its own while this one goes on, so
    // that adding them costs less then. The room outlives Clear; a second call gives the first's back.
    void ReserveNodes(std::size_t Count);
    void Clear();
    void ReinitNode(PVirtualNode Node, bool Recursive);
    unsigned GetNodeLevel(PVirtualNode Node) const { return FNodes.Level(Node); }
    PVirtualNode RootNode() { return FNodes.Root(); }
    PVirtualNode GetFirst();
    PVirtualNode GetFirstChild(PVirtualNode Node);
    PVirtualNode GetNextSibling(PVirtualNode Node);
    PVirtualNode GetLastChild(PVirtualNode Node);
    PVirtualNode GetFirstVisible() { return FNodes.FirstVisible(); }
    PVirtualNode GetNextVisible(PVirtualNode Node) { return FNodes.NextVisible(Node); }
    PVirtualNode GetPreviousVisible(PVirtualNode Node) { return FNodes.PreviousVisible(Node); }
    std::int64_t TotalCount() const { return FNodes.TotalCount(); }
    std::int64_t RootNodeCount() const { return const_cast<TNodeStore&>(FNodes).Root()->ChildCount; }
    bool IsVisible(PVirtualNode Node) const { return FNodes.IsVisible(Node); }
    // The shown rows numbered from 1 in drawing order, as assistive tools number a window's children:
    // Node's number (0 when it is not shown), the row of a number (null when none) and how many there
    // are. The numbering is made once for each shape of the tree and then looked up, not walked.
    long ShownRowNumber(PVirtualNode Node);
    PVirtualNode ShownRowAt(long Number);
    long ShownRowCount();

    // Selection changes made while one of these lives reach assistive tools as one change when it
    // ends, not one for each row.
    class TSelectionBatch {
      public:
        explicit TSelectionBatch(TBaseVirtualTree& Tree) : FTree(Tree) { ++FTree.FSelectionBatch; }
        ~TSelectionBatch();
        TSelectionBatch(const TSelectionBatch&) = delete;
        TSelectionBatch& operator=(const TSelectionBatch&) = delete;

      private:
        TBaseVirtualTree& FTree;
    };
    // A filtered node is hidden with everything below it: no row, no height, never selected or focused.
    bool IsFiltered(PVirtualNode Node) const { return Node && Node->States.Contains(vsFiltered); }
    void SetFiltered(PVirtualNode Node, bool Value);
    std::uint32_t ShownChildCount(PVirtualNode Node) const { return FNodes.ShownChildCount(Node); }

    // states
    bool Expanded(PVirtualNode Node) const { return Node && Node->States.Contains(vsExpanded); }
    void SetExpanded(PVirtualNode Node, bool Value);
    void ToggleNode(PVirtualNode Node);
    void FullExpand(PVirtualNode Node = nullptr);
    void FullCollapse(PVirtualNode Node = nullptr);
    bool Selected(PVirtualNode Node) const { return Node && Node->States.Contains(vsSelected); }
    void SetSelected(PVirtualNode Node, bool Value);
    void ClearSelection();
    // Selects every row shown (not filtered, not inside a collapsed node); only with toMultiSelect.
    void SelectAll();
    std::int64_t SelectedCount() const { return FSelectedCount; }
    bool MultiLine(PVirtualNode Node) const { return Node && Node->States.Contains(vsMultiline); }
    void SetMultiLine(PVirtualNode Node, bool Value);
    TCheckType CheckType(PVirtualNode Node) const { return Node ? Node->CheckType : ctNone; }
    void SetCheckType(PVirtualNode Node, TCheckType Value);
    TCheckState CheckState(PVirtualNode Node) const { return Node ? Node->CheckState : csUncheckedNormal; }
    void SetCheckState(PVirtualNode Node, TCheckState Value);
    int NodeHeight(PVirtualNode Node) const { return Node ? Node->NodeHeight : 0; }
    void SetNodeHeight(PVirtualNode Node, int Value);
    PVirtualNode FocusedNode() const { return FFocusedNode; }
    void SetFocusedNode(PVirtualNode Node);
    TColumnIndex FocusedColumn() const { return FFocusedColumn; }

    // update bracket and change reporting
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    unsigned ChangeDelay = 0;

    // geometry
    PVirtualNode GetNodeAt(int X, int Y);
    PVirtualNode GetNodeAt(int X, int Y, bool Relative, int& NodeTop);
    void GetHitTestInfoAt(int X, int Y, THitInfo& HitInfo);
    RECT GetDisplayRect(PVirtualNode Node);
    bool ScrollIntoView(PVirtualNode Node);
    std::int64_t OffsetY() const { return FOffsetY; }
    int OffsetX() const { return FOffsetX; }
    void SetOffsetY(std::int64_t Value);
    void SetOffsetX(int Value);
    std::int64_t TotalHeight() const { return FNodes.TotalHeight(); }
    int RowsClientWidth();
    int RowsClientHeight();
    // Paints the rows of the tree area [0, width) x [top, top + height) at offset top into dc, the same way
    // WM_PAINT does; used by the window's paint handler and by anything that wants a picture of the rows.
    void PaintRows(HDC dc, int width, int top, int height);

    // settings
    TVirtualTreeOptions TreeOptions;
    TVTColors Colors;
    TVTMargins Margins;
    TVTHeader Header;
    TCustomImageList* Images = nullptr;
    int DefaultNodeHeight = 18;
    int Indent = 18;
    int TextMargin = 4;
    int Margin = 4;
    int SelectionCurveRadius = 0;
    TAlignment Alignment = taLeftJustify;
    TBiDiMode BiDiMode = bdLeftToRight;
    TVTIncrementalSearch IncrementalSearch = isNone;
    unsigned IncrementalSearchTimeout = 1000;

    // events
    TVTGetNodeDataSizeEvent OnGetNodeDataSize;
    TVTFreeNodeEvent OnFreeNode;
    TVTCompareEvent OnCompareNodes;
    TVTFocusChangingEvent OnFocusChanging;
    TVTFocusChangeEvent OnFocusChanged;
    TVTStructureChangeEvent OnStructureChange;
    TVTMeasureItemEvent OnMeasureItem;
    TVTBeforeCellPaintEvent OnBeforeCellPaint;
    TVTAfterItemPaintEvent OnAfterItemPaint;
    TVTGetImageEvent OnGetImageIndex;
    TVTGetImageExEvent OnGetImageIndexEx;
    TVTInitNodeEvent OnInitNode;
    TVTHeaderClickEvent OnHeaderClick;

    // Sorts the children of Node (the root when none) stably by OnCompareNodes.
    void Sort(PVirtualNode Node, TColumnIndex Column, TSortDirection Direction);

    // Whether the control's window has the keyboard focus.
    bool HasFocus() const;
    bool FocusLookApplies() const { return HasFocus() || TreeOptions.PaintOptions.Contains(toPopupMode); }

    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

  protected:
    void CreateParams(TCreateParams& Params) override;

    virtual void DoStructureChange(PVirtualNode Node, TChangeReason Reason);
    virtual bool DoFocusChanging(PVirtualNode OldNode, PVirtualNode NewNode, TColumnIndex OldColumn,
                                 TColumnIndex NewColumn);
    virtual void DoFocusChange(PVirtualNode Node, TColumnIndex Column);
    virtual void DoFreeNode(PVirtualNode Node);
    virtual void DoInitNode(PVirtualNode Parent, PVirtualNode Node);
    virtual int DoCompare(PVirtualNode Node1, PVirtualNode Node2, TColumnIndex Column);
    virtual void HandleMouseDown(TWMMouse& Message, THitInfo& HitInfo);
    virtual void HandleMouseDblClick(TWMMouse& Message, const THitInfo& HitInfo);
    virtual void WMKeyDown(TWMKey& Message);
    virtual void WMKillFocus(TWMKillFocus& Message);

    // painting hooks
    virtual void DoMeasureItem(TCanvas* TargetCanvas, PVirtualNode Node, int& NodeHeight);
    virtual void DoBeforeCellPaint(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column,
                                   TVTCellPaintMode CellPaintMode, RECT CellRect, RECT& ContentRect);
    virtual void DoPaintNode(TVTPaintInfo& PaintInfo);
    virtual void DoAfterItemPaint(TCanvas* Canvas, PVirtualNode Node, const RECT& ItemRect);
    virtual int DoGetImageIndex(PVirtualNode Node, TVTImageKind Kind, TColumnIndex Column, bool& Ghosted,
                                int& Index);
    // Text of a cell as incremental search compares it; the string tree supplies it.
    virtual std::wstring SearchText(PVirtualNode Node, TColumnIndex Column);
    // The whole text of a cell that is drawn cut short, for the hint that shows it; empty when the cell
    // shows all of its text. The string tree supplies it.
    virtual std::wstring CutCellText(PVirtualNode Node, TColumnIndex Column);
    // The cell's rectangle in client coordinates, in the row whose top is at Top.
    RECT CellRect(PVirtualNode Node, TColumnIndex Column, int Top);

    void StructureChange(PVirtualNode Node, TChangeReason Reason);
    // Asks for the node data size where none is set yet, before the first node is made.
    void EnsureNodeDataSize();
    void InitNode(PVirtualNode Node);
    void MeasureNode(TCanvas* Canvas, PVirtualNode Node);
    TColumnIndex MainColumn() const;
    RECT ContentRectOf(PVirtualNode Node, TColumnIndex Column, const RECT& CellRect);
    // The content rectangle as measuring sees it: the tree's own margins, then what the before-cell-paint
    // hook makes of them when asked for the content margin.
    RECT ContentMarginRect(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column, const RECT& CellRect);
    void InvalidateTree();
    void UpdateScrollBars();
    void RowsChanged();
    bool MoveFocus(PVirtualNode Node, bool Extend);
    bool MoveFocus(PVirtualNode Node, bool Extend, TColumnIndex Column);
    // With extended focus and columns, Left and Right move the focus between the columns.
    bool ExtendedFocus() const {
        return TreeOptions.SelectionOptions.Contains(toExtendedFocus) && Header.Columns.Count() > 0;
    }
    bool MoveFocusedColumn(int Step);
    TColumnIndex ClickedColumn(const THitInfo& HitInfo) const;

  private:
    void FlushChanges();
    void StartChangeTimer();
    void StopChangeTimer();
    void PaintHeader(HDC dc, const RECT& area);
    void PaintRow(TCanvas& Canvas, HDC dc, PVirtualNode Node, int Width, int RowHeight);
    void PaintTreeWindow();
    LRESULT HeaderMouse(UINT Msg, int X, int Y);
    void EndHeaderDrag();
    void HandleScroll(int Bar, WORD Code);
    std::int64_t WheelScrollDistance(int Delta);
    void IncrementalSearchKey(wchar_t Ch);
    void AutoSizeColumnToContent(TColumnIndex Column);
    void SelectRange(PVirtualNode From, PVirtualNode To);
    void FocusShownRow();
    void CompactSelection();
    RECT HeaderWindowRect();
    // Under the focused row, where its text starts; the top of the rows when none is focused or shown.
    POINT KeyboardPopupPoint() override;

    // Tells assistive tools of a change, or keeps it for the end of the update bracket or selection
    // batch it happens in.
    void TellAssistiveTools(DWORD Event, PVirtualNode Node);
    void TellHeldChanges();
    bool NumberShownRows();

    TNodeStore FNodes;
    int FNodeDataSize = -1;
    int FSelectionBatch = 0;
    // Changes kept for the end of a bracket or batch: selection, focus, rows shown or hidden.
    bool FHeldSelection = false, FHeldFocus = false, FHeldRows = false;
    std::vector<PVirtualNode> FShownRows;
    std::uint64_t FShownRowsGeneration = ~std::uint64_t{0};
    int FUpdateCount = 0;
    int FChangeCount = 0;
    PVirtualNode FLastChangedNode = nullptr;
    TChangeReason FLastChangeReason = crIgnore;
    bool FChangeTimerRunning = false;
    PVirtualNode FFocusedNode = nullptr;
    PVirtualNode FRangeAnchor = nullptr;
    TColumnIndex FFocusedColumn = NoColumn;
    std::int64_t FSelectedCount = 0;
    // Every node selected since the last clear, so clearing touches only them. Deselecting leaves its
    // entry behind (and selecting again may add a second one); CompactSelection drops such entries
    // before they outnumber the selected nodes.
    std::vector<PVirtualNode> FSelection;
    std::int64_t FOffsetY = 0;
    int FOffsetX = 0;
    std::wstring FSearchBuffer;
    DWORD FLastSearchTick = 0;
    // header interaction
    enum class THeaderDrag { None, Resize, Move } FHeaderDrag = THeaderDrag::None;
    TColumnIndex FHeaderColumn = NoColumn;
    int FHeaderStartX = 0;
    int FHeaderStartWidth = 0;
    bool FHeaderMoved = false;
    bool FInvalidated = false;
    // The rows are painted through one canvas kept between paints, so its font handle lives as long as
    // the tree's font stays the same.
    TCanvas FPaintCanvas;
    // The hint for a cut cell: shown when the mouse has rested on the cell for a moment.
    // The cell at a client point: its column, and its row in Node (null off the rows).
    TColumnIndex CellAt(int X, int Y, PVirtualNode& Node);
    void HintMouseMove(int X, int Y);
    void ShowHintForCursor();
    void HideHint();
    TTreeHint FHint;
    PVirtualNode FHintNode = nullptr;
    TColumnIndex FHintColumn = NoColumn;
    bool FTrackingMouseLeave = false;
};

} // namespace vtree
