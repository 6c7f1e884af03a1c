#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "reader/FileClock.h"
#include "reader/IndexDatReading.h"
#include "reader/UrlEntry.h"

// The rows of a list, read again from their files with what each record holds beside its address, for a
// list saved with details: the window keeps no details of its own. Only the files the rows come from are
// read, in the reading's order, as the reading read them (a searched file is searched again); each row is
// then found again at its offset, with the same address.
class TRowsReadAgain : public TIndexDatReading {
  public:
    // False, with the reason in Why, when a file cannot be read again or a row's record is no longer
    // there as it was read: the files have changed since, and a list of old rows with new details
    // would be a list of neither.
    bool Read(const std::vector<const TUrlEntry*>& Rows, const std::vector<std::wstring>& Sources,
              uint32_t CodePage, std::wstring& Why);

    // The rows read again, in the order given.
    std::vector<const TUrlEntry*> Rows;
    // The kind of each file read again, in the order of Sources(): each row's file_kind.
    std::vector<TFileClock> Clocks;

  protected:
    void DoReadError(const std::wstring& Path, const std::wstring& Reason) override;

  private:
    std::wstring FFailure;
};
