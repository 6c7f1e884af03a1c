/*
 * Gives a form its window and its life: creation, showing, modal running, closing and destruction.
 * Whether the form has a parent decides most paths, since a docked form is a plain child window
 * while a top-level one gets a frame, a menu and a first position. Close only decides what
 * happens; a modal form is ended by its result, which the loop in ShowModal watches, and a main
 * form by ending the application. Keyboard handling walks the tree of child controls anew at each
 * key.
 */
#include <algorithm>

#include "Forms.h"

namespace forms {

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    FVisible = false;
    FParentFont = false;
    FColor = clBtnFace;
    FWidth = 320;
    FHeight = 240;
}

TCustomForm::~TCustomForm() {
    DoDestroy();
    if (FMenu) {
        FMenu->FForm = nullptr;
        // Destroying a window also destroys the menu attached to it, so the menu is detached while
        // its own object still owns the handle.
        if (WindowHandle())
            ::SetMenu(WindowHandle(), nullptr);
    }
    // The owned components go while this part of the form is still whole, and after OnDestroy has
    // had its chance to use them.
    DestroyComponents();
    if (Application && Application->MainForm() == this)
        Application->SetMainForm(nullptr);
}

void TCustomForm::BeforeDestruction() {
    DoDestroy();
}

void TCustomForm::DoCreate() {
    // A failing creation handler is reported and the form is still usable.
    try {
        if (OnCreate)
            OnCreate(this);
    } catch (const std::exception& E) {
        Application->ShowException(E);
    }
}

void TCustomForm::DoDestroy() {
    if (FDestroyRaised)
        return;
    // Set before the handler runs: both BeforeDestruction and the destructor come here, and
    // OnDestroy must be raised once, even if it throws.
    FDestroyRaised = true;
    try {
        if (OnDestroy)
            OnDestroy(this);
    } catch (const std::exception& E) {
        // An exception leaving a destructor would end the program, so it is reported here instead.
        Application->ShowException(E);
    }
}

void TCustomForm::DoShow() {
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide)
        OnHide(this);
}

void TCustomForm::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.WinClassName = L"OrdanelForms.Form";
    Params.ClassStyle = CS_DBLCLKS;
    HINSTANCE Instance = GetModuleHandleW(nullptr);
    Params.Icon = LoadIconW(Instance, L"MAINICON");
    if (!Params.Icon)
        Params.Icon = LoadIconW(nullptr, IDI_APPLICATION);
    if (Parent()) {
        // Docked: a plain child window; a border style other than none keeps a thin frame.
        if (FBorderStyle != bsNone)
            Params.Style |= WS_BORDER;
        // The menu must not be passed on for a child window, where the system reads that parameter
        // as the control's id.
        return;
    }
    // Assigned, not added: the style bits the base class chose are dropped for a top-level window.
    Params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (!Enabled())
        Params.Style |= WS_DISABLED;
    switch (FBorderStyle) {
    case bsNone:
        Params.Style |= WS_POPUP;
        break;
    case bsSingle:
        Params.Style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        break;
    case bsSizeable:
        Params.Style |= WS_OVERLAPPEDWINDOW;
        break;
    case bsDialog:
        Params.Style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
        Params.ExStyle |= WS_EX_DLGMODALFRAME;
        Params.Icon = nullptr;
        break;
    case bsToolWindow:
        Params.Style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
        Params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    case bsSizeToolWin:
        Params.Style |= WS_OVERLAPPEDWINDOW;
        Params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    if (Application) {
        TCustomForm* Main = Application->MainForm();
        // Owned by the main form's window, the other forms stay above it and are minimized with
        // it.
        if (Main && Main != this && Main->WindowHandle())
            Params.WndParent = Main->WindowHandle();
        if (Main == this && Application->MainFormOnTaskBar)
            Params.ExStyle |= WS_EX_APPWINDOW;
    }
    if (FMenu)
        Params.Menu = FMenu->Handle();
}

void TCustomForm::CreateWnd() {
    // The window took the menu at creation; the window class may carry a different icon.
    if (!Parent() && FMenu)
        ::SetMenu(WindowHandle(), FMenu->Handle());
}

void TCustomForm::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle)
        return;
    // The client size is read under the old frame and set again under the new one, so the controls
    // keep their room while the outer size changes. A docked form only stores the value, which
    // counts when its window is next made.
    int W = ClientWidth(), H = ClientHeight();
    FBorderStyle = Value;
    if (!Parent()) {
        RecreateWnd();
        SetClientWidth(W);
        SetClientHeight(H);
    }
}

void TCustomForm::SetParent(TWinControl* Value) {
    if (Value == Parent())
        return;
    // A form moves between top-level and child window: its window is made anew with the right style.
    DestroyHandle();
    TWinControl::SetParent(Value);
}

void TCustomForm::SetMenu(TMainMenu* Value) {
    if (Value == FMenu)
        return;
    // The menu bar takes its height from the client area. With a client height of 300 and a bar of
    // 20, 280 would be left; setting 300 again makes the window taller instead. For a docked form
    // -1 means there is nothing to restore.
    int KeepHeight = Parent() ? -1 : ClientHeight();
    if (FMenu)
        FMenu->FForm = nullptr;
    FMenu = Value;
    if (FMenu) {
        // A menu belongs to one form at a time. The earlier form's SetMenu clears the menu's
        // FForm, so this form must enter itself afterwards.
        if (FMenu->FForm && FMenu->FForm != this)
            FMenu->FForm->SetMenu(nullptr);
        FMenu->FForm = this;
    }
    if (WindowHandle() && !Parent()) {
        ::SetMenu(WindowHandle(), FMenu ? FMenu->Handle() : nullptr);
        DrawMenuBar(WindowHandle());
    }
    if (KeepHeight >= 0)
        SetClientHeight(KeepHeight);
}

void TCustomForm::SetVisible(bool Value) {
    if (Parent()) {
        bool Was = Visible();
        TWinControl::SetVisible(Value);
        if (Value && !Was)
            DoShow();
        else if (!Value && Was)
            DoHide();
        return;
    }
    // The flag alone isn't enough for showing: a form marked visible whose window is missing or
    // hidden still goes through the steps below.
    if (Value == Visible() && (!Value || (WindowHandle() && IsWindowVisible(WindowHandle()))))
        return;
    FVisible = Value;
    if (Value) {
        HWND Window = Handle();
        // Placed after the window exists but before it is shown, so the user doesn't see it jump.
        PlaceOnFirstShow();
        ShowWindow(Window, SW_SHOW);
        DoShow();
        // OnShow may have set the focus; only when no child has it does the first tab stop get it.
        if (!GetFocus() || !IsChild(Window, GetFocus()))
            SelectNext(true);
    } else {
        if (WindowHandle())
            ShowWindow(WindowHandle(), SW_HIDE);
        DoHide();
    }
}

void TCustomForm::PlaceOnFirstShow() {
    if (FPlaced)
        return;
    // Set for every position, so a form is placed once and later shows leave it where the user
    // moved it.
    FPlaced = true;
    RECT Area{};
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &Area, 0);
        break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        TCustomForm* Around = FPosition == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner()) : nullptr;
        // An owner that is no form, or has no window yet, gives way to the main form, and that one
        // to the work area.
        if (!Around || !Around->WindowHandle())
            Around = Application ? Application->MainForm() : nullptr;
        if (Around && Around != this && Around->WindowHandle())
            GetWindowRect(Around->WindowHandle(), &Area);
        else
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &Area, 0);
        break;
    }
    default:
        return;
    }
    // In a work area 1920 wide starting at 0, a form 320 wide gets X = (1920 - 320) / 2 = 800. A
    // form larger than the area would come out negative; the limit of 0 below keeps its top left
    // corner visible.
    int X = Area.left + ((Area.right - Area.left) - Width()) / 2;
    int Y = Area.top + ((Area.bottom - Area.top) - Height()) / 2;
    UpdateBounds(std::max(0, X), std::max(0, Y), Width(), Height());
}

void TCustomForm::Close() {
    bool CanClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, CanClose);
    if (!CanClose)
        return;
    TCloseAction Action = caHide;
    if (OnClose)
        OnClose(this, Action);
    if (Action == caNone)
        return;
    // A modal form is not hidden here: setting the result ends the loop in ShowModal, which cleans
    // up and hides it. A result already set, for example by a button, is kept.
    if (FModal) {
        if (FModalResult == mrNone)
            FModalResult = mrCancel;
        return;
    }
    // For the main form any action except caNone ends the application.
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (Action) {
    case caHide:
        Hide();
        break;
    case caMinimize:
        if (WindowHandle())
            ShowWindow(WindowHandle(), SW_MINIMIZE);
        break;
    case caFree:
        Release();
        break;
    default:
        break;
    }
}

namespace {

struct DisabledWindows {
    HWND Keep;
    std::vector<HWND> Windows;
};

BOOL CALLBACK DisableWindow(HWND Window, LPARAM Param) {
    auto* List = reinterpret_cast<DisabledWindows*>(Param);
    // Only windows disabled here are recorded, so one that was already disabled stays so after the
    // modal form ends. This also lets modal forms nest.
    if (Window != List->Keep && IsWindowVisible(Window) && IsWindowEnabled(Window)) {
        EnableWindow(Window, FALSE);
        List->Windows.push_back(Window);
    }
    return TRUE;
}

} // namespace

int TCustomForm::ShowModal() {
    if (FModal)
        throw std::logic_error("The form is already shown modally");
    HWND Previous = GetActiveWindow();
    // Handle() makes the window if needed, so that the enumeration can recognise and spare it.
    DisabledWindows Disabled{Handle(), {}};
    EnumThreadWindows(GetCurrentThreadId(), DisableWindow, reinterpret_cast<LPARAM>(&Disabled));
    FModal = true;
    FModalResult = mrNone;
    auto Restore = [&] {
        // The other windows are enabled before the form is hidden; otherwise the system would find
        // none of them fit to activate and could bring another program to the front. A window may
        // have been destroyed during the loop, hence the check.
        for (HWND Window : Disabled.Windows)
            if (IsWindow(Window))
                EnableWindow(Window, TRUE);
        FModal = false;
        Hide();
        if (Previous && IsWindow(Previous))
            SetActiveWindow(Previous);
    };
    try {
        Show();
        // When the application terminates first, the loop ends without a result and mrNone is
        // returned.
        while (FModalResult == mrNone && !Application->Terminated())
            Application->HandleMessage();
    } catch (...) {
        Restore();
        throw;
    }
    Restore();
    return FModalResult;
}

namespace {
constexpr UINT WM_RELEASE_FORM = WM_APP + 0x52;
}

void TCustomForm::Release() {
    // Posted, not done at once, so that a handler of the form can call this and still return
    // through it.
    if (WindowHandle())
        PostMessageW(WindowHandle(), WM_RELEASE_FORM, 0, 0);
}

void TCustomForm::BringToFront() {
    if (WindowHandle())
        SetForegroundWindow(WindowHandle());
}

namespace {

void CollectTabStops(TWinControl* Parent, std::vector<TWinControl*>& List) {
    for (int I = 0; I < Parent->ControlCount(); ++I) {
        auto* Child = dynamic_cast<TWinControl*>(Parent->Controls(I));
        // A hidden or disabled container leaves out everything inside it too.
        if (!Child || !Child->Visible() || !Child->Enabled())
            continue;
        // A container comes before its own children, and they come before its next sibling.
        if (Child->TabStop() && Child->CanFocus())
            List.push_back(Child);
        CollectTabStops(Child, List);
    }
}

TButton* FindButton(TWinControl* Parent, bool Cancel) {
    for (int I = 0; I < Parent->ControlCount(); ++I) {
        auto* Child = dynamic_cast<TWinControl*>(Parent->Controls(I));
        if (!Child || !Child->Visible() || !Child->Enabled())
            continue;
        // The search goes depth first and the first match wins, if several buttons carry the same
        // role.
        if (auto* Button = dynamic_cast<TButton*>(Child))
            if (Cancel ? Button->Cancel : Button->Default())
                return Button;
        if (TButton* Found = FindButton(Child, Cancel))
            return Found;
    }
    return nullptr;
}

} // namespace

TWinControl* TCustomForm::ActiveControl() const {
    TWinControl* Focused = FocusedControl();
    return Focused && GetParentForm(Focused) == this ? Focused : nullptr;
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (Control && Control->CanFocus())
        Control->SetFocus();
}

void TCustomForm::SelectNext(bool Forward) {
    std::vector<TWinControl*> List;
    CollectTabStops(this, List);
    if (List.empty())
        return;
    TWinControl* Current = FocusedControl();
    auto It = std::find(List.begin(), List.end(), Current);
    size_t Index;
    // With the focus outside the list, going forward starts at the first control and going back at
    // the last.
    if (It == List.end())
        Index = Forward ? 0 : List.size() - 1;
    else if (Forward)
        Index = (static_cast<size_t>(It - List.begin()) + 1) % List.size();
    else
        Index = (static_cast<size_t>(It - List.begin()) + List.size() - 1) % List.size();
    List[Index]->SetFocus();
}

bool TCustomForm::HandleDialogKey(WORD Key) {
    switch (Key) {
    case VK_ESCAPE:
        if (TButton* Button = FindButton(this, true)) {
            Button->Click();
            return true;
        }
        return false;
    case VK_RETURN: {
        // A focused button of this form takes Enter ahead of the default button.
        if (auto* Focused = dynamic_cast<TButton*>(FocusedControl());
            Focused && GetParentForm(Focused) == this) {
            Focused->Click();
            return true;
        }
        if (TButton* Button = FindButton(this, false)) {
            Button->Click();
            return true;
        }
        return false;
    }
    case VK_TAB:
        // GetKeyState is negative while the key is down, so Shift+Tab goes backwards.
        SelectNext(GetKeyState(VK_SHIFT) >= 0);
        return true;
    default:
        return false;
    }
}

LRESULT TCustomForm::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_CLOSE:
        Close();
        // The default handling would destroy the window whatever OnCloseQuery and OnClose decided,
        // so the message stops here.
        return 0;
    case WM_RELEASE_FORM:
        TComponent::Free(this);
        // The form is gone by now, so nothing may touch its members.
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(WParam) == WA_INACTIVE) {
            HWND Focus = GetFocus();
            // Remembers the focused child when the form loses activation, to give the focus back
            // when it returns.
            if (Focus && IsChild(WindowHandle(), Focus))
                FLastFocus = Focus;
        } else if (FLastFocus && IsWindow(FLastFocus) && IsChild(WindowHandle(), FLastFocus)) {
            ::SetFocus(FLastFocus);
            return 0;
        }
        if (LOWORD(WParam) != WA_INACTIVE && OnActivate)
            OnActivate(this);
        break;
    default:
        break;
    }
    return TWinControl::WndProc(Msg, WParam, LParam);
}

} // namespace forms
