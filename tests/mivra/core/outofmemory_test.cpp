// Running out of memory: a fatal stop, but inside a ReportOutOfMemory scope of the thread an
// exception its caller catches; the scope ends with its object, and the owners it unwinds through
// keep or free what they hold.

#include "mivra/core/outofmemory.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "mivra/core/nogc.h"
#include "mivra/core/vec.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace mivra {
namespace {

size_t bytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Refuses every allocation of exactly kRefusedBytes while it lives.
constexpr size_t kRefusedBytes = 777777;
class RefusingThatSize {
public:
    RefusingThatSize() { setAllocationRefusal([](size_t bytes) { return bytes == kRefusedBytes; }); }
    ~RefusingThatSize() { setAllocationRefusal(nullptr); }
};

struct Allocator {
    const char* name;
    std::function<void()> call; // asks for kRefusedBytes one way
};

const Allocator kAllocators[] = {
    {"checkedMalloc", [] { std::free(checkedMalloc(kRefusedBytes)); }},
    {"checkedCalloc", [] { std::free(checkedCalloc(kRefusedBytes, 1)); }},
    {"checkedRealloc", [] { std::free(checkedRealloc(nullptr, kRefusedBytes)); }},
    {"checkedAlignedAlloc", [] { std::free(checkedAlignedAlloc(64, kRefusedBytes)); }},
    {"Vec", [] { Vec<uint8_t> v(size_t(1)); v.resize(kRefusedBytes); }}, // alignment 1: the bytes as asked
    {"mallocNew", [] { destroyFree(mallocNew<std::array<char, kRefusedBytes>>()); }},
};

TEST(ReportOutOfMemory, InsideAScopeEveryAllocatorThrows) {
    RefusingThatSize refusing;
    ReportOutOfMemory reported;
    for (const Allocator& a : kAllocators) EXPECT_THROW(a.call(), std::bad_alloc) << a.name;
}

TEST(ReportOutOfMemoryDeathTest, OutsideAScopeEveryAllocatorStops) {
    for (const Allocator& a : kAllocators) {
        EXPECT_DEATH(
            {
                RefusingThatSize refusing;
                a.call();
            },
            "fatal: out of memory")
            << a.name;
    }
}

TEST(ReportOutOfMemoryDeathTest, AfterItsScopeHasClosedRunningOutStopsAgain) {
    RefusingThatSize refusing;
    {
        ReportOutOfMemory outer;
        {
            ReportOutOfMemory inner;
            EXPECT_THROW(checkedMalloc(kRefusedBytes), std::bad_alloc);
        }
        EXPECT_TRUE(reportingOutOfMemory()) << "the outer scope is still open";
        EXPECT_THROW(checkedMalloc(kRefusedBytes), std::bad_alloc);
    }
    EXPECT_FALSE(reportingOutOfMemory());
    EXPECT_DEATH(checkedMalloc(kRefusedBytes), "fatal: out of memory");
}

TEST(TryAllocators, ARefusalIsNullAndAReallocationKeepsTheOldBlock) {
    RefusingThatSize refusing;
    EXPECT_EQ(tryMalloc(kRefusedBytes), nullptr);
    EXPECT_EQ(tryCalloc(kRefusedBytes, 1), nullptr);
    auto* block = static_cast<char*>(tryMalloc(16));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "kept", 5);
    EXPECT_EQ(tryRealloc(block, kRefusedBytes), nullptr);
    EXPECT_STREQ(block, "kept");
    std::free(block);
    // A count whose product would wrap is refused too, not given a small block.
    EXPECT_EQ(tryCalloc(SIZE_MAX / 2, 4), nullptr);
}

// An object whose constructor runs out of memory gives back its own memory, and what its members
// held: nothing of it stays.
struct TwoBuffers {
    TwoBuffers() {
        first.resize(1000);
        second.resize(kRefusedBytes);
    }
    Vec<uint8_t> first{size_t(1)}; // alignment 1
    Vec<uint8_t> second{size_t(1)};
    char body[8192]; // past the allocator's per-thread caches, which count as held: a leak shows
};

TEST(MallocNew, AConstructorThatRunsOutLeavesNothing) {
    RefusingThatSize refusing;
    ReportOutOfMemory reported;
    auto attempt = [] {
        try {
            mallocNew<TwoBuffers>();
            return false;
        } catch (const std::bad_alloc&) {
            return true;
        }
    };
    ASSERT_TRUE(attempt()); // the first exception of the process sets up what every later one uses
    const size_t before = bytesInUse();
    EXPECT_TRUE(attempt());
    EXPECT_EQ(bytesInUse(), before);
}

TEST(PushOwned, AnObjectTheListCannotTakeIsDestroyed) {
    static int destroyed = 0;
    struct Counted {
        ~Counted() { ++destroyed; }
    };
    Vec<Counted*> owners;
    setAllocationRefusal([](size_t) { return true; });
    ReportOutOfMemory reported;
    auto* object = static_cast<Counted*>(std::malloc(sizeof(Counted)));
    new (object) Counted();
    EXPECT_THROW(pushOwned(owners, object), std::bad_alloc);
    setAllocationRefusal(nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(owners.length(), 0u);
}

} // namespace
} // namespace mivra
