#pragma once
#include <functional>
#include <memory>
#include <string>

#include "Controls.h"
#include "Pictures.h"

namespace forms {

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };

// A container that paints its colour (or, with ParentBackground, its parent's colour), its bevel
// and, when ShowCaption, its caption centred.
class TCustomPanel : public TCustomControl {
  public:
    explicit TCustomPanel(TComponent* AOwner);
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel Value);
    TPanelBevel BevelInner() const { return FBevelInner; }
    void SetBevelInner(TPanelBevel Value);
    bool ParentBackground() const { return FParentBackground; }
    void SetParentBackground(bool Value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);

  protected:
    void Paint() override;
    void EraseBackground(HDC DC) override;
    // The colour the panel's surface shows.
    TColor BackgroundColor() const;

  private:
    TPanelBevel FBevelOuter = bvRaised;
    TPanelBevel FBevelInner = bvNone;
    bool FParentBackground = false;
    bool FShowCaption = true;
    TAlignment FAlignment = taCenter;
};

class TPanel : public TCustomPanel {
  public:
    using TCustomPanel::TCustomPanel;
};

class TNamedAccessible;

// A bar between a control above and one below it, that moves the edge between them: the mouse drags it
// (the pointer shows the up-and-down arrows over it), and once Tab has brought the focus to it, Up and
// Down move it a step, Page Up and Page Down five. It moves nothing itself: OnMove asks the owner to lay
// its controls out with the bar's top at a place in the parent, and the owner keeps that place within
// what it allows. Assistive tools read it by its accessible name.
class TSplitter : public TCustomControl {
  public:
    explicit TSplitter(TComponent* AOwner);
    ~TSplitter() override;

    std::function<void(TSplitter* Sender, int Top)> OnMove;
    // A double click: back to the place the owner lays it out at by itself.
    TNotifyEvent OnReset;
    // The pixels a key moves it.
    int Step = 16;
    void SetAccessibleName(const std::wstring& Value) { FAccessibleName = Value; }

    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;

  protected:
    void Paint() override;

  private:
    void Move(int Top);
    bool FDragging = false;
    int FGrip = 0; // where in the bar the mouse took it
    std::wstring FAccessibleName;
    TNamedAccessible* FNamedAccessible = nullptr;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
  public:
    explicit TBevel(TComponent* AOwner);
    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape Value);
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle Value);

  protected:
    void Paint() override;

  private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

// Shows a picture it owns. AutoSize fits the control to the picture; Stretch fills the control.
// Transparent matters only for pictures without alpha: then the control's colour is not painted.
class TImage : public TGraphicControl {
  public:
    explicit TImage(TComponent* AOwner);
    TGraphic* Picture() const { return FPicture.get(); }
    void SetPicture(std::unique_ptr<TGraphic> Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    void AdjustSize() override;

  protected:
    void Paint() override;

  private:
    std::unique_ptr<TGraphic> FPicture;
    bool FAutoSize = false;
    bool FStretch = false;
    bool FCenter = false;
    bool FTransparent = false;
};

} // namespace forms
