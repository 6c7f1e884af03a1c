/*
 * Keeps the tree's nodes linked and their heights summed, so that rows are found by pixel offset
 * without walking the whole tree. A node's TotalHeight is its own row plus, while it is expanded,
 * the heights of its shown children; each parent also has a TChildIndex with those heights summed
 * per block of siblings. Changes to height, expansion or filtering alter one node and send the
 * difference upwards through Propagate. Lookups such as NodeAtOffset and NodeTop read the block
 * sums and rely on them being exact. Nodes live in FArena and go together in Clear, while the
 * child indexes are heap objects listed in FIndexes.
 */
#include "NodeStore.h"

#include <algorithm>
#include <memory>
#include <new>

namespace vtree {

namespace {

bool Filtered(PVirtualNode node) {
    return node->States.Contains(vsFiltered);
}

// What a node adds to its parent's height: nothing while a filter hides it.
std::int64_t Shown(PVirtualNode node) {
    return Filtered(node) ? 0 : node->TotalHeight;
}

} // namespace

TNodeStore::TNodeStore() {
    // The root lives in the store itself, not in the arena, so it outlasts FArena.Reset. It is
    // expanded from the start, which lets the heights of the top nodes reach its TotalHeight.
    FRoot = new (FRootStorage) TVirtualNode();
    FRoot->States = {vsInitialized, vsExpanded, vsVisible};
}

TNodeStore::~TNodeStore() {
    // FIndexes owns the indexes; a node's Children pointer only refers to one.
    for (TChildIndex* index : FIndexes)
        delete index;
}

TChildIndex& TNodeStore::IndexOf(PVirtualNode parent) {
    if (!parent->Children) {
        auto index = std::make_unique<TChildIndex>();
        // Listed before the unique_ptr lets go: if push_back throws, the index is freed and
        // parent->Children is still null.
        FIndexes.push_back(index.get());
        parent->Children = index.release();
    }
    return *parent->Children;
}

// Appends one child; a null parent means the root. The block list and the node's memory are
// obtained before the first link is changed, so the steps after that have nothing left to
// allocate.
PVirtualNode TNodeStore::AddChild(PVirtualNode parent, std::uint16_t height) {
    ++FGeneration;
    if (!parent)
        parent = FRoot;
    // What can fail comes first: an addition that fails leaves the tree as it was.
    auto& blocks = IndexOf(parent).Blocks;
    if (parent->ChildCount % TChildIndex::BlockSize == 0 && blocks.size() == blocks.capacity())
        blocks.reserve(std::max<std::size_t>(16, blocks.capacity() * 2));
    void* memory = FArena.Allocate(TVirtualNode::DataOffset() + FDataSize);
    auto node = new (memory) TVirtualNode();
    node->Parent = parent;
    node->NodeHeight = height;
    node->TotalHeight = height;
    node->States.Include(vsVisible);
    node->Index = parent->ChildCount;
    if (parent->LastChild) {
        parent->LastChild->NextSibling = node;
        node->PrevSibling = parent->LastChild;
    } else {
        parent->FirstChild = node;
    }
    parent->LastChild = node;
    ++parent->ChildCount;
    parent->States.Include(vsHasChildren);

    // The block starts at 0 and must be there before Propagate, which adds the height to it by
    // index. Child 256, for example, opens Blocks[1].
    if (node->Index % TChildIndex::BlockSize == 0)
        blocks.push_back({node, 0});
    ++FCount;
    Propagate(node, height);
    return node;
}

void TNodeStore::AddChildren(PVirtualNode parent, std::uint32_t count, std::uint16_t height) {
    if (count == 0)
        return;
    ++FGeneration;
    if (!parent)
        parent = FRoot;
    // What can fail comes first: an addition that fails leaves the tree as it was.
    auto& blocks = IndexOf(parent).Blocks;
    const std::uint32_t first = parent->ChildCount;
    // Rounded up to whole blocks: 300 children and 500 more make (800 + 255) / 256 = 4 blocks.
    // With that room reserved, the push_back calls in the loop cannot fail halfway.
    blocks.reserve((std::size_t{first} + count + TChildIndex::BlockSize - 1) / TChildIndex::BlockSize);
    // The stride is rounded up to the arena's alignment, so each node in the one allocation starts
    // aligned.
    const std::size_t stride = NodeBytes();
    auto* memory = static_cast<unsigned char*>(FArena.Allocate(stride * count));

    PVirtualNode previous = parent->LastChild;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto node = new (memory + stride * i) TVirtualNode();
        node->Parent = parent;
        node->NodeHeight = height;
        node->TotalHeight = height;
        node->States.Include(vsVisible);
        node->Index = first + i;
        node->PrevSibling = previous;
        if (previous)
            previous->NextSibling = node;
        else
            parent->FirstChild = node;
        if (node->Index % TChildIndex::BlockSize == 0)
            blocks.push_back({node, 0});
        // When first is not a multiple of BlockSize, the early new nodes fill up the parent's last
        // block, which exists already.
        blocks.back().Height += height;
        previous = node;
    }
    parent->LastChild = previous;
    parent->ChildCount += count;
    parent->States.Include(vsHasChildren);
    FCount += count;

    // The heights the new children add go up as Propagate takes one child's.
    const std::int64_t added = std::int64_t{height} * count;
    // The blocks have their heights from the loop, so only the parent's sums are left to do here.
    // Propagate then starts at the parent, not at a child, or the heights would be counted twice.
    parent->Children->Height += added;
    if (added != 0 && parent->States.Contains(vsExpanded)) {
        parent->TotalHeight += added;
        if (!Filtered(parent))
            Propagate(parent, added);
    }
}

// Carries a change in node's height to its ancestors; the caller has already changed node itself.
// The parent's block and index sums change even when the parent is collapsed, so they are right
// when it is expanded later. Its TotalHeight changes only while it is expanded, and a collapsed or
// filtered parent ends the climb.
void TNodeStore::Propagate(PVirtualNode node, std::int64_t heightDelta) {
    while (heightDelta != 0 && node->Parent) {
        PVirtualNode parent = node->Parent;
        parent->Children->Blocks[node->Index / TChildIndex::BlockSize].Height += heightDelta;
        parent->Children->Height += heightDelta;
        if (!parent->States.Contains(vsExpanded))
            break;
        parent->TotalHeight += heightDelta;
        if (Filtered(parent))
            break; // a hidden node shows none of its height to those above it
        node = parent;
    }
}

// A filtered node keeps its own TotalHeight up to date while hidden, so showing it again adds what
// it measures now, not what it measured when it was hidden. FilteredCount moves in step with the
// flag, which is why a call that changes nothing must return before it.
void TNodeStore::SetFiltered(PVirtualNode node, bool filtered) {
    ++FGeneration;
    if (node == FRoot || Filtered(node) == filtered)
        return;
    if (filtered) {
        node->States.Include(vsFiltered);
        ++node->Parent->Children->FilteredCount;
        // Propagate does not look at the filter flag of the node it starts from, so the height
        // still leaves the totals although the flag is already set.
        Propagate(node, -node->TotalHeight);
    } else {
        node->States.Exclude(vsFiltered);
        --node->Parent->Children->FilteredCount;
        Propagate(node, node->TotalHeight);
    }
}

std::uint32_t TNodeStore::ShownChildCount(PVirtualNode node) const {
    if (!node)
        node = FRoot;
    return node->ChildCount - (node->Children ? node->Children->FilteredCount : 0);
}

// Does not ask whether the node is expanded, so it also finds the first shown child of a collapsed
// one.
PVirtualNode TNodeStore::FirstShownChild(PVirtualNode node) const {
    return ShownFrom((node ? node : FRoot)->FirstChild);
}

PVirtualNode TNodeStore::ShownFrom(PVirtualNode node) const {
    while (node && Filtered(node)) {
        // A block of siblings that adds no height is hidden as a whole: skip it in one step.
        const auto& blocks = node->Parent->Children->Blocks;
        const std::uint32_t block = node->Index / TChildIndex::BlockSize;
        if (node->Index % TChildIndex::BlockSize == 0 && blocks[block].Height == 0)
            node = block + 1 < blocks.size() ? blocks[block + 1].First : nullptr;
        else
            node = node->NextSibling;
    }
    return node;
}

PVirtualNode TNodeStore::ShownBackFrom(PVirtualNode node) const {
    while (node && Filtered(node))
        node = node->PrevSibling;
    return node;
}

// Reports the nodes by following the links, without recursion, so a deep tree takes no stack. The
// data size and the root's other states survive.
void TNodeStore::Clear(const std::function<void(PVirtualNode)>& onFree) {
    ++FGeneration;
    if (onFree) {
        PVirtualNode node = FRoot->FirstChild;
        while (node) {
            // Goes down to the deepest first child before anything is reported, so children come
            // before their parent.
            if (node->FirstChild) {
                node = node->FirstChild;
                continue;
            }
            // node is a leaf or its children are done: report it, then move on
            for (;;) {
                // The node's links are read after the callback, so onFree may release what the
                // data area refers to but must leave the node in place.
                onFree(node);
                if (node->NextSibling) {
                    node = node->NextSibling;
                    break;
                }
                node = node->Parent;
                if (node == FRoot) {
                    node = nullptr;
                    break;
                }
            }
        }
    }
    // Resetting the arena runs no destructors, so the indexes have to be deleted one by one.
    for (TChildIndex* index : FIndexes)
        delete index;
    FIndexes.clear();
    FArena.Reset();
    FCount = 0;
    TVirtualNodeStates rootStates = FRoot->States;
    rootStates.Exclude(vsHasChildren);
    // A fresh root drops the links and the Children pointer, which refer to memory just released,
    // and returns its height to the initial value.
    FRoot = new (FRootStorage) TVirtualNode();
    FRoot->States = rootStates;
}

void TNodeStore::SetNodeHeight(PVirtualNode node, std::uint16_t height) {
    std::int64_t delta = std::int64_t(height) - node->NodeHeight;
    node->NodeHeight = height;
    node->TotalHeight += delta;
    // A filtered node adds nothing to its parent, so only its own total changes.
    if (!Filtered(node))
        Propagate(node, delta);
}

void TNodeStore::SetExpanded(PVirtualNode node, bool expanded) {
    ++FGeneration;
    if (node == FRoot || node->States.Contains(vsExpanded) == expanded)
        return;
    // The sum is kept current while the node is collapsed, so expanding needs no walk over the
    // children. A row of 18 with three shown children of 18 goes from 18 to 72, and the ancestors
    // get the 54.
    std::int64_t children = node->Children ? node->Children->Height : 0;
    std::int64_t delta = expanded ? children : -children;
    if (expanded)
        node->States.Include(vsExpanded);
    else
        node->States.Exclude(vsExpanded);
    node->TotalHeight += delta;
    if (!Filtered(node))
        Propagate(node, delta);
}

// The order must hold each child of parent exactly once, and parent must not be null. The index's
// Height and FilteredCount are left alone, since the same children stay; only links, Index values
// and blocks are rebuilt.
void TNodeStore::Relink(PVirtualNode parent, const std::vector<PVirtualNode>& order) {
    ++FGeneration;
    if (order.empty())
        return;
    auto& blocks = parent->Children->Blocks;
    blocks.clear();
    PVirtualNode previous = nullptr;
    std::uint32_t index = 0;
    for (PVirtualNode node : order) {
        node->PrevSibling = previous;
        node->NextSibling = nullptr;
        if (previous)
            previous->NextSibling = node;
        node->Index = index;
        if (index % TChildIndex::BlockSize == 0)
            blocks.push_back({node, 0});
        // A block's sum belongs to its place among the siblings, so it is added up again from the
        // nodes now in it.
        blocks.back().Height += Shown(node);
        previous = node;
        ++index;
    }
    parent->FirstChild = order.front();
    parent->LastChild = order.back();
}

bool TNodeStore::IsVisible(PVirtualNode node) const {
    if (!node || node == FRoot)
        return false;
    if (Filtered(node))
        return false;
    // One collapsed or filtered ancestor is enough to hide the node. The scroll position plays no
    // part.
    for (PVirtualNode p = node->Parent; p != FRoot; p = p->Parent)
        if (!p->States.Contains(vsExpanded) || Filtered(p))
            return false;
    return true;
}

// Goes down one level at a time, with base as the top of the part being searched. Returns null
// outside the tree's height and leaves top unset then.
PVirtualNode TNodeStore::NodeAtOffset(std::int64_t y, std::int64_t& top) const {
    if (y < 0 || y >= FRoot->TotalHeight)
        return nullptr;
    PVirtualNode parent = FRoot;
    std::int64_t base = 0;
    for (;;) {
        if (!parent->Children)
            return nullptr;
        PVirtualNode child = nullptr;
        // With collapsed rows of 18 a full block is 4608 high. For y = 5000 the first block is
        // skipped, base becomes 4608, and 21 steps along the siblings reach child 277 with its top
        // at 4986.
        for (const auto& block : parent->Children->Blocks) {
            if (y < base + block.Height) {
                child = block.First;
                break;
            }
            base += block.Height;
        }
        while (child && y >= base + Shown(child)) {
            base += Shown(child);
            child = child->NextSibling;
        }
        if (!child)
            return nullptr;
        // The offset lies within this child's total. If it is below the child's own row it belongs
        // to a descendant, so the search goes on among the children, which start right under that
        // row.
        if (y < base + child->NodeHeight) {
            top = base;
            return child;
        }
        base += child->NodeHeight;
        parent = child;
    }
}

// The reverse of NodeAtOffset: at each level it adds the whole blocks before the node, the shown
// siblings before it in its own block, and the parent's row. The result is the node's offset only
// if IsVisible holds, as collapsed ancestors are not checked.
std::int64_t TNodeStore::NodeTop(PVirtualNode node) const {
    std::int64_t top = 0;
    for (PVirtualNode n = node; n && n != FRoot; n = n->Parent) {
        PVirtualNode parent = n->Parent;
        const auto& blocks = parent->Children->Blocks;
        std::uint32_t blockNo = n->Index / TChildIndex::BlockSize;
        for (std::uint32_t b = 0; b < blockNo; ++b)
            top += blocks[b].Height;
        for (PVirtualNode s = blocks[blockNo].First; s != n; s = s->NextSibling)
            top += Shown(s);
        if (parent != FRoot)
            top += parent->NodeHeight;
    }
    return top;
}

PVirtualNode TNodeStore::NextVisible(PVirtualNode node) const {
    if (!node)
        return nullptr;
    // Rows run parent first: the first shown child comes next, then the next shown sibling, then
    // that of the nearest ancestor that has one. An expanded node whose children are all filtered
    // falls through to the siblings.
    if (node->FirstChild && node->States.Contains(vsExpanded))
        if (PVirtualNode child = ShownFrom(node->FirstChild))
            return child;
    while (node && node != FRoot) {
        if (PVirtualNode next = ShownFrom(node->NextSibling))
            return next;
        node = node->Parent;
    }
    return nullptr;
}

PVirtualNode TNodeStore::PreviousVisible(PVirtualNode node) const {
    if (!node || node == FRoot)
        return nullptr;
    // The row above is the last one inside the previous shown sibling, so the walk goes down
    // through last shown children as long as they are expanded. Without such a sibling it is the
    // parent, but never the root, which has no row.
    if (PVirtualNode previous = ShownBackFrom(node->PrevSibling)) {
        node = previous;
        while (node->LastChild && node->States.Contains(vsExpanded)) {
            PVirtualNode last = ShownBackFrom(node->LastChild);
            if (!last)
                break;
            node = last;
        }
        return node;
    }
    return node->Parent == FRoot ? nullptr : node->Parent;
}

PVirtualNode TNodeStore::FirstVisible() const {
    return ShownFrom(FRoot->FirstChild);
}

PVirtualNode TNodeStore::LastVisible() const {
    PVirtualNode node = ShownBackFrom(FRoot->LastChild);
    while (node && node->LastChild && node->States.Contains(vsExpanded)) {
        PVirtualNode last = ShownBackFrom(node->LastChild);
        if (!last)
            break;
        node = last;
    }
    return node;
}

// Counts the ancestors below the root: 0 for a top node, 1 for its children. Null and the root
// give 0 as well.
unsigned TNodeStore::Level(PVirtualNode node) const {
    unsigned level = 0;
    if (!node || node == FRoot)
        return 0;
    for (PVirtualNode p = node->Parent; p != FRoot; p = p->Parent)
        ++level;
    return level;
}

} // namespace vtree
