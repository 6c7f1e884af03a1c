#pragma once
// A reading that records every progress report, for tests.
#include <string>
#include <vector>

#include "reader/IndexDatReading.h"

struct TReport {
    int32_t Percent;
    int32_t EntryCount;
    std::wstring FileName;
    bool operator==(const TReport&) const = default;
};

class TReadingProbe : public TIndexDatReading {
public:
    std::vector<TReport> Reports;

protected:
    void DoProgress() override { Reports.push_back({FPercent, FEntryCount, FCurrentFile}); }
};

inline std::wstring Wide(const std::string& S) { return std::wstring(S.begin(), S.end()); }
