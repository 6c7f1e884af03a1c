// Ordanel: lists the web addresses that Internet Explorer's index.dat files hold.
#include <windows.h>

#include "app/frmMain.h"
#include "components/URLLabel.h"
#include "forms/Forms.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    forms::Application->Initialize();
    const TAutoURLLabelCursor LinkCursor;
    forms::Application->MainFormOnTaskBar = true;
    forms::Application->SetTitle(L"Ordanel");
    forms::Application->CreateForm(frmOrdanelMain);
    forms::Application->Run();
    return 0;
}
