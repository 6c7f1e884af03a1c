#include "HelperThread.h"

#include <memory>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <sched.h>

#include <cerrno>
#endif

#ifdef _WIN32

THelperThread::THelperThread(std::function<void()> Work) : FThread(std::move(Work)) {}

THelperThread& THelperThread::operator=(THelperThread&& Other) noexcept {
    Join();
    FThread = std::move(Other.FThread);
    return *this;
}

bool THelperThread::Joinable() const {
    return FThread.joinable();
}

void THelperThread::Join() {
    if (FThread.joinable())
        FThread.join();
}

#else

namespace {

struct TStart {
    std::function<void()> Work;
    cpu_set_t Anywhere;     // the processors the process may run on
    bool Elsewhere = false; // whether the thread was started away from its creator's processor
};

// As with std::thread, work that throws ends the program.
void Run(TStart& Start) noexcept {
    if (Start.Elsewhere)
        sched_setaffinity(0, sizeof Start.Anywhere, &Start.Anywhere);
    Start.Work();
}

void* RunWork(void* Argument) {
    const std::unique_ptr<TStart> Start(static_cast<TStart*>(Argument));
    Run(*Start);
    return nullptr;
}

} // namespace

THelperThread::THelperThread(std::function<void()> Work) {
    auto Start = std::make_unique<TStart>();
    Start->Work = std::move(Work);
    pthread_attr_t Attributes;
    if (const int Error = pthread_attr_init(&Attributes))
        throw std::system_error(Error, std::generic_category(), "pthread_attr_init");
    // Every processor the process may use but the one this thread runs on, when that leaves any.
    const int Here = sched_getcpu();
    cpu_set_t& Anywhere = Start->Anywhere;
    if (Here >= 0 && Here < CPU_SETSIZE && sched_getaffinity(0, sizeof Anywhere, &Anywhere) == 0 &&
        CPU_ISSET(Here, &Anywhere) && CPU_COUNT(&Anywhere) > 1) {
        cpu_set_t Elsewhere = Anywhere;
        CPU_CLR(Here, &Elsewhere);
        Start->Elsewhere = pthread_attr_setaffinity_np(&Attributes, sizeof Elsewhere, &Elsewhere) == 0;
    }
    int Error = pthread_create(&FThread, &Attributes, RunWork, Start.get());
    pthread_attr_destroy(&Attributes);
    if (Error == EINVAL && Start->Elsewhere) {
        // The other processors went away meanwhile: the thread starts wherever the system puts it.
        Start->Elsewhere = false;
        Error = pthread_create(&FThread, nullptr, RunWork, Start.get());
    }
    if (Error)
        throw std::system_error(Error, std::generic_category(), "pthread_create");
    Start.release(); // the thread owns it now
    FRunning = true;
}

THelperThread& THelperThread::operator=(THelperThread&& Other) noexcept {
    Join();
    FThread = Other.FThread;
    FRunning = std::exchange(Other.FRunning, false);
    return *this;
}

bool THelperThread::Joinable() const {
    return FRunning;
}

void THelperThread::Join() {
    if (FRunning)
        pthread_join(FThread, nullptr);
    FRunning = false;
}

#endif
