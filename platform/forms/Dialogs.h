#pragma once
#include <windows.h>

#include <commdlg.h>

#include <string>

#include "Component.h"

namespace forms {

enum TOpenOption : unsigned {
    ofReadOnly = 1u << 0,
    ofOverwritePrompt = 1u << 1,
    ofHideReadOnly = 1u << 2,
    ofNoChangeDir = 1u << 3,
    ofShowHelp = 1u << 4,
    ofNoValidate = 1u << 5,
    ofAllowMultiSelect = 1u << 6,
    ofExtensionDifferent = 1u << 7,
    ofPathMustExist = 1u << 8,
    ofFileMustExist = 1u << 9,
    ofCreatePrompt = 1u << 10,
    ofShareAware = 1u << 11,
    ofNoReadOnlyReturn = 1u << 12,
    ofNoTestFileCreate = 1u << 13,
    ofNoNetworkButton = 1u << 14,
    ofNoLongNames = 1u << 15,
    ofOldStyleDialog = 1u << 16,
    ofNoDereferenceLinks = 1u << 17,
    ofEnableIncludeNotify = 1u << 18,
    ofEnableSizing = 1u << 19,
    ofDontAddToRecent = 1u << 20,
    ofForceShowHidden = 1u << 21,
};
using TOpenOptions = unsigned;

// The system's open-file dialog. Filter: "text|pattern" pairs joined by "|"
// ("index.dat files|index.dat").
class TOpenDialog : public TComponent {
  public:
    explicit TOpenDialog(TComponent* AOwner);
    std::wstring Filter;
    int FilterIndex = 1;
    TOpenOptions Options = ofHideReadOnly | ofEnableSizing;
    std::wstring FileName;
    std::wstring Title;
    std::wstring InitialDir;
    std::wstring DefaultExt;
    // Shows the dialog; true when the user chose a file (then in FileName, and its type in FilterIndex).
    virtual bool Execute(HWND Owner = nullptr);
    // The options as OFN_* flags (always the explorer style).
    DWORD Flags() const;
    // The filter as the dialog wants it: pairs separated and ended by NUL characters.
    std::wstring FilterBuffer() const;

  protected:
    // Runs the system's dialog through Show (GetOpenFileNameW or GetSaveFileNameW).
    bool Run(HWND Owner, BOOL(WINAPI* Show)(OPENFILENAMEW*));
};

// The system's save-file dialog: the same settings; DefaultExt is added to a name typed without one.
class TSaveDialog : public TOpenDialog {
  public:
    explicit TSaveDialog(TComponent* AOwner);
    bool Execute(HWND Owner = nullptr) override;
};

// The system's folder dialog (the Vista and later one, that also names a folder typed or pasted in).
class TFolderDialog : public TComponent {
  public:
    explicit TFolderDialog(TComponent* AOwner);
    std::wstring Title;
    // Where the dialog opens; empty: where the system chooses. After a choice, the folder chosen.
    std::wstring Folder;
    // Shows the dialog; true when the user chose a folder of the file system (then in Folder).
    virtual bool Execute(HWND Owner = nullptr);
};

} // namespace forms
