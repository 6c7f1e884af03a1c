#include "ExportProgress.h"

#include <cstdio>

#include "export/MessageText.h"
#include "reader/AnsiText.h"

TExportProgress::TExportProgress(TProgressStyle Style, std::function<void(const std::string&)> Write)
    : FStyle(Style), FWrite(std::move(Write)) {}

void TExportProgress::Show(int32_t Percent, const std::wstring& FileName) {
    if (FStyle == TProgressStyle::None)
        return;
    const int Shown = Percent < 0 ? 0 : (Percent > 100 ? 100 : Percent);
    std::wstring Line = L"[";
    for (int i = 0; i < 30; ++i)
        Line += i < Shown * 30 / 100 ? L'#' : L'-';
    wchar_t Number[8];
    std::swprintf(Number, 8, L"] %3d%% ", Shown);
    Line += Number;
    // The name as a message shows it: one that holds escape codes or a line break must not act on the line.
    const std::wstring Name = Utf8ToUtf16(MessageText(FileName));
    Line += Name.size() > 40 ? L"..." + Name.substr(Name.size() - 37) : Name;
    std::string Out = FStyle == TProgressStyle::Escapes ? "\r\033[K" : "\r";
    if (FStyle == TProgressStyle::Plain) {
        const size_t Length = Line.size();
        if (Length < FShownLength)
            Line.append(FShownLength - Length, L' ');
        FShownLength = Length;
    }
    Out += Utf16ToUtf8(Line);
    FWrite(Out);
    FShown = true;
}

void TExportProgress::Finish() {
    if (!FShown)
        return;
    if (FStyle == TProgressStyle::Escapes) {
        FWrite("\r\033[K");
    } else {
        std::string Blank(FShownLength + 2, ' ');
        Blank.front() = Blank.back() = '\r';
        FWrite(Blank);
    }
    FShown = false;
    FShownLength = 0;
}
