#pragma once
#include <string_view>

// The kinds of index.dat file: what a record's two times mean, and in which zone, depends on it.
enum class TIndexFileKind { Unknown, Cache, MainHistory, DailyHistory, WeeklyHistory, Cookies };

// The kind of an index.dat file from where it lies (Content.IE5, History.IE5 and its MSHist01... folders,
// Cookies), and where the path does not say, from an address it holds as stored (before the clean-up):
// "Visited:" main history, ":YYYYMMDDYYYYMMDD:" daily or weekly history by the span of its two dates,
// "Cookie:" cookies, any other the cache.
TIndexFileKind KindOfIndexFile(std::wstring_view Path, std::wstring_view StoredAddress);
