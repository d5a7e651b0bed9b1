#pragma once
// What another thread of this process is doing, read from /proc/self/task/<tid>/syscall: for tests
// that must act once a thread is asleep waiting for a lock, without guessing how long that takes.

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

enum class ThreadState { unreadable, running, inSyscall, waitingOnFutex };

// The system call thread `tid` sleeps in and its first three arguments; false when it is running
// (or preempted outside a call) or the file cannot be read (then `readable` is false).
inline bool sleepingCall(pid_t tid, long call[4], bool& readable) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", int(tid));
    readable = false;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[128] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return false;
    readable = true;
    // "running", "-1 ..." (preempted outside a system call) or the call's number and arguments.
    if (text[0] < '0' || text[0] > '9') return false;
    char* at = text;
    for (int i = 0; i < 4; ++i) call[i] = std::strtol(at, &at, 0);
    return true;
}

inline ThreadState stateOf(pid_t tid) {
    long call[4];
    bool readable = false;
    if (!sleepingCall(tid, call, readable)) return readable ? ThreadState::running : ThreadState::unreadable;
    return call[0] == SYS_futex ? ThreadState::waitingOnFutex : ThreadState::inSyscall;
}

// Whether thread `tid` sleeps on a lock that another thread holds: a futex wait for the value 2,
// which the C library's mutexes take while someone waits (a join or a condition waits for others).
inline bool waitsForAHeldLock(pid_t tid) {
    long call[4];
    bool readable = false;
    constexpr long kWait = 0, kWaitBitset = 9, kCommand = 127;
    return sleepingCall(tid, call, readable) && call[0] == SYS_futex &&
           ((call[2] & kCommand) == kWait || (call[2] & kCommand) == kWaitBitset) && call[3] == 2;
}

} // namespace testsupport
