#pragma once
#include <cstdint>
#include <functional>
#include <string>

// How the progress line may be drawn: not at all when standard error is not a terminal; with escape
// codes where the terminal understands them; as plain text (carriage return and spaces) on a Windows
// console that does not.
enum class TProgressStyle { None, Plain, Escapes };

// A one-line progress bar: a bar, the percentage and the file being read, redrawn in place. The line
// stays within 80 columns, since a wrapped line could not be redrawn.
class TExportProgress {
  public:
    TExportProgress(TProgressStyle Style, std::function<void(const std::string&)> Write);
    void Show(int32_t Percent, const std::wstring& FileName);
    // The same for a search for records: the bytes searched of all, the percentage and the rows so far.
    void ShowBytes(uint64_t Done, uint64_t Total, int32_t Rows, const std::wstring& FileName);
    // Clears the line, so that a message or the end of the run starts on an empty line.
    void Finish();

  private:
    // Draws the bar for Percent followed by Text, cut to fit the line.
    void Draw(int32_t Percent, const std::wstring& Text);

    TProgressStyle FStyle;
    std::function<void(const std::string&)> FWrite;
    size_t FShownLength = 0; // in characters, for the plain style's blanking
    bool FShown = false;
};
