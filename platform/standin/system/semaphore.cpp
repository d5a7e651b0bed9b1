// Mach semaphores over POSIX unnamed semaphores.
#include "platform/system/mach_semaphore.h"

#include <semaphore.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <new>

// Wraps sem_t so that semaphore_t can be an opaque pointer, malloc'd in semaphore_create and freed
// in semaphore_destroy.
struct standin_semaphore {
    sem_t sem;
};

namespace {

constexpr long kNanosecondsPerSecond = 1000000000L;

// Reads errno left by the sem call that just failed, so it must run before anything else can
// change errno. Both ETIMEDOUT from sem_clockwait and EAGAIN from sem_trywait mean timed out.
kern_return_t statusOfFailedWait() {
    if (errno == ETIMEDOUT || errno == EAGAIN) return KERN_OPERATION_TIMED_OUT;
    if (errno == EINTR) return KERN_ABORTED; // errno stays EINTR, as callers check it
    return KERN_INVALID_ARGUMENT;
}

} // namespace

// Every call returns the address of the same static, a stable non-null handle; the semaphore calls
// ignore the task.
task_t mach_task_self(void) {
    static int task;
    return reinterpret_cast<task_t>(&task);
}

kern_return_t semaphore_create(task_t, semaphore_t* semaphore, int policy, int value) {
    if (semaphore == nullptr || value < 0 || policy != SYNC_POLICY_FIFO) return KERN_INVALID_ARGUMENT;
    auto* created = static_cast<standin_semaphore*>(std::malloc(sizeof(standin_semaphore)));
    if (created == nullptr) return KERN_RESOURCE_SHORTAGE;
    // pshared 0 shares the semaphore among this process's threads only.
    if (sem_init(&created->sem, 0, static_cast<unsigned>(value)) != 0) {
        std::free(created);
        return KERN_INVALID_ARGUMENT;
    }
    *semaphore = created;
    return KERN_SUCCESS;
}

kern_return_t semaphore_destroy(task_t, semaphore_t semaphore) {
    if (semaphore == nullptr) return KERN_INVALID_ARGUMENT;
    sem_destroy(&semaphore->sem);
    std::free(semaphore);
    return KERN_SUCCESS;
}

kern_return_t semaphore_signal(semaphore_t semaphore) {
    if (semaphore == nullptr) return KERN_INVALID_ARGUMENT;
    return sem_post(&semaphore->sem) == 0 ? KERN_SUCCESS : KERN_RESOURCE_SHORTAGE;
}

kern_return_t semaphore_wait(semaphore_t semaphore) {
    if (semaphore == nullptr) return KERN_INVALID_ARGUMENT;
    return sem_wait(&semaphore->sem) == 0 ? KERN_SUCCESS : statusOfFailedWait();
}

kern_return_t semaphore_timedwait(semaphore_t semaphore, mach_timespec_t timeout) {
    if (semaphore == nullptr || timeout.tv_nsec < 0 || timeout.tv_nsec >= kNanosecondsPerSecond)
        return KERN_INVALID_ARGUMENT;
    // A zero timeout only polls: an unavailable count fails with EAGAIN and maps to
    // KERN_OPERATION_TIMED_OUT.
    if (timeout.tv_sec == 0 && timeout.tv_nsec == 0)
        return sem_trywait(&semaphore->sem) == 0 ? KERN_SUCCESS : statusOfFailedWait();
    timespec deadline;
    // The monotonic clock keeps wall-clock changes from stretching or cutting the wait.
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeout.tv_sec;
    deadline.tv_nsec += timeout.tv_nsec;
    // Both nanosecond parts are below 1e9, so one carry suffices; for example 5.9 s plus 0.3 s
    // gives tv_nsec 1.2e9, which becomes 6.2 s.
    if (deadline.tv_nsec >= kNanosecondsPerSecond) {
        deadline.tv_nsec -= kNanosecondsPerSecond;
        deadline.tv_sec += 1;
    }
    return sem_clockwait(&semaphore->sem, CLOCK_MONOTONIC, &deadline) == 0 ? KERN_SUCCESS : statusOfFailedWait();
}
