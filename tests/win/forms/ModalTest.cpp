/*
 * Tests modal forms and the reporting of exceptions that escape event handlers. Dialog builds a
 * small form with a default and a cancel button, and the ShowModal tests end it by key, click or
 * close message and compare the result. Since ShowModal does not return until the form is ended,
 * whatever ends it is posted or put on a timer beforehand or from OnShow. CapturedBox takes the
 * place of the error box, so the ErrorBox tests can read what would have been shown.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "FormsTestSupport.h"
#include "platform/forms/Forms.h"

using namespace forms;

namespace {

struct Dialog {
    TForm* Form;
    TButton* OK;
    TButton* Cancel;
    TEdit* Edit;
    Dialog() {
        Form = new TForm(nullptr);
        Form->SetBorderStyle(bsDialog);
        Form->SetClientWidth(300);
        Form->SetClientHeight(120);
        Edit = new TEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 200, 21);
        OK = new TButton(Form);
        OK->SetParent(Form);
        OK->SetBounds(130, 80, 75, 25);
        OK->SetCaption(L"OK");
        OK->ModalResult = mrOk;
        OK->SetDefault(true);
        Cancel = new TButton(Form);
        Cancel->SetParent(Form);
        Cancel->SetBounds(215, 80, 75, 25);
        Cancel->SetCaption(L"Cancel");
        // Not mrCancel, so that a result coming from this button can be told from closing the
        // window, which gives mrCancel.
        Cancel->ModalResult = mrAbort;
        Cancel->Cancel = true;
    }
    ~Dialog() { TComponent::Free(Form); }
};

// The key goes to whatever window has the focus once the modal loop runs.
WORD PendingKey = 0;

void CALLBACK PostPendingKey(HWND, UINT, UINT_PTR Id, DWORD) {
    // On a busy machine the dialog may not have the focus yet: the timer then tries again, since a
    // key posted to no window would leave the dialog waiting for ever.
    HWND Focus = GetFocus();
    if (!Focus)
        return;
    // The timer would go on firing every 10 ms; it is stopped here so that the key is posted just
    // once.
    KillTimer(nullptr, Id);
    PostMessageW(Focus, WM_KEYDOWN, PendingKey, 0);
}

void PostKeyToFocus(WORD Key) {
    PendingKey = Key;
    // A timer without a window calls its procedure from the message loop, so the key is posted
    // only once messages are being dispatched.
    SetTimer(nullptr, 0, 10, PostPendingKey);
}

} // namespace

TEST(ShowModal, ReturnsTheModalResultOfTheButtonThatEndedIt) {
    struct Case {
        const char* Name;
        std::function<void(Dialog&)> Act;
        int Expected;
    };
    const Case Cases[] = {
        {"Esc presses the cancel button", [](Dialog&) { PostKeyToFocus(VK_ESCAPE); }, mrAbort},
        {"Enter presses the default button", [](Dialog&) { PostKeyToFocus(VK_RETURN); }, mrOk},
        {"a click on the OK button",
         [](Dialog& D) {
             // The same message a button sends its parent when clicked, with its control ID and
             // the click code in one parameter and its window in the other.
             PostMessageW(D.Form->Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(D.OK->Handle()), BN_CLICKED),
                          reinterpret_cast<LPARAM>(D.OK->Handle()));
         },
         mrOk},
        {"closing from the title bar", [](Dialog& D) { PostMessageW(D.Form->Handle(), WM_CLOSE, 0, 0); },
         mrCancel},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Dialog D;
        // Creates the window first, since some cases post to it. Their messages wait in the queue
        // until the modal loop reads them.
        D.Form->Handle();
        C.Act(D);
        EXPECT_EQ(D.Form->ShowModal(), C.Expected);
        EXPECT_FALSE(IsWindowVisible(D.Form->Handle()));
        EXPECT_FALSE(D.Form->Modal());
    }
}

TEST(ShowModal, OtherWindowsAreDisabledWhileItRuns) {
    TForm Main(nullptr);
    Main.Show();
    Dialog D;
    // Starts as true, so the test also fails if OnShow never runs.
    bool MainEnabled = true;
    // OnShow runs inside ShowModal, the moment at which Main must be disabled. The key it asks for
    // then ends the dialog.
    D.Form->OnShow = [&](TObject*) {
        MainEnabled = IsWindowEnabled(Main.Handle()) != FALSE;
        PostKeyToFocus(VK_ESCAPE);
    };
    D.Form->ShowModal();
    EXPECT_FALSE(MainEnabled);
    EXPECT_TRUE(IsWindowEnabled(Main.Handle()));
}

namespace {

// Records the calls to the error box while it exists, so that no real box stops the test. The
// handler points at this object, which is why the destructor removes it.
struct CapturedBox {
    int Count = 0;
    std::wstring Text, Caption;
    UINT Flags = 0;
    CapturedBox() {
        Application->SetTitle(L"Forms test");
        Application->ErrorBox = [this](HWND, const std::wstring& T, const std::wstring& C, UINT F) {
            ++Count;
            Text = T;
            Caption = C;
            Flags = F;
        };
    }
    ~CapturedBox() { Application->ErrorBox = nullptr; }
};

class TFailingForm : public TForm {
  public:
    explicit TFailingForm(TComponent* AOwner) : TForm(AOwner) {
        Label = new TLabel(this);
        Label->SetParent(this);
        Label->SetCaption(L"designed");
        // DoCreate runs this handler inside the constructor. If the exception got out of there,
        // new would fail and there would be no form to open.
        OnCreate = [this](TObject*) { throw std::runtime_error("Build date unreadable"); };
        DoCreate();
    }
    TLabel* Label;
};

} // namespace

TEST(ErrorBox, ExceptionEscapingAHandlerReachesTheStandardBox) {
    CapturedBox Box;
    Dialog D;
    D.OK->OnClick = [](TObject*) { throw std::runtime_error("Something failed"); };
    HWND Button = D.OK->Handle();
    // Sent, not posted, so the handler has run and the box has been recorded when the call
    // returns.
    SendMessageW(D.Form->Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(Button));
    EXPECT_EQ(Box.Count, 1);
    EXPECT_EQ(Box.Text, L"Something failed");
    EXPECT_EQ(Box.Caption, L"Forms test");
    EXPECT_EQ(Box.Flags & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
    // The window goes on working.
    D.OK->OnClick = nullptr;
    SendMessageW(D.Form->Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(Button));
    // Still 1: the button without a handler was clicked without a new error.
    EXPECT_EQ(Box.Count, 1);
}

TEST(ErrorBox, FailingCreationHandlerIsReportedAndTheFormStillOpens) {
    CapturedBox Box;
    auto* Form = new TFailingForm(nullptr);
    EXPECT_EQ(Box.Count, 1);
    EXPECT_EQ(Box.Text, L"Build date unreadable");
    EXPECT_EQ(Form->Label->Caption(), L"designed");
    PostKeyToFocus(VK_ESCAPE);
    PostMessageW(Form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(Form->ShowModal(), mrCancel);
    TComponent::Free(Form);
}
