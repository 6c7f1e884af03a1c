#pragma once
#include <cstddef>
#include <functional>
#include <string>

// Writes a long output made in batches: each batch is formatted into one of a few slots, by this thread
// or a helper, whichever takes it first, and the batches are written in order by this thread. A slot is
// taken again only once the batch it held is written, so memory stays that of the slots.
class TBatchWriter {
  public:
    static constexpr size_t Slots = 4;
    // Format(Batch, Slot, Text) puts batch Batch into Text, the slot's text (empty, with the room it had);
    // Slot tells which of the Slots the batch is in, for whatever else the caller keeps per slot. It may
    // run on either thread, at the same time as another batch's. Write(Text) puts a batch out, in order,
    // on the calling thread.
    using TFormat = std::function<void(size_t Batch, size_t Slot, std::string& Text)>;
    using TWrite = std::function<void(const std::string& Text)>;

    // Gives each slot's text room for Bytes once, instead of letting it grow to it in many steps.
    void ReserveSlots(size_t Bytes) { FReserve = Bytes; }
    // Formats and writes Batches batches. What Format or Write throws is thrown here, once both threads
    // have stopped; the batches before it are written.
    void Run(size_t Batches, const TFormat& Format, const TWrite& Write) const;

  private:
    size_t FReserve = 0;
};
