/*
 * Shows one window, built entirely in code from a menu, panels, labels, an edit, a progress bar
 * and buttons. WinMain prepares Application, has CreateForm build the form, then stays in Run
 * until the application ends. The form's constructor makes and places the controls. The form owns
 * them all, while SetParent decides whether a control is displayed in the form itself or in one of
 * its panels.
 */
#include <windows.h>

#include "platform/forms/ComCtrls.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"

using namespace forms;

namespace {

class TDemoForm : public TForm {
  public:
    explicit TDemoForm(TComponent* AOwner) : TForm(AOwner) {
        SetCaption(L"Forms demo");
        // The bounds below are worked out for this 480 by 300 client area. btnClose, for instance,
        // ends at 395 + 75 = 470, which leaves 10 to the right edge, and at 262 + 25 = 287, which
        // leaves 13 to the bottom.
        SetClientWidth(480);
        SetClientHeight(300);
        SetPosition(poScreenCenter);

        Menu1 = new TMainMenu(this);
        auto* File = new TMenuItem(this);
        File->SetCaption(L"&File");
        Menu1->Items().Add(File);
        auto* Close1 = new TMenuItem(this);
        Close1->SetCaption(L"Close");
        Close1->OnClick = [this](TObject*) { Close(); };
        File->Add(Close1);
        auto* Help = new TMenuItem(this);
        Help->SetCaption(L"Help");
        Menu1->Items().Add(Help);
        SetMenu(Menu1);

        Top = new TPanel(this);
        Top->SetParent(this);
        Top->SetBounds(0, 0, 480, 60);
        Top->SetAlign(alTop);
        Top->SetBevelOuter(bvNone);
        Top->SetColor(clNavy);
        Title = new TLabel(this);
        Title->SetParent(Top);
        // Bounds are relative to the parent, here the Top panel, not to the form.
        Title->SetBounds(10, 12, 200, 29);
        Title->SetCaption(L"Ordanel 4");
        Title->Font().SetHeight(-24);
        Title->Font().SetStyle(fsBold);
        Title->Font().SetColor(clWindow);
        Title->SetTransparent(true);
        Link = new TLabel(this);
        Link->SetParent(Top);
        Link->SetBounds(330, 40, 140, 13);
        Link->SetAlignment(taRightJustify);
        Link->SetCaption(L"http://example.org");
        Link->Font().SetStyle(fsUnderline);
        Link->Font().SetColor(clScrollBar);
        Link->SetTransparent(true);
        Link->SetCursor(crHandPoint);
        Link->SetAnchors(akTop | akRight);

        Filter = new TEdit(this);
        Filter->SetParent(this);
        Filter->SetBounds(320, 70, 150, 21);
        Filter->SetAnchors(akTop | akRight);
        Filter->SetTextHint(L"Enter text to search for");

        Reading = new TPanel(this);
        Reading->SetParent(this);
        Reading->SetBounds(10, 110, 460, 81);
        // Left and right together stretch the panel with the form. Without akBottom its height
        // stays 81, so Progress, anchored to the panel's bottom, does not move down.
        Reading->SetAnchors(akLeft | akTop | akRight);
        Reading->SetColor(clWindow);
        Reading->SetBevelOuter(bvNone);
        Info = new TLabel(this);
        Info->SetParent(Reading);
        Info->SetBounds(0, 0, 460, 13);
        Info->SetAlign(alTop);
        Info->SetAutoSize(false);
        Info->SetAlignment(taCenter);
        Info->SetCaption(L"Reading index.dat files contents. Please wait...");
        Progress = new TProgressBar(this);
        Progress->SetParent(Reading);
        Progress->SetBounds(16, 24, 428, 17);
        Progress->SetAnchors(akLeft | akRight | akBottom);
        Progress->SetPosition(40);

        Line = new TBevel(this);
        Line->SetParent(this);
        Line->SetBounds(10, 250, 460, 9);
        Line->SetShape(bsTopLine);
        Line->SetAnchors(akLeft | akRight | akBottom);
        Count = new TLabel(this);
        Count->SetParent(this);
        Count->SetBounds(10, 267, 74, 13);
        Count->SetCaption(L"Items Found:");
        Count->Font().SetStyle(fsBold);
        Count->SetAnchors(akLeft | akBottom);
        btnClose = new TButton(this);
        btnClose->SetParent(this);
        btnClose->SetBounds(395, 262, 75, 25);
        btnClose->SetCaption(L"Close");
        btnClose->SetAnchors(akRight | akBottom);
        btnClose->OnClick = [this](TObject*) { Close(); };
        // Comes last because it runs the creation handler, which may use any of the controls made
        // above.
        DoCreate();
    }

    // The form owns these components and frees them with itself, so the pointers need no delete.
    TMainMenu* Menu1;
    TPanel* Top;
    TLabel* Title;
    TLabel* Link;
    TEdit* Filter;
    TPanel* Reading;
    TLabel* Info;
    TProgressBar* Progress;
    TBevel* Line;
    TLabel* Count;
    TButton* btnClose;
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->SetTitle(L"Forms demo");
    TDemoForm* Form;
    // Form goes in unset: CreateForm fills it in and takes the class to build from its type.
    Application->CreateForm(Form);
    Application->Run();
    return 0;
}
