#pragma once
#include <windows.h>

#include <functional>

namespace forms {

// A worker thread in the manner the windows expect: created suspended, started with Start, optionally
// freeing itself when Execute returns, and able to run a call on the user-interface thread and wait
// for it (Synchronize). The object must be created on the user-interface thread.
class TThread {
  public:
    // Fails (std::system_error) when the system cannot make the thread.
    explicit TThread(bool CreateSuspended = true);
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    void Start();
    bool FreeOnTerminate = false;
    DWORD ThreadID() const { return FThreadID; }
    HANDLE Handle() const { return FHandle; }

    // Runs Method on the user-interface thread and returns when it has run. It is dispatched by any
    // message loop of that thread, also while a modal dialog or a menu is open.
    static void Synchronize(const std::function<void()>& Method);

    // How threads are made: the system's CreateThread; tests put in one that fails.
    using TCreateThreadRoutine = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE,
                                                 LPVOID, DWORD, LPDWORD);
    static inline TCreateThreadRoutine CreateThreadRoutine = ::CreateThread;

  protected:
    virtual void Execute() = 0;

  private:
    static DWORD WINAPI ThreadProc(LPVOID Param);
    HANDLE FHandle = nullptr;
    DWORD FThreadID = 0;
    bool FStarted = false;
};

// Creates the hidden window that carries synchronised calls; called on the user-interface thread.
void InitSynchronizeWindow();

} // namespace forms
