#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reader/AsciiFold.h"
#include "reader/UrlEntry.h"

namespace {

int Sign(int Value) {
    return (Value > 0) - (Value < 0);
}

// Texts kept a byte a unit (below U+0100) and two bytes a unit, side by side, with shared beginnings.
const std::vector<std::wstring> Texts = {
    L"",
    L"a",
    L"A",
    L"ab",
    L"http://x/",
    L"HTTP://X/",
    L"http://x/\u00e9",
    L"http://x/\u00ff",
    L"http://x/\u0100",
    L"http://x/\u20ac",
    L"http://X/\u20ac",
    L"http://x/\u20ac/a",
    L"\u00e9",
    L"\u0101",
    L"\xFFFF",
    std::wstring(L"a\0b", 3),
};

TEST(UrlStore, KeepsEveryTextAsItsUnitsWhetherNarrowOrWide) {
    TUrlEntryStore Store;
    for (const std::wstring& Text : Texts)
        Store.Add(Text);
    // A text longer than a block of the store, and enough texts to fill several blocks.
    const std::wstring Long = L"http://long/" + std::wstring(3 << 20, L'l') + L"\u20ac";
    Store.Add(Long);
    for (int i = 0; i < 100000; ++i)
        Store.Add(i % 3 ? "http://ascii.example/" + std::to_string(i) : std::string("x"));
    ASSERT_EQ(Store.size(), Texts.size() + 1 + 100000);
    for (size_t i = 0; i < Texts.size(); ++i) {
        EXPECT_EQ(Store[i].Url.Wide(), Texts[i]) << i;
        EXPECT_EQ(Store[i].Url.size(), Texts[i].size()) << i;
        const bool BelowU100 =
            std::all_of(Texts[i].begin(), Texts[i].end(), [](wchar_t c) { return c < 0x100; });
        EXPECT_EQ(Store[i].Url.Narrow(), BelowU100) << "a byte a unit exactly when every unit fits: " << i;
    }
    EXPECT_TRUE(Store[Texts.size()].Url == Long);
    EXPECT_EQ(Store[Texts.size() + 2].Url.Wide(), L"http://ascii.example/1");

    // Moving entries between stores moves no text.
    TUrlEntryStore Other;
    Other.Add(L"http://first/");
    const size_t Before = Other.size();
    Other.Append(std::move(Store), 0, Texts.size() + 1);
    EXPECT_TRUE(Store.empty());
    EXPECT_TRUE(Other[Before + 9].Url == Texts[9]);
    EXPECT_TRUE(Other[Before + Texts.size()].Url == Long);
}

TEST(UrlStore, TextsCompareAsTheirUtf16UnitsWhateverTheyAreKeptIn) {
    TUrlEntryStore Store;
    for (const std::wstring& Text : Texts)
        Store.Add(Text);
    for (size_t i = 0; i < Texts.size(); ++i)
        for (size_t j = 0; j < Texts.size(); ++j) {
            const TUrlText &A = Store[i].Url, &B = Store[j].Url;
            const std::wstring_view a = Texts[i], b = Texts[j];
            EXPECT_EQ(Sign(Compare(A, B)), Sign(a.compare(b))) << i << " " << j;
            EXPECT_EQ(A == B, a == b) << i << " " << j;
            EXPECT_EQ(A < B, a < b) << i << " " << j;
            EXPECT_EQ(Sign(CompareAsciiFold(A, B)), Sign(CompareAsciiFold(a, b))) << i << " " << j;
            EXPECT_EQ(SameTextAsciiFold(A, B), SameTextAsciiFold(a, b)) << i << " " << j;
        }
    EXPECT_TRUE(Store[6].Url.substr(7, 3) == L"x/\u00e9");
    EXPECT_TRUE(Store[9].Url.substr(9) == L"\u20ac");
}

TEST(UrlStore, KeepsDetailTextsOfEveryLengthNarrowOrWide) {
    // Texts of none, one, the most a byte can tell and more units, kept a byte a unit or two, in every
    // place: each comes back as it went in, whatever the others are.
    std::u16string LongMixed(300, u'\u20ac');
    LongMixed += u'x';
    const std::u16string Kinds[] = {u"",
                                    u"a",
                                    std::u16string(127, u'n'),
                                    std::u16string(128, u'n'),
                                    u"\u20ac",
                                    std::u16string(127, u'\u20ac'),
                                    LongMixed};
    TUrlEntryStore Store;
    for (const std::u16string& First : Kinds)
        for (const std::u16string& Other : Kinds) {
            std::basic_string<unsigned char> Narrow(Other.begin(), Other.end());
            const bool OtherIsNarrow =
                std::all_of(Other.begin(), Other.end(), [](char16_t c) { return c < 0x100; });
            const std::basic_string<TWideUnit> Wide(Other.begin(), Other.end()),
                FirstWide(First.begin(), First.end());
            const bool FirstIsNarrow =
                std::all_of(First.begin(), First.end(), [](char16_t c) { return c < 0x100; });
            const std::basic_string<unsigned char> FirstNarrow(First.begin(), First.end());
            const TUrlText FirstText = FirstIsNarrow ? TUrlText(FirstNarrow.data(), FirstNarrow.size())
                                                     : TUrlText(FirstWide.data(), FirstWide.size());
            const TUrlText OtherText =
                OtherIsNarrow ? TUrlText(Narrow.data(), Narrow.size()) : TUrlText(Wide.data(), Wide.size());
            const TUrlText Texts[TEntryDetails::TextCount] = {FirstText, OtherText, FirstText, OtherText};
            TEntryDetails Details;
            Store.KeepDetailTexts(Details, Texts);
            TUrlText Kept[TEntryDetails::TextCount];
            Details.AllTexts(Kept);
            for (size_t i = 0; i < TEntryDetails::TextCount; ++i) {
                EXPECT_TRUE(Kept[i] == Texts[i]) << i;
                EXPECT_TRUE(Details.Text(i) == Texts[i]) << i;
            }
            EXPECT_EQ(Details.Texts == nullptr, First.empty() && Other.empty());
        }
}

TEST(UrlStore, ReorderPutsEachEntryWhereTheOrderSays) {
    // Whole orders (one cycle, several, none moved, a reversal) and ones that leave entries out or take
    // one twice; with and without details. Entry i's address and hits tell where it came from.
    const std::vector<std::vector<size_t>> Orders = {{1, 2, 3, 4, 5, 0}, {1, 0, 3, 2, 5, 4},
                                                     {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0},
                                                     {2, 0, 1, 5, 3, 4}, {4, 2},
                                                     {3, 3, 1},          {}};
    for (const bool Details : {false, true})
        for (const std::vector<size_t>& Order : Orders) {
            TUrlEntryStore Store;
            if (Details)
                Store.KeepDetails();
            for (int i = 0; i < 6; ++i) {
                TUrlEntry& Entry =
                    Store.Add(std::wstring(L"http://x/") + (i % 2 ? L"\u20ac" : L"") + std::to_wstring(i));
                Entry.LastAccessed = i;
                if (Details)
                    Store.LastDetails().Hits = static_cast<uint32_t>(i);
            }
            Store.Reorder(Order);
            ASSERT_EQ(Store.size(), Order.size());
            for (size_t Row = 0; Row < Order.size(); ++Row) {
                const size_t From = Order[Row];
                EXPECT_EQ(Store[Row].LastAccessed, static_cast<double>(From));
                EXPECT_EQ(Store[Row].Url.Wide(),
                          std::wstring(L"http://x/") + (From % 2 ? L"\u20ac" : L"") + std::to_wstring(From));
                if (Details) {
                    EXPECT_EQ(Store.DetailsOf(Store[Row])->Hits, From);
                }
            }
        }
}

// Entries of three stores, one keeping details, gathered into the first in an order across all of them:
// each row is the entry it points to, with its text and its details (absent for a store that kept
// none), after the others are gone.
TEST(UrlStore, GatherTakesEveryPartsEntriesInTheOrderGiven) {
    TUrlEntryStore Gathered;
    std::vector<TUrlEntryStore> Others(2);
    Others[1].KeepDetails();
    TUrlEntryStore* const Parts[] = {&Gathered, &Others[0], &Others[1]};
    for (int i = 0; i < 9; ++i) {
        TUrlEntryStore& Part = *Parts[i % 3];
        Part.Add(std::wstring(L"http://x/") + (i % 2 ? L"\u20ac" : L"") + std::to_wstring(i)).LastAccessed =
            i;
        if (Part.KeepsDetails())
            Part.LastDetails().Hits = static_cast<uint32_t>(i + 100);
    }
    std::vector<const TUrlEntry*> Rows;
    for (const int i : {8, 0, 4, 2, 7, 5, 1, 3, 6})
        Rows.push_back(&(*Parts[i % 3])[static_cast<size_t>(i / 3)]);
    Gathered.Gather(Others, Rows);
    Others.clear();
    ASSERT_EQ(Gathered.size(), 9u);
    EXPECT_TRUE(Gathered.KeepsDetails());
    size_t Row = 0;
    for (const int i : {8, 0, 4, 2, 7, 5, 1, 3, 6}) {
        EXPECT_EQ(Gathered[Row].LastAccessed, i);
        EXPECT_EQ(Gathered[Row].Url.Wide(),
                  std::wstring(L"http://x/") + (i % 2 ? L"\u20ac" : L"") + std::to_wstring(i));
        EXPECT_EQ(Gathered.DetailsOf(Gathered[Row])->Hits, i % 3 == 2 ? static_cast<uint32_t>(i + 100) : 0u)
            << i;
        ++Row;
    }
}

} // namespace
