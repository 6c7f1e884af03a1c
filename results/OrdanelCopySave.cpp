// Taking the results window's list away: the selected rows copied to the clipboard, the shown rows saved
// to a file as the exporter writes them.
#include "frmOrdanel.h"

#include <windows.h>

#include <algorithm>

#include "forms/Clipboard.h"
#include "reader/FileSystem.h"
#include "results/CopiedRows.h"
#include "results/RowsReadAgain.h"
#include "results/SaveWholeFile.h"

using namespace forms;

namespace {

// The types the save dialog offers, in the order of its filter: the list, then the list with details.
constexpr TExportFormat SavedFormats[] = {TExportFormat::Csv, TExportFormat::JsonLines,
                                          TExportFormat::TabSeparated};
constexpr int SavedTypes = 3;

// Whether the type chosen in the dialog is one of those with details.
bool SavedWithDetails(int FilterIndex) {
    return FilterIndex > SavedTypes;
}

// The type a saved file is written in: the one its extension names, else the one chosen in the dialog.
TExportFormat SavedFormatOf(const std::wstring& Path, int FilterIndex) {
    const size_t Dot = Path.find_last_of(L'.');
    const size_t Slash = Path.find_last_of(L"\\/");
    if (Dot != std::wstring::npos && (Slash == std::wstring::npos || Dot > Slash)) {
        const std::wstring Extension = LowerCase(Path.substr(Dot + 1));
        if (Extension == L"csv")
            return TExportFormat::Csv;
        if (Extension == L"jsonl" || Extension == L"json")
            return TExportFormat::JsonLines;
        if (Extension == L"txt" || Extension == L"tsv" || Extension == L"tab")
            return TExportFormat::TabSeparated;
    }
    return SavedFormats[(std::clamp(FilterIndex, 1, 2 * SavedTypes) - 1) % SavedTypes];
}

// The hourglass while the window is busy with the user's command, and the pointer as it was after.
struct TWaitCursor {
    HCURSOR Was = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    ~TWaitCursor() { SetCursor(Was); }
    TWaitCursor() = default;
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

// Copying needs selected rows; everything needs a finished reading.
void TOrdanel2::PopupMenuListPopup(TObject*) {
    for (TMenuItem* Item : {mnuCopy, mnuCopyAddress, mnuSelectAll, mnuSaveList})
        Item->SetEnabled(FReadingFinished);
    mnuCopy->SetEnabled(FReadingFinished && GVST->SelectedCount() > 0);
    mnuCopyAddress->SetEnabled(mnuCopy->Enabled());
}

void TOrdanel2::CopySelection(bool AddressesOnly) {
    const std::vector<const TUrlEntry*> Entries = SelectedEntries();
    if (!FReadingFinished || Entries.empty())
        return;
    SetClipboardText(CopiedRowsText(Entries, AddressesOnly), WindowHandle());
}

void TOrdanel2::SaveListAs() {
    if (!FReadingFinished || !SaveDialog->Execute())
        return;
    SaveList(SaveDialog->FileName, SavedFormatOf(SaveDialog->FileName, SaveDialog->FilterIndex),
             SavedWithDetails(SaveDialog->FilterIndex));
}

bool TOrdanel2::SaveList(const std::wstring& Path, TExportFormat Format, bool WithDetails) {
    const std::vector<const TUrlEntry*> Entries = ShownEntries();
    DWORD Error = 0;
    if (WithDetails) {
        TRowsReadAgain Again;
        std::wstring Why;
        {
            TWaitCursor Waiting;
            if (!Again.Read(Entries, FResults.Sources(), FResults.CodePage(), Why)) {
                Application->ShowException(
                    L"The list could not be saved with details to \"" + Path + L"\".\n\n" + Why +
                    L".\n\nRead the files again to save them as they are now. Any file "
                    L"that was already there is unchanged.");
                return false;
            }
        }
        const TDetailsOfParts Details = Again.DetailsOfEntries();
        TTimeline Timeline;
        Timeline.Clocks = &Again.Clocks;
        Error = SaveWholeFile(Path, [&](const TWritePiece& Write) {
            WriteRows(Again.Rows, Format, Write, &Again.Sources(), &Details, {}, &Timeline);
        });
    } else {
        Error = SaveWholeFile(Path, [&](const TWritePiece& Write) { WriteRows(Entries, Format, Write); });
    }
    if (Error == 0) {
        // The next save starts in this folder, with this name offered.
        const size_t Slash = Path.find_last_of(L"\\/");
        if (Slash != std::wstring::npos) {
            SaveDialog->InitialDir = Path.substr(0, Slash + 1);
            SaveDialog->FileName = Path.substr(Slash + 1);
        }
        return true;
    }
    Application->ShowException(L"The list could not be saved to \"" + Path + L"\".\n\n" +
                               SystemErrorText(static_cast<int>(Error)) +
                               L".\n\nAny file that was already there is unchanged.");
    return false;
}
