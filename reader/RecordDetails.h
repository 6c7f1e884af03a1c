#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "IndexFileKind.h"
#include "RecordValues.h"
#include "UrlEntry.h"

// What a URL or LEAK record holds besides its address and its two times, as the browser's format 5.2
// lays it out. Every offset and size in it is checked against the record's own bytes: a field that
// falls outside them is absent, never read from beyond.
struct TRecordFields : TRecordValues {
    // The index into the file header's cache folder table; NoCacheFolder where the record names none.
    uint32_t CacheFolder = NoCacheFolder;
    std::string_view CacheFile;   // the cached file's name, bytes of the code page; empty: none
    std::string_view DataAccount; // a cache record's "~U:user" from its header data, bytes; empty: none
    std::u16string_view Title;    // a history record's page title; empty: none
    // A cache record's response headers as the server sent them, from "HTTP" up to the blank line that
    // ends them, bytes of the code page; empty: none.
    std::string_view HttpHeaders;
    static constexpr uint32_t NoCacheFolder = 0xFFFFFFFF;
};

// Decodes the fields of the URL or LEAK record whose first Length bytes (its span, or less where it is
// cut short) are at Record. Title units are copied into TitleBuffer when they do not lie aligned.
TRecordFields DecodeRecordFields(const uint8_t* Record, uint32_t Length, std::u16string& TitleBuffer);

// The account an address names before the clean-up strips it: the "user" of "Visited: user@...",
// ":YYYYMMDDYYYYMMDD: user@..." or "Cookie:user@...", without the spaces around it; empty for none.
// Text is the address as stored, trimmed as the clean-up trims it.
std::wstring_view AccountOfAddress(std::wstring_view Text);

// Everything a record holds, read again from its file for one entry: for the window's details pane.
struct TRecordDetails : TRecordValues {
    uint32_t Record = rtUrl;    // rtUrl, rtLeak or rtRedirect
    uint32_t State = rsUnknown; // rsUnknown, rsAllocated, rsDeleted or rsCarved
    uint32_t Blocks = 0;        // the block count the record claims
    uint32_t Length = 0;        // the bytes it holds: less than Blocks * 128 when it is cut short
    std::wstring Address;       // as stored, before the clean-up
    std::wstring Account, CacheFolder, CacheFile, Title, HttpHeaders; // empty: none
};

class TFileHeader;

// What a URL or LEAK record holds beside its address, with the rules of where each field comes from
// applied, its texts still as they lie in the record and its address. Files of another format than the
// known one hold no fields that can be read: all are absent.
struct TRawDetails {
    TRecordFields Fields;
    std::string_view CacheFolder; // the name the header gives the record's cache folder; empty: none
    // The account the address names; where it names none, the account is Fields.DataAccount.
    std::wstring_view AddressAccount;
};
TRawDetails DecodeRawDetails(const uint8_t* Record, uint32_t Length, const TFileHeader& Header,
                             std::wstring_view Address, std::u16string& TitleBuffer);

// Fills the fields of Details that a URL or LEAK record holds beside its address and times, from its
// first Length bytes at Record; Address is its address as stored, trimmed. The texts reuse their memory.
// Files of another format than the known one hold no fields that can be read: all are left absent.
void DecodeDetails(const uint8_t* Record, uint32_t Length, const TFileHeader& Header, uint32_t CodePage,
                   std::wstring_view Address, TRecordDetails& Details, std::u16string& TitleBuffer);

// Reads the record at Offset of the file at Path again and decodes all it holds. False, with the reason
// in Why, when the file cannot be read or holds no URL, LEAK or REDR record at Offset any more (it may
// have changed since it was read). A Carved record was found in bytes of any kind: the file's header is
// not its own, and the file may be a device.
bool ReadRecordDetails(const std::wstring& Path, uint64_t Offset, uint32_t CodePage, TRecordDetails& Details,
                       std::wstring& Why, bool Carved = false);

// Notes Entry in First (indexed by source) where it is the first URL or LEAK record of its source so far,
// by offset: the record whose stored address tells the source's kind where its path does not.
void NoteFirstRecord(const TUrlEntry& Entry, std::vector<const TUrlEntry*>& First);
// The kind of a reading's source file at Path, whose first URL or LEAK entry is First (null: none): told by
// its path, or where the path does not tell (a copied file, bytes searched for records) by that record's
// stored address, read again.
TIndexFileKind KindOfSource(const std::wstring& Path, const TUrlEntry* First, uint32_t CodePage);

// The calendar fields of a FAT date (low 16 bits) and time (high 16 bits); false for 0, 0xFFFFFFFF and
// values whose fields make no date or time.
struct TCalendarTime;
bool FatTimeToCalendar(uint32_t FatTime, TCalendarTime& Out);
// The same as a date value.
bool FatTimeToDateTime(uint32_t FatTime, double& DateValue);
