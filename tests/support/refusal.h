#pragma once
// Running out of memory on purpose, through the hooks of mivra/core: allocations refused by their
// number or their size, and thread pools that start no workers.

#include <atomic>
#include <cstddef>
#include <functional>
#include <utility>

#include "mivra/core/outofmemory.h"
#include "mivra/core/thread.h"

namespace testsupport {

// While one lives, the allocator hook counts the allocations asked for and refuses those that the
// rule picks by their number (from 1, in the order asked) and their size. Several threads may ask
// at once; the numbers follow the order only where one thread asks.
class Refusing {
public:
    using Rule = std::function<bool(int number, size_t bytes)>;
    explicit Refusing(Rule refuse) {
        asked().store(0);
        rule() = std::move(refuse);
        mivra::setAllocationRefusal([](size_t bytes) { return rule()(asked().fetch_add(1) + 1, bytes); });
    }
    // Refuses the allocation numbered `which` (0: none, it only counts).
    explicit Refusing(int which) : Refusing([which](int number, size_t) { return number == which; }) {}
    // The rule stays until the next Refusing: a thread that took the hook just before it went may
    // still be asking.
    ~Refusing() { mivra::setAllocationRefusal(nullptr); }
    Refusing(const Refusing&) = delete;
    Refusing& operator=(const Refusing&) = delete;

    // Allocations asked for since the last Refusing began.
    static int allocations() { return asked().load(); }

private:
    static std::atomic<int>& asked() {
        static std::atomic<int> count{0};
        return count;
    }
    static Rule& rule() {
        static Rule r;
        return r;
    }
};

// Pools start no workers while one lives: their loops run on the caller, so that allocations come
// one after the other in one order.
class NoWorkers {
public:
    NoWorkers() {
        mivra::setThreadStartRefusal([](int) { return true; });
    }
    ~NoWorkers() { mivra::setThreadStartRefusal(nullptr); }
    NoWorkers(const NoWorkers&) = delete;
    NoWorkers& operator=(const NoWorkers&) = delete;
};

} // namespace testsupport
