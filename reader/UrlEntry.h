#pragma once
#include <memory>
#include <string>
#include <vector>

// One address found in an index.dat file. Text is UTF-16 code units on every platform.
class TUrlEntry {
public:
    std::wstring Url;
    double LastModified = 0; // date value: days since 30 December 1899; 0 means no time
    double LastAccessed = 0;
};

// The entries of one reading. Whoever holds the list owns the entries in it.
using TUrlEntryList = std::vector<std::unique_ptr<TUrlEntry>>;
