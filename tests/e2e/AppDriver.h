#pragma once
#include <windows.h>

#include <oleacc.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// Drives the shipped program from another process, the way a screen reader or a UI-automation tool
// does: its windows are found by class and caption, what they show is read through their accessibility
// objects (MSAA), its menus are worked from the keyboard, and the rest goes in as the system's input or
// window messages. It knows nothing of the program's inside.
namespace e2e {

using namespace std::chrono_literals;
using TDuration = std::chrono::milliseconds;

// One thing an assistive tool is told of: a window, or an element without a window of its own (a label,
// a link) among the children of the window that paints it.
struct TElement {
    HWND Window = nullptr;     // its own window, or the window whose client area holds it
    long Child = CHILDID_SELF; // a windowless element's id among that window's children
    std::wstring Class;        // a window's class; empty for a windowless element
    std::wstring Name;
    long Role = 0;
    long State = 0;
    RECT Screen{};       // where it lies on the screen
    bool Usable = false; // neither it nor a window that holds it is unavailable
    bool Visible() const { return (State & STATE_SYSTEM_INVISIBLE) == 0; }
};
using TElements = std::vector<TElement>;

// What an element is looked for by; an unset field matches anything.
struct TWanted {
    const wchar_t* Class = nullptr;     // a window of this class
    const wchar_t* Name = nullptr;      // this name exactly
    const wchar_t* NameStart = nullptr; // a name that begins so
    long Role = 0;
    bool Matches(const TElement& Element) const;
};

// A window and everything under it, in the order an assistive tool walks them: each window, then the
// labels and links its client area holds (the items of lists and charts are left to their own
// readers), then its child windows.
TElements ReadElements(HWND Top);

// The first window of this class under Top that an assistive tool knows by this name, or null. Only the
// windows of the class are asked: it serves while the program is busy.
HWND FindWindowIn(HWND Top, const wchar_t* Class, const wchar_t* Name);
// Whether the user can use a window: neither it nor a window that holds it is unavailable.
bool Usable(HWND Window);

// The first element Wanted matches, or null.
const TElement* FindIf(const TElements& Elements, const TWanted& Wanted);
// The first element Wanted matches; fails the test, and gives an empty element, when there is none.
TElement Find(const TElements& Elements, const TWanted& Wanted);
// The name of the static text that follows the label of this name in the same window ("Items Found:"
// and its count); empty when there is none.
std::wstring TextAfter(const TElements& Elements, const wchar_t* Label);

// Polls Condition until it holds or Timeout passes; the result of the last poll.
bool WaitUntil(const std::function<bool()>& Condition, TDuration Timeout);

// A command of the main window's menu and the keys that choose it once F10 has taken the menu bar, as a
// user without a mouse does: letters are the items' access keys, arrows move where an item has none.
struct TMenuCommand {
    const char* Path;
    std::vector<WORD> Keys;
};
extern const TMenuCommand BrowseCustomFolder; // File > Advanced > Browse Custom index.dat folder
extern const TMenuCommand SearchAFile;        // File > Advanced > Search a file for records...
extern const TMenuCommand ReadAFolder;        // File > Advanced > Read a folder...
extern const TMenuCommand ViewDetails;        // View > Details
extern const TMenuCommand ViewActivity;       // View > Activity
extern const TMenuCommand HelpAbout;          // Help > About

class TApp {
  public:
    // Starts the program (path in ORDANEL_EXE: the shipped ordanel.exe).
    TApp();
    ~TApp();
    TApp(const TApp&) = delete;
    TApp& operator=(const TApp&) = delete;

    // A visible top-level window of the program with this title (or window class), null after Timeout.
    HWND WaitForWindow(const wchar_t* Title, const wchar_t* ClassName = nullptr,
                       TDuration Timeout = 20s) const;
    HWND MainWindow();
    TElements ReadMain() { return ReadElements(MainWindow()); }
    // The caption of the results window, the form the main window holds once index.dat files can be
    // read; empty while there is none.
    std::wstring ResultsCaption();

    // Brings the main window to the front and chooses the command from the keyboard; fails the test when
    // the menu does not take the keys.
    void ChooseMenu(const TMenuCommand& Command);
    // A left click at a point of the screen, sent to the window under it.
    static void ClickAt(POINT Screen);
    static POINT Centre(const RECT& Screen) {
        return {(Screen.left + Screen.right) / 2, (Screen.top + Screen.bottom) / 2};
    }
    // Types Text into an edit window, one WM_CHAR per character.
    static void TypeInto(HWND Edit, const std::wstring& Text);
    // Real input, through the system's input queue as a hand gives it, to whichever window it reaches:
    // the pointer moves to a point of the screen and a button goes down and up there (the right one when
    // Right) while the Held keys are down; Keys go down in their order and come up in reverse.
    static void MouseClickAt(POINT Screen, bool Right = false, std::initializer_list<WORD> Held = {});
    static void PressKeys(std::initializer_list<WORD> Keys);
    // The left button goes down at From, the pointer moves to To in a few steps, and the button comes up.
    static void MouseDrag(POINT From, POINT To);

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

// A window's client object as an assistive tool in another process gets it, and what it tells of itself
// (CHILDID_SELF) and of its children, by their ids.
class TClient {
  public:
    explicit TClient(HWND Window);
    ~TClient();
    TClient(const TClient&) = delete;
    TClient& operator=(const TClient&) = delete;

    explicit operator bool() const { return FObject != nullptr; }
    long Role(long Child = CHILDID_SELF) const;
    long Count() const;
    std::wstring Name(long Child = CHILDID_SELF) const;
    std::wstring Value(long Child = CHILDID_SELF) const;
    std::wstring Description(long Child = CHILDID_SELF) const;
    // The child that has the focus; -1 when none does.
    long Focus() const;
    // The first child of this name; 0 when there is none.
    long ChildNamed(const std::wstring& Wanted) const;
    HRESULT DoDefaultAction(long Child) const;
    // Moves the focus (and, with SELFLAG_TAKESELECTION, the selection) to a child, as a screen reader's
    // cursor does.
    HRESULT Select(long Child, long Flags) const;

  private:
    IAccessible* FObject = nullptr;
};

// How many readings have finished, as the results window's caption tells them (" - Found " each).
size_t ReadingsShown(TApp& App);
// Waits until Count readings have finished; what the main window shows then.
TElements WaitForReadings(TApp& App, size_t Count, TDuration Timeout = 60s);
// Closes the main window and expects the program to end cleanly.
void CloseAndExpectCleanExit(TApp& App);

// Types Path into an open dialog's file name box and presses Open.
void ChooseInOpenDialog(HWND Dialog, const std::wstring& Path);
// Types a folder's Path into the folder dialog's name box and presses its button.
void ChooseInFolderDialog(HWND Dialog, const std::wstring& Path);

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
