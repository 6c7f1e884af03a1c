#pragma once
// Builds small index.dat files for tests, record by record, so a fixture shows its fault at a glance.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

class TIndexDatWriter {
  public:
    static constexpr uint32_t Block = 128;

    // A file header in the form the browser writes: signature, file size, hash table offset and the
    // cache folder table. FinishHeader fills in the size once every record is there.
    TIndexDatWriter& Header(uint32_t Blocks = 128) {
        const size_t At = Grow(Blocks);
        std::memcpy(&FBytes[At], "Client UrlCache MMF Ver 5.2", 28);
        FHeaderAt = At;
        return *this;
    }

    struct TUrl {
        std::string Text;
        uint64_t LastModified = 0;
        uint64_t LastAccessed = 0;
        uint32_t Blocks = 0; // 0: just enough for the text
        const char* Signature = "URL ";
        bool OverrideOffset = false;
        uint32_t TextOffset = 0x68;
        bool Terminate = true;
        // What an examiner reads beside the address; zero where not set.
        uint32_t Expires = 0, LastChecked = 0, Hits = 0; // FAT date and time for the first two
        uint8_t CacheFolder = 0;                         // 0xFE: no cached file
        std::string CacheFile = {};                      // written after the address
        std::string Data = {};                           // the header data, after the file name
        uint32_t StoredBlocks = 0;                       // the block count the record claims; 0: Blocks
        uint64_t CacheFileSize = 0;
        uint32_t Flags = 0;
    };

    // A history record's data holding a page title, as the browser writes it: a 16-byte head, then
    // properties of a 16-bit size, an id and a type, the title being id 0x10 of type 0x1F (UTF-16).
    static std::string HistoryData(const std::u16string& Title) {
        std::string Data("\x10\x00\x02\x00", 4);
        Data.resize(16, '\0');
        const size_t Size = (4 + 2 * (Title.size() + 1) + 3) / 4 * 4;
        Data += static_cast<char>(Size & 0xFF);
        Data += static_cast<char>(Size >> 8);
        Data += '\x10';
        Data += '\x1f';
        for (const char16_t c : Title) {
            Data += static_cast<char>(c & 0xFF);
            Data += static_cast<char>(c >> 8);
        }
        Data.resize(16 + Size, '\0');
        Data.append(4, '\0');
        return Data;
    }

    // The cache folder table: count at header offset 72, then a file count and an 8-letter name each.
    TIndexDatWriter& CacheFolders(const std::vector<std::string>& Names) {
        Put32(FHeaderAt + 72, static_cast<uint32_t>(Names.size()));
        for (size_t i = 0; i < Names.size(); ++i)
            std::memcpy(&FBytes[FHeaderAt + 80 + 12 * i], Names[i].data(),
                        std::min<size_t>(8, Names[i].size()));
        return *this;
    }

    TIndexDatWriter& Url(const TUrl& U) {
        const uint32_t TextAt = U.OverrideOffset ? U.TextOffset : 0x68;
        // The cached file's name and the header data follow the address, as the browser lays them out.
        const size_t FileAt = TextAt + U.Text.size() + 1;
        const size_t DataAt = FileAt + (U.CacheFile.empty() ? 0 : U.CacheFile.size() + 1);
        uint32_t Blocks = U.Blocks;
        if (Blocks == 0)
            Blocks = static_cast<uint32_t>((DataAt + U.Data.size() + Block - 1) / Block);
        const size_t At = Claim(Blocks);
        std::memcpy(&FBytes[At], U.Signature, 4);
        Put32(At + 4, U.StoredBlocks ? U.StoredBlocks : Blocks);
        Put64(At + 8, U.LastModified);
        Put64(At + 16, U.LastAccessed);
        Put32(At + 24, U.Expires);
        Put64(At + 32, U.CacheFileSize);
        Put32(At + 64, U.Flags);
        Put32(At + 52, TextAt);
        FBytes[At + 56] = U.CacheFolder;
        Put32(At + 80, U.LastChecked);
        Put32(At + 84, U.Hits);
        if (!U.CacheFile.empty() && DataAt <= Blocks * Block) {
            Put32(At + 60, static_cast<uint32_t>(FileAt));
            std::memcpy(&FBytes[At + FileAt], U.CacheFile.data(), U.CacheFile.size());
        }
        if (!U.Data.empty() && DataAt + U.Data.size() <= Blocks * Block) {
            Put32(At + 68, static_cast<uint32_t>(DataAt));
            Put32(At + 72, static_cast<uint32_t>(U.Data.size()));
            std::memcpy(&FBytes[At + DataAt], U.Data.data(), U.Data.size());
        }
        if (!U.OverrideOffset || (TextAt >= 8 && TextAt < Blocks * Block))
            PutText(At, TextAt, Blocks, U.Text, U.Terminate);
        return *this;
    }

    TIndexDatWriter& Url(const std::string& Text, uint64_t LastModified = 0, uint64_t LastAccessed = 0) {
        TUrl U;
        U.Text = Text;
        U.LastModified = LastModified;
        U.LastAccessed = LastAccessed;
        return Url(U);
    }

    // A redirect record: flags and hash after the header, the address from byte 16.
    TIndexDatWriter& Redirect(const std::string& Text, uint32_t Blocks = 0, bool Terminate = true) {
        if (Blocks == 0)
            Blocks = static_cast<uint32_t>((16 + Text.size() + 1 + Block - 1) / Block);
        const size_t At = Claim(Blocks);
        std::memcpy(&FBytes[At], "REDR", 4);
        Put32(At + 4, Blocks);
        Put32(At + 8, 0x1);
        Put32(At + 12, 0x12345678);
        PutText(At, 16, Blocks, Text, Terminate);
        return *this;
    }

    TIndexDatWriter& Record(const char* Signature, uint32_t Blocks, uint32_t StoredBlocks) {
        const size_t At = Claim(Blocks);
        std::memcpy(&FBytes[At], Signature, 4);
        Put32(At + 4, StoredBlocks);
        return *this;
    }

    TIndexDatWriter& Hash(uint32_t Blocks = 32) { return Record("HASH", Blocks, Blocks); }

    TIndexDatWriter& Empty(uint32_t Blocks = 1) {
        Grow(Blocks);
        return *this;
    }

    TIndexDatWriter& Raw(const std::string& Bytes) {
        FBytes.insert(FBytes.end(), Bytes.begin(), Bytes.end());
        return *this;
    }

    TIndexDatWriter& Truncate(size_t Size) {
        FBytes.resize(Size);
        return *this;
    }

    // Fills in the header's file size and hash table offset and one cache folder, as a peer parser
    // expects them; HashAt is the offset of a HASH record (0 for none).
    TIndexDatWriter& FinishHeader(uint32_t HashAt = 0) {
        Put32(FHeaderAt + 28, static_cast<uint32_t>(FBytes.size()));
        Put32(FHeaderAt + 32, HashAt);
        Put32(FHeaderAt + 36, static_cast<uint32_t>(FBytes.size() / 4096));
        Put32(FHeaderAt + 40, static_cast<uint32_t>(FBytes.size() / Block));
        Put32(FHeaderAt + 72, 1); // one cache folder: a file count and an 8-letter name
        std::memcpy(&FBytes[FHeaderAt + 80], "ABCDEFGH", 8);
        return *this;
    }

    // Marks the record added last as deleted: its blocks are left free in the allocation table.
    TIndexDatWriter& Deleted() {
        FInUse.back().Deleted = true;
        return *this;
    }

    // Writes the allocation table as the browser keeps it, after FinishHeader: a bit for each block from
    // 0x4000 on, set for the blocks of every record not marked deleted, with the header's total and
    // allocated block counts that agree with it. The header must span 0x4000 bytes (128 blocks).
    // A file with more blocks than the table has room for gets none: its header and records stay as they are.
    TIndexDatWriter& AllocationTable() {
        const size_t Blocks = (FBytes.size() - TableStart) / Block;
        if (TableAt + (Blocks + 7) / 8 > TableStart)
            return *this;
        size_t Allocated = 0;
        for (const TInUse& R : FInUse)
            for (size_t b = R.At; !R.Deleted && b < R.At + R.Bytes; b += Block)
                if (b >= TableStart && b < FBytes.size()) {
                    const size_t Bit = (b - TableStart) / Block;
                    FBytes[TableAt + Bit / 8] |= static_cast<uint8_t>(1u << (Bit % 8));
                    ++Allocated;
                }
        Put32(FHeaderAt + 36, static_cast<uint32_t>(Blocks));
        Put32(FHeaderAt + 40, static_cast<uint32_t>(Allocated));
        return *this;
    }

    size_t Size() const { return FBytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return FBytes; }

    void Save(const std::string& Path) const {
        std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
        Out.write(reinterpret_cast<const char*>(FBytes.data()), static_cast<std::streamsize>(FBytes.size()));
    }

    // File time of a calendar date (UTC fields as stored), for readable fixtures.
    static uint64_t Time(int Y, int M, int D, int h = 0, int m = 0, int s = 0, int ms = 0) {
        const int64_t y = Y - (M <= 2 ? 1 : 0);
        const int64_t era = y / 400, yoe = y - era * 400;
        const int64_t doy = (153 * (M > 2 ? M - 3 : M + 9) + 2) / 5 + D - 1;
        const int64_t days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 584694;
        return static_cast<uint64_t>(((days * 86400 + h * 3600 + m * 60 + s) * 1000 + ms) * 10000);
    }

  private:
    static constexpr size_t TableAt = 0x250, TableStart = 0x4000;

    size_t Grow(uint32_t Blocks) {
        const size_t At = FBytes.size();
        FBytes.resize(At + size_t{Blocks} * Block); // the new blocks are zeros
        return At;
    }
    // A record's blocks, in use unless it is marked deleted.
    size_t Claim(uint32_t Blocks) {
        const size_t At = Grow(Blocks);
        FInUse.push_back({At, size_t{Blocks} * Block, false});
        return At;
    }
    struct TInUse {
        size_t At, Bytes;
        bool Deleted;
    };
    std::vector<TInUse> FInUse;
    void Put32(size_t At, uint32_t V) {
        for (int i = 0; i < 4; ++i)
            FBytes[At + i] = static_cast<uint8_t>(V >> (8 * i));
    }
    void Put64(size_t At, uint64_t V) {
        Put32(At, static_cast<uint32_t>(V));
        Put32(At + 4, static_cast<uint32_t>(V >> 32));
    }
    void PutText(size_t At, uint32_t TextAt, uint32_t Blocks, const std::string& Text, bool Terminate) {
        const size_t Room = size_t{Blocks} * Block - TextAt;
        const size_t Length = Text.size() < Room ? Text.size() : Room;
        std::memcpy(&FBytes[At + TextAt], Text.data(), Length);
        if (!Terminate)
            for (size_t i = TextAt + Length; i < size_t{Blocks} * Block; ++i)
                FBytes[At + i] = 'x';
    }

    std::vector<uint8_t> FBytes;
    size_t FHeaderAt = 0;
};
