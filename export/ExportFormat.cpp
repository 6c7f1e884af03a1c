/*
 * Turns rows into the chosen export text and hands it out in pieces: the header line first, then
 * batches of 2048 rows in order. The public writers differ only in how they fetch a range of row
 * pointers, copied from a vector or taken from an export order; one template does the rest. Two
 * threads may format batches at once, so each slot has its own row array, while the timeline is
 * shared by both.
 */
#include "ExportFormat.h"

#include <algorithm>

#include "BatchWriter.h"
#include "RowFormatter.h"

namespace {

// The output for Count rows, where TakeRows(First, Last, Out) puts rows [First, Last) in Out.
template <typename TTakeRows>
void WriteRowsOf(size_t Count, const TTakeRows& TakeRows, TExportFormat Format,
                 const std::function<void(const std::string&)>& Write,
                 const std::vector<std::wstring>* Sources, const TDetailsOfParts* Details,
                 const TWriteOptions& Options, TTimeline* Timeline) {
    TTimeline NoTimeline; // no file's kind known: for a timeline format that was given none
    if (!Timeline)
        Timeline = &NoTimeline;
    const std::string Header = HeaderLine(Format, Sources, Details);
    std::vector<std::string> SourceFields;
    // Each path is turned into its field once here, not once per row. Without sources the pointer
    // stays null, which differs from an empty list.
    if (Sources)
        for (const std::wstring& Path : *Sources)
            SourceFields.push_back(SourceField(Path, Format, Options));
    const std::vector<std::string>* SourcesUsed = Sources ? &SourceFields : nullptr;

    // Batches of rows, each formatted by whichever of two threads takes it first, and written in order.
    constexpr size_t BatchRows = 2048;
    constexpr size_t UsualRowBytes = 256;
    // One array per slot, sized before any thread starts. A slot is reused only after its batch is
    // written, so two batches never share an array.
    std::vector<const TUrlEntry*> RowsOfSlot[TBatchWriter::Slots];
    for (auto& Rows : RowsOfSlot)
        Rows.resize(std::min(Count, BatchRows));
    TBatchWriter Batches;
    // A full batch reserves 2048 * 256 = 524288 bytes per slot; longer rows just make the string
    // grow.
    Batches.ReserveSlots(std::min(Count, BatchRows) * UsualRowBytes);
    Write(Header);
    // Rounds up: 5000 rows make 3 batches, the last holding rows 4096 to 4999. No rows make no
    // batch, so only the header is written.
    Batches.Run((Count + BatchRows - 1) / BatchRows,
                [&](size_t Batch, size_t Slot, std::string& Text) {
                    const size_t First = Batch * BatchRows, Last = std::min(Count, First + BatchRows);
                    const TUrlEntry** Rows = RowsOfSlot[Slot].data();
                    TakeRows(First, Last, Rows);
                    FormatBatch(Text, std::span(Rows, Last - First), Format, SourcesUsed, Details, Options,
                                *Timeline);
                },
                Write);
}

} // namespace

void WriteRows(const std::vector<const TUrlEntry*>& Rows, TExportFormat Format,
               const std::function<void(const std::string&)>& Write, const std::vector<std::wstring>* Sources,
               const TDetailsOfParts* Details, const TWriteOptions& Options, TTimeline* Timeline) {
    WriteRowsOf(
        Rows.size(),
        [&](size_t First, size_t Last, const TUrlEntry** Out) {
            std::copy(Rows.data() + First, Rows.data() + Last, Out);
        },
        Format, Write, Sources, Details, Options, Timeline);
}

void WriteRows(const TExportOrder& Rows, TExportFormat Format,
               const std::function<void(const std::string&)>& Write, const std::vector<std::wstring>* Sources,
               const TDetailsOfParts* Details, const TWriteOptions& Options, TTimeline* Timeline) {
    WriteRowsOf(
        Rows.size(), [&](size_t First, size_t Last, const TUrlEntry** Out) { Rows.Take(First, Last, Out); },
        Format, Write, Sources, Details, Options, Timeline);
}

std::string FormatRows(const std::vector<const TUrlEntry*>& Rows, TExportFormat Format,
                       const std::vector<std::wstring>* Sources, const TDetailsOfParts* Details,
                       const TWriteOptions& Options, TTimeline* Timeline) {
    std::string All;
    // Appending needs no lock, because the pieces arrive in order on the calling thread.
    WriteRows(
        Rows, Format, [&](const std::string& Part) { All += Part; }, Sources, Details, Options, Timeline);
    return All;
}
