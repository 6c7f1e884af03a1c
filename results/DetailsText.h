#pragma once
#include <cstdint>
#include <string>

#include "reader/RecordDetails.h"
#include "reader/UrlEntry.h"

// The details pane's text for one entry, a line a field ("Hits: 3"), lines ending in CR LF: the whole
// address, both times with what they mean in this kind of file and in which zone, the record's kind and
// state, what else the record holds (hits, account, cached file, expiry, last checked, title), where it
// lies. A field the record does not hold says "none". Source is the entry's file, empty when not known.
// Details is the record as read again from its file; without it (Why says why it could not be read),
// the text says so and gives what the entry itself holds.
std::wstring DetailsText(const TUrlEntry& Entry, const std::wstring& Source, const TRecordDetails* Details,
                         const std::wstring& Why);

// Reads the entry's record again from Source and makes its details text.
std::wstring ReadDetailsText(const TUrlEntry& Entry, const std::wstring& Source, uint32_t CodePage);

// What the pane says while no entry is focused.
extern const wchar_t* const NoEntryDetailsText;
