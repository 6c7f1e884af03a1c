#pragma once
#include <string>
#include <vector>

#include "reader/UrlEntry.h"

// What Copy puts on the clipboard for these entries, one line each, every line ended by CR LF: the
// whole address, then, unless only addresses are wanted, a tab, the last-modified text, a tab and the
// last-accessed text, the time texts as the tree's cells show them. A tab, carriage return or line feed
// inside a field is written as a space. Pasted into a spreadsheet, the lines become three columns.
std::wstring CopiedRowsText(const std::vector<const TUrlEntry*>& Entries, bool AddressesOnly);
