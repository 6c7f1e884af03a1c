/*
 * Ties a control to a system window and routes that window's messages through the control.
 * CreateHandle makes the window and stores the control as a window property; ControlWindowProc
 * looks it up and calls WndProc, which acts itself, sends a notification back to the child it came
 * from, or falls through to DefaultHandler. Controls without a window depend on their parent to
 * paint them, find them under the mouse and show their hints. A window can be destroyed and made
 * again, so caption and bounds are also kept in fields. Changes of bounds lead to Realign, which
 * lays out the children.
 */
#include <windows.h>

#include <windowsx.h>

#include <commctrl.h>

#include <algorithm>
#include <set>

#include "Controls.h"
#include "ControlsAccessible.h"
#include "Forms.h"
#include "SysUtils.h"

namespace forms {

// A negative value from GetKeyState means the key is down. The state is that of the message being
// processed, not of the keyboard at this instant, so it fits the key event it is reported with.
TShiftState KeyShiftState() {
    TShiftState Shift = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        Shift |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        Shift |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        Shift |= ssAlt;
    return Shift;
}

namespace {

const wchar_t* const ControlProperty = L"OrdanelForms.Control";
// The next id for a child window. A control keeps the id it first gets, also when its window is
// made again.
int NextControlId = 100;

TShiftState ShiftFromKeys(WPARAM Keys) {
    TShiftState Shift = 0;
    if (Keys & MK_SHIFT)
        Shift |= ssShift;
    if (Keys & MK_CONTROL)
        Shift |= ssCtrl;
    if (Keys & MK_LBUTTON)
        Shift |= ssLeft;
    if (Keys & MK_RBUTTON)
        Shift |= ssRight;
    if (Keys & MK_MBUTTON)
        Shift |= ssMiddle;
    // Mouse messages carry Shift, Ctrl and the buttons in WParam but not Alt, so that one is asked
    // for separately.
    if (GetKeyState(VK_MENU) < 0)
        Shift |= ssAlt;
    return Shift;
}

void ReportException(const std::exception& E) {
    if (Application)
        Application->ShowException(E);
}

} // namespace

// Receives the messages of both kinds of window. One of our own classes brings its control along
// in WM_NCCREATE, and messages that come before it get default handling. A window of a system
// class is already linked by CreateHandle when its procedure is replaced by this one.
LRESULT CALLBACK ControlWindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* Control = static_cast<TWinControl*>(GetPropW(Window, ControlProperty));
    if (!Control && Msg == WM_NCCREATE) {
        auto* Create = reinterpret_cast<CREATESTRUCTW*>(LParam);
        Control = static_cast<TWinControl*>(Create->lpCreateParams);
        if (Control) {
            Control->FHandle = Window;
            SetPropW(Window, ControlProperty, Control);
        }
    }
    if (!Control)
        return DefWindowProcW(Window, Msg, WParam, LParam);
    if (Control->FHandle != Window) {
        // The control has let go of this window (DestroyHandle); it is on its way out.
        if (Msg == WM_NCDESTROY)
            RemovePropW(Window, ControlProperty);
        return DefWindowProcW(Window, Msg, WParam, LParam);
    }
    // The last message a window gets. DefaultHandler still needs FHandle, so it runs before the
    // link is cut; afterwards the control counts as having no window and can make a new one.
    if (Msg == WM_NCDESTROY) {
        LRESULT Result = Control->DefaultHandler(Msg, WParam, LParam);
        RemovePropW(Window, ControlProperty);
        if (Control->FHandle == Window)
            Control->FHandle = nullptr;
        return Result;
    }
    // An exception escaping a handler must not unwind through the system's code: it ends here, in
    // the standard error box, and the message counts as handled.
    try {
        return Control->WndProc(Msg, WParam, LParam);
    } catch (const std::exception& E) {
        ReportException(E);
    } catch (...) {
        ReportException(std::runtime_error("Unknown error"));
    }
    return 0;
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    // Children still on this control belong to their owners; they only lose their parent.
    while (!FControls.empty())
        RemoveControl(FControls.back());
    // The derived parts are already gone here, so the DestroyWnd this reaches is not a derived
    // class's override. A class that needs its own to run must destroy the handle in its own
    // destructor.
    DestroyHandle();
    if (FAccessible) {
        FAccessible->Disconnect();
        FAccessible->Release();
    }
}

// Gives nullptr for a null handle and for windows that carry no control, so callers can pass
// whatever handle a message brought.
TWinControl* TWinControl::FindControl(HWND Window) {
    return Window ? static_cast<TWinControl*>(GetPropW(Window, ControlProperty)) : nullptr;
}

TWinControl* TWinControl::FocusedControl() {
    return FindControl(GetFocus());
}

// Does not take Control out of an earlier parent's list; that must have happened before. The
// parent is set first because font, colour, anchors and window creation all depend on it.
void TWinControl::InsertControl(TControl* Control) {
    FControls.push_back(Control);
    Control->FParent = this;
    if (Control->FParentFont)
        Control->ParentFontChanged();
    if (Control->FParentColor)
        Control->ParentColorChanged();
    Control->RecordAnchorDistances();
    if (Control->FAlign != alNone)
        Realign();
    if (Control->IsWindowed()) {
        auto* Window = static_cast<TWinControl*>(Control);
        // A window made under an earlier parent is dropped. The new one is made at once only if
        // this control has a window; otherwise CreateChildHandles makes it later.
        if (Window->FHandle)
            Window->DestroyHandle();
        if (FHandle)
            Window->CreateHandle();
    } else {
        Control->Invalidate();
    }
}

// Does nothing for a control that is not a child. The remembered pointers to Control have to be
// cleared here, or a later mouse message would be sent to a control that may be gone.
void TWinControl::RemoveControl(TControl* Control) {
    auto It = std::find(FControls.begin(), FControls.end(), Control);
    if (It == FControls.end())
        return;
    Control->Invalidate();
    FControls.erase(It);
    if (FMouseControl == Control) {
        FMouseControl = nullptr;
        // GetCapture gives null when no window has the mouse, which would equal a null FHandle;
        // the second test rules that out.
        if (GetCapture() == FHandle && FHandle)
            ReleaseCapture();
    }
    if (FHoverControl == Control)
        FHoverControl = nullptr;
    // Goes through SetHintTool rather than just clearing the pointer, so that a visible tip
    // disappears as well.
    if (FHintControl == Control)
        SetHintTool(nullptr);
    if (FClickControl == Control)
        FClickControl = nullptr;
    Control->FParent = nullptr;
    if (Control->IsWindowed()) {
        auto* Window = static_cast<TWinControl*>(Control);
        // A child window cannot outlive its parent window; it gets a new one when it is shown again.
        if (Window->FHandle && !FDestroying)
            Window->DestroyHandle();
    }
    if (Control->FAlign != alNone && !FDestroying)
        Realign();
}

// Overrides call this first and then change what they need. NonClientSize also calls it just to
// learn the styles, so an override must only fill in Params and not create or alter anything else.
void TWinControl::CreateParams(TCreateParams& Params) {
    Params.Caption = FCaption;
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (FVisible)
        Params.Style |= WS_VISIBLE;
    if (!FEnabled)
        Params.Style |= WS_DISABLED;
    if (FTabStop)
        Params.Style |= WS_TABSTOP;
    Params.X = FLeft;
    Params.Y = FTop;
    Params.Width = FWidth;
    Params.Height = FHeight;
    Params.WinClassName = L"OrdanelForms.WinControl";
}

// Registers a class name once. Style, cursor, background and icon come from the first control that
// uses the name, so a control that needs others must also choose its own WinClassName.
void TWinControl::RegisterWindowClass(TCreateParams& Params) {
    static std::set<std::wstring> Registered;
    if (Registered.count(Params.WinClassName))
        return;
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof(Class);
    Class.style = Params.ClassStyle;
    Class.lpfnWndProc = ControlWindowProc;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.hCursor = Params.ClassCursor ? Params.ClassCursor : LoadCursorW(nullptr, IDC_ARROW);
    Class.hbrBackground = Params.Background;
    Class.hIcon = Params.Icon;
    Class.lpszClassName = Params.WinClassName.c_str();
    if (!RegisterClassExW(&Class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        RaiseLastOSError();
    Registered.insert(Params.WinClassName);
}

// Makes the window on first request, and for a child its parent's window too. It throws when a
// child has no parent yet, so code that only wants to know whether a window exists should test
// HandleAllocated instead.
HWND TWinControl::Handle() {
    if (!FHandle)
        CreateHandle();
    return FHandle;
}

void TWinControl::CreateHandle() {
    if (FHandle)
        return;
    TCreateParams Params;
    CreateParams(Params);
    if (Params.Style & WS_CHILD) {
        if (!FParent)
            throw std::logic_error("Control has no parent window");
        Params.WndParent = FParent->Handle();
        if (FHandle) // made while the parent made its children
            return;
        if (!FControlId)
            FControlId = NextControlId++;
        // For a child window the menu argument carries the control's id.
        Params.Menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(FControlId));
    }
    HINSTANCE Instance = GetModuleHandleW(nullptr);
    HWND Window;
    // An own class passes the control to ControlWindowProc through the last argument, so it gets
    // messages from WM_NCCREATE on. A system class knows nothing of that argument: it is created
    // with its own procedure, which is replaced afterwards, so messages sent during creation do
    // not reach WndProc.
    if (Params.SubclassName.empty()) {
        RegisterWindowClass(Params);
        FOwnClass = true;
        Window = CreateWindowExW(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(),
                                 Params.Style, Params.X, Params.Y, Params.Width, Params.Height,
                                 Params.WndParent, Params.Menu, Instance, this);
    } else {
        FOwnClass = false;
        Window = CreateWindowExW(Params.ExStyle, Params.SubclassName.c_str(), Params.Caption.c_str(),
                                 Params.Style, Params.X, Params.Y, Params.Width, Params.Height,
                                 Params.WndParent, Params.Menu, Instance, nullptr);
        if (Window) {
            // Handle and property must be in place before the procedure is replaced:
            // ControlWindowProc needs the property to find the control and would treat a window
            // other than FHandle as one already let go.
            FHandle = Window;
            SetPropW(Window, ControlProperty, this);
            FDefWndProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlWindowProc)));
        }
    }
    if (!Window)
        RaiseLastOSError();
    FHandle = Window;
    // Controls made later lie over those made earlier.
    if (Params.Style & WS_CHILD)
        SetWindowPos(Window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The order matters: CreateWnd can count on a window with its font set, child windows need
    // this one as their parent, and the layout comes last, when the real client area is known.
    ApplyFontToWindow();
    CreateWnd();
    CreateChildHandles();
    Realign();
}

// Walks a copy, because making a window runs handlers that may change FControls. Children that
// already have a window are left alone by CreateHandle.
void TWinControl::CreateChildHandles() {
    for (TControl* Control : std::vector<TControl*>(FControls))
        if (Control->IsWindowed())
            static_cast<TWinControl*>(Control)->CreateHandle();
}

void TWinControl::DestroyHandle() {
    if (!FHandle)
        return;
    // Text and the state saved by DestroyWnd must be fetched while the window still exists.
    FCaption = GetText();
    DestroyWnd();
    HWND Window = FHandle;
    if (FDefWndProc) {
        SetWindowLongPtrW(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FDefWndProc));
        RemovePropW(Window, ControlProperty);
        FDefWndProc = nullptr;
    }
    // Cleared before DestroyWindow, so that ControlWindowProc gives the closing messages default
    // handling. Otherwise the WM_DESTROY case of WndProc would read the text and call DestroyWnd a
    // second time.
    FHandle = nullptr;
    DestroyWindow(Window);
    // The tooltip, owned by the window, went with it.
    FHintWindow = nullptr;
    FHintControl = nullptr;
    // Child windows went with it (their WM_NCDESTROY cleared their handles).
}

// Applies settings that a window takes only at its creation. Text survives in FCaption, and child
// windows are destroyed and made again along with this one. Without a window there is nothing to
// do, as the next CreateHandle reads the current fields.
void TWinControl::RecreateWnd() {
    if (!FHandle)
        return;
    DestroyHandle();
    CreateHandle();
}

// Last stop for messages nobody answered. A reflected one must not reach the system's procedure
// under its shifted number: colour requests are turned back into the original, so that the default
// brush is returned, and others answer 0.
LRESULT TWinControl::DefaultHandler(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg >= WM_REFLECT_BASE && Msg < WM_REFLECT_BASE + 0x400) {
        UINT Original = Msg - WM_REFLECT_BASE;
        if (Original >= WM_CTLCOLORMSGBOX && Original <= WM_CTLCOLORSTATIC && FHandle)
            return DefWindowProcW(GetParent(FHandle), Original, WParam, LParam);
        return 0;
    }
    if (FDefWndProc)
        return CallWindowProcW(FDefWndProc, FHandle, Msg, WParam, LParam);
    return DefWindowProcW(FHandle, Msg, WParam, LParam);
}

void TWinControl::ApplyFontToWindow() {
    if (FHandle)
        SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), TRUE);
}

// A case that returns replaces the default handling, while one that breaks still goes on to
// DefaultHandler. Painting cases act only for own classes (FOwnClass), since system controls draw
// themselves.
LRESULT TWinControl::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_GETOBJECT:
        // Labels and links have no window: the client area tells assistive tools of them.
        if (static_cast<DWORD>(LParam) == static_cast<DWORD>(OBJID_CLIENT) && HasAccessibleGraphics(*this)) {
            if (!FAccessible)
                FAccessible = new TControlsAccessible(*this);
            return LresultFromObject(__uuidof(IAccessible), WParam, static_cast<IAccessible*>(FAccessible));
        }
        break;
    case WM_DESTROY:
        // Destroyed together with its parent window: keep what the window held.
        FCaption = GetText();
        DestroyWnd();
        break;
    case WM_ERASEBKGND:
        if (FOwnClass) {
            // With double buffering PaintHandler fills the background in memory; erasing here as
            // well would flicker. The 1 returned tells the system that the background is taken
            // care of.
            if (!FDoubleBuffered)
                EraseBackground(reinterpret_cast<HDC>(WParam));
            return 1;
        }
        break;
    case WM_PAINT:
        if (FOwnClass) {
            PaintHandler();
            return 0;
        }
        break;
    // Draws into a device context supplied by the sender, with the same steps as normal painting
    // but for the whole client area instead of an update region.
    case WM_PRINTCLIENT:
        if (FOwnClass) {
            HDC DC = reinterpret_cast<HDC>(WParam);
            RECT Client = ClientRect();
            EraseBackground(DC);
            PaintWindow(DC);
            PaintControls(DC, Client);
            return 0;
        }
        break;
    case WM_WINDOWPOSCHANGED: {
        // Default handling goes first because it sends the size and move messages by which a
        // system control adapts itself; only then are the children laid out.
        LRESULT Result = DefaultHandler(Msg, WParam, LParam);
        WindowPosChanged();
        return Result;
    }
    case WM_SETCURSOR:
        // Only for the client area of this very window: borders and child windows keep their own
        // cursors.
        if (reinterpret_cast<HWND>(WParam) == FHandle && LOWORD(LParam) == HTCLIENT && HandleSetCursor())
            return TRUE;
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        HandleMouse(Msg, WParam, LParam);
        break;
    case WM_MOUSELEAVE:
        // The system's tracking ends with this message, so the flag is cleared and the next mouse
        // move asks for it again.
        FTrackingLeave = false;
        if (FHoverControl) {
            TControl* Left = FHoverControl;
            FHoverControl = nullptr;
            Left->FMouseInside = false;
            Left->MouseLeave();
        }
        break;
    case WM_CAPTURECHANGED:
        // Another window took the mouse, or it was released: the button may come up elsewhere, so
        // the press must no longer count towards a click.
        if (reinterpret_cast<HWND>(LParam) != FHandle) {
            FMouseControl = nullptr;
            FClickControl = nullptr;
        }
        break;
    case WM_KEYDOWN:
        if (OnKeyDown) {
            WORD Key = static_cast<WORD>(WParam);
            OnKeyDown(this, Key, KeyShiftState());
            // A handler that sets Key to 0 has used the key up, and the window does not see it.
            if (Key == 0)
                return 0;
        }
        break;
    // The handle in WParam is the window that was clicked. Default handling passes an unanswered
    // request from a child up to its parent, and the comparison keeps the parent from opening its
    // own menu for it.
    case WM_CONTEXTMENU:
        // Right-click gives the mouse's place on the screen; the Menu key and Shift+F10 give -1, -1.
        if (PopupMenu() && reinterpret_cast<HWND>(WParam) == FHandle) {
            POINT At{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
            if (At.x == -1 && At.y == -1) {
                At = KeyboardPopupPoint();
                ::ClientToScreen(FHandle, &At);
            }
            PopupMenu()->Popup(At.x, At.y);
            return 0;
        }
        break;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
        LRESULT Result = 0;
        if (HandleReflected(Msg, WParam, LParam, Result))
            return Result;
        break;
    }
    default:
        break;
    }
    return DefaultHandler(Msg, WParam, LParam);
}

// Windows sends a control's notifications to its parent. This finds the sender and hands the
// message back with WM_REFLECT_BASE added, so a button sees its own click as WM_REFLECT_BASE +
// WM_COMMAND. The result is false when no control is found, and default handling follows.
bool TWinControl::HandleReflected(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) {
    TWinControl* Child = nullptr;
    switch (Msg) {
    case WM_COMMAND:
        // A control's notification has its window handle in LParam. With none there, a zero high
        // word in WParam marks a menu choice, and the low word is the item's command id.
        if (LParam) {
            Child = FindControl(reinterpret_cast<HWND>(LParam));
        } else if (HIWORD(WParam) == 0) {
            if (TMenuItem* Item = TMenuItem::FindCommand(LOWORD(WParam))) {
                Item->Click();
                Result = 0;
                return true;
            }
        }
        break;
    case WM_NOTIFY:
        Child = FindControl(reinterpret_cast<NMHDR*>(LParam)->hwndFrom);
        break;
    case WM_DRAWITEM: {
        auto* Item = reinterpret_cast<DRAWITEMSTRUCT*>(LParam);
        if (Item->CtlType != ODT_MENU)
            Child = FindControl(Item->hwndItem);
        break;
    }
    case WM_MEASUREITEM: {
        // Sent while the child window is being made, before it is known by its handle.
        auto* Item = reinterpret_cast<MEASUREITEMSTRUCT*>(LParam);
        if (Item->CtlType != ODT_MENU)
            for (TControl* Control : FControls)
                if (Control->IsWindowed() &&
                    static_cast<TWinControl*>(Control)->FControlId == static_cast<int>(Item->CtlID))
                    Child = static_cast<TWinControl*>(Control);
        break;
    }
    // The colour requests carry the child's window handle in LParam.
    default:
        Child = FindControl(reinterpret_cast<HWND>(LParam));
        break;
    }
    if (!Child || Child == this)
        return false;
    Result = Child->WndProc(WM_REFLECT_BASE + Msg, WParam, LParam);
    return true;
}

void TWinControl::WindowPosChanged() {
    if (!FHandle)
        return;
    RECT R;
    GetWindowRect(FHandle, &R);
    // Window rectangles are in screen coordinates, but a child's bounds are relative to its
    // parent: a child at screen (110, 120) in a parent whose client area starts at (100, 100) gets
    // 10, 20.
    if (GetWindowLongPtrW(FHandle, GWL_STYLE) & WS_CHILD)
        MapWindowPoints(HWND_DESKTOP, GetParent(FHandle), reinterpret_cast<POINT*>(&R), 2);
    bool Resized = (R.right - R.left) != FWidth || (R.bottom - R.top) != FHeight;
    FLeft = R.left;
    FTop = R.top;
    FWidth = R.right - R.left;
    FHeight = R.bottom - R.top;
    // A minimised window has an empty client area, and a layout against that would squash the
    // children.
    if (IsIconic(FHandle))
        return;
    Realign();
    if (Resized && OnResize)
        OnResize(this);
}

void TWinControl::UpdateBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (!BoundsChange(ALeft, ATop, AWidth, AHeight))
        return;
    // Sized by its parent's layout or by code as well as by the user: either way OnResize follows, once
    // the children have been laid out (the window's own size report finds the size already taken).
    const bool Resized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    // With a window, SetWindowPos sends WM_WINDOWPOSCHANGED before it returns, and
    // WindowPosChanged does the layout. Without one it has to be done directly.
    if (FHandle)
        SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    else
        Realign();
    if (Resized && OnResize)
        OnResize(this);
}

// The space taken by borders, caption and the like. Before a window exists it is worked out by
// growing a client area of 100 by 100: if that becomes 116 wide, the borders take 16.
SIZE TWinControl::NonClientSize() const {
    if (FHandle) {
        RECT W, C;
        GetWindowRect(FHandle, &W);
        GetClientRect(FHandle, &C);
        return SIZE{(W.right - W.left) - C.right, (W.bottom - W.top) - C.bottom};
    }
    TCreateParams Params;
    const_cast<TWinControl*>(this)->CreateParams(Params);
    RECT R{0, 0, 100, 100};
    bool HasMenu = !(Params.Style & WS_CHILD) && Params.Menu;
    AdjustWindowRectEx(&R, Params.Style & ~WS_VISIBLE, HasMenu, Params.ExStyle);
    return SIZE{(R.right - R.left) - 100, (R.bottom - R.top) - 100};
}

RECT TWinControl::ClientRect() const {
    if (FHandle) {
        RECT R;
        GetClientRect(FHandle, &R);
        return R;
    }
    SIZE Border = NonClientSize();
    return RECT{0, 0, std::max(0, FWidth - static_cast<int>(Border.cx)),
                std::max(0, FHeight - static_cast<int>(Border.cy))};
}

int TWinControl::ClientWidth() const {
    return ClientRect().right;
}
int TWinControl::ClientHeight() const {
    return ClientRect().bottom;
}

// Bounds are outer sizes, so the border is added: a client width of 300 with 16 of border sets the
// width to 316.
void TWinControl::SetClientWidth(int Value) {
    SetWidth(Value + NonClientSize().cx);
}
void TWinControl::SetClientHeight(int Value) {
    SetHeight(Value + NonClientSize().cy);
}

void TWinControl::Realign() {
    AlignControls();
}

// Lays out aligned children first, then anchored ones. In a client area of 400 by 300, an alTop
// child 30 high and an alLeft child 100 wide leave 300 by 270 at (100, 30) for alClient. The loops
// walk FControls itself, so a handler run by a child's new bounds must not add or remove children
// here.
void TWinControl::AlignControls() {
    // Moving a child can ask for another layout of this parent; such a nested request is dropped
    // instead of recursing.
    if (FAligning)
        return;
    FAligning = true;
    try {
        RECT Client = ClientRect();
        RECT Rest = Client;
        for (TAlign Kind : {alTop, alBottom, alLeft, alRight, alClient}) {
            for (TControl* C : FControls) {
                if (!C->FVisible || C->FAlign != Kind)
                    continue;
                int W = std::max(0, static_cast<int>(Rest.right - Rest.left));
                int H = std::max(0, static_cast<int>(Rest.bottom - Rest.top));
                switch (Kind) {
                case alTop:
                    C->UpdateBounds(Rest.left, Rest.top, W, C->FHeight);
                    // The height is read after UpdateBounds, so the strip taken away is the one
                    // the control really occupies.
                    Rest.top += C->FHeight;
                    break;
                case alBottom:
                    C->UpdateBounds(Rest.left, Rest.bottom - C->FHeight, W, C->FHeight);
                    Rest.bottom -= C->FHeight;
                    break;
                case alLeft:
                    C->UpdateBounds(Rest.left, Rest.top, C->FWidth, H);
                    Rest.left += C->FWidth;
                    break;
                case alRight:
                    C->UpdateBounds(Rest.right - C->FWidth, Rest.top, C->FWidth, H);
                    Rest.right -= C->FWidth;
                    break;
                default:
                    // Rest is not reduced here, so several alClient children get the same area and
                    // lie over each other.
                    C->UpdateBounds(Rest.left, Rest.top, W, H);
                    break;
                }
            }
        }
        for (TControl* C : FControls) {
            if (C->FAlign != alNone || C->FAnchorParentWidth < 0)
                continue;
            // Say the client width grows from 400 to 500, with a child at 10, 380 wide and
            // FAnchorRight 10. Anchored left and right it becomes 480 wide; anchored only right it
            // keeps its width and moves to 110. Without akRight it stays as it is, and the
            // vertical direction works alike.
            int L = C->FLeft, T = C->FTop, W = C->FWidth, H = C->FHeight;
            if (C->FAnchors & akRight) {
                if (C->FAnchors & akLeft)
                    W = Client.right - L - C->FAnchorRight;
                else
                    L = Client.right - C->FAnchorRight - W;
            }
            if (C->FAnchors & akBottom) {
                if (C->FAnchors & akTop)
                    H = Client.bottom - T - C->FAnchorBottom;
                else
                    T = Client.bottom - C->FAnchorBottom - H;
            }
            C->UpdateBounds(L, T, W, H);
        }
    } catch (...) {
        // Left set, the flag would block all later layouts of this control.
        FAligning = false;
        throw;
    }
    FAligning = false;
}

bool TWinControl::Focused() const {
    return FHandle && GetFocus() == FHandle;
}

// One hidden or disabled ancestor is enough to rule the focus out, so the whole chain of parents
// is checked.
bool TWinControl::CanFocus() const {
    for (const TControl* C = this; C; C = C->Parent())
        if (!C->Visible() || !C->Enabled())
            return false;
    return true;
}

void TWinControl::SetFocus() {
    ::SetFocus(Handle());
}

void TWinControl::SetDoubleBuffered(bool Value) {
    FDoubleBuffered = Value;
    Invalidate();
}

void TWinControl::Invalidate() {
    if (FHandle)
        InvalidateRect(FHandle, nullptr, TRUE);
}

// While a window exists its text is the valid one, since the user may have edited it; FCaption
// counts only without one. The reported length may be larger than the real one, so the text is cut
// to what was actually copied.
std::wstring TWinControl::GetText() const {
    if (!FHandle)
        return FCaption;
    int Length = GetWindowTextLengthW(FHandle);
    std::wstring Text(static_cast<size_t>(Length) + 1, L'\0');
    Length = GetWindowTextW(FHandle, Text.data(), Length + 1);
    Text.resize(static_cast<size_t>(std::max(0, Length)));
    return Text;
}

void TWinControl::TextChanged() {
    Invalidate();
}

void TWinControl::FontChanged() {
    ApplyFontToWindow();
    TControl::FontChanged();
    // Children that follow their parent's font pass the change on in turn. A copy is walked
    // because their reactions may change FControls.
    for (TControl* C : std::vector<TControl*>(FControls))
        if (C->FParentFont)
            C->ParentFontChanged();
}

void TWinControl::ColorChanged() {
    TControl::ColorChanged();
    Invalidate();
    for (TControl* C : std::vector<TControl*>(FControls))
        if (C->FParentColor)
            C->ParentColorChanged();
}

void TWinControl::EnabledChanged() {
    if (FHandle)
        EnableWindow(FHandle, FEnabled);
    Invalidate();
}

// A child added while hidden may still lack a window, so one is made when it is first shown. Only
// child windows are shown or hidden here, and SW_SHOWNA does so without activating them. An
// aligned control also takes or frees space, hence the new layout.
void TWinControl::VisibleChanged() {
    if (FVisible && !FHandle && FParent && FParent->HandleAllocated())
        CreateHandle();
    if (FHandle && (GetWindowLongPtrW(FHandle, GWL_STYLE) & WS_CHILD))
        ShowWindow(FHandle, FVisible ? SW_SHOWNA : SW_HIDE);
    if (FAlign != alNone)
        RequestParentLayout();
}

void TWinControl::EraseBackground(HDC DC) {
    RECT R = ClientRect();
    UniqueBrush Brush(CreateSolidBrush(ColorToRGB(Color())));
    ::FillRect(DC, &R, Brush.get());
}

void TWinControl::PaintHandler() {
    PAINTSTRUCT Paint;
    HDC DC = BeginPaint(FHandle, &Paint);
    // BeginPaint must be matched by EndPaint on each way out, including an exception from a paint
    // handler.
    struct EndPaintOnExit {
        HWND Window;
        PAINTSTRUCT& Paint;
        ~EndPaintOnExit() { EndPaint(Window, &Paint); }
    } Guard{FHandle, Paint};
    if (!FDoubleBuffered) {
        PaintWindow(DC);
        PaintControls(DC, Paint.rcPaint);
        return;
    }
    RECT Client = ClientRect();
    if (Client.right <= 0 || Client.bottom <= 0)
        return;
    UniqueMemoryDC Memory(CreateCompatibleDC(DC));
    UniqueBitmap Bitmap(CreateCompatibleBitmap(DC, Client.right, Client.bottom));
    HGDIOBJ Old = SelectObject(Memory.get(), Bitmap.get());
    // A bitmap must not be deleted while selected. Destructors run in reverse order, so this one
    // puts the old bitmap back before Bitmap and Memory are released.
    struct RestoreBitmap {
        HDC DC;
        HGDIOBJ Old;
        ~RestoreBitmap() { SelectObject(DC, Old); }
    } Restore{Memory.get(), Old};
    EraseBackground(Memory.get());
    PaintWindow(Memory.get());
    PaintControls(Memory.get(), Paint.rcPaint);
    // The picture is finished in memory and only the part that needs repainting is copied, so no
    // half-drawn state shows.
    BitBlt(DC, Paint.rcPaint.left, Paint.rcPaint.top, Paint.rcPaint.right - Paint.rcPaint.left,
           Paint.rcPaint.bottom - Paint.rcPaint.top, Memory.get(), Paint.rcPaint.left, Paint.rcPaint.top,
           SRCCOPY);
}

// Paints in list order, so later controls lie over earlier ones. A child that is not windowed must
// be a TGraphicControl, as the cast below relies on it.
void TWinControl::PaintControls(HDC DC, const RECT& Update) {
    for (TControl* C : std::vector<TControl*>(FControls)) {
        if (C->IsWindowed() || !C->FVisible)
            continue;
        RECT Bounds = C->BoundsRect(), Visible;
        if (!IntersectRect(&Visible, &Bounds, &Update))
            continue;
        int Saved = SaveDC(DC);
        struct RestoreOnExit {
            HDC DC;
            int Saved;
            ~RestoreOnExit() { RestoreDC(DC, Saved); }
        } Restore{DC, Saved};
        // The clip comes before the shift because its bounds are in the parent's coordinates;
        // after a shift to (20, 10) the same rectangle would start at (40, 20). After both, the
        // control paints from its own 0, 0.
        IntersectClipRect(DC, Bounds.left, Bounds.top, Bounds.right, Bounds.bottom);
        OffsetViewportOrgEx(DC, Bounds.left, Bounds.top, nullptr);
        static_cast<TGraphicControl*>(C)->PaintTo(DC);
    }
}

// Searches backwards, against the order of painting, to find the topmost control. Hidden and
// disabled ones are passed over, so the mouse reaches what lies beneath them or the window itself.
TControl* TWinControl::ControlAtPos(POINT P) const {
    for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
        TControl* C = *It;
        if (C->IsWindowed() || !C->FVisible || !C->FEnabled)
            continue;
        RECT R = C->BoundsRect();
        if (PtInRect(&R, P))
            return C;
    }
    return nullptr;
}

// Decides which control a mouse message is for and gives it in that control's own coordinates: a
// point at (50, 40) over a label at (30, 25) arrives as 20, 15. The control on which a button was
// pressed stays the target until a button is released, wherever the mouse goes.
void TWinControl::HandleMouse(UINT Msg, WPARAM WParam, LPARAM LParam) {
    POINT P{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
    TShiftState Shift = ShiftFromKeys(WParam);
    TControl* Target = this;
    if (FOwnClass) {
        if (FMouseControl)
            Target = FMouseControl;
        else if (TControl* Hit = ControlAtPos(P))
            Target = Hit;
    }
    int X = P.x, Y = P.y;
    if (Target != this) {
        X -= Target->FLeft;
        Y -= Target->FTop;
    }
    TMouseButton Button = mbLeft;
    if (Msg == WM_RBUTTONDOWN || Msg == WM_RBUTTONUP || Msg == WM_RBUTTONDBLCLK)
        Button = mbRight;
    else if (Msg == WM_MBUTTONDOWN || Msg == WM_MBUTTONUP || Msg == WM_MBUTTONDBLCLK)
        Button = mbMiddle;

    if (FOwnClass)
        RelayHintMouse(Msg, WParam, LParam, Target);
    switch (Msg) {
    case WM_MOUSEMOVE:
        if (!FTrackingLeave) {
            TRACKMOUSEEVENT Track{sizeof(Track), TME_LEAVE, FHandle, 0};
            FTrackingLeave = TrackMouseEvent(&Track) != FALSE;
        }
        // While a control holds the mouse, the hover stays as it was; it is brought up to date by
        // the first move after the release.
        if (Target != FHoverControl && !FMouseControl) {
            TControl* Left = FHoverControl;
            FHoverControl = Target;
            Target->FMouseInside = true;
            if (Left) {
                Left->FMouseInside = false;
                Left->MouseLeave();
            }
        }
        Target->MouseMove(Shift, X, Y);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        if (FOwnClass) {
            if (Target == this && FTabStop && CanFocus() && !Focused())
                SetFocus();
            FMouseControl = Target != this ? Target : nullptr;
            // With the capture, moves and the release arrive here even when the mouse has left the
            // window.
            SetCapture(FHandle);
        }
        if (Msg == WM_LBUTTONDOWN || Msg == WM_LBUTTONDBLCLK)
            FClickControl = Target;
        // The system sends the double-click message in place of the second press, so the target
        // gets DblClick and then MouseDown marked with ssDouble.
        if (Msg == WM_LBUTTONDBLCLK || Msg == WM_RBUTTONDBLCLK || Msg == WM_MBUTTONDBLCLK) {
            Shift |= ssDouble;
            if (Msg == WM_LBUTTONDBLCLK)
                Target->DblClick();
        }
        Target->MouseDown(Button, Shift, X, Y);
        break;
    default: {
        // Kept in a local because releasing the capture below sends WM_CAPTURECHANGED, whose
        // handling clears the field.
        TControl* Clicked = FClickControl;
        if (Msg == WM_LBUTTONUP)
            FClickControl = nullptr;
        bool Captured = FOwnClass && GetCapture() == FHandle;
        FMouseControl = nullptr;
        // Shift holds the buttons still down after this release; while there are some, the capture
        // is kept for them.
        if (Captured && (Shift & (ssLeft | ssRight | ssMiddle)) == 0)
            ReleaseCapture();
        Target->MouseUp(Button, Shift, X, Y);
        // A click needs the left button pressed and released on the same control, with the mouse
        // inside it at the end. Pulling off before letting go cancels it.
        RECT Inside = Target->ClientRect();
        if (FOwnClass && Msg == WM_LBUTTONUP && Clicked == Target && PtInRect(&Inside, POINT{X, Y}))
            Target->Click();
        break;
    }
    }
}

// One tooltip with a single tool serves all the windowless children: the tool is pointed at
// whichever control is under the mouse. The tooltip is made only when a hint is first needed, and
// it learns of the mouse only through the messages relayed at the end.
void TWinControl::RelayHintMouse(UINT Msg, WPARAM WParam, LPARAM LParam, TControl* Target) {
    const bool Wanted = Target != this && !Target->FHint.empty();
    if (!FHintWindow) {
        if (!Wanted)
            return;
        FHintWindow =
            CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, FHandle, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
        if (!FHintWindow)
            return;
        // Wide enough for a path and its reason on one line; line feeds break the text into lines. It
        // stays as long as the system lets it, for a long text to be read.
        SendMessageW(FHintWindow, TTM_SETMAXTIPWIDTH, 0, 800);
        SendMessageW(FHintWindow, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(32767, 0));
        TTTOOLINFOW Tool{};
        // The V2 size leaves out the structure's newest field, so older common controls accept it
        // too.
        Tool.cbSize = TTTOOLINFOW_V2_SIZE;
        Tool.hwnd = FHandle;
        Tool.uId = 1;
        Tool.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(FHintWindow, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&Tool));
        FHintControl = nullptr;
    }
    if ((Wanted ? Target : nullptr) != FHintControl)
        SetHintTool(Wanted ? Target : nullptr);
    // The handler got only the message's parameters, so its time and screen position are asked for
    // again to rebuild the whole message.
    MSG Message{FHandle, Msg, WParam, LParam, static_cast<DWORD>(GetMessageTime()), {}};
    const DWORD At = GetMessagePos();
    Message.pt = {GET_X_LPARAM(At), GET_Y_LPARAM(At)};
    SendMessageW(FHintWindow, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&Message));
}

// Moves the tool to Control's bounds and gives it Control's hint. A null Control leaves an empty
// rectangle and text, and a tip still showing is taken down.
void TWinControl::SetHintTool(TControl* Control) {
    FHintControl = Control;
    if (!FHintWindow)
        return;
    TTTOOLINFOW Tool{};
    Tool.cbSize = TTTOOLINFOW_V2_SIZE;
    Tool.hwnd = FHandle;
    Tool.uId = 1;
    if (Control)
        Tool.rect = Control->BoundsRect();
    SendMessageW(FHintWindow, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&Tool));
    Tool.lpszText = const_cast<wchar_t*>(Control ? Control->FHint.c_str() : L"");
    SendMessageW(FHintWindow, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&Tool));
    if (!Control)
        SendMessageW(FHintWindow, TTM_POP, 0, 0);
}

// The message carries no coordinates, so the mouse is asked for its place. The cursor of the
// control holding or under the mouse comes first, then this window's own; when both are crDefault,
// false leaves the choice to default handling.
bool TWinControl::HandleSetCursor() {
    POINT P;
    GetCursorPos(&P);
    ::ScreenToClient(FHandle, &P);
    TControl* Target = FOwnClass ? (FMouseControl ? FMouseControl : ControlAtPos(P)) : nullptr;
    int Cursor = Target ? Target->FCursor : crDefault;
    if (Cursor == crDefault)
        Cursor = FCursor;
    if (Cursor == crDefault)
        return false;
    ::SetCursor(Screen->Cursor(Cursor));
    return true;
}

} // namespace forms
