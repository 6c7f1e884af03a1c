#pragma once
#include <cstdint>
#include <string>

// A one-line progress bar on standard error, drawn only when standard error is a terminal.
class TExportProgress {
public:
    TExportProgress();
    void Show(int32_t Percent, const std::wstring& FileName);
    void Finish();

private:
    bool FEnabled;
    bool FShown = false;
};
