/*
 * Tests how a font passes from a form to the controls that follow it. The first test changes the
 * form's font by name and height, the second gives it a ready GDI font handle. Both compare a
 * label that follows its parent with one that has set attributes of its own.
 */
#include <gtest/gtest.h>

#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"

using namespace forms;

TEST(Font, ParentFontFollowsTheParentDownTheTreeUntilAControlChangesItsOwn) {
    TForm Form(nullptr);
    auto* Panel = new TPanel(&Form);
    Panel->SetParent(&Form);
    auto* Follower = new TLabel(&Form);
    Follower->SetParent(Panel);
    auto* Own = new TLabel(&Form);
    // Changing its own font turns ParentFont off, even before the label has a parent.
    Own->Font().SetStyle(fsUnderline);
    Own->Font().SetColor(clBlue);
    Own->SetParent(Panel);
    EXPECT_TRUE(Follower->ParentFont());
    EXPECT_FALSE(Own->ParentFont());

    Form.Font().SetName(L"Arial");
    Form.Font().SetHeight(-20);
    EXPECT_EQ(Panel->Font().Name(), L"Arial");
    EXPECT_EQ(Follower->Font().Name(), L"Arial");
    EXPECT_EQ(Follower->Font().Height(), -20);
    EXPECT_TRUE(Follower->ParentFont());
    // Own was never given a height, so -11 is what it started with; the form's -20 must not reach
    // it.
    EXPECT_EQ(Own->Font().Height(), -11);
    EXPECT_EQ(Own->Font().Style(), static_cast<TFontStyles>(fsUnderline));

    // Turning ParentFont on again takes the parent's font at once.
    Own->SetParentFont(true);
    EXPECT_EQ(Own->Font().Height(), -20);
    EXPECT_EQ(Own->Font().Style(), 0u);
}

TEST(Font, AdoptedHandleCarriesItsAttributesToTheFormAndItsFollowers) {
    TForm Form(nullptr);
    auto* Follower = new TLabel(&Form);
    Follower->SetParent(&Form);
    auto* Own = new TLabel(&Form);
    Own->Font().SetName(L"Tahoma");
    Own->Font().SetHeight(-16);
    Own->Font().SetStyle(fsBold);
    Own->SetParent(&Form);
    // A LOGFONT holds no color, so this one has to survive the change of handle below.
    Form.Font().SetColor(clMaroon);

    LOGFONTW Log{};
    Log.lfHeight = -17;
    Log.lfWeight = FW_NORMAL;
    Log.lfItalic = TRUE;
    Log.lfCharSet = DEFAULT_CHARSET;
    wcscpy_s(Log.lfFaceName, L"Courier New");
    HFONT Handle = CreateFontIndirectW(&Log);
    Form.Font().SetHandle(Handle);

    EXPECT_EQ(Form.Font().Handle(), Handle);
    EXPECT_EQ(Form.Font().Name(), L"Courier New");
    EXPECT_EQ(Form.Font().Height(), -17);
    EXPECT_EQ(Form.Font().Style(), static_cast<TFontStyles>(fsItalic));
    EXPECT_EQ(Form.Font().Color(), clMaroon);
    EXPECT_EQ(Follower->Font().Name(), L"Courier New");
    EXPECT_EQ(Follower->Font().Height(), -17);
    EXPECT_EQ(Own->Font().Name(), L"Tahoma");

    // A window of ours gets the adopted font itself.
    auto* Button = new TButton(&Form);
    Button->SetParent(&Form);
    Form.Handle();
    LOGFONTW Seen{};
    // Reads the attributes back from the font the button's window really uses, not from the
    // control's own record of it.
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Button->Handle(), WM_GETFONT, 0, 0)), sizeof(Seen),
               &Seen);
    EXPECT_STREQ(Seen.lfFaceName, L"Courier New");
}
