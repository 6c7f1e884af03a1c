/*
 * Changes and queries the nodes of a virtual tree. FNodes holds the links, heights and visibility,
 * and the methods here wrap it with events, redraws and notices to assistive tools. Outside a
 * BeginUpdate/EndUpdate pair a structure change is reported at once, or by a timer when
 * ChangeDelay is set; inside it, changes are counted and notices kept as flags until the outermost
 * EndUpdate releases both. Init, structure and focus events get null where the code meets the root
 * node.
 */
#include "BaseVirtualTree.h"

#include <algorithm>
#include <vector>

#include "TreeAccessible.h"

namespace vtree {

void TBaseVirtualTree::SetNodeDataSize(int value) {
    // -1 means that the size is not settled yet. Passing -5 stores -1 here, while FNodes gets 0
    // and creates nodes without a data area.
    FNodeDataSize = std::max(-1, value);
    // Nodes that already exist keep the data area they were created with; new ones get the new size.
    FNodes.SetDataSize(static_cast<std::size_t>(std::max(0, FNodeDataSize)));
}

void* TBaseVirtualTree::GetNodeData(PVirtualNode Node) {
    if (!Node || Node == FNodes.Root() || FNodeDataSize <= 0)
        return nullptr;
    return Node->Data();
}

// Asks for the data size just before the first nodes are made or reserved. Without a handler, or
// if it leaves a negative number, the size becomes 0, so the question is not repeated unless -1 is
// set again.
void TBaseVirtualTree::EnsureNodeDataSize() {
    if (FNodeDataSize < 0) {
        int size = -1;
        if (OnGetNodeDataSize)
            OnGetNodeDataSize(this, size);
        SetNodeDataSize(std::max(0, size));
    }
}

void TBaseVirtualTree::ReserveNodes(std::size_t Count) {
    EnsureNodeDataSize();
    FNodes.Reserve(Count);
}

PVirtualNode TBaseVirtualTree::AddChild(PVirtualNode Parent) {
    EnsureNodeDataSize();
    if (Parent == FNodes.Root())
        Parent = nullptr;
    PVirtualNode node = FNodes.AddChild(Parent, static_cast<std::uint16_t>(DefaultNodeHeight));
    StructureChange(Parent, crChildAdded);
    RowsChanged();
    InvalidateTree();
    return node;
}

void TBaseVirtualTree::AddChildren(PVirtualNode Parent, std::uint32_t Count) {
    if (Count == 0)
        return;
    // A single child is reported as crChildAdded; from two on, one crAccumulated report covers the
    // whole block.
    if (Count == 1) {
        AddChild(Parent);
        return;
    }
    EnsureNodeDataSize();
    if (Parent == FNodes.Root())
        Parent = nullptr;
    FNodes.AddChildren(Parent, Count, static_cast<std::uint16_t>(DefaultNodeHeight));
    StructureChange(Parent, crAccumulated);
    RowsChanged();
    InvalidateTree();
}

void TBaseVirtualTree::Clear() {
    if (FNodes.Root()->ChildCount == 0)
        return;
    // The focus, range anchor, selection and last changed node are let go before the nodes are
    // freed; otherwise they would point at freed memory while OnFreeNode handlers run.
    HideHint();
    FFocusedNode = nullptr;
    FRangeAnchor = nullptr;
    FSelectedCount = 0;
    FSelection.clear();
    FLastChangedNode = nullptr;
    FNodes.Clear([this](PVirtualNode node) { DoFreeNode(node); });
    FOffsetY = 0;
    StructureChange(nullptr, crChildDeleted);
    RowsChanged();
    InvalidateTree();
}

void TBaseVirtualTree::DoFreeNode(PVirtualNode Node) {
    if (OnFreeNode)
        OnFreeNode(this, Node);
}

void TBaseVirtualTree::InitNode(PVirtualNode Node) {
    if (!Node || Node->States.Contains(vsInitialized))
        return;
    // The flag is set before the event, so a handler that reaches this node again, for example
    // through GetFirstChild, returns at the test above instead of recursing.
    Node->States.Include(vsInitialized);
    DoInitNode(Node->Parent == FNodes.Root() ? nullptr : Node->Parent, Node);
}

void TBaseVirtualTree::DoInitNode(PVirtualNode Parent, PVirtualNode Node) {
    if (OnInitNode)
        OnInitNode(this, Parent, Node);
}

void TBaseVirtualTree::ReinitNode(PVirtualNode Node, bool Recursive) {
    if (!Node || Node == FNodes.Root())
        return;
    Node->States.Exclude(vsInitialized);
    // Makes the next paint measure the row again. The children are read only after InitNode, so
    // those a handler adds are visited too.
    Node->States.Exclude(vsHeightMeasured);
    InitNode(Node);
    if (Recursive)
        for (PVirtualNode c = Node->FirstChild; c; c = c->NextSibling)
            ReinitNode(c, true);
}

PVirtualNode TBaseVirtualTree::GetFirst() {
    return GetFirstChild(nullptr);
}

// Null means the top level. The link is read again after InitNode, so the result is the first
// child as the OnInitNode handler left it.
PVirtualNode TBaseVirtualTree::GetFirstChild(PVirtualNode Node) {
    if (!Node)
        Node = FNodes.Root();
    InitNode(Node->FirstChild);
    return Node->FirstChild;
}

PVirtualNode TBaseVirtualTree::GetNextSibling(PVirtualNode Node) {
    if (!Node)
        return nullptr;
    InitNode(Node->NextSibling);
    return Node->NextSibling;
}

PVirtualNode TBaseVirtualTree::GetLastChild(PVirtualNode Node) {
    if (!Node)
        Node = FNodes.Root();
    InitNode(Node->LastChild);
    return Node->LastChild;
}

void TBaseVirtualTree::SetExpanded(PVirtualNode Node, bool Value) {
    if (!Node || Node == FNodes.Root() || Node->States.Contains(vsExpanded) == Value)
        return;
    // FNodes must have the new state first, because FocusShownRow asks it which rows are visible.
    // The offset is set again afterwards, as the total height may have changed.
    FNodes.SetExpanded(Node, Value);
    if (!Value)
        FocusShownRow();
    SetOffsetY(FOffsetY);
    InvalidateTree();
    TellAssistiveTools(EVENT_OBJECT_STATECHANGE, Node);
}

void TBaseVirtualTree::FocusShownRow() {
    // The focus must not stay on a row that is no longer shown: it goes to the nearest row above it that
    // is, asked for and told like every other focus move. Refused, it stays where it is.
    if (!FFocusedNode || FNodes.IsVisible(FFocusedNode))
        return;
    PVirtualNode shown = FFocusedNode->Parent;
    // With A holding B holding C and the focus on C, collapsing A hides B as well, so the walk
    // passes B and stops at A. Reaching the root means that no row is left to take the focus.
    while (shown != FNodes.Root() && !FNodes.IsVisible(shown))
        shown = shown->Parent;
    if (shown == FNodes.Root())
        shown = nullptr;
    if (!DoFocusChanging(FFocusedNode, shown, FFocusedColumn, FFocusedColumn))
        return;
    FFocusedNode = shown;
    DoFocusChange(shown, FFocusedColumn);
}

void TBaseVirtualTree::ToggleNode(PVirtualNode Node) {
    if (Node)
        SetExpanded(Node, !Node->States.Contains(vsExpanded));
}

void TBaseVirtualTree::SetFiltered(PVirtualNode Node, bool Value) {
    if (!Node || Node == FNodes.Root() || IsFiltered(Node) == Value)
        return;
    if (Value)
        SetSelected(Node, false);
    if (Value && FHintNode)
        HideHint();
    FNodes.SetFiltered(Node, Value);
    // Neither the focus nor a range's anchor may stay on a row that is no longer shown.
    if (Value && FFocusedNode && !FNodes.IsVisible(FFocusedNode))
        FFocusedNode = nullptr;
    if (Value && FRangeAnchor && !FNodes.IsVisible(FRangeAnchor))
        FRangeAnchor = nullptr;
    // crIgnore with the parent: no node was added or removed, only shown or hidden.
    StructureChange(Node->Parent, crIgnore);
    RowsChanged();
    InvalidateTree();
}

void TBaseVirtualTree::FullExpand(PVirtualNode Node) {
    // Deepest first, so every expansion adds heights that are already complete.
    std::vector<PVirtualNode> parents;
    PVirtualNode start = Node ? Node : FNodes.Root();
    std::vector<PVirtualNode> stack{start};
    while (!stack.empty()) {
        PVirtualNode n = stack.back();
        stack.pop_back();
        if (!n->FirstChild)
            continue;
        // A parent is listed before its children: for A holding B holding C the list has A, then
        // B, and the backwards pass expands B first. A listed root is ignored by SetExpanded.
        parents.push_back(n);
        for (PVirtualNode c = n->FirstChild; c; c = c->NextSibling)
            if (c->FirstChild)
                stack.push_back(c);
    }
    BeginUpdate();
    for (auto it = parents.rbegin(); it != parents.rend(); ++it)
        SetExpanded(*it, true);
    EndUpdate();
}

void TBaseVirtualTree::FullCollapse(PVirtualNode Node) {
    BeginUpdate();
    PVirtualNode start = Node ? Node : FNodes.Root();
    std::vector<PVirtualNode> stack{start};
    while (!stack.empty()) {
        PVirtualNode n = stack.back();
        stack.pop_back();
        // Ancestors come first, so a focus deep inside moves straight to the outermost collapsed
        // row instead of climbing level by level. The walk follows child links, not visible rows,
        // so nodes under a collapsed parent are reached too.
        SetExpanded(n, false);
        for (PVirtualNode c = n->FirstChild; c; c = c->NextSibling)
            if (c->FirstChild)
                stack.push_back(c);
    }
    EndUpdate();
}

// vsSelected and FSelectedCount say what is selected. FSelection is looser: deselecting one node
// does not search it, so it can hold deselected nodes, or a node twice after it was selected
// again.
void TBaseVirtualTree::SetSelected(PVirtualNode Node, bool Value) {
    if (!Node || Node == FNodes.Root() || Node->States.Contains(vsSelected) == Value)
        return;
    if (Value && !TreeOptions.SelectionOptions.Contains(toMultiSelect))
        ClearSelection();
    if (Value) {
        Node->States.Include(vsSelected);
        ++FSelectedCount;
        FSelection.push_back(Node);
        // Limits the leftover entries: with one node selected, the 67th entry triggers the
        // clean-up, so toggling a row stays cheap and the list cannot grow without end.
        if (FSelection.size() > 2 * static_cast<std::size_t>(FSelectedCount) + 64)
            CompactSelection();
    } else {
        Node->States.Exclude(vsSelected);
        // with nothing left selected no entry is worth keeping (a group click deselects the whole tree)
        if (--FSelectedCount == 0)
            FSelection.clear();
    }
    // The count is already updated, so 1 means that this node is now the whole selection.
    TellAssistiveTools(!Value                ? EVENT_OBJECT_SELECTIONREMOVE
                       : FSelectedCount == 1 ? EVENT_OBJECT_SELECTION
                                             : EVENT_OBJECT_SELECTIONADD,
                       Node);
    InvalidateTree();
}

void TBaseVirtualTree::SelectAll() {
    if (!TreeOptions.SelectionOptions.Contains(toMultiSelect))
        return;
    for (PVirtualNode node = FNodes.FirstVisible(); node; node = FNodes.NextVisible(node))
        if (!node->States.Contains(vsSelected)) {
            node->States.Include(vsSelected);
            ++FSelectedCount;
            FSelection.push_back(node);
        }
    TellAssistiveTools(EVENT_OBJECT_SELECTIONWITHIN, nullptr);
    InvalidateTree();
}

void TBaseVirtualTree::CompactSelection() {
    // Sorting by address puts repeated entries side by side, which std::unique needs. The order in
    // which nodes were selected is lost.
    std::sort(FSelection.begin(), FSelection.end());
    FSelection.erase(std::unique(FSelection.begin(), FSelection.end()), FSelection.end());
    std::erase_if(FSelection, [](PVirtualNode node) { return !node->States.Contains(vsSelected); });
}

void TBaseVirtualTree::ClearSelection() {
    if (FSelectedCount == 0) {
        FSelection.clear();
        return;
    }
    // Leftover and repeated entries do no harm here, since clearing a flag twice changes nothing.
    for (PVirtualNode node : FSelection)
        node->States.Exclude(vsSelected);
    FSelection.clear();
    FSelectedCount = 0;
    TellAssistiveTools(EVENT_OBJECT_SELECTIONWITHIN, nullptr);
    InvalidateTree();
}

void TBaseVirtualTree::SetMultiLine(PVirtualNode Node, bool Value) {
    if (!Node || Node == FNodes.Root() || Node->States.Contains(vsMultiline) == Value)
        return;
    if (Value)
        Node->States.Include(vsMultiline);
    else
        Node->States.Exclude(vsMultiline);
    // The old height belongs to the other line mode, so the next paint has to measure the row
    // again.
    Node->States.Exclude(vsHeightMeasured);
    InvalidateTree();
}

void TBaseVirtualTree::SetCheckType(PVirtualNode Node, TCheckType Value) {
    if (!Node || Node == FNodes.Root())
        return;
    Node->CheckType = Value;
    InvalidateTree();
}

void TBaseVirtualTree::SetCheckState(PVirtualNode Node, TCheckState Value) {
    if (!Node || Node == FNodes.Root())
        return;
    Node->CheckState = Value;
    InvalidateTree();
}

void TBaseVirtualTree::SetNodeHeight(PVirtualNode Node, int Value) {
    if (!Node || Node == FNodes.Root())
        return;
    // 0 becomes 1 and 70000 becomes 65535, the most that 16 bits hold. A height of at least 1 also
    // keeps row tops strictly growing, which ShownRowNumber relies on.
    FNodes.SetNodeHeight(Node, static_cast<std::uint16_t>(std::clamp(Value, 1, 0xFFFF)));
    RowsChanged();
    InvalidateTree();
}

void TBaseVirtualTree::SetFocusedNode(PVirtualNode Node) {
    if (Node == FNodes.Root())
        Node = nullptr;
    if (Node == FFocusedNode)
        return;
    if (!DoFocusChanging(FFocusedNode, Node, FFocusedColumn, FFocusedColumn))
        return;
    FFocusedNode = Node;
    // A range the user extends with Shift starts at the row focused last, however it got the focus.
    FRangeAnchor = Node;
    // The parents are opened before scrolling, because a row under a collapsed parent has no place
    // on the screen.
    if (Node) {
        for (PVirtualNode p = Node->Parent; p && p != FNodes.Root(); p = p->Parent)
            SetExpanded(p, true);
        ScrollIntoView(Node);
    }
    DoFocusChange(Node, FFocusedColumn);
    InvalidateTree();
}

// Staying in the same column is allowed at first, as is a column the header does not know; another
// column needs coAllowFocus. The handler receives that answer and has the last word.
bool TBaseVirtualTree::DoFocusChanging(PVirtualNode OldNode, PVirtualNode NewNode, TColumnIndex OldColumn,
                                       TColumnIndex NewColumn) {
    bool allowed = OldColumn == NewColumn;
    if (!allowed) {
        TVirtualTreeColumn* column = Header.Columns.Items(NewColumn);
        allowed = !column || column->Options.Contains(coAllowFocus);
    }
    if (OnFocusChanging)
        OnFocusChanging(this, OldNode, NewNode, OldColumn, NewColumn, allowed);
    return allowed;
}

void TBaseVirtualTree::DoFocusChange(PVirtualNode Node, TColumnIndex Column) {
    if (HasFocus())
        TellAssistiveTools(EVENT_OBJECT_FOCUS, Node);
    if (OnFocusChanged)
        OnFocusChanged(this, Node, Column);
}

void TBaseVirtualTree::BeginUpdate() {
    ++FUpdateCount;
}

void TBaseVirtualTree::EndUpdate() {
    if (FUpdateCount == 0)
        return;
    // Past this test the count is 0, so notices are let through again. They come last, to tell the
    // focus as the structure handler left it.
    if (--FUpdateCount > 0)
        return;
    FlushChanges();
    SetOffsetY(FOffsetY);
    InvalidateTree();
    TellHeldChanges();
}

void TBaseVirtualTree::TellAssistiveTools(DWORD Event, PVirtualNode Node) {
    const bool Selection = Event == EVENT_OBJECT_SELECTION || Event == EVENT_OBJECT_SELECTIONADD ||
                           Event == EVENT_OBJECT_SELECTIONREMOVE || Event == EVENT_OBJECT_SELECTIONWITHIN;
    // Held notices keep neither node nor order, just which of three kinds occurred. Ten nodes
    // expanded in a bracket come out as one reorder of the tree, ten selected in a batch as one
    // EVENT_OBJECT_SELECTIONWITHIN.
    if (FUpdateCount > 0 || (Selection && FSelectionBatch > 0)) {
        (Selection ? FHeldSelection : Event == EVENT_OBJECT_FOCUS ? FHeldFocus : FHeldRows) = true;
        return;
    }
    NotifyAccessibleEvent(*this, Event, Node);
}

// What was kept during a bracket or batch, told once: the rows may have changed as a whole, the
// selection changed within the tree, and where the focus is now.
void TBaseVirtualTree::TellHeldChanges() {
    if (FUpdateCount > 0)
        return;
    if (FHeldRows)
        NotifyAccessibleEvent(*this, EVENT_OBJECT_REORDER, nullptr);
    if (FHeldSelection && FSelectionBatch == 0)
        NotifyAccessibleEvent(*this, EVENT_OBJECT_SELECTIONWITHIN, nullptr);
    // The focus is read now, not when it moved, so several moves are told as the last one.
    if (FHeldFocus && FFocusedNode && HasFocus())
        NotifyAccessibleEvent(*this, EVENT_OBJECT_FOCUS, FFocusedNode);
    FHeldRows = FHeldFocus = false;
    FHeldSelection = FHeldSelection && FSelectionBatch > 0;
}

// Batches nest, and the last to end tells the selection. If an update bracket is still open,
// TellHeldChanges returns and EndUpdate tells it later.
TBaseVirtualTree::TSelectionBatch::~TSelectionBatch() {
    if (--FTree.FSelectionBatch == 0)
        FTree.TellHeldChanges();
}

// FShownRows lists the visible rows in order and holds as long as the generation of FNodes equals
// the stored one, so repeated questions need no new walk.
bool TBaseVirtualTree::NumberShownRows() {
    if (FShownRowsGeneration == FNodes.Generation())
        return true;
    try {
        FShownRows.clear();
        for (PVirtualNode Row = FNodes.FirstVisible(); Row; Row = FNodes.NextVisible(Row))
            FShownRows.push_back(Row);
        // Stored after the loop, so a failure partway cannot mark a half-filled list as current.
        FShownRowsGeneration = FNodes.Generation();
        return true;
    } catch (...) {
        // without memory for the numbering there is nothing to number by: no row is told
        FShownRows.clear();
        FShownRowsGeneration = ~std::uint64_t{0};
        return false;
    }
}

// Rows count from 1, and 0 means that there is no number. With tops 0, 18 and 36, the node at 18
// is found at index 1 and gets number 2.
long TBaseVirtualTree::ShownRowNumber(PVirtualNode Node) {
    if (!Node || !FNodes.IsVisible(Node) || !NumberShownRows())
        return 0;
    // Rows are numbered in the order of their tops, which grow from row to row.
    const std::int64_t Top = FNodes.NodeTop(Node);
    const auto Above = [this](PVirtualNode Row, std::int64_t T) { return FNodes.NodeTop(Row) < T; };
    const auto At = std::lower_bound(FShownRows.begin(), FShownRows.end(), Top, Above);
    return At != FShownRows.end() && *At == Node ? static_cast<long>(At - FShownRows.begin()) + 1 : 0;
}

PVirtualNode TBaseVirtualTree::ShownRowAt(long Number) {
    if (Number < 1 || !NumberShownRows() || static_cast<std::size_t>(Number) > FShownRows.size())
        return nullptr;
    return FShownRows[static_cast<std::size_t>(Number) - 1];
}

long TBaseVirtualTree::ShownRowCount() {
    return NumberShownRows() ? static_cast<long>(FShownRows.size()) : 0;
}

void TBaseVirtualTree::StructureChange(PVirtualNode Node, TChangeReason Reason) {
    if (Node == FNodes.Root())
        Node = nullptr;
    if (FUpdateCount == 0 && ChangeDelay == 0) {
        DoStructureChange(Node, Reason);
        return;
    }
    // Just the newest node and reason are kept beside the count. Inside a bracket no timer is
    // started, because EndUpdate flushes.
    ++FChangeCount;
    FLastChangedNode = Node;
    FLastChangeReason = Reason;
    if (FUpdateCount == 0)
        StartChangeTimer();
}

void TBaseVirtualTree::FlushChanges() {
    StopChangeTimer();
    if (FChangeCount == 0)
        return;
    // A delayed report always stands for an unknown number of changes.
    TChangeReason reason = FChangeCount == 1 && ChangeDelay == 0 ? FLastChangeReason : crAccumulated;
    PVirtualNode node = FLastChangedNode;
    // The record is reset before the handler runs, so changes it makes start a new count instead
    // of being wiped afterwards.
    FChangeCount = 0;
    FLastChangedNode = nullptr;
    FLastChangeReason = crIgnore;
    DoStructureChange(node, reason);
}

void TBaseVirtualTree::DoStructureChange(PVirtualNode Node, TChangeReason Reason) {
    if (OnStructureChange)
        OnStructureChange(this, Node, Reason);
}

int TBaseVirtualTree::DoCompare(PVirtualNode Node1, PVirtualNode Node2, TColumnIndex Column) {
    int result = 0;
    if (OnCompareNodes)
        OnCompareNodes(this, Node1, Node2, Column, result);
    return result;
}

void TBaseVirtualTree::Sort(PVirtualNode Node, TColumnIndex Column, TSortDirection Direction) {
    if (!Node)
        Node = FNodes.Root();
    if (Node->ChildCount < 2 || !OnCompareNodes)
        return;
    std::vector<PVirtualNode> children;
    children.reserve(Node->ChildCount);
    for (PVirtualNode c = Node->FirstChild; c; c = c->NextSibling) {
        // OnCompareNodes may depend on data that OnInitNode fills, so each child is initialised
        // before the sort.
        InitNode(c);
        children.push_back(c);
    }
    // Descending order turns the test round instead of reversing the list, so children that
    // compare equal keep their order in both directions.
    std::stable_sort(children.begin(), children.end(), [&](PVirtualNode a, PVirtualNode b) {
        int r = DoCompare(a, b, Column);
        return Direction == sdAscending ? r < 0 : r > 0;
    });
    FNodes.Relink(Node, children);
    InvalidateTree();
}

} // namespace vtree
