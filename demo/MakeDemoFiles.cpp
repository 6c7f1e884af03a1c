// ordanel-demo-files [COUNT]: writes a small set of index.dat files into the current user's Cookies,
// History and Temporary Internet Files folders, with times spread over the past weeks (and, given a
// COUNT, that many extra entries), so that a first reading shows every date period. Prints how many
// entries it wrote.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>

#include "reader/SpecialFolders.h"
#include "support/IndexDatWriter.h"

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

int Write(const fs::path& Folder, W& File) {
    fs::create_directories(Folder);
    File.FinishHeader(0);
    File.Save((Folder / "index.dat").string());
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const long Extra = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 0;
    const TSpecialFolders F = LookUpSpecialFolders();
    if (F.Cookies.empty() || F.History.empty() || F.InternetCache.empty()) {
        std::fprintf(stderr, "ordanel-demo-files: the user's folders could not be found\n");
        return 1;
    }
    int Count = 0;

    W Cookies;
    Cookies.Header(128);
    for (const TSite& S : Sites) {
        std::string Host = std::string(S.Address).substr(7);
        Host = Host.substr(0, Host.find('/') + 1);
        Cookies.Url("Cookie:demo@" + Host, HoursAgo(S.HoursAgo + 1), HoursAgo(S.HoursAgo));
        ++Count;
    }
    Write(F.Cookies, Cookies);

    W History;
    History.Header(128);
    for (const TSite& S : Sites) {
        History.Url(std::string("Visited: demo@") + S.Address, HoursAgo(S.HoursAgo), HoursAgo(S.HoursAgo));
        ++Count;
    }
    Write(fs::path(F.History) / "History.IE5", History);

    W Cache;
    Cache.Header(128);
    for (const TSite& S : Sites) {
        const std::string Address = S.Address;
        const std::string Site = Address.substr(0, Address.find('/', 7) + 1);
        Cache.Url(Site + "favicon.ico", HoursAgo(S.HoursAgo + 500), HoursAgo(S.HoursAgo));
        ++Count;
    }
    Cache.Redirect("http://www.example.com/go?to=elsewhere");
    ++Count;
    for (long i = 0; i < Extra; ++i) {
        Cache.Url("http://bulk" + std::to_string(i % 97) + ".example.com/item/" + std::to_string(i),
                  HoursAgo(i % 3000 + 1), HoursAgo(i % 3000));
        ++Count;
    }
    Write(fs::path(F.InternetCache) / "Content.IE5", Cache);

    std::printf("%d\n", Count);
    return 0;
}
