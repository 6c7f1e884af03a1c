/*
 * Tests controls that have no window of their own, and a list box that stores no items. For the
 * labels, the parent's window does the painting and receives the mouse: the tests render the panel
 * with TRendered and check single pixels, or send it mouse messages and see whose handlers run.
 * The list box test counts which rows OnData is asked for.
 */
#include <gtest/gtest.h>

#include <set>

#include "FormsTestSupport.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"

using namespace forms;

namespace {

// A red label on a white panel that fills the form. The label covers x from 40 to 99 and y from 20
// to 49 of the panel; the pixels and mouse positions in the tests are chosen around these edges.
struct LabelOnPanel {
    TForm* Form;
    TPanel* Panel;
    TLabel* Label;
    LabelOnPanel() {
        Form = new TForm(nullptr);
        Form->SetClientWidth(200);
        Form->SetClientHeight(100);
        Panel = new TPanel(Form);
        Panel->SetParent(Form);
        Panel->SetBevelOuter(bvNone);
        Panel->SetColor(clWhite);
        Panel->SetAlign(alClient);
        Label = new TLabel(Form);
        Label->SetParent(Panel);
        // The label has no caption, so its size has to come from the bounds and not from the text.
        Label->SetAutoSize(false);
        Label->SetBounds(40, 20, 60, 30);
        Label->SetColor(clRed);
        Form->Show();
        Pump();
    }
    ~LabelOnPanel() { TComponent::Free(Form); }
};

} // namespace

TEST(GraphicControl, ParentPaintsItsLabelOverItsOwnBackground) {
    LabelOnPanel F;
    {
        TRendered Image(F.Panel->Handle(), 200, 100);
        EXPECT_EQ(Image.Pixel(10, 10), RGB(255, 255, 255));
        EXPECT_EQ(Image.Pixel(45, 25), RGB(255, 0, 0));
        // The label's last pixel: 40 + 60 and 20 + 30 are already outside, as the next check
        // shows.
        EXPECT_EQ(Image.Pixel(99, 49), RGB(255, 0, 0));
        EXPECT_EQ(Image.Pixel(100, 50), RGB(255, 255, 255));
    }
    // A transparent label leaves the parent's background.
    F.Label->SetTransparent(true);
    TRendered Image(F.Panel->Handle(), 200, 100);
    EXPECT_EQ(Image.Pixel(45, 25), RGB(255, 255, 255));
    // A hidden one is not painted at all.
    F.Label->SetTransparent(false);
    // The label is opaque red again by now, so white can only mean that it was not painted.
    F.Label->Hide();
    TRendered Hidden(F.Panel->Handle(), 200, 100);
    EXPECT_EQ(Hidden.Pixel(45, 25), RGB(255, 255, 255));
}

TEST(GraphicControl, MouseMessagesOfTheParentReachTheLabelUnderThePointer) {
    LabelOnPanel F;
    int Clicks = 0, PanelClicks = 0;
    POINT Down{-1, -1};
    TObject* Sender = nullptr;
    F.Label->OnClick = [&](TObject* S) {
        ++Clicks;
        Sender = S;
    };
    F.Label->OnMouseDown = [&](TObject*, TMouseButton Button, TShiftState, int X, int Y) {
        EXPECT_EQ(Button, mbLeft);
        Down = {X, Y};
    };
    F.Panel->OnClick = [&](TObject*) { ++PanelClicks; };
    HWND Panel = F.Panel->Handle();
    // The point is in the panel's coordinates, but the label's handler gets its own: 50 - 40 = 10
    // and 30 - 20 = 10.
    SendMessageW(Panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 30));
    SendMessageW(Panel, WM_LBUTTONUP, 0, MAKELPARAM(50, 30));
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Sender, F.Label);
    EXPECT_EQ(Down.x, 10);
    EXPECT_EQ(Down.y, 10);
    EXPECT_EQ(PanelClicks, 0);

    // Outside the label the panel gets the click; released outside after pressing inside: no click.
    SendMessageW(Panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(Panel, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(PanelClicks, 1);
    SendMessageW(Panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 30));
    SendMessageW(Panel, WM_LBUTTONUP, 0, MAKELPARAM(150, 80));
    EXPECT_EQ(Clicks, 1);
    // The panel gets no click either, although the button was released over it, because the press
    // belonged to the label.
    EXPECT_EQ(PanelClicks, 1);
}

namespace {
// Counts the calls of the hook and reads Caption() inside it, which shows that the new text is
// stored before the hook runs.
class TLinkLikeLabel : public TCustomLabel {
  public:
    using TCustomLabel::TCustomLabel;
    int TextChanges = 0;
    std::wstring Seen;

  protected:
    void TextChanged() override {
        ++TextChanges;
        Seen = Caption();
    }
};
} // namespace

TEST(GraphicControl, TextChangedHookSeesTheNewCaptionOncePerChange) {
    TLinkLikeLabel Label(nullptr);
    Label.SetCaption(L"http://example.org");
    // The same text again is no change and must not call the hook.
    Label.SetCaption(L"http://example.org");
    EXPECT_EQ(Label.TextChanges, 1);
    EXPECT_EQ(Label.Seen, L"http://example.org");
}

TEST(ListBox, VirtualStyleAsksOnDataForTheItemsItPaints) {
    TForm Form(nullptr);
    Form.SetClientWidth(200);
    Form.SetClientHeight(200);
    auto* List = new TListBox(&Form);
    List->SetParent(&Form);
    List->SetBounds(0, 0, 200, 200);
    List->SetItemHeight(13);
    List->SetStyle(lbVirtual);
    // A set, since a row may be asked for more than once as it is painted.
    std::set<int> Asked;
    List->OnData = [&](TWinControl* Control, int Index, std::wstring& Data) {
        EXPECT_EQ(Control, List);
        Asked.insert(Index);
        Data = L"Item " + std::to_wstring(Index);
    };
    // Gives only the number of rows, not their text. At 13 pixels a row, about 15 of the 1000 fit
    // in the height of 200.
    List->SetCount(1000);
    Form.Show();
    UpdateWindow(List->Handle());
    Pump();
    EXPECT_EQ(SendMessageW(List->Handle(), LB_GETCOUNT, 0, 0), 1000);
    EXPECT_TRUE(Asked.count(0));
    EXPECT_FALSE(Asked.count(999)) << "only the visible rows are asked for";
    // Row 42 lies below the visible ones, so its text has to be asked for at this moment.
    EXPECT_EQ(List->ItemText(42), L"Item 42");

    // Setting the style again (as a form's show handler may) keeps it working.
    List->SetCount(0);
    EXPECT_EQ(SendMessageW(List->Handle(), LB_GETCOUNT, 0, 0), 0);
}
