#include "BatchWriter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <iterator>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "reader/HelperThread.h"
#include "reader/Simd.h"

namespace {

// A count that one thread raises and another waits to see pass a value. The other thread mostly gets
// there within microseconds, while a thread put to sleep may take a tenth of a millisecond to wake: so a
// waiter looks again and again for a short while, telling the processor that it spins where the target
// has a way to, and only then sleeps. The count changes under the mutex and the sleeper looks at it
// under the mutex, so a wake-up cannot pass between its look and its sleep.
class TCounter {
  public:
    size_t Load() const { return FValue.load(std::memory_order_acquire); }

    // Waits until the count is more than Least, and gives back what it then is.
    size_t WaitUntilMore(size_t Least) {
        const auto Until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        for (unsigned Look = 1;; ++Look) {
            if (const size_t Now = Load(); Now > Least)
                return Now;
#ifdef ORDANEL_SSE2
            _mm_pause();
#elif defined(__aarch64__)
            __asm__ volatile("yield");
#endif
            if (Look % 64 == 0 && std::chrono::steady_clock::now() > Until)
                break;
        }
        std::unique_lock<std::mutex> Lock(FMutex);
        FChanged.wait(Lock, [&] { return Load() > Least; });
        return Load();
    }

    // Sets the count to Now and wakes whoever waits for it.
    void Announce(size_t Now) {
        {
            std::lock_guard<std::mutex> Lock(FMutex);
            FValue.store(Now, std::memory_order_release);
        }
        FChanged.notify_all();
    }

  private:
    std::atomic<size_t> FValue{0};
    std::mutex FMutex;
    std::condition_variable FChanged;
};

constexpr size_t Stopped = std::numeric_limits<size_t>::max();

} // namespace

void TBatchWriter::Run(size_t Batches, const TFormat& Format, const TWrite& Write) const {
    struct TSlot {
        std::string Text;
        TCounter Done; // one more than the batch last formatted here, once it is
    };
    TSlot SlotOf[Slots];
    for (TSlot& Slot : SlotOf)
        Slot.Text.reserve(FReserve);
    std::atomic<size_t> NextBatch{0}; // the first batch not yet taken
    TCounter Written;                 // how many batches have been written; Stopped once none are wanted
    std::exception_ptr HelperFailure; // set, and then HelperFailed, before the failed batch is marked done
    std::atomic<bool> HelperFailed{false};
    const auto FormatBatch = [&](size_t Batch) {
        TSlot& Slot = SlotOf[Batch % Slots];
        Slot.Text.clear();
        Format(Batch, Batch % Slots, Slot.Text);
        Slot.Done.Announce(Batch + 1);
    };
    // The helper takes batches as this thread does, each once the slot's batch before it is written. It
    // is told to stop and waited for on every way out.
    struct THelper {
        TCounter& Written;
        THelperThread Thread;
        ~THelper() {
            if (!Thread.Joinable())
                return;
            Written.Announce(Stopped);
            Thread.Join();
        }
    } Helper{Written, {}};
    if (Batches > 1 && std::thread::hardware_concurrency() != 1) {
        try {
            Helper.Thread = THelperThread([&] {
                for (size_t Batch; (Batch = NextBatch.fetch_add(1)) < Batches;) {
                    if (Batch >= Slots && Written.WaitUntilMore(Batch - Slots) == Stopped)
                        return;
                    try {
                        FormatBatch(Batch);
                    } catch (...) {
                        HelperFailure = std::current_exception();
                        HelperFailed.store(true, std::memory_order_release);
                        SlotOf[Batch % Slots].Done.Announce(Batch + 1);
                        return;
                    }
                }
            });
        } catch (const std::system_error&) {
            // no thread to be had: every batch is formatted here
        }
    }
    // Writes the next batch, once it is formatted.
    size_t Next = 0;
    const auto WriteNext = [&] {
        TSlot& Slot = SlotOf[Next % Slots];
        Slot.Done.WaitUntilMore(Next);
        if (HelperFailed.load(std::memory_order_acquire))
            std::rethrow_exception(HelperFailure);
        Write(Slot.Text);
        Written.Announce(++Next);
    };
    for (size_t Batch; (Batch = NextBatch.fetch_add(1)) < Batches;) {
        while (Next + Slots <= Batch)
            WriteNext();
        FormatBatch(Batch);
        while (Next < Batches && SlotOf[Next % Slots].Done.Load() == Next + 1)
            WriteNext();
    }
    while (Next < Batches)
        WriteNext();
}
