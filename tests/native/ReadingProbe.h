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
    std::vector<std::wstring> Damaged; // "path: what" for each file read only in part
    std::vector<std::wstring> Errors;  // "path: reason" for each file or folder not read
    std::vector<std::wstring> Links;   // each linked folder left out

  protected:
    void DoProgress() override { Reports.push_back({FPercent, FEntryCount, FCurrentFile}); }
    void DoFileDamaged(const std::wstring& Path, const std::wstring& What) override {
        Damaged.push_back(Path + L": " + What);
    }
    void DoReadError(const std::wstring& Path, const std::wstring& Reason) override {
        Errors.push_back(Path + L": " + Reason);
    }
    void DoLinkSkipped(const std::wstring& Path) override { Links.push_back(Path); }
};

inline std::wstring Wide(const std::string& S) {
    return std::wstring(S.begin(), S.end());
}
