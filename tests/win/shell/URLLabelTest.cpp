/*
 * Checks TAutoURLLabel, a label that opens its address in the shell when pressed. The tests call
 * MouseDown and MouseMove directly on a label without a parent and read the outcome from a
 * TShellCapture, which must exist before the press so that nothing is really opened. They cover
 * how the address is derived from caption and URL, the order of event and shell call, and the hand
 * cursor.
 */
#include "ShellCapture.h"

#include "components/URLLabel.h"
#include "forms/Forms.h"

#include <gtest/gtest.h>

namespace {

using forms::mbLeft;
using forms::mbMiddle;
using forms::mbRight;

TEST(AutoURLLabel, IsABlueUnderlinedLinkWithItsOwnFont) {
    TAutoURLLabel label(nullptr);
    EXPECT_EQ(label.Font().Color(), forms::clBlue);
    EXPECT_EQ(label.Font().Style(), static_cast<forms::TFontStyles>(forms::fsUnderline));
    EXPECT_FALSE(label.ParentFont());
    EXPECT_EQ(label.URL(), L"");
}

// Steps run in the given order on one fresh label, since the result depends on what was set
// before.
struct TLinkCase {
    const char* Name;
    std::vector<std::pair<bool, std::wstring>> Steps; // true: set Caption, false: set URL
    std::wstring ExpectedURL;
};

TEST(AutoURLLabel, AddressFollowsTheCaptionUntilGivenADifferentValue) {
    const TLinkCase cases[] = {
        {"caption only", {{true, L"http://a.example"}}, L"http://a.example"},
        {"caption then other URL", {{true, L"Web"}, {false, L"http://b.example"}}, L"http://b.example"},
        {"caption, URL, new caption",
         {{true, L"Web"}, {false, L"http://b.example"}, {true, L"Site"}},
         L"http://b.example"},
        {"URL equal to caption follows", {{true, L"one"}, {false, L"one"}, {true, L"two"}}, L"two"},
        {"caption changes twice", {{true, L"one"}, {true, L"two"}}, L"two"},
        {"URL cleared", {{true, L"one"}, {false, L"http://b.example"}, {false, L""}}, L""},
        {"URL cleared then caption",
         {{true, L"one"}, {false, L"x"}, {false, L""}, {true, L"three"}},
         L"three"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TAutoURLLabel label(nullptr);
        for (const auto& [caption, text] : c.Steps)
            caption ? label.SetCaption(text) : label.SetURL(text);
        EXPECT_EQ(label.URL(), c.ExpectedURL);

        // The capture starts after the steps, so the single call it holds comes from the press.
        TShellCapture shell;
        label.MouseDown(mbLeft, 0, 2, 2);
        ASSERT_EQ(shell.Calls.size(), 1u);
        EXPECT_EQ(shell.Calls[0].Owner, nullptr);
        EXPECT_EQ(shell.Calls[0].Verb, L"open");
        EXPECT_EQ(shell.Calls[0].File, c.ExpectedURL);
        EXPECT_FALSE(shell.Calls[0].HasParameters);
        EXPECT_FALSE(shell.Calls[0].HasDirectory);
        EXPECT_EQ(shell.Calls[0].Show, SW_RESTORE);
    }
}

TEST(AutoURLLabel, EveryButtonOpensAfterTheMouseDownEventFired) {
    for (auto button : {mbLeft, mbRight, mbMiddle}) {
        TAutoURLLabel label(nullptr);
        label.SetCaption(L"http://a.example");
        TShellCapture shell;
        // 99 cannot be mistaken for a real count, so an event that never fired fails the check for
        // 0 below.
        size_t callsWhenEventFired = 99;
        // The handler runs inside MouseDown and notes how many shell calls have been made by then.
        label.OnMouseDown = [&](forms::TObject*, forms::TMouseButton, forms::TShiftState, int, int) {
            callsWhenEventFired = shell.Calls.size();
        };
        label.MouseDown(button, 0, 1, 1);
        EXPECT_EQ(callsWhenEventFired, 0u);
        ASSERT_EQ(shell.Calls.size(), 1u) << button;
        EXPECT_EQ(shell.Calls[0].File, L"http://a.example");
    }
}

TEST(AutoURLLabel, EmptyCaptionNeitherOpensNorChangesTheCursor) {
    TAutoURLLabel label(nullptr);
    // The URL is set here and the caption is not, which shows that the caption decides whether the
    // label acts as a link.
    label.SetURL(L"http://a.example");
    label.SetCursor(forms::crIBeam);
    TShellCapture shell;
    label.MouseDown(mbLeft, 0, 1, 1);
    label.MouseMove(0, 1, 1);
    EXPECT_TRUE(shell.Calls.empty());
    EXPECT_EQ(label.Cursor(), forms::crIBeam);

    label.SetCaption(L"Site");
    // The same move as before now switches the cursor, because the label has a caption.
    label.MouseMove(0, 1, 1);
    EXPECT_EQ(label.Cursor(), crAutoURLLabel);
}

TEST(AutoURLLabel, AFailingShellCallIsSwallowed) {
    TAutoURLLabel label(nullptr);
    label.SetCaption(L"http://a.example");
    TShellCapture shell;
    shell.Throw = true;
    EXPECT_NO_THROW(label.MouseDown(mbLeft, 0, 1, 1));
    // The recorder stores the call before it throws, so a count of 1 proves that the exception was
    // really raised inside MouseDown.
    EXPECT_EQ(shell.Calls.size(), 1u);
}

TEST(AutoURLLabel, HandCursorIsRegisteredForTheRegistrationsLifetime) {
    {
        TAutoURLLabelCursor registration;
        EXPECT_NE(forms::Screen->Cursor(crAutoURLLabel), nullptr);
        // Being non-null would not tell the hand from the default cursor, so the two are compared
        // as well.
        EXPECT_NE(forms::Screen->Cursor(crAutoURLLabel), forms::Screen->Cursor(forms::crDefault));
    }
    // The registration ended with the block above. Null from RemoveCursor shows that its
    // destructor left nothing behind under this number.
    EXPECT_EQ(forms::Screen->RemoveCursor(crAutoURLLabel), nullptr);
}

} // namespace
