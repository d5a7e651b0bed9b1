// The runtime from several threads at once: classes built and registered while others send
// messages, selectors interned concurrently, shared objects retained and released, and each
// thread's autorelease pool and run loop its own.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/standin/cocoa.h"

namespace {

template <typename R = void, typename Receiver, typename... Args>
R send(Receiver receiver, const char* selector, Args... args) {
    return platform::sendThrough<R>(objc_msgSend, objc_msgSend_stret, receiver, sel_registerName(selector), args...);
}

long twice(id, SEL, long value) {
    return 2 * value;
}

TEST(RuntimeThreads, BuildingSendingAndCountingFromManyThreads) {
    constexpr int kThreads = 4, kRounds = 200;
    Class shared = objc_allocateClassPair(objc_getClass("NSObject"), "SharedAcrossThreads", 0);
    class_addMethod(shared, sel_registerName("twice:"), IMP(twice), "q@:q");
    objc_registerClassPair(shared);
    id object = send<id>(shared, "new");
    std::atomic<long> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::string name = "ThreadClass" + std::to_string(t);
            Class own = objc_allocateClassPair(shared, name.c_str(), 0);
            objc_registerClassPair(own);
            for (int i = 0; i < kRounds; ++i) {
                std::string selector = "selector" + std::to_string(i % 17) + ":";
                if (sel_registerName(selector.c_str()) != sel_registerName(selector.c_str())) ++wrong;
                send<id>(object, "retain");
                if (send<long>(object, "twice:", long(i)) != 2 * i) ++wrong;
                id mine = send<id>(send<id>(own, "new"), "autorelease");
                if (send<long>(mine, "twice:", long(t)) != 2 * t) ++wrong;
                send(object, "release");
                if (i % 50 == 0) StandinAutoreleaseDrain();
            }
            StandinAutoreleaseDrain();
            if (StandinObjcLiveInstanceCount(own) != 0) ++wrong;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(StandinObjcRetainCount(object), 1);
    send(object, "release");
    EXPECT_EQ(StandinObjcLiveInstanceCount(shared), 0);
}

} // namespace
