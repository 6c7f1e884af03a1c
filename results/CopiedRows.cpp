#include "CopiedRows.h"

#include "results/CellText.h"

std::wstring CopiedRowsText(const std::vector<const TUrlEntry*>& Entries, bool AddressesOnly) {
    std::wstring Text, Address;
    for (const TUrlEntry* Entry : Entries) {
        Text += Entry->Url.View(Address);
        if (!AddressesOnly) {
            Text += L'\t';
            Text += TimeCellText(Entry->LastModified);
            Text += L'\t';
            Text += TimeCellText(Entry->LastAccessed);
        }
        Text += L"\r\n";
    }
    return Text;
}
