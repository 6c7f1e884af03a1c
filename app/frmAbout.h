#pragma once
#include "components/URLLabel.h"
#include "forms/ExtCtrls.h"
#include "forms/Forms.h"
#include "forms/StdCtrls.h"

#include <string>

// The About box: product name, version with build letter and build date, the maker's links and the legal
// notice. Shown modally; a new one is built for every showing.
class TAbout : public forms::TForm {
  public:
    explicit TAbout(forms::TComponent* AOwner);

    forms::TLabel* Label3;
    forms::TLabel* lblVersion;
    forms::TLabel* Label5;
    TAutoURLLabel* lblURL;
    forms::TLabel* Label17;
    forms::TLabel* Label6;
    forms::TImage* ImageProgramIcon;
    forms::TBevel* Bevel2;
    forms::TBevel* Bevel3;
    forms::TLabel* Label1;
    TAutoURLLabel* AutoURLLabel1;
    forms::TBevel* Bevel4;
    TAutoURLLabel* AutoURLLabel2;
    forms::TLabel* Label2;
    forms::TImage* Image2;
    forms::TPanel* PanelBottom;
    forms::TBevel* Bevel1;
    forms::TButton* btnOK;

    void FormCreate(forms::TObject* Sender);
    void Image2Click(forms::TObject* Sender);
};

// A date value as "mmmm d, yyyy": the month's full name in the user's language, the day without a leading
// zero, a comma and the four-digit year.
std::wstring FormatLongBuildDate(double Date);
