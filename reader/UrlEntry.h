#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The kind of record an address was found in.
enum TRecordType : uint32_t { rtUrl, rtLeak, rtRedirect };

// One address found in an index.dat file. Text is UTF-16 code units on every platform.
class TUrlEntry {
public:
    std::wstring Url;
    double LastModified = 0; // date value: days since 30 December 1899; 0 means no time
    double LastAccessed = 0;
    // Where the record lies, for whoever must show it: the byte offset in its file, the file as an index
    // into the reading's Sources(), and the record's kind, in eight bytes.
    uint32_t Offset = 0;
    uint32_t Source : 30 = 0;
    uint32_t Record : 2 = rtUrl;
};

// The entries of one reading. Whoever holds the list owns the entries in it.
using TUrlEntryList = std::vector<std::unique_ptr<TUrlEntry>>;
