// Shows the About box and a header panel side by side for a few seconds, for screenshots under Xvfb.
#include "app/frmAbout.h"
#include "components/MwHeader.h"
#include "components/URLLabel.h"
#include "forms/Forms.h"

#include <cstdlib>

int main(int argc, char** argv) {
    // Without an argument the windows stay for 10 seconds; text that is no number makes atoi
    // return 0, and the loop below ends at once.
    int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    TAutoURLLabelCursor cursor;

    forms::TForm headerForm(nullptr);
    headerForm.SetCaption(L"Header");
    headerForm.SetBounds(20, 20, 740, 200);
    auto header = new TMwHeader(&headerForm);
    header->SetParent(&headerForm);
    header->SetBounds(0, 0, 722, 65);
    header->SetAlign(forms::alTop);
    auto textured = new TMwHeader(&headerForm);
    textured->SetParent(&headerForm);
    // Starts at 65, the height of the first header, so the two stack without overlapping.
    textured->SetBounds(0, 65, 722, 90);
    textured->SetAlign(forms::alTop);
    textured->SetStyle(hsLightBlue);
    textured->SetBackgroundStyle(hbsWaves);
    textured->SetHeaderTexture(htGrid2);
    headerForm.Show();

    TAbout about(nullptr);
    about.SetBounds(20, 240, about.Width(), about.Height());
    about.Show();

    DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    // The program pumps messages itself so that the windows get painted, and sleeps between rounds
    // to spare the processor.
    while (GetTickCount() < end) {
        forms::Application->ProcessMessages();
        Sleep(20);
    }
    return 0;
}
