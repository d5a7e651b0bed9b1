/*
 * Wraps a Mach semaphore behind a created flag that stops double creation. Waits cut short by a
 * signal are retried, and any other failure is a fatal stop.
 */
#include "mivra/core/semaphore.h"

#include <cerrno>

#include "mivra/core/fatal.h"

namespace mivra {

namespace {

// An aborted Mach wait counts as interrupted only when errno also says EINTR; any other aborted
// wait is fatal.
bool wasInterrupted(kern_return_t status) { return status == KERN_ABORTED && errno == EINTR; }

} // namespace

void CountingSemaphore::create(int initialValue) {
    fatalUnless(!created_, "semaphore created twice");
    if (semaphore_create(mach_task_self(), &semaphore_, SYNC_POLICY_FIFO, initialValue) != KERN_SUCCESS)
        fatalStop("semaphore creation failed");
    created_ = true;
}

void CountingSemaphore::destroy() {
    if (!created_) return;
    semaphore_destroy(mach_task_self(), semaphore_);
    created_ = false;
}

void CountingSemaphore::signal() {
    if (semaphore_signal(semaphore_) != KERN_SUCCESS) fatalStop("semaphore signal failed");
}

void CountingSemaphore::wait() {
    for (;;) {
        kern_return_t status = semaphore_wait(semaphore_);
        if (status == KERN_SUCCESS) return;
        if (!wasInterrupted(status)) fatalStop("semaphore wait failed");
    }
}

bool CountingSemaphore::tryWait() {
    for (;;) {
        // A zero timespec turns the timed wait into a poll: at a count of 0 it returns
        // KERN_OPERATION_TIMED_OUT at once, which is read as nothing available.
        kern_return_t status = semaphore_timedwait(semaphore_, mach_timespec_t{0, 0});
        if (status == KERN_SUCCESS) return true;
        if (status == KERN_OPERATION_TIMED_OUT) return false;
        if (!wasInterrupted(status)) fatalStop("semaphore wait failed");
    }
}

} // namespace mivra
