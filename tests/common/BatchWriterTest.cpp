// The writer's two threads hand batches over many times a run; a lost wake-up would leave a run waiting
// for ever, so each case runs often, natively and under Wine, where one such wait was seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/BatchWriter.h"
#include "export/ExportFormat.h"

namespace {

std::string BatchText(size_t Batch) {
    return "batch " + std::to_string(Batch) + "\n";
}

} // namespace

TEST(BatchWriter, EveryRunEndsAndWritesEveryBatchInOrder) {
    // Batches so small that the threads meet at nearly every hand-over, of every count around the slots'.
    for (int Run = 0; Run < 400; ++Run) {
        const size_t Batches = Run % 70;
        std::string Expected, Written;
        for (size_t b = 0; b < Batches; ++b)
            Expected += BatchText(b);
        TBatchWriter().Run(
            Batches, [](size_t Batch, size_t, std::string& Text) { Text = BatchText(Batch); },
            [&](const std::string& Text) { Written += Text; });
        ASSERT_EQ(Written, Expected) << "run " << Run;
    }
}

TEST(BatchWriter, AFailureOnEitherThreadEndsTheRunThere) {
    for (const size_t Failing : {0u, 1u, 5u, 30u}) {
        size_t Pieces = 0;
        EXPECT_THROW(TBatchWriter().Run(
                         60,
                         [&](size_t Batch, size_t, std::string& Text) {
                             if (Batch == Failing)
                                 throw std::runtime_error("no memory");
                             Text = BatchText(Batch);
                         },
                         [&](const std::string&) { ++Pieces; }),
                     std::runtime_error);
        EXPECT_LE(Pieces, Failing) << "no batch after the failed one is written";
    }
}

TEST(BatchWriter, ManyRowsWrittenAgainAndAgainComeOutWhole) {
    // As many rows as an export that was seen to hang: each run must end with every row, in order.
    TUrlEntryStore Store;
    for (int i = 0; i < 114688; ++i)
        Store.Add(L"http://example.com/" + std::to_wstring(i));
    std::vector<const TUrlEntry*> Rows;
    for (size_t i = 0; i < Store.size(); ++i)
        Rows.push_back(&Store[i]);
    const std::string Whole = FormatRows(Rows, TExportFormat::Csv);
    ASSERT_EQ(std::count(Whole.begin(), Whole.end(), '\n'), 114688 + 1);
    for (int Run = 0; Run < 20; ++Run)
        ASSERT_EQ(FormatRows(Rows, TExportFormat::Csv), Whole) << "run " << Run;
}
