#pragma once
// Mach counting semaphores, as the system library declares them. On Linux they are served by
// the stand-in over POSIX semaphores.

#if defined(__APPLE__)
#include <mach/mach.h>
#include <mach/semaphore.h>
#else
#include <cstdint>

#include "platform/system/export.h"

typedef int kern_return_t;
typedef struct standin_task* task_t;
typedef struct standin_semaphore* semaphore_t;

struct mach_timespec_t {
    unsigned int tv_sec;
    int tv_nsec;
};

enum : kern_return_t {
    KERN_SUCCESS = 0,
    KERN_INVALID_ARGUMENT = 4,
    KERN_RESOURCE_SHORTAGE = 6,
    KERN_ABORTED = 14,
    KERN_OPERATION_TIMED_OUT = 49,
};

enum { SYNC_POLICY_FIFO = 0 };

STANDIN_EXPORT task_t mach_task_self(void);
STANDIN_EXPORT kern_return_t semaphore_create(task_t task, semaphore_t* semaphore, int policy, int value);
STANDIN_EXPORT kern_return_t semaphore_destroy(task_t task, semaphore_t semaphore);
STANDIN_EXPORT kern_return_t semaphore_signal(semaphore_t semaphore);
STANDIN_EXPORT kern_return_t semaphore_wait(semaphore_t semaphore);
// A zero timeout polls. KERN_ABORTED with errno EINTR: a signal interrupted the wait.
STANDIN_EXPORT kern_return_t semaphore_timedwait(semaphore_t semaphore, mach_timespec_t timeout);
#endif
