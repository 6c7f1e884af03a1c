/*
 * Describes a windowed control to assistive tools, including the graphic children that have no
 * window for a tool to find. Child ids run from 1 over the child windows, then on over the graphic
 * children with a role; CHILDID_SELF is the control itself. A question about a child is checked by
 * Known, then answered here for a graphic child and, in several methods, by the standard object
 * for the rest. Ids are worked out afresh on each call, so they shift when children come or go.
 */
#include "ControlsAccessible.h"

#include <string>

#include "Controls.h"

namespace forms {

namespace {

// A label's caption as read aloud: "&&" is an ampersand, a single "&" only marks the access key.
std::wstring Spoken(const std::wstring& Caption) {
    std::wstring Out;
    for (size_t i = 0; i < Caption.size(); ++i) {
        // Skips the marker and copies what follows it: "&Open" gives "Open" and "R&&D" gives
        // "R&D". A "&" at the very end has nothing to mark and is kept.
        if (Caption[i] == L'&' && i + 1 < Caption.size())
            ++i;
        Out += Caption[i];
    }
    return Out;
}

} // namespace

// The test for a graphic child that counts, no window and a role other than 0, is repeated in
// Graphic and get_accChildCount. All three must agree, or ids and counts drift apart.
bool HasAccessibleGraphics(const TWinControl& Control) {
    for (int i = 0; i < Control.ControlCount(); ++i)
        if (!Control.Controls(i)->IsWindowed() && Control.Controls(i)->AccessibleRole() != 0)
            return true;
    return false;
}

TControlsAccessible::TControlsAccessible(TWinControl& Control) : FControl(&Control) {}

HWND TControlsAccessible::ClientWindow() const {
    return FControl && FControl->HandleAllocated() ? FControl->WindowHandle() : nullptr;
}

long TControlsAccessible::WindowCount() const {
    long Count = 0;
    if (FControl && FControl->HandleAllocated())
        for (HWND W = GetWindow(FControl->WindowHandle(), GW_CHILD); W; W = GetWindow(W, GW_HWNDNEXT))
            ++Count;
    return Count;
}

HWND TControlsAccessible::Window(long Id) const {
    // CHILDID_SELF is 0 and has to be refused here: the walk below would not take a step for it
    // and would return the first child window.
    if (!FControl || !FControl->HandleAllocated() || Id < 1)
        return nullptr;
    HWND W = GetWindow(FControl->WindowHandle(), GW_CHILD);
    for (long i = 1; W && i < Id; ++i)
        W = GetWindow(W, GW_HWNDNEXT);
    return W;
}

TControl* TControlsAccessible::Graphic(long Id) const {
    if (!FControl)
        return nullptr;
    // Numbering goes on where the windows stop. With two child windows, a label, a bevel of role 0
    // and a link, the label is 3 and the link 4; the bevel takes no number. As the count goes up
    // before it is compared, CHILDID_SELF matches nothing.
    long At = WindowCount();
    for (int i = 0; i < FControl->ControlCount(); ++i) {
        TControl* C = FControl->Controls(i);
        if (!C->IsWindowed() && C->AccessibleRole() != 0 && ++At == Id)
            return C;
    }
    return nullptr;
}

bool TControlsAccessible::Known(const VARIANT& Child) const {
    // The type is tested before lVal is read, since a VARIANT of another type holds something else
    // there.
    return FControl && Child.vt == VT_I4 &&
           (Child.lVal == CHILDID_SELF || Window(Child.lVal) || Graphic(Child.lVal));
}

HRESULT TControlsAccessible::get_accChildCount(long* Count) {
    if (!Count)
        return E_POINTER;
    *Count = 0;
    if (!FControl)
        return CO_E_OBJNOTCONNECTED;
    *Count = WindowCount();
    for (int i = 0; i < FControl->ControlCount(); ++i)
        if (!FControl->Controls(i)->IsWindowed() && FControl->Controls(i)->AccessibleRole() != 0)
            ++*Count;
    return S_OK;
}

HRESULT TControlsAccessible::get_accChild(VARIANT Child, IDispatch** Object) {
    if (!Object)
        return E_POINTER;
    *Object = nullptr;
    if (!Known(Child))
        return Unknown();
    // A child window has an accessible object of its own. For a graphic child S_FALSE tells the
    // tool to keep asking this object with the id.
    if (HWND W = Window(Child.lVal))
        return AccessibleObjectFromWindow(W, OBJID_WINDOW, __uuidof(IDispatch),
                                          reinterpret_cast<void**>(Object));
    return S_FALSE;
}

HRESULT TControlsAccessible::get_accName(VARIANT Child, BSTR* Name) {
    if (!Name)
        return E_POINTER;
    *Name = nullptr;
    if (!Known(Child))
        return Unknown();
    if (TControl* C = Graphic(Child.lVal)) {
        *Name = Text(Spoken(C->Caption()));
        return S_OK;
    }
    IAccessible* Std = Standard();
    // A child window gets S_FALSE here; its name comes from its own object, which get_accChild
    // hands out.
    return Std && Child.lVal == CHILDID_SELF ? Std->get_accName(Child, Name) : S_FALSE;
}

HRESULT TControlsAccessible::get_accValue(VARIANT, BSTR* Value) {
    if (!Value)
        return E_POINTER;
    *Value = nullptr;
    return S_FALSE;
}

HRESULT TControlsAccessible::get_accDescription(VARIANT Child, BSTR* Description) {
    if (!Description)
        return E_POINTER;
    *Description = nullptr;
    if (!Known(Child))
        return Unknown();
    // A label's hint is what it says at more length.
    TControl* C = Graphic(Child.lVal);
    if (!C || C->AccessibleDescription().empty())
        return S_FALSE;
    *Description = Text(C->AccessibleDescription());
    return S_OK;
}

HRESULT TControlsAccessible::get_accRole(VARIANT Child, VARIANT* Role) {
    if (!Role)
        return E_POINTER;
    // Emptied before the checks that can fail, so the caller gets a valid VARIANT with every error
    // that follows.
    VariantInit(Role);
    if (!Known(Child))
        return Unknown();
    if (TControl* C = Graphic(Child.lVal)) {
        SetId(Role, C->AccessibleRole());
        return S_OK;
    }
    IAccessible* Std = Standard();
    return Std ? Std->get_accRole(Child, Role) : S_FALSE;
}

HRESULT TControlsAccessible::get_accState(VARIANT Child, VARIANT* State) {
    if (!State)
        return E_POINTER;
    VariantInit(State);
    if (!Known(Child))
        return Unknown();
    if (TControl* C = Graphic(Child.lVal)) {
        long Flags = STATE_SYSTEM_READONLY;
        // A hidden graphic child keeps its id and is reported as invisible. Leaving it out would
        // renumber the ones after it.
        if (!C->Visible())
            Flags |= STATE_SYSTEM_INVISIBLE;
        if (!C->Enabled())
            Flags |= STATE_SYSTEM_UNAVAILABLE;
        if (C->AccessibleRole() == ROLE_SYSTEM_LINK)
            Flags |= STATE_SYSTEM_LINKED;
        SetId(State, Flags);
        return S_OK;
    }
    IAccessible* Std = Standard();
    return Std ? Std->get_accState(Child, State) : S_FALSE;
}

HRESULT TControlsAccessible::get_accFocus(VARIANT* Focus) {
    return TAccessibleObject::get_accFocus(Focus); // the standard object knows which window has it
}

HRESULT TControlsAccessible::get_accSelection(VARIANT* Selection) {
    if (!Selection)
        return E_POINTER;
    VariantInit(Selection);
    return S_FALSE;
}

HRESULT TControlsAccessible::get_accDefaultAction(VARIANT Child, BSTR* Action) {
    if (!Action)
        return E_POINTER;
    *Action = nullptr;
    if (!Known(Child))
        return Unknown();
    TControl* C = Graphic(Child.lVal);
    // Links alone offer an action. accDoDefaultAction makes the same test, so what is announced
    // here is what can be carried out.
    if (!C || C->AccessibleRole() != ROLE_SYSTEM_LINK)
        return S_FALSE;
    *Action = Text(L"Jump");
    return S_OK;
}

HRESULT TControlsAccessible::accSelect(long, VARIANT Child) {
    return Known(Child) ? S_FALSE : Unknown();
}

HRESULT TControlsAccessible::accLocation(long* Left, long* Top, long* Width, long* Height, VARIANT Child) {
    if (!Left || !Top || !Width || !Height)
        return E_POINTER;
    *Left = *Top = *Width = *Height = 0;
    if (!Known(Child))
        return Unknown();
    if (TControl* C = Graphic(Child.lVal)) {
        // A graphic child has no window to ask for its rectangle, so its origin is converted
        // through its parent and its size is taken from the control.
        const POINT Origin = C->ClientToScreen({0, 0});
        *Left = Origin.x;
        *Top = Origin.y;
        *Width = C->Width();
        *Height = C->Height();
        return S_OK;
    }
    // Window returns null for CHILDID_SELF, which therefore falls through to the standard object.
    if (HWND W = Window(Child.lVal)) {
        RECT R;
        GetWindowRect(W, &R);
        *Left = R.left;
        *Top = R.top;
        *Width = R.right - R.left;
        *Height = R.bottom - R.top;
        return S_OK;
    }
    IAccessible* Std = Standard();
    return Std ? Std->accLocation(Left, Top, Width, Height, Child) : S_FALSE;
}

HRESULT TControlsAccessible::accNavigate(long Direction, VARIANT Start, VARIANT* End) {
    if (!End)
        return E_POINTER;
    VariantInit(End);
    if (!Known(Start))
        return Unknown();
    long Count = 0;
    get_accChildCount(&Count);
    // 0 stands for nowhere to go and ends in S_FALSE. With four children, next from 4 and previous
    // from 1 both give 0, as does any other direction from a child. From the control itself,
    // directions other than first and last child are left to the standard object.
    long To = 0;
    if (Start.lVal == CHILDID_SELF) {
        if (Direction == NAVDIR_FIRSTCHILD)
            To = Count > 0 ? 1 : 0;
        else if (Direction == NAVDIR_LASTCHILD)
            To = Count;
        else if (IAccessible* Std = Standard())
            return Std->accNavigate(Direction, Start, End);
    } else if (Direction == NAVDIR_NEXT) {
        To = Start.lVal < Count ? Start.lVal + 1 : 0;
    } else if (Direction == NAVDIR_PREVIOUS) {
        To = Start.lVal - 1;
    }
    if (To <= 0)
        return S_FALSE;
    End->vt = VT_I4;
    End->lVal = To;
    return S_OK;
}

HRESULT TControlsAccessible::accHitTest(long X, long Y, VARIANT* Child) {
    if (!Child)
        return E_POINTER;
    VariantInit(Child);
    if (!FControl)
        return CO_E_OBJNOTCONNECTED;
    long Count = 0;
    get_accChildCount(&Count);
    // Graphic children are tried first, because the standard object knows only windows and would
    // answer with the control itself. The ids cover just the range get_accChildCount has counted,
    // so Graphic finds a control for each.
    for (long Id = WindowCount() + 1; Id <= Count; ++Id) {
        TControl* C = Graphic(Id);
        const POINT Origin = C->ClientToScreen({0, 0});
        // The right and bottom edges are outside: a control at 100 with width 50 takes X from 100
        // to 149. Where two overlap, the lower id wins.
        if (C->Visible() && X >= Origin.x && Y >= Origin.y && X < Origin.x + C->Width() &&
            Y < Origin.y + C->Height()) {
            Child->vt = VT_I4;
            Child->lVal = Id;
            return S_OK;
        }
    }
    IAccessible* Std = Standard();
    return Std ? Std->accHitTest(X, Y, Child) : S_FALSE;
}

HRESULT TControlsAccessible::accDoDefaultAction(VARIANT Child) {
    if (!Known(Child))
        return Unknown();
    TControl* C = Graphic(Child.lVal);
    if (!C || C->AccessibleRole() != ROLE_SYSTEM_LINK)
        return DISP_E_MEMBERNOTFOUND;
    // This runs the program's own click handler, which may free the control, so C is not used
    // after it.
    C->AccessibleDefaultAction();
    return S_OK;
}

} // namespace forms
