/*
 * Runs the program's message loop and holds what belongs to the whole program, such as its title
 * and main form. Initialize() prepares the thread, then Run() shows the main form and handles
 * messages until FTerminated is set. Each message taken from the queue is offered to the menus'
 * shortcuts, then to the forms as a dialog key, and is translated and dispatched only if neither
 * takes it. ProcessMessages() does the same without waiting, for code that is busy inside a
 * handler.
 */
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "Forms.h"
#include "SysUtils.h"
#include "Thread.h"

namespace forms {

namespace {
TApplication TheApplication;
}

// The address is a constant, so this pointer is set before any constructor runs, but the object
// behind it is usable only once it has been constructed.
TApplication* Application = &TheApplication;

// The title is the program's file name without folder and last extension: "C:\Tools\my.viewer.exe"
// becomes "my.viewer".
TApplication::TApplication() : TComponent(nullptr) {
    wchar_t Path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, Path, MAX_PATH);
    std::wstring Name = Path;
    size_t Slash = Name.find_last_of(L"\\/");
    if (Slash != std::wstring::npos)
        Name.erase(0, Slash + 1);
    size_t Dot = Name.find_last_of(L'.');
    if (Dot != std::wstring::npos)
        Name.erase(Dot);
    FTitle = Name;
}

TApplication::~TApplication() {
    // The components are destroyed here, while this class's own members still exist, and with the
    // flag already set.
    FDestroying = true;
    DestroyComponents();
}

// Call it on the thread that will run the loop: the COM apartment belongs to the calling thread,
// and calls into it arrive through that thread's messages.
void TApplication::Initialize() {
    INITCOMMONCONTROLSEX Controls{sizeof(Controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&Controls);
    InitSynchronizeWindow();
    // Assistive tools in other processes reach the windows' accessible objects through COM, which
    // carries them from this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void TApplication::Run() {
    if (FMainForm)
        FMainForm->Show();
    while (!FTerminated)
        HandleMessage();
}

// The flag stops Run() after the current message, and WM_QUIT wakes a GetMessageW that is waiting.
// A second call posts nothing more.
void TApplication::Terminate() {
    if (FTerminated)
        return;
    FTerminated = true;
    PostQuitMessage(0);
}

bool TApplication::DispatchDialogKeys(MSG& Msg) {
    if (Msg.message != WM_KEYDOWN)
        return false;
    if (Msg.wParam != VK_ESCAPE && Msg.wParam != VK_RETURN && Msg.wParam != VK_TAB)
        return false;
    TWinControl* Control = nullptr;
    // The key may go to a window that has no control of its own, so the nearest parent that has
    // one is taken.
    for (HWND Window = Msg.hwnd; Window && !Control; Window = GetParent(Window))
        Control = TWinControl::FindControl(Window);
    // The innermost form is asked first, then the forms that enclose it, until one handles the
    // key.
    for (TCustomForm* Form = GetParentForm(Control); Form; Form = GetParentForm(Form->Parent()))
        if (Form->HandleDialogKey(static_cast<WORD>(Msg.wParam)))
            return true;
    return false;
}

bool TApplication::DispatchShortCut(MSG& Msg) {
    // WM_SYSKEYDOWN brings the combinations with Alt.
    if (Msg.message != WM_KEYDOWN && Msg.message != WM_SYSKEYDOWN)
        return false;
    const TShortCut Value = ShortCutOfKey(static_cast<WORD>(Msg.wParam));
    // From the focused control outwards, the popup menus of the controls and then the form's own menu;
    // a window without a parent ends the search, so a dialog's keys never reach its owner's menu.
    for (HWND Window = Msg.hwnd; Window; Window = GetParent(Window)) {
        if (TWinControl* Control = TWinControl::FindControl(Window)) {
            if (Control->PopupMenu() && Control->PopupMenu()->IsShortCut(Value))
                return true;
            auto* Form = dynamic_cast<TCustomForm*>(Control);
            if (Form && Form->Menu() && Form->Menu()->IsShortCut(Value))
                return true;
        }
        // For an owned top-level window GetParent returns the owner, so the loop has to stop by
        // itself here.
        if (!(GetWindowLongPtrW(Window, GWL_STYLE) & WS_CHILD))
            break;
    }
    return false;
}

void TApplication::HandleMessage() {
    MSG Msg;
    BOOL Result = GetMessageW(&Msg, nullptr, 0, 0);
    // GetMessageW returns 0 for WM_QUIT and -1 for an error; both end the program's loop, since
    // retrying after an error could spin forever.
    if (Result == 0 || Result == -1) {
        FTerminated = true;
        return;
    }
    if (!DispatchShortCut(Msg) && !DispatchDialogKeys(Msg)) {
        TranslateMessage(&Msg);
        DispatchMessageW(&Msg);
    }
}

bool TApplication::ProcessMessage() {
    MSG Msg;
    if (!PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    // PM_REMOVE has taken WM_QUIT off the queue, so the flag must carry the news to Run(), which
    // would otherwise wait for a message that no longer comes.
    if (Msg.message == WM_QUIT) {
        FTerminated = true;
        return false;
    }
    if (!DispatchShortCut(Msg) && !DispatchDialogKeys(Msg)) {
        TranslateMessage(&Msg);
        DispatchMessageW(&Msg);
    }
    return true;
}

// Handlers run inside this call, so the caller's state may have changed when it returns.
void TApplication::ProcessMessages() {
    while (ProcessMessage()) {
    }
}

void TApplication::ShowException(const std::exception& E) {
    ShowException(Utf8ToWide(E.what()));
}

void TApplication::ShowException(const std::wstring& Message) {
    HWND Owner = ActiveWindowHandle();
    const UINT Flags = MB_OK | MB_ICONSTOP;
    if (ErrorBox)
        ErrorBox(Owner, Message, FTitle, Flags);
    else
        MessageBoxW(Owner, Message.c_str(), FTitle.c_str(), Flags);
}

// GetActiveWindow knows only the calling thread's windows. Without one the main form is the owner,
// and without a main form the result is null.
HWND TApplication::ActiveWindowHandle() const {
    HWND Active = GetActiveWindow();
    if (Active)
        return Active;
    return FMainForm ? FMainForm->WindowHandle() : nullptr;
}

} // namespace forms
