#pragma once
#include <string_view>

// The kinds of index.dat file: what a record's two times mean, and in which zone, depends on it. Beside the
// cache, the history and the cookies, the browser keeps the same kind of file for its download history,
// DOM storage, user data, InPrivate lists, compatibility and top-level-domain caches and feeds.
enum class TIndexFileKind {
    Unknown,
    Cache,
    MainHistory,
    DailyHistory,
    WeeklyHistory,
    Cookies,
    DownloadHistory,
    DomStorage,
    UserData,
    Privacy,
    Compatibility,
    DomainCache,
    Feeds,
};

// How the two stored times of a kind of file make a timeline's events.
enum class TTimesAre {
    Apart,         // two moments, each an event of its own
    OneVisitInUtc, // the same visit twice, in UTC: one event, two where they differ
    OneVisitTwice, // the same visit, in local time at offset 8 and in UTC at offset 16: one event, from 16
    AccessUnknown, // of a file of no known kind: only the offset-16 time, UTC in every kind, is placed
};

// Everything that depends on the kind of a file, in one place: its name, what each stored time means
// and in which zone, the events a timeline makes of them, and what the body file takes as an access.
struct TFileKindRules {
    const char* Name;               // as outputs and the details pane name it
    const wchar_t* ModifiedMeaning; // the time at offset 8, in words
    const wchar_t* AccessedMeaning; // the time at offset 16
    bool LocalModified;             // whether the offset-8 time is local time (all others are UTC)
    TTimesAre Times;
    const char* ModifiedEvent; // the timeline's name of each time's event
    const char* AccessedEvent;
    bool AccessIsAccess; // whether the offset-16 time is an access (the body file's atime)
};

const TFileKindRules& RulesOf(TIndexFileKind Kind);

// The kind of an index.dat file from where it lies (Content.IE5, History.IE5 and its MSHist01... folders,
// Cookies, IEDownloadHistory, DOMStore, UserData, PrivacIE, IECompatCache, IETldCache, Feeds Cache: the
// nearest such folder), and where the path does not say, from an address it holds as stored (before the
// clean-up): "Visited:" main history, ":YYYYMMDDYYYYMMDD:" daily or weekly history by the span of its two
// dates, "Cookie:" cookies, any other the cache.
TIndexFileKind KindOfIndexFile(std::wstring_view Path, std::wstring_view StoredAddress);
