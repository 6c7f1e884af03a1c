/*
 * Tests where controls end up when they are aligned or anchored and their parent changes size. The
 * first test resizes a panel through SetBounds and checks the controls' own properties. The next
 * two go through real windows and read their places back with WindowPlace, once after the system
 * resizes a form and once with a form docked inside another. The last one checks when OnResize is
 * raised in relation to the layout of the children.
 */
#include <gtest/gtest.h>

#include "FormsTestSupport.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"

#include <vector>

using namespace forms;

namespace {

// Gives a window's rectangle in its parent's client coordinates. GetWindowRect answers in screen
// coordinates, and the final 2 makes MapWindowPoints convert the RECT as two points, its top left
// and bottom right corners.
RECT WindowPlace(HWND Window) {
    RECT R;
    GetWindowRect(Window, &R);
    MapWindowPoints(HWND_DESKTOP, GetParent(Window), reinterpret_cast<POINT*>(&R), 2);
    return R;
}

void ExpectBounds(const TControl& C, int L, int T, int W, int H) {
    EXPECT_EQ(C.Left(), L) << "left";
    EXPECT_EQ(C.Top(), T) << "top";
    EXPECT_EQ(C.Width(), W) << "width";
    EXPECT_EQ(C.Height(), H) << "height";
}

} // namespace

TEST(Layout, AlignedInCreationOrderThenAnchorsKeepTheirDistances) {
    TPanel Root(nullptr);
    Root.SetBevelOuter(bvNone);
    Root.SetBounds(0, 0, 200, 100);
    auto* Top1 = new TPanel(&Root);
    Top1->SetParent(&Root);
    Top1->SetBounds(0, 0, 50, 20);
    Top1->SetAlign(alTop);
    auto* Top2 = new TPanel(&Root);
    Top2->SetParent(&Root);
    Top2->SetBounds(0, 0, 50, 5);
    Top2->SetAlign(alTop);
    auto* Bottom = new TPanel(&Root);
    Bottom->SetParent(&Root);
    Bottom->SetBounds(0, 0, 50, 10);
    Bottom->SetAlign(alBottom);
    auto* Client = new TPanel(&Root);
    Client->SetParent(&Root);
    Client->SetAlign(alClient);
    auto* Corner = new TLabel(&Root);
    // With AutoSize on, the label could take its size from its text instead of keeping 40 by 30.
    Corner->SetAutoSize(false);
    Corner->SetParent(&Root);
    Corner->SetBounds(150, 40, 40, 30);
    // Anchored only right and bottom, it moves without growing. It ends 200 - 190 = 10 from the
    // right and 100 - 70 = 30 from the bottom, so in a 300 by 150 parent its left is 300 - 10 - 40
    // = 250 and its top 150 - 30 - 30 = 90.
    Corner->SetAnchors(akRight | akBottom);
    auto* Stretched = new TBevel(&Root);
    Stretched->SetParent(&Root);
    Stretched->SetBounds(10, 40, 180, 10);
    // Both sides keep their distance of 10, so the width follows the parent: 300 - 10 - 10 = 280.
    Stretched->SetAnchors(akLeft | akTop | akRight);
    auto* Fixed = new TBevel(&Root);
    Fixed->SetParent(&Root);
    Fixed->SetBounds(10, 60, 20, 10);

    ExpectBounds(*Top1, 0, 0, 200, 20);
    ExpectBounds(*Top2, 0, 20, 200, 5);
    ExpectBounds(*Bottom, 0, 90, 200, 10);
    // The client control gets what the others leave: it starts below 20 + 5 and has 100 - 25 - 10
    // = 65 of height.
    ExpectBounds(*Client, 0, 25, 200, 65);

    Root.SetBounds(0, 0, 300, 150);
    ExpectBounds(*Top1, 0, 0, 300, 20);
    ExpectBounds(*Top2, 0, 20, 300, 5);
    ExpectBounds(*Bottom, 0, 140, 300, 10);
    ExpectBounds(*Client, 0, 25, 300, 115);
    ExpectBounds(*Corner, 250, 90, 40, 30);
    ExpectBounds(*Stretched, 10, 40, 280, 10);
    ExpectBounds(*Fixed, 10, 60, 20, 10);

    // Hiding an aligned control gives its space to the others.
    Top1->Hide();
    ExpectBounds(*Top2, 0, 0, 300, 5);
    ExpectBounds(*Client, 0, 5, 300, 135);
}

TEST(Layout, WindowResizedByTheSystemLaysOutItsChildWindows) {
    auto* Form = new TForm(nullptr);
    Form->SetClientWidth(400);
    Form->SetClientHeight(300);
    auto* Header = new TPanel(Form);
    Header->SetParent(Form);
    Header->SetBounds(0, 0, 400, 40);
    Header->SetAlign(alTop);
    auto* Body = new TPanel(Form);
    Body->SetParent(Form);
    Body->SetAlign(alClient);
    auto* Button = new TButton(Body);
    Button->SetParent(Body);
    Button->SetBounds(310, 225, 75, 25);
    // Body is 400 by 260 here, the form's 300 less the header's 40, so the button keeps 400 - 385
    // = 15 to the right and 260 - 250 = 10 to the bottom. Once Body is 500 by 310, that puts it at
    // 410, 275.
    Button->SetAnchors(akRight | akBottom);
    auto* Edit = new TEdit(Body);
    Edit->SetParent(Body);
    Edit->SetBounds(10, 10, 380, 21);
    Edit->SetAnchors(akLeft | akTop | akRight);
    Form->Show();
    Pump();
    EXPECT_EQ(Form->ClientWidth(), 400);
    EXPECT_EQ(Form->ClientHeight(), 300);

    RECT W;
    GetWindowRect(Form->Handle(), &W);
    // Resizes the window behind the form's back, as a user dragging its border would. The frame
    // stays the same, so the client area grows by the same 100 and 50.
    SetWindowPos(Form->Handle(), nullptr, 0, 0, (W.right - W.left) + 100, (W.bottom - W.top) + 50,
                 SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    ASSERT_EQ(Form->ClientWidth(), 500);
    ASSERT_EQ(Form->ClientHeight(), 350);
    RECT Place = WindowPlace(Body->Handle());
    EXPECT_EQ(Place.top, 40);
    EXPECT_EQ(Place.right - Place.left, 500);
    EXPECT_EQ(Place.bottom - Place.top, 310);
    Place = WindowPlace(Button->Handle());
    EXPECT_EQ(Place.left, 410);
    EXPECT_EQ(Place.top, 275);
    Place = WindowPlace(Edit->Handle());
    EXPECT_EQ(Place.right - Place.left, 480);
    TComponent::Free(Form);
}

TEST(Layout, BorderlessFormDockedIntoAPanelFillsIt) {
    auto* Main = new TForm(nullptr);
    Main->SetClientWidth(300);
    Main->SetClientHeight(200);
    auto* Container = new TPanel(Main);
    Container->SetParent(Main);
    Container->SetAlign(alClient);
    // Main owns the docked form, so freeing Main at the end frees it too.
    auto* Docked = new TForm(Main);
    Docked->SetClientWidth(120);
    Docked->SetClientHeight(100);
    auto* Close = new TButton(Docked);
    Close->SetParent(Docked);
    Close->SetBounds(40, 70, 75, 25);
    // Leaves 120 - 115 = 5 to the right and 100 - 95 = 5 to the bottom, the 5 in the places
    // expected below.
    Close->SetAnchors(akRight | akBottom);
    int Shown = 0;
    Docked->OnShow = [&](TObject*) { ++Shown; };
    Docked->Hide();
    Docked->SetBorderStyle(bsNone);
    Docked->SetParent(Container);
    Docked->SetAlign(alClient);
    Docked->Show();
    // OnShow comes with Show itself, although Main is not on screen yet.
    EXPECT_EQ(Shown, 1);
    Main->Show();
    Pump();
    HWND Window = Docked->Handle();
    EXPECT_EQ(GetParent(Window), Container->Handle());
    EXPECT_TRUE(GetWindowLongPtrW(Window, GWL_STYLE) & WS_CHILD);
    EXPECT_FALSE(GetWindowLongPtrW(Window, GWL_STYLE) & WS_CAPTION);
    EXPECT_TRUE(IsWindowVisible(Window));
    EXPECT_EQ(Docked->ClientWidth(), 300);
    EXPECT_EQ(Docked->ClientHeight(), 200);
    RECT Place = WindowPlace(Close->Handle());
    EXPECT_EQ(Place.left, 300 - 5 - 75);
    EXPECT_EQ(Place.top, 200 - 5 - 25);
    TComponent::Free(Main);
}

// A control's OnResize follows every change of its size, the layout's as well as its own, with or without
// a window, once its children have been laid out; a move alone does not raise it.
TEST(Layout, OnResizeFollowsASizeChangeByTheLayoutWithItsChildrenInPlace) {
    for (const bool Windows : {false, true}) {
        SCOPED_TRACE(Windows ? "with windows" : "without windows");
        TForm Root(nullptr);
        Root.SetBounds(0, 0, 200, 100);
        auto* Inner = new TPanel(&Root);
        Inner->SetParent(&Root);
        // Root is a form, so its bounds include the frame; the margins of 10 are taken from its
        // client size, which depends on the system.
        Inner->SetBounds(10, 10, Root.ClientWidth() - 20, Root.ClientHeight() - 20);
        Inner->SetAnchors(akLeft | akTop | akRight | akBottom);
        auto* Child = new TPanel(&Root);
        Child->SetParent(Inner);
        Child->SetBounds(0, 0, Inner->ClientWidth(), 20);
        Child->SetAnchors(akLeft | akTop | akRight);
        if (Windows)
            Root.Handle();
        std::vector<int> Widths;
        // Set only now, so that the sizing above is not recorded. It notes the child's width, not
        // the panel's, to show that the child has already been laid out when the event comes.
        Inner->OnResize = [&](TObject*) { Widths.push_back(Child->Width()); };
        Root.SetBounds(0, 0, 300, 100);
        Root.SetBounds(5, 5, 300, 100);
        // One entry only: the first SetBounds changes the size, the second just moves the form.
        EXPECT_EQ(Widths, std::vector<int>{Inner->ClientWidth()});
        EXPECT_GT(Child->Width(), 200);
    }
}
