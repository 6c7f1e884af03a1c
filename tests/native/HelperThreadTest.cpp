#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "reader/HelperThread.h"

namespace {

bool SameProcessors(const cpu_set_t& A, const cpu_set_t& B) {
    return CPU_EQUAL(&A, &B);
}

// A helper starts away from its creator's processor, but must not stay bound there: its work may use
// every processor the process may, and it is waited for when replaced or destroyed.
TEST(HelperThread, WorksAnywhereTheProcessMayAndIsWaitedFor) {
    cpu_set_t Process;
    ASSERT_EQ(sched_getaffinity(0, sizeof Process, &Process), 0);
    cpu_set_t Seen;
    CPU_ZERO(&Seen);
    std::atomic<bool> FirstDone{false};
    {
        THelperThread Helper([&] {
            sched_getaffinity(0, sizeof Seen, &Seen);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            FirstDone = true;
        });
        EXPECT_TRUE(Helper.Joinable());
        Helper = THelperThread([] {});
        EXPECT_TRUE(FirstDone) << "the thread replaced is waited for";
        EXPECT_TRUE(SameProcessors(Seen, Process)) << "the work may run on any of the process's processors";
    }
    std::atomic<int> Ran{0};
    {
        THelperThread Helper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++Ran;
        });
    }
    EXPECT_EQ(Ran, 1) << "the thread is waited for when destroyed";
    THelperThread Idle;
    EXPECT_FALSE(Idle.Joinable());
    Idle.Join();
}

} // namespace
