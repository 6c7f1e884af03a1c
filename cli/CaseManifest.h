#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "reader/FileClock.h"
#include "reader/IndexDatReading.h"

// What an examiner files with a case beside the rows: which program read what, when, and what it said of
// each file. Written as one JSON document: the program's version and command line, when the reading began
// and ended (UTC), and for each file read or named its path, size, SHA-256, kind, rows by state and every
// message about it, then the totals.
class TCaseManifest {
  public:
    // Begins the record of a run with these arguments, now.
    explicit TCaseManifest(std::vector<std::wstring> Arguments);
    // A message the run gave about the file or folder at Path.
    void Note(const std::wstring& Path, const std::string& Message);
    // The document for this reading, ending now. Each file is read again for its size and hash.
    std::string Document(const TIndexDatReading& Reading, const std::vector<TFileClock>& Clocks) const;

  private:
    std::vector<std::wstring> FArguments;
    std::time_t FBegan;
    std::vector<std::pair<std::wstring, std::string>> FNotes;
};

// Writes Text to the file at Path, replacing it; false with the system's reason in Why.
bool WriteTextFile(const std::wstring& Path, const std::string& Text, std::wstring& Why);
