#include "Thread.h"

#include <exception>
#include <system_error>

#include "Forms.h"

namespace forms {
namespace {

constexpr UINT WM_SYNCHRONIZE = WM_APP + 0x51;
HWND SyncWindow = nullptr;
DWORD SyncThreadId = 0;

LRESULT CALLBACK SyncWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_SYNCHRONIZE) {
        auto* Method = reinterpret_cast<const std::function<void()>*>(LParam);
        // An error in a handler must not unwind through the system's message dispatch.
        try {
            (*Method)();
        } catch (const std::exception& E) {
            if (Application)
                Application->ShowException(E);
        } catch (...) {
        }
        return 0;
    }
    return DefWindowProcW(Wnd, Msg, WParam, LParam);
}

} // namespace

void InitSynchronizeWindow() {
    if (SyncWindow)
        return;
    WNDCLASSW Class{};
    Class.lpfnWndProc = SyncWndProc;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.lpszClassName = L"OrdanelSynchronize";
    RegisterClassW(&Class);
    SyncWindow = CreateWindowExW(0, Class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 Class.hInstance, nullptr);
    SyncThreadId = GetCurrentThreadId();
}

TThread::TThread(bool CreateSuspended) {
    InitSynchronizeWindow();
    FHandle = CreateThreadRoutine(nullptr, 0, ThreadProc, this, CREATE_SUSPENDED, &FThreadID);
    if (!FHandle)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateThread");
    if (!CreateSuspended)
        Start();
}

TThread::~TThread() {
    if (FHandle) {
        // A thread that was never started is ended here; a started one has finished (or is us).
        if (!FStarted)
            TerminateThread(FHandle, 0);
        CloseHandle(FHandle);
    }
}

void TThread::Start() {
    if (FStarted || !FHandle)
        return;
    FStarted = true;
    ResumeThread(FHandle);
}

void TThread::Synchronize(const std::function<void()>& Method) {
    if (GetCurrentThreadId() == SyncThreadId || !SyncWindow) {
        Method();
        return;
    }
    SendMessageW(SyncWindow, WM_SYNCHRONIZE, 0, reinterpret_cast<LPARAM>(&Method));
}

DWORD WINAPI TThread::ThreadProc(LPVOID Param) {
    auto* Self = static_cast<TThread*>(Param);
    try {
        Self->Execute();
    } catch (...) {
        // A worker has nobody to report to; its own Execute decides what reaches the user.
    }
    if (Self->FreeOnTerminate)
        delete Self;
    return 0;
}

} // namespace forms
