// ordanel-demo-files [--varied] [COUNT]: writes a small set of index.dat files into the current user's
// Cookies, History and Temporary Internet Files folders, with times spread over the past weeks (and, given
// a COUNT, that many extra entries), so that a first reading shows every date period. It fills all seven
// places a reading looks in, the protected-mode (Low) ones among them, and one place it must not look
// in. Prints how many entries the seven places hold.
// With --varied the extra entries are those of tests/support/VariedAddresses.h, of many scripts and
// lengths: "Visited:" ones in the history file, "Cookie:" ones in the cookies file, the others in the
// cache's. Their text is written as the browser writes it, in the system's ANSI code page; what that
// code page cannot hold is percent-encoded as UTF-8, a user name's letters as "?". How many of them
// stay non-ASCII in the code page goes to standard error.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>

#include "reader/SpecialFolders.h"
#include "support/IndexDatWriter.h"
#include "support/VariedAddresses.h"

namespace {

using W = TIndexDatWriter;
namespace fs = std::filesystem;

// Now as a stored time, shifted back by whole hours: the times are as stored, local on the machine.
uint64_t HoursAgo(double Hours) {
    SYSTEMTIME St;
    GetLocalTime(&St);
    FILETIME Ft;
    SystemTimeToFileTime(&St, &Ft);
    const uint64_t Now = (uint64_t{Ft.dwHighDateTime} << 32) | Ft.dwLowDateTime;
    return Now - static_cast<uint64_t>(Hours * 36000000000.0) + 12345;
}

struct TSite {
    const char* Address;
    double HoursAgo;
};

const TSite Sites[] = {
    {"http://search.example.net/"
     "results?q=how+to+read+internet+explorer+index.dat+files+by+hand&lang=en&page=2",
     0.2},
    {"http://www.example.com/", 0.5},
    {"http://www.example.org/news/today.html", 1.5},
    {"http://search.example.net/?q=index.dat+viewer", 3},
    {"http://www.example.com/weather/forecast", 26},
    {"http://mail.example.org/inbox", 30},
    {"http://shop.example.com/basket?item=42", 50},
    {"http://www.example.edu/courses/history-101", 80},
    {"http://forum.example.net/thread/1234", 170},
    {"http://video.example.com/watch?v=abc", 200},
    {"http://www.example.org/archive/2026/", 400},
    {"http://docs.example.com/manual/chapter-3.html", 700},
    {"http://www.example.net/old-page.htm", 2000},
};

// What a protected-mode browser recorded: sites of the Internet zone, in the Low folders only.
const TSite ProtectedSites[] = {
    {"http://www.example.info/protected/page.html", 2},
    {"http://news.example.co/", 28},
    {"http://games.example.com/play", 75},
    {"http://blog.example.net/2026/12/post", 160},
    {"http://www.example.biz/", 500},
};

// With Table, the file also gets the allocation table that tells which records are in use, so that the
// state of each is known.
void Write(const fs::path& Folder, W& File, bool Table = false) {
    fs::create_directories(Folder);
    File.FinishHeader(0);
    if (Table)
        File.AllocationTable();
    File.Save((Folder / "index.dat").string());
}

std::string HostOf(const std::string& Address) {
    const std::string Host = Address.substr(7);
    return Host.substr(0, Host.find('/') + 1);
}

// A daily history folder: MSHist01, then its first and last day. The name is fixed, so that a second
// run writes the same file again instead of adding a folder.
const char* const DailyHistoryFolder = "MSHist012026121420261215";

// Text in the system's ANSI code page, Fallback(unit) standing in for each unit it cannot hold.
template <typename TFallback> std::string InAnsiCodePage(const std::u16string& Text, TFallback Fallback) {
    std::string Out;
    for (const char16_t c : Text) {
        const wchar_t Unit = static_cast<wchar_t>(c);
        char Bytes[8];
        BOOL UsedDefault = FALSE;
        const int Length = c < 0x80 ? 0
                                    : WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &Unit, 1, Bytes,
                                                          sizeof Bytes, nullptr, &UsedDefault);
        if (c < 0x80)
            Out += static_cast<char>(c);
        else if (Length > 0 && !UsedDefault)
            Out.append(Bytes, static_cast<size_t>(Length));
        else
            Out += Fallback(c);
    }
    return Out;
}

std::string PercentEncoded(char16_t c) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string Out;
    for (const unsigned char Byte : VariedUtf8(std::u16string(1, c)))
        Out += {'%', Hex[Byte >> 4], Hex[Byte & 15]};
    return Out;
}

// The varied extra entry Index, written into the file of its kind; tells whether its text is not ASCII.
bool WriteVaried(long Index, W& History, W& Cookies, W& Cache) {
    const TVariedAddress Address = MakeVariedAddress(static_cast<uint64_t>(Index));
    const std::string Text = InAnsiCodePage(Address.Name, [](char16_t) { return std::string("?"); }) +
                             InAnsiCodePage(Address.Url, PercentEncoded);
    W& File = Address.Name.rfind(u"Visited:", 0) == 0  ? History
              : Address.Name.rfind(u"Cookie:", 0) == 0 ? Cookies
                                                       : Cache;
    File.Url(Text, HoursAgo(Index % 3000 + 1), HoursAgo(Index % 3000));
    return std::any_of(Text.begin(), Text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const bool Varied = argc > 1 && std::wcscmp(argv[1], L"--varied") == 0;
    const int CountAt = Varied ? 2 : 1;
    const long Extra = argc > CountAt ? std::wcstol(argv[CountAt], nullptr, 10) : 0;
    const TSpecialFolders F = LookUpSpecialFolders();
    if (F.Cookies.empty() || F.History.empty() || F.InternetCache.empty()) {
        std::fprintf(stderr, "ordanel-demo-files: the user's folders could not be found\n");
        return 1;
    }
    int Count = 0;

    W Cookies;
    Cookies.Header(128);
    for (const TSite& S : Sites) {
        Cookies.Url("Cookie:demo@" + HostOf(S.Address), HoursAgo(S.HoursAgo + 1), HoursAgo(S.HoursAgo));
        ++Count;
    }

    W History;
    History.Header(128);
    for (const TSite& S : Sites) {
        History.Url(std::string("Visited: demo@") + S.Address, HoursAgo(S.HoursAgo), HoursAgo(S.HoursAgo));
        ++Count;
    }
    // A visit the browser has since deleted from its history: the record is still in the file.
    History
        .Url(W::TUrl{.Text = "Visited: demo@http://www.example.com/account/settings",
                     .LastModified = HoursAgo(0.8),
                     .LastAccessed = HoursAgo(0.8),
                     .Hits = 3,
                     .CacheFolder = 0xFE,
                     .Data = W::HistoryData(u"Account settings")})
        .Deleted();
    ++Count;

    W Daily;
    Daily.Header(128);
    for (const TSite& S : Sites) {
        if (S.HoursAgo >= 24)
            continue;
        Daily.Url(std::string(":2026121420261215: demo@") + S.Address, HoursAgo(S.HoursAgo),
                  HoursAgo(S.HoursAgo));
        ++Count;
    }
    Write(fs::path(F.History) / "History.IE5" / DailyHistoryFolder, Daily);

    W Cache;
    Cache.Header(128);
    for (const TSite& S : Sites) {
        const std::string Address = S.Address;
        const std::string Site = Address.substr(0, Address.find('/', 7) + 1);
        Cache.Url(W::TUrl{.Text = Site + "favicon.ico",
                          .LastModified = HoursAgo(S.HoursAgo + 500),
                          .LastAccessed = HoursAgo(S.HoursAgo),
                          .Hits = 1,
                          .CacheFile = "favicon[1].ico"});
        ++Count;
    }
    Cache.Redirect("http://www.example.com/go?to=elsewhere");
    ++Count;
    long NonAscii = 0;
    for (long i = 0; i < Extra; ++i) {
        if (Varied)
            NonAscii += WriteVaried(i, History, Cookies, Cache);
        else
            Cache.Url("http://bulk" + std::to_string(i % 97) + ".example.com/item/" + std::to_string(i),
                      HoursAgo(i % 3000 + 1), HoursAgo(i % 3000));
        ++Count;
    }
    Write(F.Cookies, Cookies);
    Write(fs::path(F.History) / "History.IE5", History, true);
    Write(fs::path(F.InternetCache) / "Content.IE5", Cache);
    if (Varied)
        std::fprintf(stderr, "%ld of the extra entries are not ASCII in code page %u\n", NonAscii, GetACP());

    W LowCookies, LowHistory, LowCache;
    for (W* File : {&LowCookies, &LowHistory, &LowCache})
        File->Header(128);
    for (const TSite& S : ProtectedSites) {
        LowCookies.Url("Cookie:demo@" + HostOf(S.Address), HoursAgo(S.HoursAgo + 1), HoursAgo(S.HoursAgo));
        LowHistory.Url(std::string("Visited: demo@") + S.Address, HoursAgo(S.HoursAgo), HoursAgo(S.HoursAgo));
        LowCache.Url(S.Address, HoursAgo(S.HoursAgo + 100), HoursAgo(S.HoursAgo));
        Count += 3;
    }
    Write(fs::path(F.Cookies) / "Low", LowCookies);
    Write(fs::path(F.History) / "Low" / "History.IE5", LowHistory);
    Write(fs::path(F.InternetCache) / "Low" / "Content.IE5", LowCache);

    // No browser keeps an index.dat here: a reading that shows this address looked too far.
    W Stray;
    Stray.Header(128).Url("http://stray.example.com/must-not-be-read", HoursAgo(1), HoursAgo(1));
    Write(fs::path(F.InternetCache) / "Low", Stray);

    std::printf("%d\n", Count);
    return 0;
}
