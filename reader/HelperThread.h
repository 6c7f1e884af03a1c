#pragma once
#include <cstddef>
#include <functional>

#ifdef _WIN32
#include <thread>
#else
#include <pthread.h>
#endif

// From this many rows on, a job over a reading's rows is shared with a helper thread (sorting them, lowering
// and searching their addresses), and the window readies its tree's room ahead: below it, a thread costs
// more than it saves.
constexpr size_t TwoThreadsFrom = 65536;

// A thread for work beside the calling one, waited for when it is destroyed or joined. Where the
// system lets it choose, the thread starts on another processor than its creator's: started on the
// same one, a new thread runs first and holds its creator up, often a millisecond or more, until the
// system moves one of them. Once started it may run anywhere.
class THelperThread {
  public:
    THelperThread() = default;
    // Starts Work, which must not throw. Throws std::system_error when no thread can be had.
    explicit THelperThread(std::function<void()> Work);
    THelperThread(THelperThread&& Other) noexcept { *this = std::move(Other); }
    // Waits for the thread this held before taking Other's.
    THelperThread& operator=(THelperThread&& Other) noexcept;
    ~THelperThread() { Join(); }

    bool Joinable() const;
    // Waits for the work to end; nothing when there is no thread.
    void Join();

  private:
#ifdef _WIN32
    std::thread FThread;
#else
    pthread_t FThread{};
    bool FRunning = false;
#endif
};
