#pragma once
#include <functional>
#include <memory>
#include <string>

#include "Classes.h"
#include "Controls.h"

namespace forms {

// Modal results: a button with one closes a modal form with it.
using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                       mrNo = 7, mrClose = 8;

// A text label without a window, painted by its parent. "&" marks an accelerator unless
// ShowAccelChar is off. AutoSize (on by default) fits the control to its text.
class TCustomLabel : public TGraphicControl {
  public:
    explicit TCustomLabel(TComponent* AOwner);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    // A path too long for a label of fixed size loses letters from its middle, shown as "...", so that
    // its start and its last name stay in sight.
    bool PathEllipsis() const { return FPathEllipsis; }
    void SetPathEllipsis(bool Value);
    void AdjustSize() override;
    // Static text, or a link when a click on it does something.
    long AccessibleRole() const override;

  protected:
    void Paint() override;
    void TextChanged() override;
    void FontChanged() override;
    UINT DrawTextFlags() const;

  private:
    bool FAutoSize = true;
    bool FWordWrap = false;
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    bool FTransparent = false;
    bool FShowAccelChar = true;
    bool FPathEllipsis = false;
    // How far the drawn text reaches past its reported extent (see AdjustSize); a right-aligned or
    // centred line is moved left by it so that its end stays inside the label.
    int FOverhang = 0;
};

class TLabel : public TCustomLabel {
  public:
    using TCustomLabel::TCustomLabel;
};

class TButton : public TWinControl {
  public:
    explicit TButton(TComponent* AOwner);
    TModalResult ModalResult = mrNone;
    // Esc anywhere on the form presses the cancel button; Enter presses the default button.
    bool Cancel = false;
    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    void Click() override;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

  protected:
    void CreateParams(TCreateParams& Params) override;

  private:
    bool FDefault = false;
};

class TNamedAccessible;

// An edit box. A cue banner is no name: a box with no label beside it to be named by is known to
// assistive tools by AccessibleName.
class TEdit : public TWinControl {
  public:
    explicit TEdit(TComponent* AOwner);
    ~TEdit() override;
    const std::wstring& AccessibleName() const { return FAccessibleName; }
    void SetAccessibleName(const std::wstring& Value);
    std::wstring TextHint() const { return FTextHint; }
    void SetTextHint(const std::wstring& Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    void SelectAll();
    TNotifyEvent OnChange;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

  protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void ColorChanged() override;
    virtual void Change();

  private:
    std::wstring FTextHint;
    bool FReadOnly = false;
    UniqueBrush FBrush;
    std::wstring FAccessibleName;
    // Handed out to assistive tools, which may hold it longer than the control lives.
    TNamedAccessible* FNamedAccessible = nullptr;
};

// An edit box that can carry buttons at its ends; no buttons are shown here.
class TButtonedEdit : public TEdit {
  public:
    using TEdit::TEdit;
};

// An edit box of several lines that wrap at its width, with a vertical scroll bar. Read-only, it is a
// text the user can select, copy (Ctrl+A selects it all) and have read aloud.
class TMemo : public TEdit {
  public:
    explicit TMemo(TComponent* AOwner);
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

  protected:
    void CreateParams(TCreateParams& Params) override;
};

enum TListBoxStyle { lbStandard, lbVirtual };
using TLBGetDataEvent = std::function<void(TWinControl* Control, int Index, std::wstring& Data)>;

class TListBox : public TWinControl {
  public:
    explicit TListBox(TComponent* AOwner);
    ~TListBox() override;
    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle Value);
    // Number of items; for the virtual style, settable.
    int Count() const;
    void SetCount(int Value);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    int ItemIndex() const;
    void SetItemIndex(int Value);
    // The items of the standard style.
    TStrings& Items();
    // Asked for an item's text when the virtual style paints it.
    TLBGetDataEvent OnData;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    std::wstring ItemText(int Index);

  protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;

  private:
    class TListBoxStrings;
    void DrawItem(const DRAWITEMSTRUCT& Item);
    TListBoxStyle FStyle = lbStandard;
    int FCount = 0;
    int FItemHeight = 13;
    int FItemIndex = -1;
    std::unique_ptr<TListBoxStrings> FItems;
};

} // namespace forms
