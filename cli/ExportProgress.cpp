/*
 * Draws a progress line over itself by starting each write with a carriage return. Show and
 * ShowBytes cut their text to length and pass it to Draw, which sends the finished line to the
 * callback. Finish wipes the line and resets the state, so drawing can start again afterwards.
 */
#include "ExportProgress.h"

#include <cstdio>

#include "export/MessageText.h"
#include "reader/AnsiText.h"

TExportProgress::TExportProgress(TProgressStyle Style, std::function<void(const std::string&)> Write)
    : FStyle(Style), FWrite(std::move(Write)) {}

void TExportProgress::Show(int32_t Percent, const std::wstring& FileName) {
    if (FStyle == TProgressStyle::None)
        return;
    // The name as a message shows it: one that holds escape codes or a line break must not act on the line.
    const std::wstring Name = Utf8ToUtf16(MessageText(FileName));
    // Keeps the name's end: three dots and 37 characters make 40, which with the 38 of bar and
    // percentage gives 78 columns.
    Draw(Percent, Name.size() > 40 ? L"..." + Name.substr(Name.size() - 37) : Name);
}

void TExportProgress::ShowBytes(uint64_t Done, uint64_t Total, int32_t Rows, const std::wstring& FileName) {
    if (FStyle == TProgressStyle::None)
        return;
    const auto MiB = [](uint64_t Bytes) { return std::to_wstring(Bytes >> 20); };
    std::wstring Text = MiB(Done) + L"/" + MiB(Total) + L" MiB, " + std::to_wstring(Rows) +
                        (Rows == 1 ? L" row " : L" rows ");
    const std::wstring Name = Utf8ToUtf16(MessageText(FileName));
    // A 21-character count leaves 19 for the name. The floor of 3 keeps Room - 3 from wrapping
    // below zero.
    const size_t Room = Text.size() < 37 ? 40 - Text.size() : 3;
    Text += Name.size() > Room ? L"..." + Name.substr(Name.size() - (Room - 3)) : Name;
    Draw(Total == 0 ? 100 : static_cast<int32_t>(Done * 100 / Total), Text);
}

void TExportProgress::Draw(int32_t Percent, const std::wstring& Text) {
    const int Shown = Percent < 0 ? 0 : (Percent > 100 ? 100 : Percent);
    std::wstring Line = L"[";
    for (int i = 0; i < 30; ++i)
        Line += i < Shown * 30 / 100 ? L'#' : L'-';
    wchar_t Number[8];
    std::swprintf(Number, 8, L"] %3d%% ", Shown);
    Line += Number;
    Line += Text;
    std::string Out = FStyle == TProgressStyle::Escapes ? "\r\033[K" : "\r";
    if (FStyle == TProgressStyle::Plain) {
        const size_t Length = Line.size();
        if (Length < FShownLength)
            Line.append(FShownLength - Length, L' ');
        // The length before padding is kept, so 60 characters after 78 add 18 spaces once only.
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
        // Becomes a return, spaces over the old line, and a return to its start.
        std::string Blank(FShownLength + 2, ' ');
        Blank.front() = Blank.back() = '\r';
        FWrite(Blank);
    }
    FShown = false;
    FShownLength = 0;
}
