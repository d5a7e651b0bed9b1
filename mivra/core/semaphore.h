#pragma once
// A counting semaphore over the system's Mach semaphores, with the runtime's failure rules:
// creation and wait failures are fatal stops, an interrupted wait is retried, and a zero-timeout
// wait reports a timeout as "nothing available".

#include "platform/system/mach_semaphore.h"

namespace mivra {

class CountingSemaphore {
public:
    CountingSemaphore() = default;
    CountingSemaphore(const CountingSemaphore&) = delete;
    CountingSemaphore& operator=(const CountingSemaphore&) = delete;
    ~CountingSemaphore() { destroy(); }

    void create(int initialValue);
    // Destroys the semaphore if it was created; idempotent.
    void destroy();
    bool isCreated() const { return created_; }

    void signal();
    // Blocks until the count is positive, then decrements it.
    void wait();
    // Decrements the count when it is positive; never blocks.
    bool tryWait();

private:
    semaphore_t semaphore_{};
    bool created_ = false;
};

} // namespace mivra
