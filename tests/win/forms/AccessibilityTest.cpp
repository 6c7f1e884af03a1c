/*
 * These tests read the forms controls from outside, through the IAccessible object that Windows
 * returns for a window handle. The first walks a panel's children and compares names, roles,
 * states, position, hit testing and default actions with what its labels should report. The second
 * keeps one edit box's object across a rename and the deletion of the box. Child builds the id
 * each query takes, and Take turns each returned string into a wstring and frees it.
 */
#include <gtest/gtest.h>

#include <oleacc.h>

#include <string>

#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"

using namespace forms;

namespace {

// IAccessible methods take the child as a VT_I4 variant; CHILDID_SELF, which is 0, means the
// object itself.
VARIANT Child(long Id) {
    VARIANT V;
    V.vt = VT_I4;
    V.lVal = Id;
    return V;
}

// Takes ownership of the string, so the caller must not use it afterwards. Null gives an empty
// string, so a missing text and an empty one compare equal.
std::wstring Take(BSTR Text) {
    std::wstring Out = Text ? std::wstring(Text, SysStringLen(Text)) : std::wstring();
    SysFreeString(Text);
    return Out;
}

// Labels and links have no window: assistive tools find them among the children of the window that
// paints them, after its child windows; bevels are no part of what they are told.
TEST(Accessibility, LabelsAndLinksAreChildrenOfTheWindowThatPaintsThem) {
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 300, 120);
    auto* Panel = new TPanel(&Form);
    Panel->SetParent(&Form);
    Panel->SetBounds(0, 0, 300, 100);
    auto* Button = new TButton(&Form);
    Button->SetParent(Panel);
    Button->SetBounds(200, 60, 75, 25);
    Button->SetCaption(L"Close");
    auto* Line = new TBevel(&Form);
    Line->SetParent(Panel);
    Line->SetBounds(0, 50, 300, 4);
    auto* Static = new TLabel(&Form);
    Static->SetParent(Panel);
    Static->SetBounds(8, 10, 74, 13);
    Static->SetCaption(L"Items Found:");
    Static->SetHint(L"two lines\nof hint");
    auto* Link = new TLabel(&Form);
    Link->SetParent(Panel);
    Link->SetBounds(100, 10, 90, 13);
    // The ampersand marks the shortcut letter, and the name expected below is without it.
    Link->SetCaption(L"Check for &Updates");
    int Clicks = 0;
    // A label with a click handler is expected to report the link role; the two without one report
    // static text.
    Link->OnClick = [&Clicks](TObject*) { ++Clicks; };
    auto* Hidden = new TLabel(&Form);
    Hidden->SetParent(Panel);
    Hidden->SetCaption(L"Phrase not found");
    // A hidden label still counts as a child and keeps its id; only its state tells that it is
    // invisible.
    Hidden->SetVisible(false);
    Form.Show();

    IAccessible* Client = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(Panel->Handle(), OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&Client)),
              S_OK);
    long Count = 0;
    Client->get_accChildCount(&Count);
    // Ids start at 1 with the child windows: the button is 1, and the labels are 2 to 4 in the
    // order they were created. The bevel takes no id.
    ASSERT_EQ(Count, 4) << "the button's window, then the three labels";
    VARIANT Items[4];
    long Got = 0;
    ASSERT_EQ(AccessibleChildren(Client, 0, 4, Items, &Got), S_OK);
    ASSERT_EQ(Got, 4);
    EXPECT_EQ(Items[0].vt, VT_DISPATCH) << "a child window is an object of its own";
    // An item returned as VT_DISPATCH carries a reference the caller must release; the plain ids
    // of the labels carry none.
    if (Items[0].vt == VT_DISPATCH)
        Items[0].pdispVal->Release();

    const struct {
        long Id;
        const wchar_t* Name;
        long Role;
        long State;
        const wchar_t* Description; // the hint
    } Expected[] = {
        {2, L"Items Found:", ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY, L"two lines\nof hint"},
        {3, L"Check for Updates", ROLE_SYSTEM_LINK, STATE_SYSTEM_READONLY | STATE_SYSTEM_LINKED, L""},
        {4, L"Phrase not found", ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY | STATE_SYSTEM_INVISIBLE,
         L""}};
    for (const auto& E : Expected) {
        SCOPED_TRACE(E.Id);
        // Items counts from 0 and ids from 1, so id 2 is looked up at Items[1].
        EXPECT_EQ(Items[E.Id - 1].vt, VT_I4);
        BSTR Name = nullptr;
        Client->get_accName(Child(E.Id), &Name);
        EXPECT_EQ(Take(Name), E.Name);
        BSTR Description = nullptr;
        Client->get_accDescription(Child(E.Id), &Description);
        EXPECT_EQ(Take(Description), E.Description);
        VARIANT Role, State;
        VariantInit(&Role);
        VariantInit(&State);
        Client->get_accRole(Child(E.Id), &Role);
        Client->get_accState(Child(E.Id), &State);
        EXPECT_EQ(Role.lVal, E.Role);
        EXPECT_EQ(State.lVal, E.State);
    }

    // accLocation and accHitTest work in screen coordinates, so the label's own corner is
    // converted before comparing.
    const POINT Origin = Static->ClientToScreen({0, 0});
    long Left = 0, Top = 0, Width = 0, Height = 0;
    ASSERT_EQ(Client->accLocation(&Left, &Top, &Width, &Height, Child(2)), S_OK);
    EXPECT_EQ(Left, Origin.x);
    EXPECT_EQ(Top, Origin.y);
    EXPECT_EQ(Width, Static->Width());
    EXPECT_EQ(Height, Static->Height());
    VARIANT Hit;
    VariantInit(&Hit);
    // Five pixels in from the corner lies inside the 74 by 13 label, so the hit must give its id,
    // 2.
    ASSERT_EQ(Client->accHitTest(Origin.x + 5, Origin.y + 5, &Hit), S_OK);
    EXPECT_EQ(Hit.lVal, 2);

    EXPECT_EQ(Client->accDoDefaultAction(Child(3)), S_OK);
    EXPECT_EQ(Clicks, 1) << "the link's default action is a click";
    // Static text has nothing to do when activated, so the call must report that there is no such
    // action.
    EXPECT_EQ(Client->accDoDefaultAction(Child(2)), DISP_E_MEMBERNOTFOUND);
    Client->Release();
}

// An edit box with only a cue banner beside it is known to assistive tools by the name the program gives
// it; what it holds stays its value. A tool that kept the object finds the new name after a rename, and
// finds it disconnected once the box has gone.
TEST(Accessibility, AnEditBoxIsKnownByItsAccessibleName) {
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 300, 120);
    auto* Filter = new TButtonedEdit(&Form);
    Filter->SetParent(&Form);
    Filter->SetTextHint(L"Enter text to search for");
    Filter->SetAccessibleName(L"Filter");
    auto* Plain = new TEdit(&Form);
    Plain->SetParent(&Form);
    Plain->SetTop(40);
    Form.Show();
    Filter->SetText(L"weather");

    // Each call hands over a reference that the caller releases. The check inside is an EXPECT
    // because ASSERT cannot be used in a function that returns a value; callers therefore test for
    // null themselves.
    const auto Client = [](TWinControl* Control) {
        IAccessible* Object = nullptr;
        EXPECT_EQ(AccessibleObjectFromWindow(Control->Handle(), OBJID_CLIENT, __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&Object)),
                  S_OK);
        return Object;
    };
    IAccessible* Named = Client(Filter);
    ASSERT_NE(Named, nullptr);
    BSTR Text = nullptr;
    EXPECT_EQ(Named->get_accName(Child(CHILDID_SELF), &Text), S_OK);
    EXPECT_EQ(Take(Text), L"Filter");
    Named->get_accValue(Child(CHILDID_SELF), &Text);
    EXPECT_EQ(Take(Text), L"weather");
    // Everything but the name is the system's answer for an edit box.
    IAccessible* Unnamed = Client(Plain);
    ASSERT_NE(Unnamed, nullptr);
    VARIANT Role, Standard;
    VariantInit(&Role);
    VariantInit(&Standard);
    Named->get_accRole(Child(CHILDID_SELF), &Role);
    Unnamed->get_accRole(Child(CHILDID_SELF), &Standard);
    // Comparing with the unnamed box, not with a fixed role, shows that giving a name leaves the
    // system's answer unchanged.
    EXPECT_EQ(Role.lVal, Standard.lVal);
    Unnamed->get_accName(Child(CHILDID_SELF), &Text);
    EXPECT_EQ(Take(Text), L"") << "an edit box without a name is given none";
    Unnamed->Release();

    // Named is deliberately not fetched again: the new name has to come through the object already
    // held.
    Filter->SetAccessibleName(L"Search");
    Named->get_accName(Child(CHILDID_SELF), &Text);
    EXPECT_EQ(Take(Text), L"Search");
    // The reference in Named outlives the control here, so the object must notice that its box is
    // gone and answer with an error, not reach into the deleted control.
    delete Filter;
    EXPECT_EQ(Named->get_accName(Child(CHILDID_SELF), &Text), CO_E_OBJNOTCONNECTED);
    SysFreeString(Text);
    Named->Release();
}

} // namespace
