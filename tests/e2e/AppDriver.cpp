#include "AppDriver.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include <oleacc.h>

#include "ProgramListing.h"

namespace e2e {

namespace {

// Flags the listing writes after a control's or menu item's text, in this order.
bool ParseFlags(const std::wstring& Flags, TShown& Shown) {
    std::wistringstream In(Flags);
    std::wstring Word;
    bool Any = false;
    while (In >> Word) {
        const size_t Eq = Word.find(L'=');
        if (Eq == std::wstring::npos)
            return false;
        const std::wstring Key = Word.substr(0, Eq), Value = Word.substr(Eq + 1);
        if (Key == L"visible")
            Shown.Visible = Value == L"1";
        else if (Key == L"enabled")
            Shown.Enabled = Value == L"1";
        else if (Key == L"command")
            Shown.Command = static_cast<UINT>(std::stoul(Value));
        else if (Key == L"screen")
            swscanf(Value.c_str(), L"%ld,%ld,%ld,%ld", &Shown.Screen.left, &Shown.Screen.top,
                    &Shown.Screen.right, &Shown.Screen.bottom);
        else if (Key == L"window")
            Shown.Window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::stoull(Value, nullptr, 16)));
        Any = true;
    }
    return Any;
}

// Collects the reply that a form sends back while our request is being handled.
class TReplyWindow {
  public:
    TReplyWindow() {
        WNDCLASSW Class{};
        Class.lpfnWndProc = Proc;
        Class.hInstance = GetModuleHandleW(nullptr);
        Class.lpszClassName = L"OrdanelE2EReply";
        RegisterClassW(&Class);
        FWindow = CreateWindowExW(0, Class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  Class.hInstance, nullptr);
        SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~TReplyWindow() { DestroyWindow(FWindow); }
    HWND Handle() const { return FWindow; }
    std::wstring Reply;
    bool Answered = false;

  private:
    static LRESULT CALLBACK Proc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
        if (Msg == WM_COPYDATA) {
            auto* Self = reinterpret_cast<TReplyWindow*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
            const auto* Data = reinterpret_cast<const COPYDATASTRUCT*>(LParam);
            if (Self && Data->dwData == ListingReplyTag) {
                Self->Reply.assign(static_cast<const wchar_t*>(Data->lpData), Data->cbData / sizeof(wchar_t));
                Self->Answered = true;
                return TRUE;
            }
        }
        return DefWindowProcW(Window, Msg, WParam, LParam);
    }
    HWND FWindow = nullptr;
};

struct TFindWindow {
    DWORD ProcessId;
    const wchar_t* Title;
    const wchar_t* ClassName;
    HWND Found = nullptr;
};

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

TListing ParseListing(const std::wstring& Listing) {
    TListing Result;
    std::wistringstream In(Listing);
    std::wstring Line;
    while (std::getline(In, Line)) {
        const size_t Eq = Line.find(L'=');
        const size_t FlagsAt = Line.rfind(L" visible=");
        if (Eq == std::wstring::npos || FlagsAt == std::wstring::npos || FlagsAt < Eq)
            continue;
        TShown Shown;
        Shown.Text = Line.substr(Eq + 1, FlagsAt - Eq - 1);
        ParseFlags(Line.substr(FlagsAt), Shown);
        Result[Line.substr(0, Eq)] = Shown;
    }
    return Result;
}

TShown Find(const TListing& Listing, const wchar_t* Name) {
    if (auto It = Listing.find(Name); It != Listing.end())
        return It->second;
    ADD_FAILURE() << "the control is not listed: " << testing::PrintToString(std::wstring(Name));
    return {};
}

bool WaitUntil(const std::function<bool()>& Condition, TDuration Timeout) {
    const auto End = std::chrono::steady_clock::now() + Timeout;
    while (!Condition()) {
        if (std::chrono::steady_clock::now() >= End)
            return Condition();
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

std::wstring Environment(const wchar_t* Name) {
    wchar_t Value[32768];
    const DWORD Length = GetEnvironmentVariableW(Name, Value, 32768);
    return Length && Length < 32768 ? std::wstring(Value, Length) : std::wstring();
}

std::wstring BesideDriver(const wchar_t* Name) {
    wchar_t Path[MAX_PATH];
    const DWORD Length = GetModuleFileNameW(nullptr, Path, MAX_PATH);
    std::wstring Folder(Path, Length);
    return Folder.substr(0, Folder.find_last_of(L"\\/") + 1) + Name;
}

TApp::TApp() {
    std::wstring Exe = Environment(L"ORDANEL_EXE");
    std::wstring CommandLine = L"\"" + Exe + L"\"";
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    if (!CreateProcessW(Exe.c_str(), CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &Startup, &FInfo))
        ADD_FAILURE() << "ordanel.exe could not be started from " << testing::PrintToString(Exe);
}

TApp::~TApp() {
    if (FInfo.hProcess) {
        if (WaitForSingleObject(FInfo.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(FInfo.hProcess, 1);
            WaitForSingleObject(FInfo.hProcess, 10000);
        }
        CloseHandle(FInfo.hProcess);
        CloseHandle(FInfo.hThread);
    }
}

HWND TApp::WaitForWindow(const wchar_t* Title, const wchar_t* ClassName, TDuration Timeout) const {
    TFindWindow Find{FInfo.dwProcessId, Title, ClassName};
    WaitUntil(
        [&] {
            EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&Find));
            return Find.Found != nullptr;
        },
        Timeout);
    return Find.Found;
}

HWND TApp::MainWindow() {
    if (!FMain)
        FMain = WaitForWindow(L"Ordanel");
    return FMain;
}

TListing TApp::Read(HWND Form) const {
    TReplyWindow Reply;
    static const UINT Request = RegisterWindowMessageW(ListingRequestName);
    DWORD_PTR Result = 0;
    SendMessageTimeoutW(Form, Request, reinterpret_cast<WPARAM>(Reply.Handle()), 0, SMTO_ABORTIFHUNG, 10000,
                        &Result);
    if (!Reply.Answered)
        return {};
    TListing Listing = ParseListing(Reply.Reply);
    for (auto& [Path, Shown] : Listing) {
        if (!Shown.Window)
            continue;
        const TOutline Outline = ReadOutline(Shown.Window);
        if (Outline.Count < 0)
            continue;
        Shown.Text = L"rows=" + std::to_wstring(Outline.Count);
        for (const std::wstring& Name : Outline.Names)
            Shown.Text += L"|" + Name;
    }
    return Listing;
}

// An assistive tool is a COM client: the objects of another process come through COM.
static void JoinCom() {
    static thread_local const HRESULT Joined = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)Joined;
}

TOutline ReadOutline(HWND Tree, long MaxRows) {
    JoinCom();
    TOutline Outline;
    IAccessible* Client = nullptr;
    if (FAILED(AccessibleObjectFromWindow(Tree, OBJID_CLIENT, __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&Client))) ||
        !Client)
        return Outline;
    VARIANT Self;
    Self.vt = VT_I4;
    Self.lVal = CHILDID_SELF;
    VARIANT Role;
    VariantInit(&Role);
    if (SUCCEEDED(Client->get_accRole(Self, &Role)) && Role.vt == VT_I4 && Role.lVal == ROLE_SYSTEM_OUTLINE &&
        SUCCEEDED(Client->get_accChildCount(&Outline.Count))) {
        for (long Id = 1; Id <= Outline.Count && Id <= MaxRows; ++Id) {
            VARIANT Child;
            Child.vt = VT_I4;
            Child.lVal = Id;
            BSTR Name = nullptr;
            Client->get_accName(Child, &Name);
            Outline.Names.emplace_back(Name ? Name : L"");
            SysFreeString(Name);
            VARIANT State;
            VariantInit(&State);
            Client->get_accState(Child, &State);
            Outline.States.push_back(State.vt == VT_I4 ? State.lVal : 0);
        }
    }
    Client->Release();
    return Outline;
}

std::vector<TAccessibleItem> ReadSimpleChildren(HWND Window) {
    JoinCom();
    std::vector<TAccessibleItem> Items;
    IAccessible* Client = nullptr;
    if (FAILED(AccessibleObjectFromWindow(Window, OBJID_CLIENT, __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&Client))) ||
        !Client)
        return Items;
    long Count = 0;
    Client->get_accChildCount(&Count);
    std::vector<VARIANT> Children(static_cast<size_t>(Count));
    long Got = 0;
    if (Count > 0 && SUCCEEDED(AccessibleChildren(Client, 0, Count, Children.data(), &Got))) {
        for (long i = 0; i < Got; ++i) {
            VARIANT& Child = Children[static_cast<size_t>(i)];
            if (Child.vt != VT_I4) {
                VariantClear(&Child);
                continue;
            }
            TAccessibleItem Item;
            BSTR Name = nullptr;
            Client->get_accName(Child, &Name);
            Item.Name = Name ? Name : L"";
            SysFreeString(Name);
            VARIANT Role;
            VariantInit(&Role);
            Client->get_accRole(Child, &Role);
            Item.Role = Role.vt == VT_I4 ? Role.lVal : 0;
            Items.push_back(Item);
        }
    }
    Client->Release();
    return Items;
}

void TApp::ChooseMenu(const wchar_t* Name) {
    const TShown Item = Find(ReadMain(), Name);
    ASSERT_NE(Item.Command, 0u);
    PostMessageW(MainWindow(), WM_COMMAND, MAKEWPARAM(Item.Command, 0), 0);
}

void TApp::ClickAt(POINT Screen) {
    HWND Window = WindowFromPoint(Screen);
    ASSERT_NE(Window, nullptr);
    POINT Client = Screen;
    ScreenToClient(Window, &Client);
    const LPARAM At = MAKELPARAM(Client.x, Client.y);
    PostMessageW(Window, WM_MOUSEMOVE, 0, At);
    PostMessageW(Window, WM_LBUTTONDOWN, MK_LBUTTON, At);
    PostMessageW(Window, WM_LBUTTONUP, 0, At);
}

void TApp::TypeAt(POINT Screen, const std::wstring& Text) {
    HWND Edit = WindowFromPoint(Screen);
    ASSERT_NE(Edit, nullptr);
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
    for (const DWORD Flag : {Right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN,
                             Right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP}) {
        INPUT In{};
        In.type = INPUT_MOUSE;
        In.mi.dwFlags = Flag;
        Inputs.push_back(In);
    }
    for (auto Key = std::rbegin(Held); Key != std::rend(Held); ++Key)
        Inputs.push_back(KeyInput(*Key, true));
    SendInput(static_cast<UINT>(Inputs.size()), Inputs.data(), sizeof(INPUT));
}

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
    const wchar_t* ValueName = FName.empty() ? nullptr : FName.c_str();
    DWORD Size = 0;
    if (RegQueryValueExW(Handle, ValueName, nullptr, nullptr, nullptr, &Size) == ERROR_SUCCESS) {
        FOld.resize(Size / sizeof(wchar_t) + 1);
        RegQueryValueExW(Handle, ValueName, nullptr, nullptr, reinterpret_cast<BYTE*>(FOld.data()), &Size);
        FOld.resize(wcsnlen(FOld.c_str(), Size / sizeof(wchar_t)));
        FHadOld = true;
    }
    RegSetValueExW(Handle, ValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(Value.c_str()),
                   static_cast<DWORD>((Value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(Handle);
}

TRegistryValue::~TRegistryValue() {
    HKEY Handle = nullptr;
    if (RegOpenKeyExW(FRoot, FKey.c_str(), 0, KEY_WRITE, &Handle) != ERROR_SUCCESS)
        return;
    const wchar_t* ValueName = FName.empty() ? nullptr : FName.c_str();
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
    if (CreateProcessW(L"Z:\\usr\\bin\\import", CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, &Startup, &Info)) {
        WaitForSingleObject(Info.hProcess, 20000);
        CloseHandle(Info.hProcess);
        CloseHandle(Info.hThread);
    }
}

} // namespace e2e
