#pragma once
// Addresses of many kinds, made from their number alone, so that every run and every machine makes the
// same ones: plain ASCII next to accented Latin, Cyrillic, Greek, Chinese, Japanese and Korean hosts and
// paths, percent-encoded paths, addresses from one unit up to a few hundred, and "Visited:" and "Cookie:"
// names whose user names are not ASCII either. About two in five are plain ASCII. Hosts carry the site
// number (the address's number modulo 10) right before their first dot and every second host starts
// with "www.", so that a filter of "3." or "www." picks out about a tenth or a half of them.
#include <cstdint>
#include <string>

struct TVariedAddress {
    // What the record stores before the address ("Visited: name@", "Cookie:name@"), or nothing.
    std::u16string Name;
    std::u16string Url;
    // Whether any unit of Name or Url is outside ASCII.
    bool NonAscii() const {
        for (const std::u16string* Text : {&Name, &Url})
            for (char16_t c : *Text)
                if (c >= 0x80)
                    return true;
        return false;
    }
};

namespace varied {

// A step of splitmix64: good spread, and the same on every compiler, unlike the standard distributions.
inline uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15u;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

template <size_t N> const char16_t* Pick(const char16_t* const (&Table)[N], uint64_t& Random) {
    Random = Mix(Random);
    return Table[Random % N];
}

inline std::u16string Number(uint64_t n) {
    std::u16string Digits;
    do {
        Digits.insert(Digits.begin(), static_cast<char16_t>(u'0' + n % 10));
        n /= 10;
    } while (n);
    return Digits;
}

// Each script's words for hosts, top-level domains, path parts and user names; the upper-case letters
// among them are there for the filter's lower-casing.
struct TScript {
    const char16_t* Hosts[4];
    const char16_t* Domains[2];
    const char16_t* Paths[4];
    const char16_t* Users[2];
};

inline const TScript Scripts[] = {
    {{u"example", u"search", u"mail", u"shop"},
     {u"com", u"org"},
     {u"index.html", u"images/logo.png", u"search?q=weather+forecast&lang=en", u"scripts/jquery.min.js"},
     {u"user", u"JSmith"}},
    {{u"café", u"münchen", u"español", u"Ångström"},
     {u"de", u"fr"},
     {u"über-uns/geschäft", u"recettes/crème-brûlée", u"Señor/niño.html", u"Straße?ort=Köln"},
     {u"jürgen", u"José"}},
    {{u"пример", u"Яндекс", u"почта", u"новости"},
     {u"рф", u"ru"},
     {u"Новости/сегодня", u"поиск?q=погода", u"статьи/история.html", u"Картинки/кот.jpg"},
     {u"иван", u"Мария"}},
    {{u"παράδειγμα", u"Ειδήσεις", u"αθήνα", u"καιρός"},
     {u"gr", u"ελ"},
     {u"άρθρα/σήμερα", u"Αναζήτηση?q=καιρός", u"φωτογραφίες/θάλασσα.jpg", u"Νέα.html"},
     {u"νίκος", u"Ελένη"}},
    {{u"例子", u"新闻", u"搜索", u"天气"},
     {u"中国", u"cn"},
     {u"新闻/今天", u"搜索?q=天气预报", u"图片/风景.jpg", u"文章/历史.html"},
     {u"王伟", u"李娜"}},
    {{u"東京", u"ニュース", u"検索", u"한국"},
     {u"jp", u"kr"},
     {u"ニュース/今日", u"検索?q=天気", u"뉴스/오늘", u"사진/바다.jpg"},
     {u"山田", u"김민수"}},
    // What the Windows-1252 code page holds above Latin-1: stored two bytes a unit once widened.
    {{u"preis€", u"Œuvre", u"Šport", u"žurnal"},
     {u"eu", u"com"},
     {u"angebot–2013", u"“zitat”/seite", u"Œuvres/complètes", u"preise€/liste™"},
     {u"Žana", u"œil"}},
};

// Percent-encoded paths as browsers write what is not ASCII: the bytes of UTF-8, and a few plain ones.
inline const char16_t* const Encoded[] = {
    u"%D0%BF%D0%BE%D0%B8%D1%81%D0%BA?q=%D0%BF%D0%BE%D0%B3%D0%BE%D0%B4%D0%B0",
    u"wiki/%E6%9D%B1%E4%BA%AC",
    u"caf%C3%A9/men%C3%BC%20du%20jour",
    u"q?x=%2F%3F%26%3D%25",
};

} // namespace varied

// The address number Index.
inline TVariedAddress MakeVariedAddress(uint64_t Index) {
    using namespace varied;
    uint64_t Random = Mix(Index ^ 0x5EED);
    // ASCII hosts and paths two times in five; one of six other scripts else.
    const uint64_t Kind = Random % 10;
    const TScript& Script = Kind < 4 ? Scripts[0] : Scripts[1 + (Kind - 4)];
    Random = Mix(Random);
    const TScript& PathScript = Random % 4 == 0 ? Scripts[0] : Script; // a foreign host with an ASCII path

    std::u16string Host = Index % 2 ? u"www." : u"";
    Host += Pick(Script.Hosts, Random);
    Host += Number(Index % 10);
    Host += u'.';
    Host += Pick(Script.Domains, Random);

    std::u16string Path;
    Random = Mix(Random);
    switch (Random % 8) {
    case 0: // the site alone
        break;
    case 1:
        Path = Pick(Encoded, Random);
        break;
    case 2: // long: a few parts, then a long query
        for (int i = 0; i < 6; ++i) {
            Path += Pick(PathScript.Paths, Random);
            Path += u'/';
        }
        Path += u"?session=";
        for (int i = 0; i < 8; ++i)
            Path += Number(Mix(Random + static_cast<uint64_t>(i)) % 1000000007);
        break;
    default:
        Path = Pick(PathScript.Paths, Random);
        if (Random % 3 == 0) {
            Path += u"?v=";
            Path += Number(Random % 100000);
        }
        break;
    }

    TVariedAddress Address;
    Random = Mix(Random);
    const std::u16string User = Pick(Script.Users, Random);
    switch (Random % 3) {
    case 0:
        Address.Name = u"Visited: " + User + u"@";
        Address.Url = (Random % 2 ? u"https://" : u"http://") + Host + u"/" + Path;
        break;
    case 1:
        Address.Url = u"http://" + Host + u"/" + Path;
        break;
    default: // a cookie's address is its site and path without a scheme
        Address.Name = u"Cookie:" + User + u"@";
        Address.Url = Host + u"/" + (Random % 4 == 0 ? Path : u"");
        break;
    }
    if (Index % 1000 == 999) // a few of one unit
        Address.Url = Address.Name.empty() ? u"x" : u"/";
    return Address;
}

// Text as UTF-8 bytes (no unit here is half of a pair).
inline std::string VariedUtf8(const std::u16string& Text) {
    std::string Out;
    for (const char16_t c : Text) {
        if (c < 0x80) {
            Out += static_cast<char>(c);
        } else if (c < 0x800) {
            Out += static_cast<char>(0xC0 | c >> 6);
            Out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            Out += static_cast<char>(0xE0 | c >> 12);
            Out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            Out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return Out;
}
