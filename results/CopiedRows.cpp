#include "CopiedRows.h"

#include "results/CellText.h"

namespace {

// A field cannot hold a tab or a line break: pasted, it would shift the row's columns or split the row.
// Each becomes a space, as in the exporter's tab-separated text.
void AppendField(std::wstring& Text, std::wstring_view Field) {
    const size_t From = Text.size();
    Text += Field;
    for (size_t i = From; i < Text.size(); ++i)
        if (Text[i] == L'\t' || Text[i] == L'\r' || Text[i] == L'\n')
            Text[i] = L' ';
}

} // namespace

std::wstring CopiedRowsText(const std::vector<const TUrlEntry*>& Entries, bool AddressesOnly) {
    std::wstring Text, Address;
    for (const TUrlEntry* Entry : Entries) {
        AppendField(Text, Entry->Url.View(Address));
        if (!AddressesOnly) {
            Text += L'\t';
            AppendField(Text, TimeCellText(Entry->LastModified));
            Text += L'\t';
            AppendField(Text, TimeCellText(Entry->LastAccessed));
        }
        Text += L"\r\n";
    }
    return Text;
}
