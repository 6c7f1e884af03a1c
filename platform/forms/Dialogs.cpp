/*
 * Puts the system's open, save and folder dialogs behind components whose fields are both the
 * settings and the result. The open and save dialogs share one path: Run turns the fields into an
 * OPENFILENAMEW, calls the system function it was handed, and writes the choice back. The folder
 * dialog goes through COM instead. Fields change only after a confirmed choice, so a cancelled
 * dialog leaves them as they were.
 */
#include <windows.h>

#include <commdlg.h>
#include <shobjidl.h>

#include <algorithm>
#include <vector>

#include "ComPtr.h"
#include "Dialogs.h"
#include "Forms.h"

namespace forms {

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

DWORD TOpenDialog::Flags() const {
    static const struct {
        TOpenOption Option;
        DWORD Flag;
    } Map[] = {
        {ofReadOnly, OFN_READONLY},
        {ofOverwritePrompt, OFN_OVERWRITEPROMPT},
        {ofHideReadOnly, OFN_HIDEREADONLY},
        {ofNoChangeDir, OFN_NOCHANGEDIR},
        {ofShowHelp, OFN_SHOWHELP},
        {ofNoValidate, OFN_NOVALIDATE},
        {ofAllowMultiSelect, OFN_ALLOWMULTISELECT},
        {ofExtensionDifferent, OFN_EXTENSIONDIFFERENT},
        {ofPathMustExist, OFN_PATHMUSTEXIST},
        {ofFileMustExist, OFN_FILEMUSTEXIST},
        {ofCreatePrompt, OFN_CREATEPROMPT},
        {ofShareAware, OFN_SHAREAWARE},
        {ofNoReadOnlyReturn, OFN_NOREADONLYRETURN},
        {ofNoTestFileCreate, OFN_NOTESTFILECREATE},
        {ofNoNetworkButton, OFN_NONETWORKBUTTON},
        {ofNoLongNames, OFN_NOLONGNAMES},
        {ofNoDereferenceLinks, OFN_NODEREFERENCELINKS},
        {ofEnableIncludeNotify, OFN_ENABLEINCLUDENOTIFY},
        {ofEnableSizing, OFN_ENABLESIZING},
        {ofDontAddToRecent, OFN_DONTADDTORECENT},
        {ofForceShowHidden, OFN_FORCESHOWHIDDEN},
    };
    // The old style takes a flag away instead of adding one, so it is handled here and not in the
    // table. The default options give OFN_EXPLORER, OFN_HIDEREADONLY and OFN_ENABLESIZING.
    DWORD Result = (Options & ofOldStyleDialog) ? 0 : OFN_EXPLORER;
    for (const auto& Entry : Map)
        if (Options & Entry.Option)
            Result |= Entry.Flag;
    return Result;
}

std::wstring TOpenDialog::FilterBuffer() const {
    if (Filter.empty())
        return std::wstring();
    std::wstring Buffer = Filter;
    for (wchar_t& C : Buffer)
        if (C == L'|')
            C = L'\0';
    // One NUL ends the last pattern, the second ends the list: "a|*.a" becomes a, NUL, *.a, NUL,
    // NUL.
    Buffer.push_back(L'\0');
    Buffer.push_back(L'\0');
    return Buffer;
}

bool TOpenDialog::Execute(HWND Owner) {
    return Run(Owner, GetOpenFileNameW);
}

TSaveDialog::TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}

bool TSaveDialog::Execute(HWND Owner) {
    return Run(Owner, GetSaveFileNameW);
}

bool TOpenDialog::Run(HWND Owner, BOOL(WINAPI* Show)(OPENFILENAMEW*)) {
    std::vector<wchar_t> File(32768, L'\0');
    // At most 32767 characters are copied, so the zero-filled buffer keeps its closing NUL.
    FileName.copy(File.data(), std::min(FileName.size(), File.size() - 1));
    std::wstring FilterText = FilterBuffer();
    OPENFILENAMEW Open{};
    // The structure only points at the text, so File, FilterText and the string fields must stay
    // unchanged until Show returns.
    Open.lStructSize = sizeof(Open);
    Open.hwndOwner = Owner ? Owner : (Application ? Application->ActiveWindowHandle() : nullptr);
    Open.lpstrFilter = FilterText.empty() ? nullptr : FilterText.c_str();
    Open.nFilterIndex = static_cast<DWORD>(FilterIndex);
    Open.lpstrFile = File.data();
    Open.nMaxFile = static_cast<DWORD>(File.size());
    Open.lpstrInitialDir = InitialDir.empty() ? nullptr : InitialDir.c_str();
    Open.lpstrTitle = Title.empty() ? nullptr : Title.c_str();
    Open.lpstrDefExt = DefaultExt.empty() ? nullptr : DefaultExt.c_str();
    Open.Flags = Flags();
    if (!Show(&Open))
        return false;
    FileName = File.data();
    FilterIndex = static_cast<int>(Open.nFilterIndex);
    return true;
}

TFolderDialog::TFolderDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TFolderDialog::Execute(HWND Owner) {
    ComPtr<IFileOpenDialog> Dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&Dialog))))
        return false;
    FILEOPENDIALOGOPTIONS Options = 0;
    Dialog->GetOptions(&Options);
    // The dialog's own defaults are kept and added to. FOS_FORCEFILESYSTEM limits the choice to
    // items that have a path, which GetDisplayName needs below.
    Dialog->SetOptions(Options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
    if (!Title.empty())
        Dialog->SetTitle(Title.c_str());
    if (!Folder.empty()) {
        ComPtr<IShellItem> Start;
        // A start folder that can't be resolved is no error: the dialog opens where the system
        // chooses.
        if (SUCCEEDED(SHCreateItemFromParsingName(Folder.c_str(), nullptr, IID_PPV_ARGS(&Start))))
            Dialog->SetFolder(Start.P);
    }
    // Cancelling also comes back as a failure code.
    if (FAILED(Dialog->Show(Owner ? Owner : (Application ? Application->ActiveWindowHandle() : nullptr))))
        return false;
    ComPtr<IShellItem> Chosen;
    if (FAILED(Dialog->GetResult(&Chosen)))
        return false;
    wchar_t* Path = nullptr;
    if (FAILED(Chosen->GetDisplayName(SIGDN_FILESYSPATH, &Path)) || !Path)
        return false;
    Folder = Path;
    // The shell allocated the path, so it is freed here once Folder holds a copy.
    CoTaskMemFree(Path);
    return true;
}

} // namespace forms
