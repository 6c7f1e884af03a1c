#include "TreeFixture.h"

#include <oleacc.h>

#include <functional>
#include <utility>
#include <vector>

using namespace vtree;

namespace {

VARIANT Child(long id) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

std::wstring Take(BSTR text) {
    std::wstring out = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return out;
}

// The tree's client object as an assistive tool gets it.
struct TClient {
    explicit TClient(HWND window) {
        AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&Object));
    }
    ~TClient() {
        if (Object)
            Object->Release();
    }
    std::wstring Name(long id) const {
        BSTR text = nullptr;
        Object->get_accName(Child(id), &text);
        return Take(text);
    }
    std::wstring Value(long id) const {
        BSTR text = nullptr;
        Object->get_accValue(Child(id), &text);
        return Take(text);
    }
    long Role(long id) const {
        VARIANT v;
        VariantInit(&v);
        Object->get_accRole(Child(id), &v);
        return v.vt == VT_I4 ? v.lVal : -1;
    }
    long State(long id) const {
        VARIANT v;
        VariantInit(&v);
        Object->get_accState(Child(id), &v);
        return v.vt == VT_I4 ? v.lVal : -1;
    }
    // The children as AccessibleChildren lists them: the ids of simple children.
    std::vector<long> Children() const {
        long count = 0;
        Object->get_accChildCount(&count);
        std::vector<VARIANT> items(static_cast<std::size_t>(count));
        long got = 0;
        AccessibleChildren(Object, 0, count, items.data(), &got);
        std::vector<long> ids;
        for (long i = 0; i < got; ++i)
            ids.push_back(items[static_cast<std::size_t>(i)].vt == VT_I4
                              ? items[static_cast<std::size_t>(i)].lVal
                              : -1);
        return ids;
    }
    IAccessible* Object = nullptr;
};

// The events from First to Last that a tree's client area sends to listeners while Actions run, as
// pairs of event and child id.
std::vector<std::pair<DWORD, long>> ToldWhile(HWND Window, DWORD First, DWORD Last,
                                              const std::function<void()>& Actions) {
    static std::vector<std::pair<DWORD, long>> told;
    static HWND window;
    told.clear();
    window = Window;
    HWINEVENTHOOK hook = SetWinEventHook(
        First, Last, nullptr,
        [](HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
            if (hwnd == window && object == OBJID_CLIENT)
                told.emplace_back(event, child);
        },
        GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    EXPECT_NE(hook, nullptr);
    Actions();
    // Out-of-context events arrive as messages.
    MSG msg;
    for (int i = 0; i < 20; ++i) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        Sleep(10);
    }
    UnhookWinEvent(hook);
    return told;
}

} // namespace

TEST_F(GroupedTreeTest, AssistiveToolsSeeTheShownRowsAsAnOutline) {
    Fill({2, 1, 1});
    Tree->SetExpanded(Group(1), false);
    Tree->SetFocus();
    ASSERT_TRUE(Tree->HasFocus()) << "the shown form's tree takes the keyboard focus";
    PVirtualNode second = Tree->GetNextSibling(Group(0)->FirstChild);
    Tree->SetFocusedNode(second);
    Tree->SetSelected(second, true);

    TClient client(Tree->Handle());
    ASSERT_NE(client.Object, nullptr);
    EXPECT_EQ(client.Role(CHILDID_SELF), ROLE_SYSTEM_OUTLINE);
    // Group 0 with its two items, group 1 collapsed (its item is no row), group 2 with its item.
    ASSERT_EQ(client.Children(), (std::vector<long>{1, 2, 3, 4, 5, 6}));
    const std::pair<const wchar_t*, const wchar_t*> rows[] = {
        {L"Group 0 (2)", L"0"}, {L"http://example.com/0", L"1"}, {L"http://example.com/1", L"1"},
        {L"Group 1 (1)", L"0"}, {L"Group 2 (1)", L"0"},          {L"http://example.com/0", L"1"}};
    for (long id = 1; id <= 6; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(client.Name(id), rows[id - 1].first);
        EXPECT_EQ(client.Value(id), rows[id - 1].second) << "the level";
        EXPECT_EQ(client.Role(id), ROLE_SYSTEM_OUTLINEITEM);
        EXPECT_TRUE(client.State(id) & STATE_SYSTEM_SELECTABLE);
        EXPECT_TRUE(client.State(id) & STATE_SYSTEM_FOCUSABLE);
        EXPECT_EQ((client.State(id) & STATE_SYSTEM_SELECTED) != 0, id == 3);
    }
    EXPECT_TRUE(client.State(1) & STATE_SYSTEM_EXPANDED);
    EXPECT_TRUE(client.State(4) & STATE_SYSTEM_COLLAPSED);
    EXPECT_FALSE(client.State(2) & (STATE_SYSTEM_EXPANDED | STATE_SYSTEM_COLLAPSED))
        << "an item has no children";
    EXPECT_TRUE(client.State(3) & STATE_SYSTEM_FOCUSED);
    VARIANT focus;
    VariantInit(&focus);
    EXPECT_EQ(client.Object->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.lVal, 3);
    VARIANT selection;
    VariantInit(&selection);
    EXPECT_EQ(client.Object->get_accSelection(&selection), S_OK);
    EXPECT_EQ(selection.lVal, 3);

    // Where the row is on the screen, and the row at a point of the screen.
    RECT row = Tree->GetDisplayRect(second);
    MapWindowPoints(Tree->Handle(), nullptr, reinterpret_cast<POINT*>(&row), 2);
    long left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(client.Object->accLocation(&left, &top, &width, &height, Child(3)), S_OK);
    EXPECT_EQ(left, row.left);
    EXPECT_EQ(top, row.top);
    EXPECT_EQ(width, row.right - row.left);
    EXPECT_EQ(height, row.bottom - row.top);
    VARIANT hit;
    VariantInit(&hit);
    ASSERT_EQ(client.Object->accHitTest(row.left + 20, row.top + height / 2, &hit), S_OK);
    EXPECT_EQ(hit.lVal, 3);

    // Expanding through the outline's default action shows the group's item as a row.
    EXPECT_EQ(client.Object->accDoDefaultAction(Child(4)), S_OK);
    EXPECT_TRUE(Tree->Expanded(Group(1)));
    EXPECT_EQ(client.Children().size(), 7u);
    EXPECT_EQ(client.Name(5), L"http://example.com/0");
}

TEST_F(GroupedTreeTest, RowsScrolledOutOfViewAreToldAsOffscreen) {
    Fill({200});
    TClient client(Tree->Handle());
    ASSERT_NE(client.Object, nullptr);
    EXPECT_FALSE(client.State(1) & STATE_SYSTEM_OFFSCREEN);
    EXPECT_TRUE(client.State(201) & STATE_SYSTEM_OFFSCREEN);
    VARIANT none;
    VariantInit(&none);
    EXPECT_EQ(client.Object->get_accSelection(&none), S_FALSE);
    BSTR name = nullptr;
    EXPECT_EQ(client.Object->get_accName(Child(202), &name), E_INVALIDARG) << "no such row";
}

// Focus and selection moves are told to whoever listens for them, with the row's child id. The focus
// moves only while the tree has the keyboard focus: without it no row is the focus a tool should follow.
TEST_F(GroupedTreeTest, FocusAndSelectionMovesAreToldToListeners) {
    using TTold = std::vector<std::pair<DWORD, long>>;
    const struct {
        bool TreeFocused;
        TTold Expected;
    } cases[] = {
        {true,
         {{EVENT_OBJECT_FOCUS, 3},
          {EVENT_OBJECT_SELECTION, 3},
          {EVENT_OBJECT_SELECTIONWITHIN, CHILDID_SELF}}},
        {false, {{EVENT_OBJECT_SELECTION, 3}, {EVENT_OBJECT_SELECTIONWITHIN, CHILDID_SELF}}},
    };
    Fill({3});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.TreeFocused ? "focused" : "not focused");
        Tree->SetFocusedNode(nullptr);
        SetFocus(c.TreeFocused ? Tree->Handle() : nullptr);
        ASSERT_EQ(Tree->HasFocus(), c.TreeFocused);
        const TTold told = ToldWhile(Tree->Handle(), EVENT_OBJECT_FOCUS, EVENT_OBJECT_SELECTIONWITHIN, [&] {
            PVirtualNode item = Tree->GetFirstChild(Group(0));
            Tree->SetFocusedNode(Tree->GetNextSibling(item));
            Tree->SetSelected(Tree->GetNextSibling(item), true);
            Tree->ClearSelection();
        });
        EXPECT_EQ(told, c.Expected);
    }
}

// Selecting many rows at once (all of them, or inside an update bracket) is told once, not row by row:
// a tool that numbers each told row would otherwise walk the rows once per row. Rows a filter hides
// leave the numbering at once.
TEST_F(GroupedTreeTest, ManyRowsSelectedAtOnceAreToldOnce) {
    Fill({3, 4});
    Tree->TreeOptions.SelectionOptions.Include(toMultiSelect);
    const auto told = ToldWhile(Tree->Handle(), EVENT_OBJECT_SELECTION, EVENT_OBJECT_SELECTIONWITHIN, [&] {
        Tree->SelectAll();
        Tree->ClearSelection();
        Tree->BeginUpdate();
        for (PVirtualNode item = Tree->GetFirstChild(Group(1)); item; item = Tree->GetNextSibling(item))
            Tree->SetSelected(item, true);
        Tree->EndUpdate();
    });
    const std::vector<std::pair<DWORD, long>> expected(3, {EVENT_OBJECT_SELECTIONWITHIN, CHILDID_SELF});
    EXPECT_EQ(told, expected);

    TClient client(Tree->Handle());
    ASSERT_NE(client.Object, nullptr);
    EXPECT_EQ(client.Children().size(), 9u);
    Tree->SetFiltered(Tree->GetFirstChild(Group(0)), true);
    EXPECT_EQ(client.Children().size(), 8u);
    EXPECT_EQ(client.Name(2), L"http://example.com/1");
    EXPECT_EQ(Tree->ShownRowNumber(Tree->GetFirstChild(Group(0))), 0) << "a hidden row has no number";
    EXPECT_EQ(Tree->ShownRowNumber(Group(1)), 4);
}

// A tool may hold the object after the tree is gone: it then answers that it is no longer there.
TEST_F(GroupedTreeTest, TheOutlineOutlivesItsTreeWithoutReachingIt) {
    Fill({1});
    TClient client(Tree->Handle());
    ASSERT_NE(client.Object, nullptr);
    Form.reset();
    long count = -1;
    EXPECT_EQ(client.Object->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    BSTR name = nullptr;
    EXPECT_EQ(client.Object->get_accName(Child(1), &name), CO_E_OBJNOTCONNECTED);
}
