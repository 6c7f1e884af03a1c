#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <string>

#include "AppDriver.h"

namespace e2e {
namespace {

// An object's name, value or description, as an assistive tool asks for it (BSTR handling included).
template <typename TGet> std::wstring Ask(TGet Get) {
    BSTR Text = nullptr;
    Get(&Text);
    std::wstring Out = Text ? std::wstring(Text, SysStringLen(Text)) : L"";
    SysFreeString(Text);
    return Out;
}

VARIANT Id(long Value) {
    VARIANT Child;
    Child.vt = VT_I4;
    Child.lVal = Value;
    return Child;
}

// A window's client object, as an assistive tool in another process gets it.
class TClient {
  public:
    explicit TClient(HWND Window) {
        static thread_local const HRESULT Joined = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        (void)Joined;
        AccessibleObjectFromWindow(Window, OBJID_CLIENT, __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&FObject));
    }
    ~TClient() {
        if (FObject)
            FObject->Release();
    }
    TClient(const TClient&) = delete;
    TClient& operator=(const TClient&) = delete;

    explicit operator bool() const { return FObject != nullptr; }
    std::wstring Name(long Child = CHILDID_SELF) const {
        return Ask([&](BSTR* Out) { FObject->get_accName(Id(Child), Out); });
    }
    std::wstring Value() const {
        return Ask([&](BSTR* Out) { FObject->get_accValue(Id(CHILDID_SELF), Out); });
    }
    std::wstring Description(long Child) const {
        return Ask([&](BSTR* Out) { FObject->get_accDescription(Id(Child), Out); });
    }
    // The outline's row of this name; 0 when there is none.
    long Row(const std::wstring& Wanted) const {
        long Count = 0;
        FObject->get_accChildCount(&Count);
        for (long Child = 1; Child <= Count; ++Child)
            if (Name(Child) == Wanted)
                return Child;
        return 0;
    }
    // Focuses and selects a row, as a screen reader's cursor does.
    void Focus(long Child) const { FObject->accSelect(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, Id(Child)); }

  private:
    IAccessible* FObject = nullptr;
};

TElements WaitForReading(TApp& App) {
    WaitUntil([&] { return App.ResultsCaption().find(L" - Found ") != std::wstring::npos; }, 60s);
    return App.ReadMain();
}

// The details pane as a screen reader finds it: an edit box named Details.
const TWanted DetailsPane{.Class = L"Edit", .Name = L"Details"};

// Whether the pane is shown; a pane that is not there is not.
bool PaneShown(TApp& App) {
    const TElement* Pane = FindIf(App.ReadMain(), DetailsPane);
    return Pane && Pane->Visible();
}

// The demo's main history holds a visit the browser has deleted since: its record is still in the file,
// greyed in the list, told as deleted, and shown whole in the details pane when focused.
TEST(Details, ThePaneShowsTheFocusedRecordAndADeletedOneIsToldAsDeleted) {
    TApp App;
    ASSERT_NE(App.MainWindow(), nullptr);
    const TElements Shown = WaitForReading(App);
    const TClient Tree(Find(Shown, {.Role = ROLE_SYSTEM_OUTLINE}).Window);
    const TClient Pane(Find(Shown, DetailsPane).Window);
    ASSERT_TRUE(Tree && Pane);
    EXPECT_EQ(Pane.Name(), L"Details");
    EXPECT_TRUE(PaneShown(App));

    const long Deleted = Tree.Row(L"http://www.example.com/account/settings");
    ASSERT_NE(Deleted, 0);
    const std::wstring Description = Tree.Description(Deleted);
    EXPECT_EQ(Description.substr(Description.rfind(L", ") + 2), L"State: deleted") << Description;
    Tree.Focus(Deleted);
    std::wstring Text;
    EXPECT_TRUE(WaitUntil(
        [&] { return (Text = Pane.Value()).rfind(L"Address: http://www.example.com/account", 0) == 0; }, 10s))
        << Text;
    for (const wchar_t* Line :
         {L"\r\nStored as: Visited: demo@http://www.example.com/account/settings\r\n",
          L"\r\nState: deleted\r\n", L"\r\nTitle: Account settings\r\n", L"\r\nHits: 3\r\n",
          L"\r\nAccount: demo\r\n", L"\r\nKind of file: main history\r\n", L" (last visit, UTC)\r\n"})
        EXPECT_NE(Text.find(Line), std::wstring::npos)
            << testing::PrintToString(std::wstring(Line)) << " in " << Text;
    Screenshot(L"details-of-a-deleted-record");

    const long Cached = Tree.Row(L"http://search.example.net/favicon.ico");
    ASSERT_NE(Cached, 0);
    EXPECT_EQ(Tree.Description(Cached).find(L"State:"), std::wstring::npos) << Tree.Description(Cached);
    Tree.Focus(Cached);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return (Text = Pane.Value()).find(L"\r\nCache file: favicon[1].ico\r\n") != std::wstring::npos;
        },
        10s))
        << Text;
    EXPECT_NE(Text.find(L"\r\nKind of file: cache\r\n"), std::wstring::npos) << Text;
    EXPECT_NE(Text.find(L" (when the web server last modified the file, UTC)\r\n"), std::wstring::npos)
        << Text;

    // View > Details hides the pane and shows it again.
    for (const bool Visible : {false, true}) {
        App.ChooseMenu(ViewDetails);
        EXPECT_TRUE(WaitUntil([&] { return PaneShown(App) == Visible; }, 10s));
    }
    PostMessageW(App.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(App.WaitForExit(15s), 0u);
}

} // namespace
} // namespace e2e
