/*
 * Finds cursor handles by number and reports the screen's resolution. A handle registered under a
 * number wins over the system shape of that number, and numbers unknown to both give the arrow.
 * The table never destroys a handle, so ownership stays with whoever registered it.
 */
#include <map>

#include "Forms.h"

namespace forms {

namespace {

TScreen TheScreen;

// Built on first use, so components may register cursors from their own static initialisers.
std::map<int, HCURSOR>& CursorTable() {
    static std::map<int, HCURSOR> Table;
    return Table;
}

const wchar_t* SystemCursor(int Index) {
    switch (Index) {
    case crCross:
        return IDC_CROSS;
    case crIBeam:
        return IDC_IBEAM;
    case crSizeNESW:
        return IDC_SIZENESW;
    case crSizeNS:
        return IDC_SIZENS;
    case crSizeNWSE:
        return IDC_SIZENWSE;
    case crSizeWE:
        return IDC_SIZEWE;
    case crUpArrow:
        return IDC_UPARROW;
    case crHourGlass:
        return IDC_WAIT;
    case crNo:
        return IDC_NO;
    case crAppStart:
        return IDC_APPSTARTING;
    case crHelp:
        return IDC_HELP;
    case crHandPoint:
        return IDC_HAND;
    case crSizeAll:
        return IDC_SIZEALL;
    default:
        return IDC_ARROW;
    }
}

} // namespace

TScreen* Screen = &TheScreen;

HCURSOR TScreen::Cursor(int Index) const {
    auto& Table = CursorTable();
    auto It = Table.find(Index);
    if (It != Table.end())
        return It->second;
    // Tested before the fallback, which would turn crNone into the arrow; a null handle hides the
    // pointer.
    if (Index == crNone)
        return nullptr;
    return LoadCursorW(nullptr, SystemCursor(Index));
}

void TScreen::SetCursor(int Index, HCURSOR Handle) {
    if (Handle)
        CursorTable()[Index] = Handle;
    else
        CursorTable().erase(Index);
}

// Takes the entry out and hands its handle back, so the caller can destroy it without leaving a
// dead one in the table.
HCURSOR TScreen::RemoveCursor(int Index) {
    auto& Table = CursorTable();
    auto It = Table.find(Index);
    if (It == Table.end())
        return nullptr;
    HCURSOR Handle = It->second;
    Table.erase(It);
    return Handle;
}

int TScreen::PixelsPerInch() const {
    TWindowDC DC;
    return GetDeviceCaps(DC.Handle(), LOGPIXELSY);
}

} // namespace forms
