#pragma once
#include <windows.h>

// The e2e build of the program (ordanel_e2e.exe) answers the driver's listing request; the shipped
// program has no such reply.
//
// The driver sends a top-level form of the program the registered message ListingRequestName with
// wParam = a window of its own. The program answers by sending that window WM_COPYDATA with dwData =
// ListingReplyTag and a UTF-16 text (no terminating zero) of one line per control the form owns, directly or
// through owned components and owned forms: "path=caption visible=0|1 enabled=0|1
// screen=left,top,width,height", and " window=hex" for a control with a window of its own. The path
// joins the owners' names from the form down with "." (an unnamed component stands as "#" and its index
// among its owner's components); "enabled" is whether the user can use it, its parents included; line
// breaks in captions are written as \n. Menu items are listed with their caption, flags and
// " command=" the identifier that WM_COMMAND carries. What a tree shows is read through its
// accessibility interface, as assistive tools do.
namespace e2e {

constexpr const wchar_t* ListingRequestName = L"OrdanelE2EListingRequest";
constexpr ULONG_PTR ListingReplyTag = 0x4F52444E;

} // namespace e2e
