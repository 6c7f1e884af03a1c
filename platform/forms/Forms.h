#pragma once
#include <windows.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "Controls.h"
#include "Menus.h"
#include "StdCtrls.h"

namespace forms {

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition {
    poDesigned,
    poDefault,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};

// A window of the program. A derived form builds its controls in its constructor, in the order of
// its layout table (each control: create with the form as owner, set its parent, place it, then its
// settings), binds its handlers, and ends with DoCreate(), which raises OnCreate:
//
//     TfrmExample::TfrmExample(TComponent* AOwner) : TForm(AOwner) {
//         SetCaption(L"Example");
//         SetClientWidth(400);
//         SetClientHeight(300);
//         btnOK = new TButton(this);
//         btnOK->SetParent(this);
//         btnOK->SetBounds(312, 264, 75, 25);
//         OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
//         DoCreate();
//     }
//
// An exception escaping OnCreate is shown in the application's error box and the form is still
// usable. OnDestroy is raised at the start of destruction, while the controls still exist (see
// TComponent::BeforeDestruction). A form without a parent is a top-level window; with BorderStyle
// bsNone and a parent it becomes a borderless child window docked in that parent.
class TCustomForm : public TWinControl {
  public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }
    bool Scaled() const { return FScaled; }
    void SetScaled(bool Value) { FScaled = Value; }
    TMainMenu* Menu() const { return FMenu; }
    void SetMenu(TMainMenu* Value);
    void SetParent(TWinControl* Value) override;
    void SetVisible(bool Value) override;

    // Raises OnCloseQuery and OnClose and does what the close action says. Closing the main form
    // ends the application's message loop; closing a modal form ends ShowModal with mrCancel.
    void Close();
    // Shows the form and runs a message loop until ModalResult is set (by a button, Close or Esc);
    // the other windows are disabled meanwhile. Returns the result.
    int ShowModal();
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    bool Modal() const { return FModal; }
    // Frees the form once the current message has been handled.
    void Release();
    void BringToFront();

    TWinControl* ActiveControl() const;
    void SetActiveControl(TWinControl* Control);
    // Moves the focus to the next (or previous) control with a tab stop, in creation order.
    void SelectNext(bool Forward);
    // Esc, Enter and Tab for the controls on this form; true when the key was used.
    bool HandleDialogKey(WORD Key);

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnActivate;

    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void BeforeDestruction() override;

  protected:
    void DoCreate();
    void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void PlaceOnFirstShow();

  private:
    TBorderStyle FBorderStyle = bsSizeable;
    TPosition FPosition = poDesigned;
    bool FScaled = true;
    TMainMenu* FMenu = nullptr;
    TModalResult FModalResult = mrNone;
    bool FModal = false;
    bool FPlaced = false;
    bool FDestroyRaised = false;
    bool FShowRaised = false;
    HWND FLastFocus = nullptr;
};

class TForm : public TCustomForm {
  public:
    using TCustomForm::TCustomForm;
};

// The program: its title, its main form (the first made with CreateForm) and its message loop.
class TApplication : public TComponent {
  public:
    TApplication();
    ~TApplication() override;

    void Initialize();
    bool MainFormOnTaskBar = false;
    std::wstring Title() const { return FTitle; }
    void SetTitle(const std::wstring& Value) { FTitle = Value; }
    TCustomForm* MainForm() const { return FMainForm; }
    void SetMainForm(TCustomForm* Form) { FMainForm = Form; }

    // Makes a form owned by the application; the first one becomes the main form.
    template <typename T> void CreateForm(T*& Reference) {
        T* Form = new T(this);
        Reference = Form;
        if (!FMainForm)
            FMainForm = Form;
    }

    // Shows the main form and handles messages until it closes (or Terminate).
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Handles every waiting message and returns.
    void ProcessMessages();
    // Waits for one message and handles it.
    void HandleMessage();
    // Handles one waiting message; false when there was none.
    bool ProcessMessage();

    // The standard error box: the exception's message, titled with the application's title, with
    // the stop icon. ErrorBox replaces the message box (tests).
    void ShowException(const std::exception& E);
    void ShowException(const std::wstring& Message);
    std::function<void(HWND Owner, const std::wstring& Text, const std::wstring& Caption, UINT Flags)>
        ErrorBox;

    // The window that should own new dialogs.
    HWND ActiveWindowHandle() const;
    HINSTANCE Instance() const { return GetModuleHandleW(nullptr); }

  private:
    bool DispatchDialogKeys(MSG& Msg);
    // Clicks the menu item whose shortcut the key press makes, where one applies.
    bool DispatchShortCut(MSG& Msg);
    std::wstring FTitle;
    TCustomForm* FMainForm = nullptr;
    bool FTerminated = false;
};

extern TApplication* Application;

// The cursor table, indexed by the cr* constants; negative indices below the built-in ones are free
// for components (a link label registers its hand under its own index).
class TScreen {
  public:
    HCURSOR Cursor(int Index) const;
    void SetCursor(int Index, HCURSOR Handle);
    // Takes a registered cursor out of the table and returns it (the caller destroys it).
    HCURSOR RemoveCursor(int Index);
    int PixelsPerInch() const;
    int Width() const { return GetSystemMetrics(SM_CXSCREEN); }
    int Height() const { return GetSystemMetrics(SM_CYSCREEN); }
};

extern TScreen* Screen;

} // namespace forms
