#include "platform/system/mach_semaphore.h"
#include "platform/system/sysctl.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

namespace {

TEST(StandinSysctl, CoreCountIsTheMachinesAndReleaseIsMacOSStyle) {
    // Overrides persist in the process, and an override test that fails midway never reaches its
    // own restore, so each test starts from the defaults.
    standin_sysctl_restore();
    int32_t cores = -1;
    size_t size = sizeof cores;
    ASSERT_EQ(sysctlbyname("machdep.cpu.core_count", &cores, &size, nullptr, 0), 0);
    EXPECT_EQ(size, sizeof cores);
    EXPECT_GE(cores, 1);
    // Physical cores can never exceed the logical threads the library reports.
    EXPECT_LE(cores, static_cast<int32_t>(std::thread::hardware_concurrency()));

    char release[256] = {};
    size = sizeof release;
    ASSERT_EQ(sysctlbyname("kern.osrelease", release, &size, nullptr, 0), 0);
    EXPECT_STREQ(release, "21.6.0");
    EXPECT_EQ(size, 7u) << "the size counts the terminating zero";
}

TEST(StandinSysctl, ReportsErrorsLikeTheSystem) {
    standin_sysctl_restore();
    size_t size = 0;
    // A null buffer makes the call report the size it needs (6 characters plus the terminator)
    // without writing anything.
    EXPECT_EQ(sysctlbyname("kern.osrelease", nullptr, &size, nullptr, 0), 0);
    EXPECT_EQ(size, 7u) << "a null buffer asks for the size";
    char small[3];
    size = sizeof small;
    errno = 0;
    // A 3-byte buffer is smaller than the 7 bytes needed, so the call fails with ENOMEM.
    EXPECT_EQ(sysctlbyname("kern.osrelease", small, &size, nullptr, 0), -1);
    EXPECT_EQ(errno, ENOMEM);
    int32_t value = 0;
    size = sizeof value;
    EXPECT_EQ(sysctlbyname("hw.nothing", &value, &size, nullptr, 0), -1);
    EXPECT_EQ(errno, ENOENT);
    // A non-null new value means a write to a read-only name, which fails with EPERM.
    EXPECT_EQ(sysctlbyname("machdep.cpu.core_count", &value, &size, &value, sizeof value), -1);
    EXPECT_EQ(errno, EPERM);
}

TEST(StandinSysctl, TestsCanReplaceOrRemoveAnAnswer) {
    // The length 7 includes the terminating zero.
    standin_sysctl_override("kern.osrelease", "19.6.0", 7);
    char release[256] = {};
    size_t size = sizeof release;
    ASSERT_EQ(sysctlbyname("kern.osrelease", release, &size, nullptr, 0), 0);
    EXPECT_STREQ(release, "19.6.0");
    // A null value removes the name, so reading it then fails.
    standin_sysctl_override("machdep.cpu.core_count", nullptr, 0);
    int32_t cores = 0;
    size = sizeof cores;
    EXPECT_EQ(sysctlbyname("machdep.cpu.core_count", &cores, &size, nullptr, 0), -1);
    standin_sysctl_restore();
    // The size still holds sizeof cores from the earlier read.
    EXPECT_EQ(sysctlbyname("machdep.cpu.core_count", &cores, &size, nullptr, 0), 0);
    size = sizeof release;
    ASSERT_EQ(sysctlbyname("kern.osrelease", release, &size, nullptr, 0), 0);
    EXPECT_STREQ(release, "21.6.0");
}

TEST(StandinSemaphore, CountsAndTimesOut) {
    semaphore_t semaphore{};
    ASSERT_EQ(semaphore_create(mach_task_self(), &semaphore, SYNC_POLICY_FIFO, 2), KERN_SUCCESS);
    // The initial count of 2 lets a zero timeout succeed once, leaving 1.
    EXPECT_EQ(semaphore_timedwait(semaphore, {0, 0}), KERN_SUCCESS);
    EXPECT_EQ(semaphore_wait(semaphore), KERN_SUCCESS);
    EXPECT_EQ(semaphore_timedwait(semaphore, {0, 0}), KERN_OPERATION_TIMED_OUT);
    // The second field is nanoseconds, so this waits 2 ms on a count of 0.
    EXPECT_EQ(semaphore_timedwait(semaphore, {0, 2000000}), KERN_OPERATION_TIMED_OUT);
    std::thread signaller([&] { semaphore_signal(semaphore); });
    // The 10-second bound only limits a failure, since the other thread's signal ends the wait.
    EXPECT_EQ(semaphore_timedwait(semaphore, {10, 0}), KERN_SUCCESS);
    signaller.join();
    // A nanosecond field of a full second is out of range.
    EXPECT_EQ(semaphore_timedwait(semaphore, {0, 1000000000}), KERN_INVALID_ARGUMENT);
    EXPECT_EQ(semaphore_destroy(mach_task_self(), semaphore), KERN_SUCCESS);

    EXPECT_EQ(semaphore_create(mach_task_self(), &semaphore, SYNC_POLICY_FIFO, -1), KERN_INVALID_ARGUMENT);
}

} // namespace
