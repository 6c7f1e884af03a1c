#pragma once
#include <windows.h>

#include <string>

#include "Component.h"

// Lets test drivers and accessibility tools read what the windows show, labels included (they have
// no window of their own, so WM_GETTEXT cannot reach them).
//
// A process sends a top-level form WM_COPYDATA with dwData = AutomationRequestTag and wParam = a
// window of its own. The form answers by sending that window WM_COPYDATA with the same tag and a
// UTF-16 text (no terminating zero) of one line per control it owns, directly or through owned
// components and owned forms: "path=text", where path joins the owners' names from the form down
// with "." (an unnamed component stands as "#" and its index among its owner's components) and text
// is the control's AutomationText(), line breaks written as \n. Menu items are listed too, as their
// caption, flags and " command=" the identifier that WM_COMMAND carries when the item is chosen.
namespace forms {

constexpr ULONG_PTR AutomationRequestTag = 0x4F52444E;

std::wstring AutomationListing(const TComponent& Root);

// Answers a WM_COPYDATA request; false when the message is no automation request.
bool AnswerAutomationRequest(HWND Self, WPARAM WParam, LPARAM LParam, const TComponent& Root);

} // namespace forms
