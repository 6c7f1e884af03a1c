#pragma once
#include <windows.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// Drives a running program from another process, the way a user would: its windows are found by
// title, the rows of its trees are read through their accessibility interface as assistive tools do,
// the rest of what they show through the listing of the program's e2e build (ProgramListing.h), and
// commands go in as window messages.
namespace e2e {

using namespace std::chrono_literals;
using TDuration = std::chrono::milliseconds;

// One line of a form's listing, split into the text and the flags after it. A tree's text is
// "rows=N|first|second..." : the number of rows its outline has and the names of the first 20.
struct TShown {
    std::wstring Text;
    bool Visible = false;
    bool Enabled = false;  // whether the user can use it: it and its parents enabled
    RECT Screen{};         // controls only
    UINT Command = 0;      // menu items only
    HWND Window = nullptr; // controls with a window of their own
};

using TListing = std::map<std::wstring, TShown>;

TListing ParseListing(const std::wstring& Listing);

// The entry of Listing for the control with this path of names (owners first, joined by ".").
// Fails the test when it is not there.
TShown Find(const TListing& Listing, const wchar_t* Name);

// Polls Condition until it holds or Timeout passes; the result of the last poll.
bool WaitUntil(const std::function<bool()>& Condition, TDuration Timeout);

class TApp {
  public:
    // Starts the program (path in ORDANEL_EXE: the e2e build, which answers the listing request).
    TApp();
    ~TApp();
    TApp(const TApp&) = delete;
    TApp& operator=(const TApp&) = delete;

    // A visible top-level window of the program with this title (or window class), null after Timeout.
    HWND WaitForWindow(const wchar_t* Title, const wchar_t* ClassName = nullptr,
                       TDuration Timeout = 20s) const;
    HWND MainWindow();
    // What a form (a top-level window of the program) shows; empty when it does not answer. Trees are
    // read through their accessibility interface.
    TListing Read(HWND Form) const;
    TListing ReadMain() { return Read(MainWindow()); }

    // Chooses a menu item of the main window, found by its name in the listing.
    void ChooseMenu(const wchar_t* Name);
    // A left click at a point of the screen, sent to the window under it.
    static void ClickAt(POINT Screen);
    static POINT Centre(const RECT& Screen) {
        return {Screen.left + Screen.right / 2, Screen.top + Screen.bottom / 2};
    }
    // Types Text into the edit window at a point of the screen, one WM_CHAR per character.
    static void TypeAt(POINT Screen, const std::wstring& Text);
    // Real input, through the system's input queue as a hand gives it, to whichever window it reaches:
    // the pointer moves to a point of the screen and a button goes down and up there (the right one when
    // Right) while the Held keys are down; Keys go down in their order and come up in reverse.
    static void MouseClickAt(POINT Screen, bool Right = false, std::initializer_list<WORD> Held = {});
    static void PressKeys(std::initializer_list<WORD> Keys);

    // Waits for the program to end; its exit code, or STILL_ACTIVE after Timeout.
    DWORD WaitForExit(TDuration Timeout);
    DWORD ProcessId() const { return FInfo.dwProcessId; }

  private:
    PROCESS_INFORMATION FInfo{};
    HWND FMain = nullptr;
};

// The rows of a tree window as an assistive tool reads them through AccessibleObjectFromWindow: the
// names of its outline items, in order. Count is the number of rows (-1 when the window has no outline).
struct TOutline {
    long Count = -1;
    std::vector<std::wstring> Names;
    std::vector<long> States;
};
TOutline ReadOutline(HWND Tree, long MaxRows = 20);

// The simple children of a window's client area as an assistive tool reads them: labels and links.
struct TAccessibleItem {
    std::wstring Name;
    long Role = 0;
};
std::vector<TAccessibleItem> ReadSimpleChildren(HWND Window);

// A file name beside this driver.
std::wstring BesideDriver(const wchar_t* Name);
std::wstring Environment(const wchar_t* Name);

// Sets a registry value for the life of the object and restores what was there.
class TRegistryValue {
  public:
    TRegistryValue(HKEY Root, const wchar_t* Key, const wchar_t* Name, const std::wstring& Value);
    ~TRegistryValue();
    TRegistryValue(const TRegistryValue&) = delete;
    TRegistryValue& operator=(const TRegistryValue&) = delete;

  private:
    HKEY FRoot;
    std::wstring FKey, FName, FOld;
    bool FHadOld = false;
};

// Saves the screen as a PNG named Name in E2E_SCREENSHOT_DIR, when that is set.
void Screenshot(const wchar_t* Name);

} // namespace e2e
