#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Component.h"
#include "Graphics.h"

namespace forms {

enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32,
                      ssDouble = 64;

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
// The Shift, Ctrl and Alt keys as they were held when the message being handled was sent.
TShiftState KeyShiftState();

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

// Cursor indices for the screen's cursor table; negative indices other than these are free for
// components to register their own cursors under.
constexpr int crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
              crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crNo = -18,
              crAppStart = -19, crHelp = -20, crHandPoint = -21, crSizeAll = -22;

// Messages the parent window passes back to the child control they concern (WM_COMMAND, WM_NOTIFY,
// WM_DRAWITEM, WM_MEASUREITEM, WM_CTLCOLOR*): the child's WndProc receives WM_REFLECT_BASE + message.
constexpr UINT WM_REFLECT_BASE = 0xBC00;

class TWinControl;
class TPopupMenu;

class TControl : public TComponent {
  public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* Value);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    // Placing a control records its distances to its parent's right and bottom edges for its anchors.
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    RECT BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
    virtual RECT ClientRect() const { return {0, 0, FWidth, FHeight}; }
    virtual int ClientWidth() const { return FWidth; }
    virtual int ClientHeight() const { return FHeight; }

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and every parent up to a window without a parent visible too.
    bool IsShowing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);

    std::wstring Caption() const { return GetText(); }
    void SetCaption(const std::wstring& Value) { SetText(Value); }
    std::wstring Text() const { return GetText(); }
    void SetText(const std::wstring& Value);

    TFont& Font() { return *FFont; }
    const TFont& Font() const { return *FFont; }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    int Cursor() const { return FCursor; }
    void SetCursor(int Value);
    // The menu a windowed control opens on right-click, the Menu key or Shift+F10, and whose item
    // shortcuts apply while the focus is in it. Not owned.
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value) { FPopupMenu = Value; }

    // What the system's tooltip shows when the mouse rests on a control without a window of its own
    // (line feeds break it into lines), and what assistive tools read as its description.
    const std::wstring& Hint() const { return FHint; }
    void SetHint(const std::wstring& Value);
    // What assistive tools read as its description where it must say more than the hint can show.
    const std::wstring& AccessibleDescription() const {
        return FAccessibleDescription.empty() ? FHint : FAccessibleDescription;
    }
    void SetAccessibleDescription(const std::wstring& Value) { FAccessibleDescription = Value; }

    // Client coordinates of this control to screen coordinates and back.
    POINT ClientToScreen(POINT P) const;
    POINT ScreenToClient(POINT P) const;
    // Offset of this control's client origin within its nearest windowed ancestor (0, 0 for a window).
    virtual POINT ClientOrigin() const;

    virtual void Invalidate();
    void Update();
    // Paint now: Invalidate then Update.
    void Repaint();
    void Refresh() { Repaint(); }

    int Tag = 0;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    // Dispatched mouse handling; a subclass overrides and calls the inherited method first.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void Click();
    virtual void DblClick();
    // Called when the mouse leaves the control.
    virtual void MouseLeave() {}

    virtual bool IsWindowed() const { return false; }
    // What assistive tools are told a control without a window of its own is (a ROLE_SYSTEM_ value);
    // 0 for one they need not know of (bevels, pictures). Its parent tells them of it.
    virtual long AccessibleRole() const { return 0; }
    // What a tool's default action on it does: a click.
    virtual void AccessibleDefaultAction() { Click(); }
    // Re-measures an auto-sized control.
    virtual void AdjustSize() {}

  protected:
    friend class TWinControl;
    virtual std::wstring GetText() const { return FCaption; }
    // The text has changed (after the window, if any, was given it). Repaints by default.
    virtual void TextChanged();
    // The font has changed, in any way: repaint, re-measure, pass it to the window.
    virtual void FontChanged();
    virtual void ColorChanged();
    virtual void EnabledChanged();
    virtual void VisibleChanged();
    // Applies the parent's font or colour to a child that follows it.
    void ParentFontChanged();
    void ParentColorChanged();
    // Moves the control without recording anchor distances (used by layout).
    virtual void UpdateBounds(int ALeft, int ATop, int AWidth, int AHeight);
    // Clamps a negative size to 0 and tells whether the bounds differ from the current ones.
    bool BoundsChange(int ALeft, int ATop, int& AWidth, int& AHeight) const;
    void RecordAnchorDistances();
    void RequestParentLayout();

    std::wstring FCaption;
    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TAlign FAlign = alNone;
    TAnchors FAnchors = akLeft | akTop;
    int FAnchorRight = 0;  // distance from the parent's client right edge to ours
    int FAnchorBottom = 0; // distance from the parent's client bottom edge to ours
    int FAnchorParentWidth = -1;
    int FAnchorParentHeight = -1;
    bool FVisible = true;
    bool FEnabled = true;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    bool FApplyingParentFont = false;
    TColor FColor = clWindow;
    bool FParentColor = false;
    int FCursor = crDefault;
    TPopupMenu* FPopupMenu = nullptr;
    bool FMouseInside = false;
    std::wstring FHint;
    std::wstring FAccessibleDescription;
};

// A control with a window of its own. The window is made on demand (Handle()); its windowed children
// get theirs with it. The control lays out its children when its size changes: aligned children in
// creation order, then anchored ones keep their recorded distances. Children without a window
// (labels, bevels, images) are painted by it after its own painting and get its mouse messages by
// hit-testing.
class TControlsAccessible;

class TWinControl : public TControl {
  public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    // The window, if it exists (no creation).
    HWND WindowHandle() const { return FHandle; }
    void RecreateWnd();
    void DestroyHandle();

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int Index) const { return FControls.at(static_cast<size_t>(Index)); }

    RECT ClientRect() const override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int Value);
    void SetClientHeight(int Value);
    POINT ClientOrigin() const override { return {0, 0}; }

    bool Focused() const;
    virtual bool CanFocus() const;
    virtual void SetFocus();
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value) { FTabStop = Value; }
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value);

    void Invalidate() override;
    // Lays out the children now.
    void Realign();
    bool IsWindowed() const override { return true; }

    // The window procedure. A subclass overrides it for the messages it handles and passes the rest
    // to the inherited WndProc.
    virtual LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam);

    TKeyEvent OnKeyDown;
    TNotifyEvent OnResize;

    // The control a window belongs to, if it is one of ours.
    static TWinControl* FindControl(HWND Window);
    // The control whose window has the focus (one of ours), or null.
    static TWinControl* FocusedControl();

  protected:
    friend class TControl;
    struct TCreateParams {
        std::wstring Caption;
        DWORD Style = 0;
        DWORD ExStyle = 0;
        int X = 0, Y = 0, Width = 0, Height = 0;
        HWND WndParent = nullptr;
        HMENU Menu = nullptr;
        UINT ClassStyle = CS_DBLCLKS;
        HBRUSH Background = nullptr;
        HCURSOR ClassCursor = nullptr;
        HICON Icon = nullptr;
        // Our own window class, registered on first use ...
        std::wstring WinClassName;
        // ... or, when set, the system class to wrap (BUTTON, EDIT ...), subclassed after creation.
        std::wstring SubclassName;
    };
    virtual void CreateParams(TCreateParams& Params);
    virtual void CreateHandle();
    // Runs after the window exists and before its children are made: pass it state held so far.
    virtual void CreateWnd() {}
    // Runs when the window is about to be destroyed; keep any state the window held.
    virtual void DestroyWnd() {}
    LRESULT DefaultHandler(UINT Msg, WPARAM WParam, LPARAM LParam);
    // Own-class windows: painting. The window's background, then its own drawing, then its graphic
    // children.
    virtual void EraseBackground(HDC DC);
    virtual void PaintWindow(HDC DC) { (void)DC; }
    // Where, in client coordinates, the popup menu opens when the keyboard asks for it.
    virtual POINT KeyboardPopupPoint() { return {0, 0}; }
    void PaintHandler();
    void PaintControls(HDC DC, const RECT& Update);
    void FontChanged() override;
    void ColorChanged() override;
    void EnabledChanged() override;
    void VisibleChanged() override;
    void TextChanged() override;
    void UpdateBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    std::wstring GetText() const override;
    // Our own graphic child under a point of the client area, or null.
    TControl* ControlAtPos(POINT P) const;
    // Windowed children whose windows should exist now.
    void CreateChildHandles();
    // Border and caption sizes of this window (window size minus client size).
    SIZE NonClientSize() const;
    void ApplyFontToWindow();
    int ControlId() const { return FControlId; }

  private:
    friend LRESULT CALLBACK ControlWindowProc(HWND, UINT, WPARAM, LPARAM);
    void InsertControl(TControl* Control);
    void RemoveControl(TControl* Control);
    void AlignControls();
    void HandleMouse(UINT Msg, WPARAM WParam, LPARAM LParam);
    // Hands a mouse message to the tooltip that shows the hint of the graphic child under the mouse
    // (Target), pointing it at Target first when the mouse has moved onto another control.
    void RelayHintMouse(UINT Msg, WPARAM WParam, LPARAM LParam, TControl* Target);
    // Points the tooltip at the hint and the place of Control (none: nothing to show).
    void SetHintTool(TControl* Control);
    bool HandleSetCursor();
    bool HandleReflected(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result);
    void WindowPosChanged();
    void RegisterWindowClass(TCreateParams& Params);

    HWND FHandle = nullptr;
    // Handed out to assistive tools when the control holds labels or links; they may hold it longer
    // than the control lives.
    TControlsAccessible* FAccessible = nullptr;
    WNDPROC FDefWndProc = nullptr;
    bool FOwnClass = false;
    std::vector<TControl*> FControls;
    bool FTabStop = false;
    bool FDoubleBuffered = false;
    bool FAligning = false;
    int FControlId = 0;
    TControl* FMouseControl = nullptr; // graphic child that holds the mouse capture
    TControl* FHoverControl = nullptr; // control the mouse is over (a graphic child or this)
    TControl* FClickControl = nullptr; // control the left button went down on
    bool FTrackingLeave = false;
    HWND FHintWindow = nullptr;       // the system's tooltip for the graphic children's hints
    TControl* FHintControl = nullptr; // the graphic child whose hint it shows
};

// A windowed control that paints itself on a canvas (override Paint).
class TCustomControl : public TWinControl {
  public:
    explicit TCustomControl(TComponent* AOwner);
    TCanvas& Canvas() { return FCanvas; }

  protected:
    virtual void Paint() {}
    void PaintWindow(HDC DC) override;
    void CreateParams(TCreateParams& Params) override;

  private:
    TCanvas FCanvas;
};

// A control without a window, painted by its parent on the parent's DC (moved to the control's
// origin and clipped to it). Canvas() is usable inside Paint.
class TGraphicControl : public TControl {
  public:
    explicit TGraphicControl(TComponent* AOwner);
    TCanvas& Canvas() { return FCanvas; }
    // Called by the parent: paints the control on DC, already offset and clipped.
    void PaintTo(HDC DC);

  protected:
    virtual void Paint() {}

  private:
    TCanvas FCanvas;
};

// The form a control sits on (its nearest form ancestor), or null.
class TCustomForm;
TCustomForm* GetParentForm(const TControl* Control);

} // namespace forms
