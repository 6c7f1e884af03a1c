/*
 * Holds the state that controls with and without a window share, such as bounds, anchors, font,
 * colour and text, and turns a change into a repaint or a new layout by the parent. Setters such
 * as SetVisible and SetEnabled compare, store, then call a virtual method that subclasses extend.
 * A control without a window has no surface of its own: Invalidate marks its rectangle in the
 * parent's window, and painting borrows a DC for one paint.
 */
#include "Controls.h"

#include "Forms.h"

namespace forms {

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
    // Changing the font directly ends following the parent's. FApplyingParentFont marks the one
    // change that must not, the copy made in ParentFontChanged.
    FFont->OnChange = [this](TObject*) {
        if (!FApplyingParentFont)
            FParentFont = false;
        FontChanged();
    };
}

TControl::~TControl() {
    if (FParent)
        FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* Value) {
    if (Value == FParent)
        return;
    if (Value == this)
        throw std::invalid_argument("A control cannot be its own parent");
    if (FParent)
        FParent->RemoveControl(this);
    if (Value)
        Value->InsertControl(this);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    UpdateBounds(ALeft, ATop, AWidth, AHeight);
    RecordAnchorDistances();
    // An aligned control shares the parent's space with its siblings, so a new size moves them
    // too. With alNone the bounds stand as given.
    if (FAlign != alNone)
        RequestParentLayout();
}

// The sizes come by reference so that the caller stores the clamped values: a width of -5 becomes
// 0, and a control already 0 wide then counts as unchanged.
bool TControl::BoundsChange(int ALeft, int ATop, int& AWidth, int& AHeight) const {
    if (AWidth < 0)
        AWidth = 0;
    if (AHeight < 0)
        AHeight = 0;
    return ALeft != FLeft || ATop != FTop || AWidth != FWidth || AHeight != FHeight;
}

void TControl::UpdateBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (!BoundsChange(ALeft, ATop, AWidth, AHeight))
        return;
    // Invalidate works from the current bounds, so it runs twice: here for the area being left,
    // and after the fields are set for the area now covered.
    Invalidate();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    Invalidate();
}

void TControl::RecordAnchorDistances() {
    if (!FParent)
        return;
    // With a parent 300 wide inside, a control at 200 with width 80 records 300 - 280 = 20 on the
    // right. Without a parent there is nothing to measure, and the old values stay.
    FAnchorParentWidth = FParent->ClientWidth();
    FAnchorParentHeight = FParent->ClientHeight();
    FAnchorRight = FAnchorParentWidth - (FLeft + FWidth);
    FAnchorBottom = FAnchorParentHeight - (FTop + FHeight);
}

void TControl::RequestParentLayout() {
    if (FParent)
        FParent->Realign();
}

void TControl::SetAlign(TAlign Value) {
    if (Value == FAlign)
        return;
    FAlign = Value;
    // Layout moves a control through UpdateBounds, which records nothing. Once alignment ends, the
    // place it was left in is the one its anchors must keep.
    if (FAlign == alNone)
        RecordAnchorDistances();
    RequestParentLayout();
}

void TControl::SetAnchors(TAnchors Value) {
    FAnchors = Value;
    RecordAnchorDistances();
}

void TControl::SetVisible(bool Value) {
    if (Value == FVisible)
        return;
    FVisible = Value;
    VisibleChanged();
}

void TControl::VisibleChanged() {
    // Goes to the parent's window directly: Invalidate does nothing once FVisible is false, and a
    // control just hidden would stay on the screen.
    if (FParent && FParent->HandleAllocated()) {
        RECT R = BoundsRect();
        InvalidateRect(FParent->WindowHandle(), &R, TRUE);
    }
    if (FAlign != alNone)
        RequestParentLayout();
}

bool TControl::IsShowing() const {
    for (const TControl* C = this; C; C = C->FParent)
        if (!C->FVisible)
            return false;
    return true;
}

void TControl::SetEnabled(bool Value) {
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    EnabledChanged();
}

void TControl::EnabledChanged() {
    Invalidate();
}

void TControl::SetText(const std::wstring& Value) {
    // Asks the virtual GetText rather than FCaption, since a subclass may take its text from
    // elsewhere.
    if (Value == GetText())
        return;
    FCaption = Value;
    if (IsWindowed()) {
        auto* Window = static_cast<TWinControl*>(this);
        if (Window->FHandle)
            SetWindowTextW(Window->FHandle, Value.c_str());
    }
    TextChanged();
}

void TControl::TextChanged() {
    Invalidate();
}

void TControl::SetHint(const std::wstring& Value) {
    if (Value == FHint)
        return;
    FHint = Value;
    // The parent has one tooltip for its graphic children; it needs the new text only while it
    // points at this control.
    if (FParent && FParent->FHintControl == this)
        FParent->SetHintTool(this);
}

void TControl::FontChanged() {
    AdjustSize();
    Invalidate();
}

void TControl::ColorChanged() {
    Invalidate();
}

void TControl::SetParentFont(bool Value) {
    FParentFont = Value;
    if (Value)
        ParentFontChanged();
}

void TControl::ParentFontChanged() {
    if (!FParentFont || !FParent)
        return;
    // Must be reset even when Assign throws. Left set, it would keep later direct font changes
    // from ending ParentFont.
    FApplyingParentFont = true;
    try {
        FFont->Assign(FParent->Font());
    } catch (...) {
        FApplyingParentFont = false;
        throw;
    }
    FApplyingParentFont = false;
}

void TControl::SetColor(TColor Value) {
    // Cleared before the comparison, so setting the colour the control already has still stops it
    // following its parent.
    FParentColor = false;
    if (Value == FColor)
        return;
    FColor = Value;
    ColorChanged();
}

void TControl::SetParentColor(bool Value) {
    FParentColor = Value;
    if (Value)
        ParentColorChanged();
}

void TControl::ParentColorChanged() {
    if (!FParentColor || !FParent || FParent->Color() == FColor)
        return;
    FColor = FParent->Color();
    ColorChanged();
}

void TControl::SetCursor(int Value) {
    if (Value == FCursor)
        return;
    FCursor = Value;
    // Show it at once when the mouse is over the control.
    if (FMouseInside && Value != crDefault)
        ::SetCursor(Screen->Cursor(Value));
}

POINT TControl::ClientOrigin() const {
    POINT P{FLeft, FTop};
    if (FParent) {
        POINT Q = FParent->ClientOrigin();
        P.x += Q.x;
        P.y += Q.y;
    }
    return P;
}

// Climbs until a control with an existing window can let the system convert. On the way each
// control adds its own offset: (3, 4) in a label at (10, 20) is (13, 24) in its parent. If no
// window is found, the result is relative to the topmost control's parent area, not the screen.
POINT TControl::ClientToScreen(POINT P) const {
    if (IsWindowed()) {
        auto* Window = static_cast<const TWinControl*>(this);
        if (Window->HandleAllocated()) {
            ::ClientToScreen(Window->WindowHandle(), &P);
            return P;
        }
    }
    if (!FParent)
        return P;
    return FParent->ClientToScreen(POINT{P.x + FLeft, P.y + FTop});
}

POINT TControl::ScreenToClient(POINT P) const {
    // With the client origin at (100, 50) on the screen, the screen point (130, 60) gives (30,
    // 10).
    POINT Origin = ClientToScreen(POINT{0, 0});
    return POINT{P.x - Origin.x, P.y - Origin.y};
}

void TControl::Invalidate() {
    if (FParent && FParent->HandleAllocated() && FVisible) {
        RECT R = BoundsRect();
        InvalidateRect(FParent->WindowHandle(), &R, TRUE);
    }
}

void TControl::Update() {
    if (FParent)
        FParent->Update();
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Click() {
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick)
        OnDblClick(this);
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

namespace {

// Lends Canvas the DC for one paint, with the control's font and colour, and takes it back whatever
// the paint does.
template <typename TPaint> void PaintOn(TCanvas& Canvas, HDC DC, const TControl& Control, TPaint&& Paint) {
    Canvas.SetHandle(DC);
    // A destructor takes the DC back, so it happens on an exception too. The canvas must not keep
    // a handle that is valid for this paint only.
    struct TRelease {
        TCanvas& Canvas;
        ~TRelease() { Canvas.SetHandle(nullptr); }
    } Release{Canvas};
    if (!Canvas.Font().SameAs(Control.Font()))
        Canvas.Font().Assign(Control.Font());
    Canvas.Brush().SetColor(Control.Color());
    Paint();
}

} // namespace

void TGraphicControl::PaintTo(HDC DC) {
    PaintOn(FCanvas, DC, *this, [this] {
        // The canvas outlives the paint, so a pen colour set by the last Paint would otherwise
        // carry over into this one.
        FCanvas.Pen().SetColor(clBlack);
        Paint();
    });
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

void TCustomControl::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.WinClassName = L"OrdanelForms.CustomControl";
    // Makes a change of size repaint the whole window. Without these styles only the newly
    // uncovered part would be painted, and drawing that depends on the size would be left stale.
    Params.ClassStyle |= CS_HREDRAW | CS_VREDRAW;
}

void TCustomControl::PaintWindow(HDC DC) {
    PaintOn(FCanvas, DC, *this, [this] { Paint(); });
}

// The search starts at the control itself, so a form gets itself back.
TCustomForm* GetParentForm(const TControl* Control) {
    for (const TControl* C = Control; C; C = C->Parent())
        if (auto* Form = dynamic_cast<const TCustomForm*>(C))
            return const_cast<TCustomForm*>(Form);
    return nullptr;
}

} // namespace forms
