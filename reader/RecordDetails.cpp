/*
 * Turns the raw bytes of a URL, LEAK or REDR record into checked fields and then into readable
 * text. DecodeRecordFields takes numbers and views of text out of the record, DecodeRawDetails
 * adds what the file header and the address tell, and DecodeDetails widens the result through the
 * code page. ReadRecordDetails drives all three for one offset of a file it opens itself, and
 * KindOfSource uses it when a path does not tell the kind. The intermediate structs hold views, so
 * the record's bytes, the address and the title buffer must outlive them.
 */
#include "RecordDetails.h"

#include <algorithm>
#include <memory>
#include <new>

#include "AddressPrefix.h"
#include "AnsiText.h"
#include "BlockFile.h"
#include "FileHeader.h"
#include "IndexTime.h"
#include "RecordLayout.h"

using namespace layout;

namespace {

// In the record's folder byte: no cache folder, so the field stays at NoCacheFolder and is never
// looked up in the header's table.
constexpr uint8_t NoCachedFile = 0xFE;
// A history record's data: a head whose first 16 bits give its size, then properties, each of a 16-bit
// size (itself included), an id and a type. The page title is the property of this id, of type UTF-16 text.
constexpr uint8_t TitleId = 0x10, Utf16Type = 0x1F;

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The bytes from Offset up to a zero byte or End; empty when Offset does not lie in [8, End).
std::string_view TextAt(const uint8_t* Record, uint32_t Offset, uint32_t End) {
    // Tested first because End - Offset below would wrap for an offset past End. An offset of 0 is
    // turned away here too, as it lies in the header.
    if (Offset < HeaderSize || Offset >= End)
        return {};
    const auto* First = reinterpret_cast<const char*>(Record + Offset);
    const auto* Zero = static_cast<const char*>(std::memchr(First, 0, End - Offset));
    return {First, Zero ? static_cast<size_t>(Zero - First) : End - Offset};
}

// "~U:user" on a line of its own in a cache record's header data.
std::string_view AccountInData(std::string_view Data) {
    constexpr std::string_view Mark = "~U:";
    // A mark in the middle of a line is passed over and the search goes on one byte later: in
    // "X~U:a\n~U:bob\r\n" the mark at 1 follows an X, the one at 6 follows a line feed, and the
    // result is "bob".
    for (size_t At = Data.find(Mark); At != Data.npos; At = Data.find(Mark, At + 1)) {
        if (At == 0 || Data[At - 1] == '\n') {
            const std::string_view User = Data.substr(At + Mark.size());
            // The length 3 is given because the literal would otherwise end at its own zero byte.
            // With no terminator found, the name runs to the end of the data.
            return User.substr(0, User.find_first_of(std::string_view("\r\n\0", 3)));
        }
    }
    return {};
}

// A cache record's data begins with the server's response headers, ended by a blank line.
std::string_view HttpHeadersInData(std::string_view Data) {
    if (Data.substr(0, 4) != "HTTP")
        return {};
    // Cut at the zero byte first, so that a blank line in whatever follows the text is not taken
    // for the end of the headers. Without a blank line, all the text up to the zero is kept.
    Data = Data.substr(0, Data.find('\0'));
    return Data.substr(0, Data.find("\r\n\r\n"));
}

std::u16string_view TitleInData(const uint8_t* Data, uint32_t Size, std::u16string& Buffer) {
    if (Size < 2)
        return {};
    // The head's size is the offset of the first property. A property of 10 bytes at 4 has its
    // text units at 8, 10 and 12, and the next property starts at 14.
    for (uint32_t At = Le16(Data); At + 4 <= Size;) {
        const uint32_t EntrySize = Le16(Data + At);
        // A size below 4 does not even cover the property's own head, and 0 would keep the loop in
        // place for ever. Size - At cannot wrap, since the loop's condition holds At + 4 within
        // Size.
        if (EntrySize < 4 || EntrySize > Size - At)
            break;
        if (Data[At + 2] == TitleId && Data[At + 3] == Utf16Type) {
            Buffer.clear();
            for (uint32_t Unit = At + 4; Unit + 2 <= At + EntrySize && Le16(Data + Unit) != 0; Unit += 2)
                Buffer += static_cast<char16_t>(Le16(Data + Unit));
            // The view points into Buffer: it holds until the buffer is next changed.
            return Buffer;
        }
        At += EntrySize;
    }
    return {};
}

} // namespace

// 0x60005021 has the date 0x5021 (40, 1, 1) and the time 0x6000 (12, 0, 0): 1 January 2020,
// 12:00:00. T is filled before the fields are tested, so after a false its values mean nothing.
bool FatTimeToCalendar(uint32_t FatTime, TCalendarTime& T) {
    if (FatTime == 0 || FatTime == 0xFFFFFFFF)
        return false;
    const uint32_t Date = FatTime & 0xFFFF, Time = FatTime >> 16;
    T.Millisecond = 0;
    T.Year = 1980 + static_cast<int>(Date >> 9);
    T.Month = static_cast<int>(Date >> 5 & 0xF);
    T.Day = static_cast<int>(Date & 0x1F);
    T.Hour = static_cast<int>(Time >> 11);
    T.Minute = static_cast<int>(Time >> 5 & 0x3F);
    // Stored in units of two seconds; five bits reach 31, which makes 62, hence the test against
    // 59 below.
    T.Second = static_cast<int>(Time & 0x1F) * 2;
    static constexpr int DaysIn[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool Leap = T.Year % 4 == 0 && (T.Year % 100 != 0 || T.Year % 400 == 0);
    // The month is tested before it indexes DaysIn, as its four bits can also give 0 or 13 to 15.
    // The table allows 29 days in February, and the leap year test then takes the day back: 29
    // February 2100 is refused.
    return T.Month >= 1 && T.Month <= 12 && T.Day >= 1 && T.Day <= DaysIn[T.Month - 1] &&
           !(T.Month == 2 && T.Day == 29 && !Leap) && T.Hour <= 23 && T.Minute <= 59 && T.Second <= 59;
}

bool IsFatTime(uint32_t FatTime) {
    TCalendarTime Unused;
    return FatTimeToCalendar(FatTime, Unused);
}

// DateValue is left untouched on false.
bool FatTimeToDateTime(uint32_t FatTime, double& DateValue) {
    TCalendarTime T;
    if (!FatTimeToCalendar(FatTime, T))
        return false;
    DateValue = EncodeDateTime(T);
    return true;
}

TRecordFields DecodeRecordFields(const uint8_t* Record, uint32_t Length, std::u16string& TitleBuffer) {
    TRecordFields F;
    const auto Holds = [Length](uint32_t At, uint32_t Size) { return At + Size <= Length; };
    DecodeRecordValues(Record, Length, F);
    if (Holds(CacheFolderAt, 1) && Record[CacheFolderAt] != NoCachedFile)
        F.CacheFolder = Record[CacheFolderAt];
    // An offset of 0, or one past the record, gives an empty name through TextAt.
    if (Holds(CacheFileOffsetAt, 4))
        F.CacheFile = TextAt(Record, Le32(Record + CacheFileOffsetAt), Length);
    // The size is of the cached file: a record that names none has none.
    if (F.CacheFile.empty()) {
        F.CacheFileSize = 0;
        F.HasCacheFileSize = false;
    }
    // The size field lies after the offset field, so a record that holds it whole holds both. The
    // size is compared with what is left after the offset, not added to it, as a sum of two stored
    // numbers could wrap.
    if (Holds(DataSizeAt, 4)) {
        const uint32_t DataOffset = Le32(Record + DataOffsetAt), DataSize = Le32(Record + DataSizeAt);
        // The data must lie whole inside the record, past its header.
        if (DataOffset >= HeaderSize && DataOffset < Length && DataSize > 0 &&
            DataSize <= Length - DataOffset) {
            const std::string_view Data(reinterpret_cast<const char*>(Record + DataOffset), DataSize);
            // Nothing here tells a cache record's data from a history record's: each of the three
            // looks for its own form and gives an empty view where it does not find it.
            F.DataAccount = AccountInData(Data);
            F.HttpHeaders = HttpHeadersInData(Data);
            F.Title = TitleInData(Record + DataOffset, DataSize, TitleBuffer);
        }
    }
    return F;
}

std::wstring_view AccountOfAddress(std::wstring_view Text) {
    const TAddressPrefix Prefix = ParseAddressPrefix(Text);
    if (!Prefix.NamesAccount())
        return {};
    std::wstring_view User = Text.substr(Prefix.UserFrom, Prefix.At - Prefix.UserFrom);
    while (!User.empty() && static_cast<uint32_t>(User.front()) <= 32)
        User.remove_prefix(1);
    while (!User.empty() && static_cast<uint32_t>(User.back()) <= 32)
        User.remove_suffix(1);
    return User;
}

TRawDetails DecodeRawDetails(const uint8_t* Record, uint32_t Length, const TFileHeader& Header,
                             std::wstring_view Address, std::u16string& TitleBuffer) {
    TRawDetails R;
    if (!Header.KnownFormat()) {
        // The two times lie where every format keeps them; the other values may lie elsewhere.
        TRecordValues Times;
        // Cut at 24 bytes, the end of the second time: the next value starts at 24 and so is not
        // decoded. A record shorter than that leaves both times 0.
        DecodeRecordValues(Record, std::min<uint32_t>(Length, layout::LastAccessedAt + 8), Times);
        R.Fields.StoredModified = Times.StoredModified;
        R.Fields.StoredAccessed = Times.StoredAccessed;
        return R;
    }
    R.Fields = DecodeRecordFields(Record, Length, TitleBuffer);
    if (R.Fields.CacheFolder != TRecordFields::NoCacheFolder)
        R.CacheFolder = Header.CacheFolderName(R.Fields.CacheFolder);
    // The address names the account of history and cookie records; a cache record keeps it in its data.
    R.AddressAccount = AccountOfAddress(Address);
    return R;
}

void DecodeDetails(const uint8_t* Record, uint32_t Length, const TFileHeader& Header, uint32_t CodePage,
                   std::wstring_view Address, TRecordDetails& D, std::u16string& TitleBuffer) {
    const TRawDetails R = DecodeRawDetails(Record, Length, Header, Address, TitleBuffer);
    const TRecordFields& F = R.Fields;
    // Decoding leaves Partial at its default false, and the assignment below copies the whole base
    // part, so the caller's value is saved and put back. Address, State, Blocks and Length lie
    // outside that part and are kept.
    const bool Partial = D.Partial; // of where the record lies, not of what it holds
    static_cast<TRecordValues&>(D) = F;
    D.Partial = Partial;
    AnsiToUtf16(R.CacheFolder.data(), R.CacheFolder.size(), CodePage, D.CacheFolder);
    AnsiToUtf16(F.CacheFile.data(), F.CacheFile.size(), CodePage, D.CacheFile);
    if (R.AddressAccount.empty())
        AnsiToUtf16(F.DataAccount.data(), F.DataAccount.size(), CodePage, D.Account);
    else
        D.Account = R.AddressAccount;
    D.Title.assign(F.Title.begin(), F.Title.end());
    AnsiToUtf16(F.HttpHeaders.data(), F.HttpHeaders.size(), CodePage, D.HttpHeaders);
}

bool ReadRecordDetails(const std::wstring& Path, uint64_t Offset, uint32_t CodePage, TRecordDetails& D,
                       std::wstring& Why, bool Carved) {
    TBlockFile File;
    if (!(Carved ? File.OpenRaw(Path) : File.Open(Path))) {
        Why = File.Failure();
        return false;
    }
    File.SetReadAhead(false); // a record and the header, not a walk
    uint8_t Head[HeaderSize];
    // A short read counts as no record; Failure then tells a read error from bytes that have
    // changed.
    const TRecordKind Kind =
        File.Read(Offset, Head, HeaderSize) == HeaderSize ? KindOf(Head) : TRecordKind::None;
    if (Kind != TRecordKind::Url && Kind != TRecordKind::Leak && Kind != TRecordKind::Redirect) {
        Why = File.Failure().empty() ? L"the file holds no address record there any more" : File.Failure();
        return false;
    }
    TFileHeader Header = TFileHeader::ForCarving();
    if (!Carved)
        Header.Read(File);

    D = TRecordDetails();
    D.Record = Kind == TRecordKind::Url ? rtUrl : Kind == TRecordKind::Leak ? rtLeak : rtRedirect;
    D.State = Header.StateAt(Offset);
    D.Blocks = Le32(Head + 4);
    // A record claiming no blocks is read as one, as the walk reads it.
    const uint64_t Claimed = uint64_t{D.Blocks ? D.Blocks : 1} * BlockSize;
    const uint64_t InFile = File.Size() > Offset ? File.Size() - Offset : 0;
    const auto Want = static_cast<uint32_t>(std::min<uint64_t>({Claimed, InFile, 0xFFFFFFFFu}));
    // The size comes from the record's own claim and may near 4 GiB, so a failed allocation is
    // reported as a reason instead of thrown.
    std::unique_ptr<uint8_t[]> Record(new (std::nothrow) uint8_t[Want > HeaderSize ? Want : HeaderSize]);
    if (!Record) {
        Why = L"not enough memory to hold the record";
        return false;
    }
    const uint32_t Got = File.Read(Offset, Record.get(), Want);
    // A deleted record of 4 blocks with a newer record at its byte 256 gets the length 256, not
    // 512, and is marked Partial. One merely cut off by the file's end has Length equal to Got and
    // is not.
    D.Length =
        D.State == rsDeleted
            ? DeletedRecordLength(Got, [&](uint32_t At) -> const uint8_t* { return Record.get() + At; })
            : Got;
    D.Partial = D.Length < Got;

    if (Kind == TRecordKind::Redirect) {
        const std::string_view Text = TextAt(Record.get(), RedirectTextAt, D.Length);
        D.Address = AnsiToUtf16(Text.data(), Text.size(), CodePage);
        return true;
    }
    if (D.Length >= TextOffsetAt + 4) {
        const uint32_t TextOffset = Le32(Record.get() + TextOffsetAt);
        // Tested by name because a record long enough would make the marker pass TextAt's range
        // check as an offset.
        if (TextOffset != NoText) {
            const std::string_view Text = TextAt(Record.get(), TextOffset, D.Length);
            D.Address = AnsiToUtf16(Text.data(), Text.size(), CodePage);
        }
    }
    // A view into D.Address, which DecodeDetails reads while it fills D: it must not change
    // D.Address.
    std::wstring_view Trimmed = D.Address;
    while (!Trimmed.empty() && static_cast<uint32_t>(Trimmed.front()) <= 32)
        Trimmed.remove_prefix(1);
    std::u16string TitleBuffer;
    DecodeDetails(Record.get(), D.Length, Header, CodePage, Trimmed, D, TitleBuffer);
    return true;
}

void NoteFirstRecord(const TUrlEntry& Entry, std::vector<const TUrlEntry*>& First) {
    if (Entry.Record == rtRedirect || Entry.Source >= First.size())
        return;
    const TUrlEntry*& F = First[Entry.Source];
    // Entries may come in any order, as the lowest offset wins. The slot keeps a pointer, so the
    // entries must stay where they are while First is used.
    if (!F || Entry.FileOffset() < F->FileOffset())
        F = &Entry;
}

TIndexFileKind KindOfSource(const std::wstring& Path, const TUrlEntry* First, uint32_t CodePage) {
    // Records searched for in bytes of any kind: the path is not an index.dat file's.
    const bool Carved = First && First->State == rsCarved;
    const std::wstring_view Named = Carved ? std::wstring_view() : std::wstring_view(Path);
    TIndexFileKind Kind = KindOfIndexFile(Named, {});
    TRecordDetails Stored;
    std::wstring Why;
    // The file is opened again only when the path has not told the kind. A failed read leaves the
    // kind Unknown, and its reason is dropped.
    if (Kind == TIndexFileKind::Unknown && First &&
        ReadRecordDetails(Path, First->FileOffset(), CodePage, Stored, Why, Carved))
        Kind = KindOfIndexFile(Named, Stored.Address);
    return Kind;
}
