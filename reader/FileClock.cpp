#include "FileClock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "AsciiFold.h"
#include "IndexDatReading.h"
#include "RecordDetails.h"

namespace {

// Offsets from UTC lie from -12:00 to +14:00, in quarter hours.
constexpr int32_t QuarterHour = 15;
constexpr int32_t LeastOffset = -12 * 60, MostOffset = 14 * 60;
constexpr size_t OffsetSlots = (MostOffset - LeastOffset) / QuarterHour + 1;

// The folder a history file belongs to: the one that holds its MSHist01... folder where it lies in one,
// otherwise its own folder (files copied side by side). Compared as written, in any letter case of A-Z.
std::wstring HistoryFolderOf(const std::wstring& Path) {
    const auto Cut = [](const std::wstring& P) {
        const size_t At = P.find_last_of(L"\\/");
        return At == std::wstring::npos ? std::wstring() : P.substr(0, At);
    };
    std::wstring Folder = Cut(Path);
    const size_t At = Folder.find_last_of(L"\\/");
    const std::wstring Name = At == std::wstring::npos ? Folder : Folder.substr(At + 1);
    if (Name.size() == 24 && SameTextAsciiFold(std::wstring_view(Name).substr(0, 8), L"MSHist01"))
        Folder = Cut(Folder);
    std::transform(Folder.begin(), Folder.end(), Folder.begin(), FoldAscii);
    return Folder;
}

using TOffsetCounts = std::array<uint32_t, OffsetSlots>;

// The offset that the most of these records show, and how many show it, where more than half of the
// Compared records that hold both times do.
void TakeMostShown(const TOffsetCounts& Counts, uint32_t Compared, TFileClock& Clock) {
    const auto Most = std::max_element(Counts.begin(), Counts.end());
    Clock.Agreeing = *Most;
    Clock.Compared = Compared;
    Clock.OffsetMinutes = LeastOffset + static_cast<int32_t>(Most - Counts.begin()) * QuarterHour;
    Clock.OffsetKnown = Clock.Agreeing * 2 > Clock.Compared;
}

// What the records of each daily history file show, and what those of a History folder's daily files
// show together, for its weekly files.
void ShowDailyOffsets(const TIndexDatReading& Reading, std::vector<TFileClock>& Clocks,
                      const std::vector<std::wstring>& Sources) {
    // How many records of each daily file show each offset. The two times are kept to the millisecond,
    // both cut alike from the same visit, so their difference is exact.
    std::map<size_t, TOffsetCounts> Shown;
    Reading.ForEachEntry([&](const TUrlEntry& Entry) {
        if (Entry.Source >= Clocks.size() || Clocks[Entry.Source].Kind != TIndexFileKind::DailyHistory ||
            Clocks[Entry.Source].Carved || Entry.LastModified == 0 || Entry.LastAccessed == 0)
            return;
        ++Clocks[Entry.Source].Compared;
        const double Minutes = (Entry.LastModified - Entry.LastAccessed) * 24 * 60;
        const double Quarters = std::round(Minutes / QuarterHour);
        if (std::fabs(Minutes - Quarters * QuarterHour) > 1e-6 || Quarters * QuarterHour < LeastOffset ||
            Quarters * QuarterHour > MostOffset)
            return;
        auto [At, New] = Shown.try_emplace(Entry.Source);
        if (New)
            At->second.fill(0);
        ++At->second[static_cast<size_t>(static_cast<int32_t>(Quarters) * QuarterHour - LeastOffset) /
                     QuarterHour];
    });
    for (auto& [Source, Counts] : Shown) {
        TFileClock& Clock = Clocks[Source];
        TakeMostShown(Counts, Clock.Compared, Clock);
        Clock.ShownBy = Source;
        Clock.ShownByFiles = 1;
        Clock.Shows = Clock.OffsetKnown;
        Clock.ShownMinutes = Clock.OffsetMinutes;
    }
    // A weekly file: the records of every daily file of its History folder, together. Each history file's
    // folder is made once.
    std::vector<std::wstring> Folders(Clocks.size());
    for (size_t s = 0; s < Clocks.size(); ++s)
        if (Clocks[s].LocalFirstTime())
            Folders[s] = HistoryFolderOf(Sources[s]);
    for (size_t w = 0; w < Clocks.size(); ++w) {
        TFileClock& Clock = Clocks[w];
        if (Clock.Kind != TIndexFileKind::WeeklyHistory || Clock.Carved)
            continue;
        TOffsetCounts Together{};
        uint32_t Compared = 0;
        for (size_t s = 0; s < Clocks.size(); ++s) {
            if (Clocks[s].Kind != TIndexFileKind::DailyHistory || Clocks[s].Carved ||
                Folders[s] != Folders[w] || Clocks[s].Compared == 0)
                continue;
            if (const auto Counts = Shown.find(s); Counts != Shown.end())
                for (size_t i = 0; i < OffsetSlots; ++i)
                    Together[i] += Counts->second[i];
            Compared += Clocks[s].Compared;
            if (Clock.ShownByFiles++ == 0)
                Clock.ShownBy = s;
        }
        if (Clock.ShownByFiles > 0)
            TakeMostShown(Together, Compared, Clock);
    }
}

} // namespace

std::vector<TFileClock> ReadFileClocks(const TIndexDatReading& Reading, std::optional<int32_t> GivenMinutes) {
    const std::vector<std::wstring>& Sources = Reading.Sources();
    std::vector<TFileClock> Clocks(Sources.size());
    // Each file's first address record: the one whose stored address tells its kind where its path does not.
    std::vector<const TUrlEntry*> First(Sources.size(), nullptr);
    Reading.ForEachEntry([&](const TUrlEntry& Entry) { NoteFirstRecord(Entry, First); });
    bool AnyDaily = false;
    for (size_t s = 0; s < Sources.size(); ++s) {
        if (Reading.CarvedKind(s, Clocks[s].Kind)) {
            Clocks[s].Carved = true;
            continue;
        }
        const TIndexFileKind Kind = KindOfSource(Sources[s], First[s], Reading.CodePage);
        Clocks[s].Kind = Kind;
        AnyDaily = AnyDaily || Kind == TIndexFileKind::DailyHistory;
    }
    if (AnyDaily)
        ShowDailyOffsets(Reading, Clocks, Sources);
    if (GivenMinutes) {
        for (TFileClock& Clock : Clocks)
            if (Clock.LocalFirstTime()) {
                Clock.OffsetKnown = Clock.Given = true;
                Clock.OffsetMinutes = *GivenMinutes;
            }
    }
    return Clocks;
}

std::string OffsetText(int32_t Minutes) {
    const int32_t Whole = Minutes < 0 ? -Minutes : Minutes;
    char Text[8];
    Text[0] = Minutes < 0 ? '-' : '+';
    Text[1] = static_cast<char>('0' + Whole / 600);
    Text[2] = static_cast<char>('0' + Whole / 60 % 10);
    Text[3] = ':';
    Text[4] = static_cast<char>('0' + Whole % 60 / 10);
    Text[5] = static_cast<char>('0' + Whole % 10);
    return std::string(Text, 6);
}

bool ParseOffsetText(const std::wstring& Text, int32_t& Minutes) {
    const auto Digit = [&](size_t At) { return Text[At] >= L'0' && Text[At] <= L'9'; };
    if (Text.size() != 6 || (Text[0] != L'+' && Text[0] != L'-') || !Digit(1) || !Digit(2) ||
        Text[3] != L':' || !Digit(4) || !Digit(5))
        return false;
    const int32_t Hours = (Text[1] - L'0') * 10 + (Text[2] - L'0'),
                  Mins = (Text[4] - L'0') * 10 + (Text[5] - L'0');
    if (Mins >= 60)
        return false;
    Minutes = (Text[0] == L'-' ? -1 : 1) * (Hours * 60 + Mins);
    return Minutes >= LeastOffset && Minutes <= MostOffset;
}
