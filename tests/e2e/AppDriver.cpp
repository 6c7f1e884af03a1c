/*
 * Starts a program as a child process, reads its windows through MSAA and works it with window
 * messages and synthetic input, on behalf of GoogleTest tests. A TApp owns the process handles and
 * finds the main window; ReadElements flattens that window's tree into a list of TElement copies,
 * which FindIf, Find and TextAfter search without going back to the program. Such a list is a
 * snapshot, so after an action the window has to be read again. The program acts in its own time,
 * which is why waits for windows, menus and finished readings go through WaitUntil.
 */
#include "AppDriver.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace e2e {

namespace {

// An assistive tool is a COM client: the objects of another process come through COM.
void JoinCom() {
    // The initialiser of a thread_local static runs once per thread, on the first pass, so
    // ClientObject can call this before each fetch at no further cost.
    static thread_local const HRESULT Joined = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)Joined;
}

// unique_ptr calls its deleter for a non-null pointer only, so Release needs no null check here.
struct TReleaser {
    void operator()(IUnknown* Object) const { Object->Release(); }
};
using TAccessible = std::unique_ptr<IAccessible, TReleaser>;

// Gives the caller a reference of its own, released when the TAccessible goes. The pointer is
// empty when the window is gone or yields no object, so callers test it before use.
TAccessible ClientObject(HWND Window) {
    JoinCom();
    IAccessible* Object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(Window, OBJID_CLIENT, __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&Object))))
        Object = nullptr;
    return TAccessible(Object);
}

// A VT_I4 variant owns no memory, so these ids can be passed by value and dropped without
// VariantClear.
VARIANT Id(long Value) {
    VARIANT Child;
    Child.vt = VT_I4;
    Child.lVal = Value;
    return Child;
}

// A text the object tells of a child (its name, value or description); empty when it tells none.
std::wstring TextOf(HRESULT (STDMETHODCALLTYPE IAccessible::*Get)(VARIANT, BSTR*), IAccessible& Object,
                    long Child) {
    // The result code is not looked at: Text starts null, and if the call leaves it so the answer
    // is an empty string. SysFreeString accepts null.
    BSTR Text = nullptr;
    (Object.*Get)(Id(Child), &Text);
    // The length comes from the BSTR's own count, not from a search for the terminator.
    std::wstring Out = Text ? std::wstring(Text, SysStringLen(Text)) : L"";
    SysFreeString(Text);
    return Out;
}

std::wstring NameOf(IAccessible& Object, long Child) {
    return TextOf(&IAccessible::get_accName, Object, Child);
}

long NumberOf(HRESULT (STDMETHODCALLTYPE IAccessible::*Get)(VARIANT, VARIANT*), IAccessible& Object,
              long Child) {
    // Starts as VT_EMPTY, so a call that writes nothing ends as 0 below.
    VARIANT Value;
    VariantInit(&Value);
    (Object.*Get)(Id(Child), &Value);
    // MSAA lets a role or state be a string instead of a number; such an answer counts as 0, and
    // VariantClear then frees the string.
    const long Number = Value.vt == VT_I4 ? Value.lVal : 0;
    VariantClear(&Value);
    return Number;
}

// Name, role, state and place, as the object tells them.
void Describe(IAccessible& Object, long Child, TElement& Element) {
    Element.Name = NameOf(Object, Child);
    Element.Role = NumberOf(&IAccessible::get_accRole, Object, Child);
    Element.State = NumberOf(&IAccessible::get_accState, Object, Child);
    long Left = 0, Top = 0, Width = 0, Height = 0;
    // accLocation tells a corner and a size, while RECT holds edges: 10, 20, 100, 30 becomes {10,
    // 20, 110, 50}. When the call fails, Screen keeps what the caller put there.
    if (SUCCEEDED(Object.accLocation(&Left, &Top, &Width, &Height, Id(Child))))
        Element.Screen = {Left, Top, Left + Width, Top + Height};
}

// Appends the window, then its windowless children, then recurses into its child windows.
// HolderUsable carries the state of the windows above down the tree, so one unavailable ancestor
// makes everything below it unusable.
void ReadWindow(HWND Window, bool HolderUsable, TElements& Out) {
    TElement Self;
    Self.Window = Window;
    wchar_t Class[256] = {};
    GetClassNameW(Window, Class, 256);
    Self.Class = Class;
    // The whole window's rectangle is the fallback; Describe replaces it with the client object's
    // location when there is one.
    GetWindowRect(Window, &Self.Screen);
    const TAccessible Client = ClientObject(Window);
    if (Client)
        Describe(*Client, CHILDID_SELF, Self);
    // Without a client object State stays 0, and the window is then as usable as its holder.
    Self.Usable = HolderUsable && (Self.State & STATE_SYSTEM_UNAVAILABLE) == 0;
    Out.push_back(Self);
    // The simple children of a pane are its labels and links; a list's or a chart's are its items. A
    // client object tells of its child windows first (the system's objects do, and so do the program's):
    // the ids after them are asked whether they stand for an object of their own, the ones before are
    // not, so that no window's object is fetched for nothing.
    long Count = 0, Windows = 0;
    // Direct children alone are counted, since these are what the client object lists first. With
    // 3 child windows and a child count of 5, the loop below asks ids 4 and 5.
    for (HWND Inner = GetWindow(Window, GW_CHILD); Inner; Inner = GetWindow(Inner, GW_HWNDNEXT))
        ++Windows;
    if (Client && Self.Role == ROLE_SYSTEM_CLIENT && SUCCEEDED(Client->get_accChildCount(&Count)))
        for (long Child = Windows + 1; Child <= Count; ++Child) {
            IDispatch* Object = nullptr;
            // S_OK with an object means the child is a full object rather than a simple element.
            // The reference that came with the answer has to be given back before the child is
            // passed over.
            if (Client->get_accChild(Id(Child), &Object) == S_OK && Object) {
                Object->Release();
                continue;
            }
            TElement Item;
            Item.Window = Window;
            Item.Child = Child;
            Describe(*Client, Child, Item);
            Item.Usable = Self.Usable && (Item.State & STATE_SYSTEM_UNAVAILABLE) == 0;
            Out.push_back(Item);
        }
    // The recursion comes after the labels are appended, which keeps a window's labels next to
    // each other in the list; TextAfter relies on that.
    for (HWND Inner = GetWindow(Window, GW_CHILD); Inner; Inner = GetWindow(Inner, GW_HWNDNEXT))
        ReadWindow(Inner, Self.Usable, Out);
}

// Carries the search into MatchWindow and the result out. A null Title or ClassName is not tested.
struct TFindWindow {
    DWORD ProcessId;
    const wchar_t* Title;
    const wchar_t* ClassName;
    HWND Found = nullptr;
};

// Called by EnumWindows for each top-level window: TRUE goes on to the next, FALSE ends the walk
// with Found set, so the first match wins.
BOOL CALLBACK MatchWindow(HWND Window, LPARAM Param) {
    auto& Find = *reinterpret_cast<TFindWindow*>(Param);
    DWORD Owner = 0;
    GetWindowThreadProcessId(Window, &Owner);
    if (Owner != Find.ProcessId || !IsWindowVisible(Window))
        return TRUE;
    wchar_t Text[256] = {};
    if (Find.Title) {
        GetWindowTextW(Window, Text, 256);
        if (wcscmp(Text, Find.Title) != 0)
            return TRUE;
    }
    if (Find.ClassName) {
        GetClassNameW(Window, Text, 256);
        if (wcscmp(Text, Find.ClassName) != 0)
            return TRUE;
    }
    Find.Found = Window;
    return FALSE;
}

} // namespace

// rfind with position 0 can match at the start alone, which makes it a prefix test that does not
// scan the rest of the name. Role 0 stands for unset, so an element without a role cannot be asked
// for by role.
bool TWanted::Matches(const TElement& Element) const {
    return (!Class || Element.Class == Class) && (!Name || Element.Name == Name) &&
           (!NameStart || Element.Name.rfind(NameStart, 0) == 0) && (!Role || Element.Role == Role);
}

// A window that no longer exists gives an empty list. Top is read as if its holder were usable:
// nothing above it is asked.
TElements ReadElements(HWND Top) {
    TElements Elements;
    if (IsWindow(Top))
        ReadWindow(Top, true, Elements);
    return Elements;
}

// Looks at all descendants of Top but not at Top itself. Class and Name must both be given, as
// they are compared without a null check.
HWND FindWindowIn(HWND Top, const wchar_t* Class, const wchar_t* Name) {
    struct TSearch {
        const wchar_t* Class;
        const wchar_t* Name;
        HWND Found = nullptr;
    } Search{Class, Name};
    EnumChildWindows(
        Top,
        [](HWND Window, LPARAM Param) -> BOOL {
            auto& Search = *reinterpret_cast<TSearch*>(Param);
            wchar_t Class[256] = {};
            GetClassNameW(Window, Class, 256);
            // The class is known to the system, but an accessible object has to be answered for by
            // the window's own thread. Testing the class first keeps that slower question to the
            // few windows that qualify.
            if (wcscmp(Class, Search.Class) != 0)
                return TRUE;
            const TAccessible Client = ClientObject(Window);
            if (!Client || NameOf(*Client, CHILDID_SELF) != Search.Name)
                return TRUE;
            Search.Found = Window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&Search));
    return Search.Found;
}

// Climbs from the window to its top-level window. Stricter than ReadWindow: a window on the way
// that gives no client object counts as unusable.
bool Usable(HWND Window) {
    for (HWND At = Window; At; At = GetAncestor(At, GA_PARENT)) {
        const TAccessible Client = ClientObject(At);
        if (!Client ||
            (NumberOf(&IAccessible::get_accState, *Client, CHILDID_SELF) & STATE_SYSTEM_UNAVAILABLE))
            return false;
        // The parent of a top-level window is the desktop, so the climb ends at the root, after
        // the root itself has been asked.
        if (At == GetAncestor(Window, GA_ROOT))
            break;
    }
    return true;
}

// The pointer leads into Elements and holds only as long as that vector lives and is not changed;
// Find returns a copy, so it can be given a temporary list.
const TElement* FindIf(const TElements& Elements, const TWanted& Wanted) {
    for (const TElement& Element : Elements)
        if (Wanted.Matches(Element))
            return &Element;
    return nullptr;
}

TElement Find(const TElements& Elements, const TWanted& Wanted) {
    if (const TElement* Found = FindIf(Elements, Wanted))
        return *Found;
    const auto Text = [](const wchar_t* Value) {
        return testing::PrintToString(std::wstring(Value ? Value : L""));
    };
    // ADD_FAILURE does not stop the test: the caller goes on with an element whose Window is null.
    ADD_FAILURE() << "nothing is told of with class " << Text(Wanted.Class) << ", name " << Text(Wanted.Name)
                  << ", name beginning " << Text(Wanted.NameStart) << ", role " << Wanted.Role;
    return {};
}

// Looks at neighbours in the list: a windowless "Items Found:" followed by a windowless static
// text "12" of the same window gives "12". A label of that name without such a neighbour is passed
// over and the search goes on.
std::wstring TextAfter(const TElements& Elements, const wchar_t* Label) {
    // Written as i + 1 < size because size() - 1 would wrap round on an empty list.
    for (size_t i = 0; i + 1 < Elements.size(); ++i)
        if (Elements[i].Child != CHILDID_SELF && Elements[i].Name == Label &&
            Elements[i + 1].Window == Elements[i].Window && Elements[i + 1].Child != CHILDID_SELF &&
            Elements[i + 1].Role == ROLE_SYSTEM_STATICTEXT)
            return Elements[i + 1].Name;
    return L"";
}

bool WaitUntil(const std::function<bool()>& Condition, TDuration Timeout) {
    const auto End = std::chrono::steady_clock::now() + Timeout;
    while (!Condition()) {
        // Once the time is up the condition is asked a last time, so a change during the last
        // sleep still counts. Even a zero Timeout therefore polls before giving up. The time
        // Condition itself takes is not cut short.
        if (std::chrono::steady_clock::now() >= End)
            return Condition();
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// After F10 has taken the menu bar on File: File has no access key, so Down opens it on Advanced and
// Right opens Advanced on its first item. Help has none either, nor has About: Right moves from File over
// View to Help (Left would go to the window's system menu), Down opens it, and Up goes round from its
// first item to its last, About.
const TMenuCommand BrowseCustomFolder{"File > Advanced > Browse Custom index.dat folder",
                                      {VK_DOWN, VK_RIGHT, 'B'}};
const TMenuCommand SearchAFile{"File > Advanced > Search a file for records...", {VK_DOWN, VK_RIGHT, 'S'}};
const TMenuCommand ReadAFolder{"File > Advanced > Read a folder...", {VK_DOWN, VK_RIGHT, 'R'}};
// View has an access key, so from the menu bar V opens it directly and no arrows are needed. A
// capital letter's character code is also its virtual-key code.
const TMenuCommand ViewDetails{"View > Details", {'V', 'D'}};
const TMenuCommand ViewActivity{"View > Activity", {'V', 'A'}};
const TMenuCommand HelpAbout{"Help > About", {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_UP, VK_RETURN}};

// The file name box: a combo box in the Explorer-style dialog, an edit in the old one.
void ChooseInOpenDialog(HWND Dialog, const std::wstring& Path) {
    // SetDlgItemTextW fails when the dialog has no control of that id, which is how the kind of
    // dialog is told.
    if (!SetDlgItemTextW(Dialog, 1148, Path.c_str()))
        SetDlgItemTextW(Dialog, 1152, Path.c_str());
    // Posted, not sent: the call returns at once instead of waiting until the dialog has dealt
    // with the button.
    PostMessageW(Dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Counts the marks in the caption: "a - Found 3, b - Found 5" gives 2, and an empty caption 0.
size_t ReadingsShown(TApp& App) {
    const std::wstring Caption = App.ResultsCaption();
    size_t Count = 0;
    for (size_t At = Caption.find(L" - Found "); At != std::wstring::npos;
         At = Caption.find(L" - Found ", At + 1))
        ++Count;
    return Count;
}

// Running out of time records no failure here; the elements are read either way, and the caller's
// own checks have to tell. More readings than Count also end the wait.
TElements WaitForReadings(TApp& App, size_t Count, TDuration Timeout) {
    WaitUntil([&] { return ReadingsShown(App) >= Count; }, Timeout);
    return App.ReadMain();
}

void CloseAndExpectCleanExit(TApp& App) {
    PostMessageW(App.MainWindow(), WM_CLOSE, 0, 0);
    // A program that has not ended in time gives STILL_ACTIVE, which is not 0, so hanging fails
    // the expectation just as a bad exit code does.
    EXPECT_EQ(App.WaitForExit(15s), 0u);
}

// The system's folder dialog has a box for the folder's name of its own: the first edit window in it.
void ChooseInFolderDialog(HWND Dialog, const std::wstring& Path) {
    HWND Edit = nullptr;
    EnumChildWindows(
        Dialog,
        [](HWND Window, LPARAM Found) -> BOOL {
            wchar_t Class[16] = {};
            GetClassNameW(Window, Class, 16);
            // Window class names are not case-sensitive. A longer name is cut to 15 characters by
            // the buffer and still cannot equal "Edit".
            if (_wcsicmp(Class, L"Edit") != 0)
                return TRUE;
            *reinterpret_cast<HWND*>(Found) = Window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&Edit));
    if (!Edit) {
        ADD_FAILURE() << "the folder dialog has no name box";
        return;
    }
    // Sent, so that the path is in the box before the button's message is posted. The system
    // copies the text of WM_SETTEXT across processes, so a pointer of this process will do.
    SendMessageW(Edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Path.c_str()));
    PostMessageW(Dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

std::wstring Environment(const wchar_t* Name) {
    wchar_t Value[32768];
    const DWORD Length = GetEnvironmentVariableW(Name, Value, 32768);
    // The call gives 0 for an unset variable and, when the buffer is too small, the size needed; a
    // smaller number is the length without the terminator. Unset and empty look the same to
    // callers.
    return Length && Length < 32768 ? std::wstring(Value, Length) : std::wstring();
}

std::wstring BesideDriver(const wchar_t* Name) {
    wchar_t Path[MAX_PATH];
    const DWORD Length = GetModuleFileNameW(nullptr, Path, MAX_PATH);
    std::wstring Folder(Path, Length);
    // The cut keeps the separator: C:\t\driver.exe and a.dat give C:\t\a.dat. With no separator,
    // npos + 1 wraps to 0 and Name alone is left.
    return Folder.substr(0, Folder.find_last_of(L"\\/") + 1) + Name;
}

TApp::TApp() {
    std::wstring Exe = Environment(L"ORDANEL_EXE");
    // The quotes keep a path with spaces together as the first argument. CreateProcessW may write
    // into the command line, hence a string of its own passed through data().
    std::wstring CommandLine = L"\"" + Exe + L"\"";
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    // On failure FInfo stays zeroed, and the destructor then has nothing to end or close.
    if (!CreateProcessW(Exe.c_str(), CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &Startup, &FInfo))
        ADD_FAILURE() << "ordanel.exe could not be started from " << testing::PrintToString(Exe);
}

TApp::~TApp() {
    if (FInfo.hProcess) {
        // A wait of 0 merely asks whether the process is still running.
        if (WaitForSingleObject(FInfo.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(FInfo.hProcess, 1);
            // TerminateProcess returns before the process is gone; waiting keeps its windows and
            // files from lingering into the next test.
            WaitForSingleObject(FInfo.hProcess, 10000);
        }
        CloseHandle(FInfo.hProcess);
        CloseHandle(FInfo.hThread);
    }
}

HWND TApp::WaitForWindow(const wchar_t* Title, const wchar_t* ClassName, TDuration Timeout) const {
    // The process id keeps windows of other programs, or of another instance with the same title,
    // out of the search.
    TFindWindow Find{FInfo.dwProcessId, Title, ClassName};
    WaitUntil(
        [&] {
            EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&Find));
            return Find.Found != nullptr;
        },
        Timeout);
    return Find.Found;
}

// The handle is kept once found. While it is not, each call waits again for up to the default 20
// seconds.
HWND TApp::MainWindow() {
    if (!FMain)
        FMain = WaitForWindow(L"Ordanel");
    return FMain;
}

std::wstring TApp::ResultsCaption() {
    std::wstring Caption;
    EnumChildWindows(
        MainWindow(),
        [](HWND Window, LPARAM Param) -> BOOL {
            wchar_t Text[512] = {};
            GetClassNameW(Window, Text, 512);
            if (wcscmp(Text, L"OrdanelForms.Form") != 0)
                return TRUE;
            // For a window of another process this reads the caption the system holds, without
            // asking the window, so a busy program does not hold it up. Text held the class name
            // until here.
            GetWindowTextW(Window, Text, 512);
            *reinterpret_cast<std::wstring*>(Param) = Text;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&Caption));
    return Caption;
}

// release() hands the reference over to FObject, and the destructor gives it back. Callers test
// the object as a bool first, because the methods use FObject without a check.
TClient::TClient(HWND Window) : FObject(ClientObject(Window).release()) {}

TClient::~TClient() {
    if (FObject)
        FObject->Release();
}

long TClient::Role(long Child) const {
    return NumberOf(&IAccessible::get_accRole, *FObject, Child);
}

long TClient::Count() const {
    long Count = 0;
    FObject->get_accChildCount(&Count);
    return Count;
}

std::wstring TClient::Name(long Child) const {
    return NameOf(*FObject, Child);
}

std::wstring TClient::Value(long Child) const {
    return TextOf(&IAccessible::get_accValue, *FObject, Child);
}

std::wstring TClient::Description(long Child) const {
    return TextOf(&IAccessible::get_accDescription, *FObject, Child);
}

long TClient::Focus() const {
    VARIANT Focus;
    VariantInit(&Focus);
    FObject->get_accFocus(&Focus);
    // Id 0 means the object itself has the focus, so "none" has to be -1. An answer that is no
    // number, such as a child's own object, also gives -1, and VariantClear releases it.
    const long Child = Focus.vt == VT_I4 ? Focus.lVal : -1;
    VariantClear(&Focus);
    return Child;
}

// Child ids start at 1, which leaves 0 free for "not found". Names are asked one by one from the
// other process until one fits.
long TClient::ChildNamed(const std::wstring& Wanted) const {
    const long Children = Count();
    for (long Child = 1; Child <= Children; ++Child)
        if (Name(Child) == Wanted)
            return Child;
    return 0;
}

HRESULT TClient::DoDefaultAction(long Child) const {
    return FObject->accDoDefaultAction(Id(Child));
}

HRESULT TClient::Select(long Child, long Flags) const {
    // accSelect takes the flags before the child, the other way round from this method.
    return FObject->accSelect(Flags, Id(Child));
}

TOutline ReadOutline(HWND Tree, long MaxRows) {
    TOutline Outline;
    const TAccessible Client = ClientObject(Tree);
    // The role is tested before the count is asked for, so a window that is no outline keeps Count
    // at -1.
    if (!Client || NumberOf(&IAccessible::get_accRole, *Client, CHILDID_SELF) != ROLE_SYSTEM_OUTLINE ||
        FAILED(Client->get_accChildCount(&Outline.Count)))
        return Outline;
    // MaxRows limits the rows read, not Count: a tree of 50 rows read with 20 gives Count 50 and
    // 20 names.
    for (long Row = 1; Row <= Outline.Count && Row <= MaxRows; ++Row) {
        Outline.Names.push_back(NameOf(*Client, Row));
        Outline.States.push_back(NumberOf(&IAccessible::get_accState, *Client, Row));
    }
    return Outline;
}

namespace {

// Whether the thread that runs the window tracks a menu: keys go to the menu then.
bool InMenu(HWND Window) {
    GUITHREADINFO Info{};
    // The call fails unless cbSize is set; InMenu would then answer false.
    Info.cbSize = sizeof Info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(Window, nullptr), &Info) &&
           (Info.flags & GUI_INMENUMODE) != 0;
}

// The menus the window's thread shows open: a key that opens or closes one changes them.
std::vector<HWND> OpenMenus(HWND Window) {
    std::vector<HWND> Menus;
    EnumThreadWindows(
        GetWindowThreadProcessId(Window, nullptr),
        [](HWND Menu, LPARAM Param) -> BOOL {
            wchar_t Class[16] = {};
            GetClassNameW(Menu, Class, 16);
            // #32768 is the system's window class for popup menus; the menu bar is no window of
            // its own and does not appear here.
            if (IsWindowVisible(Menu) && wcscmp(Class, L"#32768") == 0)
                reinterpret_cast<std::vector<HWND>*>(Param)->push_back(Menu);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&Menus));
    return Menus;
}

} // namespace

void TApp::ChooseMenu(const TMenuCommand& Command) {
    HWND Main = MainWindow();
    // The pointer goes out of the way: over the menu bar it would choose the item it rests on.
    SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
    SetForegroundWindow(Main);
    if (!WaitUntil([&] { return GetForegroundWindow() == Main; }, 5s))
        ADD_FAILURE() << "the main window is not in front for " << Command.Path;
    WaitForInputIdle(FInfo.hProcess, 10000);
    // A window that has just come to the front can lose a menu it opens while the focus settles: the
    // keys then start again from F10. One key at a time, each opening what the next works in.
    for (int Attempt = 0; Attempt < 3; ++Attempt) {
        PressKeys({VK_F10});
        // An F10 that is not taken uses up one of the three attempts.
        if (!WaitUntil([&] { return InMenu(Main); }, 5s))
            continue;
        size_t Pressed = 0;
        // For "Search a file", Down brings one open menu, Right a second, and S leaves the menu.
        // If the menu closes early, Pressed falls short of the number of keys and the attempt does
        // not count.
        for (; Pressed < Command.Keys.size() && InMenu(Main); ++Pressed) {
            // Taken before the key goes in, or a menu that opens quickly would already be in it
            // and no change would be seen.
            const std::vector<HWND> Before = OpenMenus(Main);
            PressKeys({Command.Keys[Pressed]});
            // A key that opens a menu, or chooses a command, is taken once that shows. One that only moves
            // the highlight shows another process nothing: it is given as long as the others at most.
            WaitUntil([&] { return !InMenu(Main) || OpenMenus(Main) != Before; }, 300ms);
        }
        // Both are needed: all keys given, and the menu left, which shows that the last key chose
        // something.
        if (Pressed == Command.Keys.size() && WaitUntil([&] { return !InMenu(Main); }, 5s))
            return;
        PressKeys({VK_ESCAPE});
        WaitUntil([&] { return !InMenu(Main); }, 2s);
    }
    ADD_FAILURE() << "the menu did not take the keys for " << Command.Path;
}

// Posts to the window under the point and leaves the real pointer where it is, unlike
// MouseClickAt. ASSERT_NE returns from this method alone; the calling test runs on.
void TApp::ClickAt(POINT Screen) {
    HWND Window = WindowFromPoint(Screen);
    ASSERT_NE(Window, nullptr);
    POINT Client = Screen;
    // Mouse button messages carry positions relative to the client area, not to the screen.
    ScreenToClient(Window, &Client);
    const LPARAM At = MAKELPARAM(Client.x, Client.y);
    PostMessageW(Window, WM_MOUSEMOVE, 0, At);
    PostMessageW(Window, WM_LBUTTONDOWN, MK_LBUTTON, At);
    PostMessageW(Window, WM_LBUTTONUP, 0, At);
}

void TApp::TypeInto(HWND Edit, const std::wstring& Text) {
    ASSERT_NE(Edit, nullptr);
    // Sent one at a time, so each character is handled before the next. The text goes to Edit
    // whether or not it has the focus; the 1 is the repeat count.
    for (wchar_t c : Text)
        SendMessageW(Edit, WM_CHAR, c, 1);
}

namespace {

INPUT KeyInput(WORD Key, bool Up) {
    INPUT In{};
    In.type = INPUT_KEYBOARD;
    In.ki.wVk = Key;
    In.ki.dwFlags = Up ? KEYEVENTF_KEYUP : 0;
    return In;
}

} // namespace

void TApp::MouseClickAt(POINT Screen, bool Right, std::initializer_list<WORD> Held) {
    SetCursorPos(Screen.x, Screen.y);
    std::vector<INPUT> Inputs;
    for (WORD Key : Held)
        Inputs.push_back(KeyInput(Key, false));
    // The button events carry no position and act where SetCursorPos has put the pointer. Held
    // {VK_CONTROL, VK_SHIFT} gives Ctrl down, Shift down, button down, button up, Shift up, Ctrl
    // up.
    for (const DWORD Flag : {Right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN,
                             Right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP}) {
        INPUT In{};
        In.type = INPUT_MOUSE;
        In.mi.dwFlags = Flag;
        Inputs.push_back(In);
    }
    for (auto Key = std::rbegin(Held); Key != std::rend(Held); ++Key)
        Inputs.push_back(KeyInput(*Key, true));
    // One call for the whole batch: the system lets no other input in between the events.
    SendInput(static_cast<UINT>(Inputs.size()), Inputs.data(), sizeof(INPUT));
}

void TApp::MouseDrag(POINT From, POINT To) {
    const auto Send = [](DWORD Flags, POINT At) {
        INPUT In{};
        In.type = INPUT_MOUSE;
        In.mi.dwFlags = Flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        // Absolute input runs from 0 to 65535 across the primary screen, whatever its size. On a
        // width of 1920, pixel 0 gives 0, pixel 960 gives 32785 and pixel 1919 gives 65535.
        In.mi.dx = MulDiv(At.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        In.mi.dy = MulDiv(At.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
        SendInput(1, &In, sizeof In);
        // Moves still waiting in the queue are merged into one; the pause gives the window time to
        // see them as separate steps.
        std::this_thread::sleep_for(50ms);
    };
    Send(0, From);
    Send(MOUSEEVENTF_LEFTDOWN, From);
    constexpr int Steps = 5;
    // Multiplying before dividing keeps the whole-number steps even and ends exactly on To: from
    // 100 to 160 the stops are 112, 124, 136, 148 and 160.
    for (int i = 1; i <= Steps; ++i)
        Send(0, {From.x + (To.x - From.x) * i / Steps, From.y + (To.y - From.y) * i / Steps});
    Send(MOUSEEVENTF_LEFTUP, To);
}

// The keys are all down together before the first comes up, so {VK_CONTROL, 'A'} is a chord. Keys
// to be taken one after another need a call each, as in ChooseMenu.
void TApp::PressKeys(std::initializer_list<WORD> Keys) {
    std::vector<INPUT> Inputs;
    for (WORD Key : Keys)
        Inputs.push_back(KeyInput(Key, false));
    for (auto Key = std::rbegin(Keys); Key != std::rend(Keys); ++Key)
        Inputs.push_back(KeyInput(*Key, true));
    SendInput(static_cast<UINT>(Inputs.size()), Inputs.data(), sizeof(INPUT));
}

DWORD TApp::WaitForExit(TDuration Timeout) {
    if (WaitForSingleObject(FInfo.hProcess, static_cast<DWORD>(Timeout.count())) != WAIT_OBJECT_0)
        return STILL_ACTIVE;
    DWORD Code = STILL_ACTIVE;
    GetExitCodeProcess(FInfo.hProcess, &Code);
    return Code;
}

TRegistryValue::TRegistryValue(HKEY Root, const wchar_t* Key, const wchar_t* Name, const std::wstring& Value)
    : FRoot(Root), FKey(Key), FName(Name ? Name : L"") {
    HKEY Handle = nullptr;
    if (RegCreateKeyExW(Root, Key, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &Handle, nullptr) !=
        ERROR_SUCCESS) {
        ADD_FAILURE() << "registry key not writable";
        return;
    }
    // A null name addresses the key's default value; FName holds it as an empty string.
    const wchar_t* ValueName = FName.empty() ? nullptr : FName.c_str();
    DWORD Size = 0;
    if (RegQueryValueExW(Handle, ValueName, nullptr, nullptr, nullptr, &Size) == ERROR_SUCCESS) {
        // Size counts bytes, and stored text may lack its terminator, so one character is added.
        // "ab" stored with its terminator has Size 6: resized to 4, then cut to 2 at the first
        // null.
        FOld.resize(Size / sizeof(wchar_t) + 1);
        RegQueryValueExW(Handle, ValueName, nullptr, nullptr, reinterpret_cast<BYTE*>(FOld.data()), &Size);
        FOld.resize(wcsnlen(FOld.c_str(), Size / sizeof(wchar_t)));
        FHadOld = true;
    }
    // The size is in bytes and includes the terminator: "abc" takes 8.
    RegSetValueExW(Handle, ValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(Value.c_str()),
                   static_cast<DWORD>((Value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(Handle);
}

TRegistryValue::~TRegistryValue() {
    HKEY Handle = nullptr;
    if (RegOpenKeyExW(FRoot, FKey.c_str(), 0, KEY_WRITE, &Handle) != ERROR_SUCCESS)
        return;
    const wchar_t* ValueName = FName.empty() ? nullptr : FName.c_str();
    // FHadOld tells an old value that was empty, which is written back, from no value at all,
    // which is deleted again.
    if (FHadOld)
        RegSetValueExW(Handle, ValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(FOld.c_str()),
                       static_cast<DWORD>((FOld.size() + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(Handle, ValueName);
    RegCloseKey(Handle);
}

void Screenshot(const wchar_t* Name) {
    const std::wstring Folder = Environment(L"E2E_SCREENSHOT_DIR");
    if (Folder.empty())
        return;
    // Wine hands what the windows painted to the X server a little later.
    Sleep(2000);
    // Wine starts a Unix program given by its Unix path; it shoots the X screen the windows are on.
    std::wstring CommandLine = L"import -window root \"" + Folder + L"/" + Name + L".png\"";
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Info{};
    // Wine maps Z: to the Unix root by default. Where the program cannot be started, no picture is
    // taken and the test is not failed for it.
    if (CreateProcessW(L"Z:\\usr\\bin\\import", CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, &Startup, &Info)) {
        // Waits until the picture is taken, for 20 seconds at most, so that the test does not
        // change the screen meanwhile.
        WaitForSingleObject(Info.hProcess, 20000);
        CloseHandle(Info.hProcess);
        CloseHandle(Info.hThread);
    }
}

} // namespace e2e
