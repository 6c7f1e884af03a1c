/*
 * Answers accessibility clients for the tree, showing it as one outline object whose rows are
 * simple children numbered from 1 in display order. The query methods clear their result first,
 * then use Row to turn the child id into a node, where success with a null node means the control
 * itself. Questions about the control go to the standard object in several methods, while rows are
 * answered from the tree. FTree can be null, so it is checked before use. NotifyAccessibleEvent
 * sends events with the same numbering, so an id from an event can be passed back to these
 * methods.
 */
#include "TreeAccessible.h"

#include <string>

#include "VirtualStringTree.h"

namespace vtree {

// Ids follow the rows shown at the moment, so expanding, filtering or sorting can give a node
// another id. The callers here take 0 to mean that the node has no row.
long AccessibleChildId(TBaseVirtualTree& Tree, PVirtualNode Node) {
    return Tree.ShownRowNumber(Node);
}

void NotifyAccessibleEvent(TBaseVirtualTree& Tree, DWORD Event, PVirtualNode Node) {
    // The hook test comes before the row number is worked out, so that work is skipped when nobody
    // listens.
    if (!Tree.HandleAllocated() || !IsWinEventHookInstalled(Event))
        return;
    const long Id = Node ? AccessibleChildId(Tree, Node) : CHILDID_SELF;
    // An id of 0 would equal CHILDID_SELF and report the event for the whole control, so a node
    // without a row sends nothing.
    if (Node && Id == 0)
        return;
    NotifyWinEvent(Event, Tree.WindowHandle(), OBJID_CLIENT, Id);
}

TTreeAccessible::TTreeAccessible(TCustomVirtualStringTree& Tree) : FTree(&Tree) {}

HWND TTreeAccessible::ClientWindow() const {
    return FTree && FTree->HandleAllocated() ? FTree->WindowHandle() : nullptr;
}

// True with a null Node means the control itself, true with a node means a row, and false means
// there is no tree or no such child. Callers must test Node before using it as a row.
bool TTreeAccessible::Row(const VARIANT& Child, PVirtualNode& Node) const {
    Node = nullptr;
    if (!FTree || Child.vt != VT_I4 || Child.lVal < 0)
        return false;
    if (Child.lVal == CHILDID_SELF)
        return true;
    Node = FTree->ShownRowAt(Child.lVal);
    return Node != nullptr;
}

HRESULT TTreeAccessible::get_accChildCount(long* Count) {
    if (!Count)
        return E_POINTER;
    *Count = 0;
    if (!FTree)
        return CO_E_OBJNOTCONNECTED;
    *Count = FTree->ShownRowCount();
    return S_OK;
}

HRESULT TTreeAccessible::get_accChild(VARIANT Child, IDispatch** Object) {
    if (!Object)
        return E_POINTER;
    *Object = nullptr;
    PVirtualNode Node;
    // Rows are simple children: their parent answers for them.
    return Row(Child, Node) ? S_FALSE : Unknown();
}

HRESULT TTreeAccessible::get_accName(VARIANT Child, BSTR* Name) {
    if (!Name)
        return E_POINTER;
    *Name = nullptr;
    PVirtualNode Node;
    if (!Row(Child, Node))
        return Unknown();
    if (!Node) {
        IAccessible* Std = Standard();
        return Std ? Std->get_accName(Child, Name) : S_FALSE;
    }
    *Name = Text(FTree->GetText(Node, FTree->Header.Columns.Count() > 0 ? 0 : NoColumn));
    return S_OK;
}

HRESULT TTreeAccessible::get_accValue(VARIANT Child, BSTR* Value) {
    if (!Value)
        return E_POINTER;
    *Value = nullptr;
    PVirtualNode Node;
    if (!Row(Child, Node))
        return Unknown();
    if (!Node)
        return S_FALSE;
    // As a tree view's items tell it: the level of the row, 0 for the top.
    *Value = Text(std::to_wstring(FTree->GetNodeLevel(Node)));
    return S_OK;
}

HRESULT TTreeAccessible::get_accDescription(VARIANT Child, BSTR* Description) {
    if (!Description)
        return E_POINTER;
    *Description = nullptr;
    PVirtualNode Node;
    if (!Row(Child, Node))
        return Unknown();
    if (!Node)
        return S_FALSE;
    // An empty description is reported as S_FALSE with a null string, which tells the client there
    // is none.
    const std::wstring Out = FTree->AccessibleDescription(Node);
    if (Out.empty())
        return S_FALSE;
    *Description = Text(Out);
    return S_OK;
}

HRESULT TTreeAccessible::get_accRole(VARIANT Child, VARIANT* Role) {
    if (!Role)
        return E_POINTER;
    VariantInit(Role);
    PVirtualNode Node;
    if (!Row(Child, Node))
        return Unknown();
    SetId(Role, Node ? ROLE_SYSTEM_OUTLINEITEM : ROLE_SYSTEM_OUTLINE);
    return S_OK;
}

HRESULT TTreeAccessible::get_accState(VARIANT Child, VARIANT* State) {
    if (!State)
        return E_POINTER;
    VariantInit(State);
    PVirtualNode Node;
    if (!Row(Child, Node))
        return Unknown();
    if (!Node) {
        IAccessible* Std = Standard();
        return Std ? Std->get_accState(Child, State) : S_FALSE;
    }
    long Flags = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
    if (FTree->Selected(Node))
        Flags |= STATE_SYSTEM_SELECTED;
    // The tree remembers its focused node when the window loses the focus, so both are needed
    // before a row counts as focused.
    if (FTree->FocusedNode() == Node && FTree->HasFocus())
        Flags |= STATE_SYSTEM_FOCUSED;
    // A node whose children are all filtered away gets neither flag, in line with
    // get_accDefaultAction, which offers no action for it.
    if (FTree->ShownChildCount(Node) > 0)
        Flags |= FTree->Expanded(Node) ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED;
    RECT Shown = FTree->GetDisplayRect(Node);
    RECT Client{0, 0, FTree->RowsClientWidth(), FTree->RowsClientHeight()};
    RECT Overlap;
    // Rows scrolled out of view still exist as children and are only marked. In a client area 200
    // high, a row from 200 to 218 shares no pixel with it and gets both flags.
    if (!IntersectRect(&Overlap, &Shown, &Client))
        Flags |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
    SetId(State, Flags);
    return S_OK;
}

HRESULT TTreeAccessible::get_accFocus(VARIANT* Focus) {
    if (!Focus)
        return E_POINTER;
    VariantInit(Focus);
    if (!FTree)
        return CO_E_OBJNOTCONNECTED;
    if (!FTree->HasFocus())
        return S_FALSE;
    const long Id = AccessibleChildId(*FTree, FTree->FocusedNode());
    // When the focused node has no row, or no node is focused, the focus is on the control itself.
    SetId(Focus, Id ? Id : CHILDID_SELF);
    return S_OK;
}

HRESULT TTreeAccessible::get_accSelection(VARIANT* Selection) {
    if (!Selection)
        return E_POINTER;
    VariantInit(Selection);
    if (!FTree)
        return CO_E_OBJNOTCONNECTED;
    // One selected row is told by its id; several, by the first of them in row order.
    long Id = 1;
    // Id counts along with the walk, which saves looking up the row number of the node found. This
    // holds because the walk goes through the shown rows in the order they are numbered.
    for (PVirtualNode Row = FTree->GetFirstVisible(); Row; Row = FTree->GetNextVisible(Row), ++Id)
        if (FTree->Selected(Row)) {
            SetId(Selection, Id);
            return S_OK;
        }
    return S_FALSE;
}

HRESULT TTreeAccessible::get_accDefaultAction(VARIANT Child, BSTR* Action) {
    if (!Action)
        return E_POINTER;
    *Action = nullptr;
    PVirtualNode Node;
    if (!Row(Child, Node))
        return Unknown();
    if (!Node || FTree->ShownChildCount(Node) == 0)
        return S_FALSE;
    *Action = Text(FTree->Expanded(Node) ? L"Collapse" : L"Expand");
    return S_OK;
}

HRESULT TTreeAccessible::accSelect(long Flags, VARIANT Child) {
    PVirtualNode Node;
    // Selecting works on rows only; the control itself is turned down like an unknown child.
    if (!Row(Child, Node) || !Node)
        return Unknown();
    if (Flags & SELFLAG_TAKEFOCUS) {
        FTree->SetFocus();
        FTree->SetFocusedNode(Node);
    }
    // The flags are handled one after another, so they can be combined. Taking the selection
    // clears it first, adding leaves the other rows selected, and removal comes last, so it wins
    // over adding.
    if (Flags & SELFLAG_TAKESELECTION) {
        FTree->ClearSelection();
        FTree->SetSelected(Node, true);
    }
    if (Flags & SELFLAG_ADDSELECTION)
        FTree->SetSelected(Node, true);
    if (Flags & SELFLAG_REMOVESELECTION)
        FTree->SetSelected(Node, false);
    return S_OK;
}

HRESULT TTreeAccessible::accLocation(long* Left, long* Top, long* Width, long* Height, VARIANT Child) {
    if (!Left || !Top || !Width || !Height)
        return E_POINTER;
    *Left = *Top = *Width = *Height = 0;
    PVirtualNode Node;
    if (!Row(Child, Node))
        return Unknown();
    if (!Node) {
        IAccessible* Std = Standard();
        return Std ? Std->accLocation(Left, Top, Width, Height, Child) : S_FALSE;
    }
    RECT Shown = FTree->GetDisplayRect(Node);
    // The rectangle is passed as two points and goes from client to screen coordinates, which is
    // what accessibility clients expect. Width and height are taken from the converted corners.
    MapWindowPoints(FTree->WindowHandle(), nullptr, reinterpret_cast<POINT*>(&Shown), 2);
    *Left = Shown.left;
    *Top = Shown.top;
    *Width = Shown.right - Shown.left;
    *Height = Shown.bottom - Shown.top;
    return S_OK;
}

HRESULT TTreeAccessible::accNavigate(long Direction, VARIANT Start, VARIANT* End) {
    if (!End)
        return E_POINTER;
    VariantInit(End);
    PVirtualNode Node;
    if (!Row(Start, Node))
        return Unknown();
    // Rows are numbered in order, so the next and previous rows are the next and previous numbers.
    long To = 0;
    // From the control only the first and last child are worked out here; other directions, such
    // as to a sibling window, go to the standard object.
    if (!Node) {
        if (Direction == NAVDIR_FIRSTCHILD)
            To = 1;
        else if (Direction == NAVDIR_LASTCHILD)
            To = FTree->ShownRowCount();
        else if (IAccessible* Std = Standard())
            return Std->accNavigate(Direction, Start, End);
    } else if (Direction == NAVDIR_NEXT || Direction == NAVDIR_DOWN) {
        To = Start.lVal + 1;
    } else if (Direction == NAVDIR_PREVIOUS || Direction == NAVDIR_UP) {
        To = Start.lVal - 1;
    }
    // To is still 0 for a direction that leads nowhere, as left or right from a row, and is one
    // past the count when going on from the last row. Both are no row number, as rows run from 1
    // to ShownRowCount.
    if (!FTree->ShownRowAt(To))
        return S_FALSE;
    SetId(End, To);
    return S_OK;
}

HRESULT TTreeAccessible::accHitTest(long X, long Y, VARIANT* Child) {
    if (!Child)
        return E_POINTER;
    VariantInit(Child);
    if (!FTree)
        return CO_E_OBJNOTCONNECTED;
    POINT At{X, Y};
    // The point comes in screen coordinates, while the client rectangle and GetNodeAt use those of
    // the window.
    ScreenToClient(FTree->WindowHandle(), &At);
    RECT Client;
    GetClientRect(FTree->WindowHandle(), &Client);
    if (!PtInRect(&Client, At))
        return S_FALSE;
    const long Id = AccessibleChildId(*FTree, FTree->GetNodeAt(At.x, At.y));
    // A point inside the client area but on no row belongs to the control itself.
    SetId(Child, Id ? Id : CHILDID_SELF);
    return S_OK;
}

HRESULT TTreeAccessible::accDoDefaultAction(VARIANT Child) {
    PVirtualNode Node;
    if (!Row(Child, Node))
        return Unknown();
    // The same test as in get_accDefaultAction, so an action is carried out exactly where one is
    // named.
    if (!Node || FTree->ShownChildCount(Node) == 0)
        return DISP_E_MEMBERNOTFOUND;
    // Toggling matches both names, as the action is Collapse for an expanded node and Expand for a
    // collapsed one.
    FTree->ToggleNode(Node);
    return S_OK;
}

} // namespace vtree
