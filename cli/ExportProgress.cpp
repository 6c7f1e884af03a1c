#include "ExportProgress.h"

#include <cstdio>

#include "reader/AnsiText.h"

#ifdef _WIN32
#include <io.h>
#define ORDANEL_ISATTY _isatty
#define ORDANEL_FILENO _fileno
#else
#include <unistd.h>
#define ORDANEL_ISATTY isatty
#define ORDANEL_FILENO fileno
#endif

TExportProgress::TExportProgress() : FEnabled(ORDANEL_ISATTY(ORDANEL_FILENO(stderr)) != 0) {}

void TExportProgress::Show(int32_t Percent, const std::wstring& FileName) {
    if (!FEnabled)
        return;
    const int Shown = Percent < 0 ? 0 : (Percent > 100 ? 100 : Percent);
    char Bar[31];
    for (int i = 0; i < 30; ++i)
        Bar[i] = i < Shown * 30 / 100 ? '#' : '-';
    Bar[30] = '\0';
    std::string Name = Utf16ToUtf8(FileName);
    if (Name.size() > 60)
        Name = "..." + Name.substr(Name.size() - 57);
    std::fprintf(stderr, "\r\033[K[%s] %3d%% %s", Bar, Shown, Name.c_str());
    std::fflush(stderr);
    FShown = true;
}

void TExportProgress::Finish() {
    if (FShown)
        std::fprintf(stderr, "\r\033[K");
    FShown = false;
}
