#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "results/RowFilter.h"

// The filter on its own, with no window: built twice, once as the program has it and once with the
// plain code where SSE2 would be (ORDANEL_PLAIN_CODE), so that the plain search is tested as well.

namespace {

// Types Typed into Filter, following each change it tells in Shown (only changes may be told), and
// counts the rows then shown or hidden otherwise than a plain search of their lowered addresses says.
size_t WrongRowsAfter(TRowFilter& Filter, const std::wstring& Typed, const std::vector<std::wstring>& Lowered,
                      std::vector<bool>& Shown) {
    const std::wstring Text = LowerCase(Typed);
    size_t Told = 0;
    Filter.Apply(Text, [&](size_t Row, bool Now) {
        Told += Shown[Row] == Now;
        Shown[Row] = Now;
    });
    size_t Wrong = Told;
    for (size_t Row = 0; Row < Lowered.size(); ++Row)
        Wrong += Shown[Row] != (Lowered[Row].find(Text) != std::wstring::npos);
    return Wrong;
}

// The filter's rows against a plain search of each lowered address, over thousands of addresses of
// every length, empty ones too, so that matches, row ends and short rows fall at every place of a
// sixteen-byte step.
// Typing on from a text searches only its matches; the other steps search everything. Beyond ASCII
// every unit takes two or three bytes, and the letters chosen share bytes: the second bytes of U+0436
// and U+00F6, the second and third of U+20AC, U+2082 and U+0282; halves of a pair and a lone half.
// Some take bytes of another number once lowered: the Kelvin sign (three bytes, one lowered), U+023A
// (two bytes, three lowered).
TEST(RowFilter, ShowsExactlyTheRowsWhoseAddressHoldsTheText) {
    const std::wstring Letters = L"abAB./-";
    const std::wstring Beyond = L"\u0436\u0416\u00f6\u00d6\u20ac\u2082\u0282\xD83D\xDE00\u212a\u023a";
    // Every address within Latin-1; a few beyond it; every other one beyond it.
    for (const int Kind : {0, 1, 2}) {
        const bool Narrow = Kind == 0;
        std::mt19937 Random(7);
        TUrlEntryStore Store;
        std::vector<std::wstring> Lowered;
        for (int i = 0; i < 4000; ++i) {
            std::wstring Url(1 + Random() % 70, L' ');
            for (wchar_t& c : Url)
                c = Letters[Random() % Letters.size()];
            if (i % 50 == 0) // a zero cannot end a row early
                Url[Random() % Url.size()] = i % 100   ? L'\u00c9'
                                             : Narrow  ? L'\u00ff'
                                             : i % 200 ? L'\u0416'
                                                       : L'\0';
            if (Kind == 2 && i % 2 == 0)
                for (int Times = 0; Times < 3; ++Times)
                    Url[Random() % Url.size()] = Beyond[Random() % Beyond.size()];
            if (i % 37 < 3) // runs of empty rows, whose zeros lie side by side
                Url.clear();
            Store.Add(Url);
            Lowered.push_back(LowerCase(Url));
        }
        // Blocks that hold a few rows each, or one row too long for them; and the usual ones.
        for (const size_t BlockBytes : {size_t{100}, size_t{4} << 20}) {
            TRowFilter Filter(BlockBytes);
            Filter.Reset(Store);
            std::vector<bool> Shown(Store.size(), true);
            for (const std::wstring Typed : {L"a",
                                             L"ab",
                                             L"aba",
                                             L"abab",
                                             L"b.",
                                             L"ab.",
                                             L"-ab.",
                                             L"b./a-",
                                             L"",
                                             L"B",
                                             L"BB",
                                             L"\u00e9",
                                             L"\u00e9a",
                                             L"zz",
                                             L"a",
                                             L"\u0436",
                                             L"/-./",
                                             L"abababababababababab",
                                             L"\u00f6",
                                             L"\u20ac",
                                             L"\u2082",
                                             L"\u0282",
                                             L"\u0436\u00f6",
                                             L"a\u2082",
                                             L"\xD83D\xDE00",
                                             L"\xDE00",
                                             L"\xD83D",
                                             L"k",
                                             L"\u212a",
                                             L"\u023a"}) {
                EXPECT_EQ(WrongRowsAfter(Filter, Typed, Lowered, Shown), 0u)
                    << "rows of kind " << Kind << ", blocks of " << BlockBytes << ", filter "
                    << testing::PrintToString(Typed);
            }
        }
    }
}

// Enough rows to be lowered on a thread of their own and searched in two halves of the blocks at once:
// every row is still found where it is, under texts that match many rows, a few, and rows on both sides
// of the middle, typed on and afresh.
TEST(RowFilter, FindsEveryRowOfAReadingLoweredOnAThreadOfItsOwn) {
    TUrlEntryStore Store;
    std::vector<std::wstring> Lowered;
    for (int i = 0; i < 100001; ++i) {
        const std::wstring Url = L"http://Site" + std::to_wstring(i % 7) +
                                 (i % 3 ? L".example/" : L".\u041f\u0420/") + std::to_wstring(i) + L"#";
        Store.Add(Url);
        Lowered.push_back(LowerCase(Url));
    }
    for (const size_t BlockBytes : {size_t{1000}, size_t{4} << 20}) {
        { // gone, and started over, while the lowering runs
            TRowFilter Gone(BlockBytes);
            Gone.Reset(Store);
            Gone.Apply(L"", nullptr);
        }
        TRowFilter Filter(BlockBytes);
        Filter.Reset(Store);
        Filter.Apply(L"", nullptr);
        Filter.Reset(Store);
        std::vector<bool> Shown(Store.size(), true);
        for (const std::wstring Typed : {L"site3", L"site3.\u043f", L"/5000", L"/50000", L"/50000#", L"0#",
                                         L"", L"\u0440/4", L"http", L"zz"}) {
            EXPECT_EQ(WrongRowsAfter(Filter, Typed, Lowered, Shown), 0u)
                << "blocks of " << BlockBytes << ", filter " << testing::PrintToString(Typed);
        }
    }
}

// A lowering on a thread of its own tells that it has ended, once, also when the filter lets go of it
// before it ends; a few rows are lowered at once and tell nothing.
TEST(RowFilter, TellsOnceAsEachLoweringOnAThreadOfItsOwnEnds) {
    TUrlEntryStore Many, Few;
    for (size_t i = 0; i < TwoThreadsFrom; ++i)
        Many.Add(L"http://site/" + std::to_wstring(i));
    Few.Add(L"http://site/");
    std::atomic<int> Told{0};
    TRowFilter Filter;
    Filter.OnLowered = [&] { ++Told; };
    Filter.Reset(Many);
    Filter.Apply(L"", nullptr);
    Filter.Apply(L"site/7", [](size_t, bool) {});
    EXPECT_EQ(Told, 1) << "searched once lowered";
    Filter.Reset(Many);
    Filter.Apply(L"", nullptr);
    Filter.Clear();
    EXPECT_EQ(Told, 2) << "let go of while lowering";
    Filter.Reset(Few);
    Filter.Apply(L"site", [](size_t, bool) {});
    EXPECT_EQ(Told, 2) << "lowered at once";
}

} // namespace
