#pragma once
#include "BaseVirtualTree.h"
#include "forms/AccessibleObject.h"

namespace vtree {

class TCustomVirtualStringTree;

// What assistive tools see of a tree's client area: an outline whose items are the shown rows, in row
// order, as simple children with ids 1, 2, ... The name of an item is the text of its first column,
// its description the other columns as "header: text", as a list view's items tell theirs, with what
// the tree's owner adds to it, its value the row's level. Window-level parts (name, parent, place) come
// from the system's standard object.
class TTreeAccessible final : public forms::TAccessibleObject {
  public:
    explicit TTreeAccessible(TCustomVirtualStringTree& Tree);

    ORDANEL_ACCESSIBLE_ANSWERS

  private:
    HWND ClientWindow() const override;
    void Forget() override { FTree = nullptr; }
    // The row a child id stands for; null for CHILDID_SELF. False when the id names no shown row.
    bool Row(const VARIANT& Child, PVirtualNode& Node) const;

    TCustomVirtualStringTree* FTree;
};

// The child id of a shown row in the tree's accessible outline (1 for the first shown row); 0 when the
// node is no shown row.
long AccessibleChildId(TBaseVirtualTree& Tree, PVirtualNode Node);

// Tells assistive tools listening for Event (EVENT_OBJECT_FOCUS, EVENT_OBJECT_SELECTION, ...) that it
// happened to Node's row, or to the outline itself when Node is null. Costs nothing when nobody listens.
void NotifyAccessibleEvent(TBaseVirtualTree& Tree, DWORD Event, PVirtualNode Node);

} // namespace vtree
