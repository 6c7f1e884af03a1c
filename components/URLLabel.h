#pragma once
#include "forms/StdCtrls.h"

#include <string>

// The index of the link labels' hand cursor in the screen's cursor table.
constexpr int crAutoURLLabel = -1101;

// A label that is a web link: blue and underlined, a hand cursor over it, and a press of any mouse button
// asks the shell to open its URL. The URL follows the caption until it is given a different value.
class TAutoURLLabel : public forms::TCustomLabel {
  public:
    explicit TAutoURLLabel(forms::TComponent* AOwner);

    const std::wstring& URL() const { return FURL; }
    void SetURL(const std::wstring& Value);

    void MouseDown(forms::TMouseButton Button, forms::TShiftState Shift, int X, int Y) override;
    void MouseMove(forms::TShiftState Shift, int X, int Y) override;
    long AccessibleRole() const override;
    // Opens the URL, as a press on it does.
    void AccessibleDefaultAction() override;

  protected:
    void TextChanged() override;

  private:
    std::wstring FLastCaption;
    std::wstring FURL;
};

// Puts the hand cursor "AUTOURLLABELCURSOR" of the program's resources into the screen's cursor table for
// as long as it lives. The entry point keeps one for the whole run, after the application object exists.
class TAutoURLLabelCursor {
  public:
    TAutoURLLabelCursor();
    ~TAutoURLLabelCursor();
    TAutoURLLabelCursor(const TAutoURLLabelCursor&) = delete;
    TAutoURLLabelCursor& operator=(const TAutoURLLabelCursor&) = delete;
};
