// The clock, NSDate, NSRunLoop and NSTimer, and the queue of events that the host posts.
//
// Each thread has its own run loop, made when the thread first asks for it and destroyed when
// the thread ends. A run loop holds (retains) the timers added to it; a timer holds its target
// and user information until it is invalidated. The stand-in's run loop has one mode: a timer
// added in any mode fires whenever the loop runs.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#include "platform/standin/cocoa/appkit.h"

namespace standin {
namespace {

// Seconds from 1 January 1970 to 1 January 2001, the reference date.
constexpr double kReferenceDateOffset = 978307200.0;

std::mutex clockMutex;
std::condition_variable clockChanged; // a manual clock moved, or an event was posted
bool manualClock = false;
double manualNow = 0.0;

double realNow() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9 - kReferenceDateOffset;
}

bool clockIsManual() {
    std::lock_guard lock(clockMutex);
    return manualClock;
}

void setManualTime(double seconds) {
    {
        std::lock_guard lock(clockMutex);
        manualClock = true;
        manualNow = seconds;
    }
    clockChanged.notify_all();
}

// Waits until `date` on the real clock; at once on a manual clock, which it moves there.
void waitUntil(double date) {
    if (clockIsManual()) {
        if (date > StandinClockNow()) setManualTime(date);
        return;
    }
    double wait = date - realNow();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

// ---- NSRunLoop and NSTimer --------------------------------------------------------------------

Class timerClass = nullptr;
Class runLoopClass = nullptr;

struct RunLoopState;

struct TimerState : objc_object {
    NSTimeInterval interval = 0;
    id target = nullptr;
    SEL selector = nullptr;
    id userInfo = nullptr;
    bool repeats = false;
    bool valid = true;
    double fireDate = 0;
    RunLoopState* runLoop = nullptr; // the loop holding the timer, if any
};

struct RunLoopState : objc_object {
    std::vector<id> timers;
    ~RunLoopState() {
        for (id timer : std::vector<id>(timers)) send(timer, "invalidate");
    }
};

// The calling thread's run loop, destroyed with the thread.
struct ThreadRunLoop {
    id loop = allocateImmortal(runLoopClass);
    ~ThreadRunLoop() { destroyImmortal(loop); }
};

id currentRunLoop() {
    thread_local ThreadRunLoop holder;
    return holder.loop;
}

id runLoopCurrent(Class, SEL) {
    return currentRunLoop();
}

void runLoopAddTimer(id self, SEL, id timer, id mode) {
    TimerState& t = stateOf<TimerState>(timer);
    if (!t.valid || t.runLoop != nullptr) return;
    t.runLoop = &stateOf<RunLoopState>(self);
    t.runLoop->timers.push_back(retain(timer));
}

id timerCreate(Class cls, NSTimeInterval interval, id target, SEL selector, id userInfo, BOOL repeats) {
    id timer = allocateInstance(cls);
    TimerState& t = stateOf<TimerState>(timer);
    t.interval = interval > 0 ? interval : 0.0001; // the platform's shortest interval
    t.target = retain(target);
    t.selector = selector;
    t.userInfo = retain(userInfo);
    t.repeats = repeats != NO;
    t.fireDate = StandinClockNow() + t.interval;
    return autorelease(timer);
}

id timerWithTimeInterval(Class cls, SEL, NSTimeInterval interval, id target, SEL selector, id userInfo,
                         BOOL repeats) {
    return timerCreate(cls, interval, target, selector, userInfo, repeats);
}

id scheduledTimerWithTimeInterval(Class cls, SEL, NSTimeInterval interval, id target, SEL selector, id userInfo,
                                  BOOL repeats) {
    id timer = timerCreate(cls, interval, target, selector, userInfo, repeats);
    runLoopAddTimer(currentRunLoop(), nullptr, timer, nullptr);
    return timer;
}

void timerInvalidate(id self, SEL) {
    TimerState& t = stateOf<TimerState>(self);
    if (!t.valid) return;
    t.valid = false;
    id target = t.target, userInfo = t.userInfo;
    t.target = t.userInfo = nullptr;
    release(target);
    release(userInfo);
    if (RunLoopState* loop = t.runLoop) {
        t.runLoop = nullptr;
        loop->timers.erase(std::find(loop->timers.begin(), loop->timers.end(), self));
        release(self);
    }
}

BOOL timerIsValid(id self, SEL) {
    return stateOf<TimerState>(self).valid ? YES : NO;
}

NSTimeInterval timerTimeInterval(id self, SEL) {
    return stateOf<TimerState>(self).interval;
}

id timerUserInfo(id self, SEL) {
    return stateOf<TimerState>(self).userInfo;
}

void timerFire(id self, SEL) {
    TimerState& t = stateOf<TimerState>(self);
    if (!t.valid) return;
    retain(self);
    {
        AutoreleaseScope pool;
        reinterpret_cast<void (*)(id, SEL, id)>(objc_msgSend)(t.target, t.selector, self);
    }
    if (!t.repeats) timerInvalidate(self, nullptr);
    release(self);
}

// The valid timer of the calling thread's loop that is due first; null for none.
id nextTimer() {
    id next = nullptr;
    for (id timer : stateOf<RunLoopState>(currentRunLoop()).timers)
        if (next == nullptr || stateOf<TimerState>(timer).fireDate < stateOf<TimerState>(next).fireDate) next = timer;
    return next;
}

// Fires `timer` (due now) and schedules its next firing: a repeating timer keeps to its own
// schedule and skips the firings it missed.
void fireDueTimer(id timer) {
    TimerState& t = stateOf<TimerState>(timer);
    if (t.repeats) {
        double now = StandinClockNow();
        double next = t.fireDate + t.interval;
        if (next <= now) next = t.fireDate + t.interval * (std::floor((now - t.fireDate) / t.interval) + 1);
        t.fireDate = next;
    }
    timerFire(timer, nullptr);
}

double dateSinceReferenceDate(Class, SEL) {
    return StandinClockNow();
}

// ---- Posted events ------------------------------------------------------------------------------

std::deque<id> postedEvents; // under clockMutex, retained

} // namespace

id waitForEvent(NSUInteger mask) {
    for (;;) {
        {
            std::lock_guard lock(clockMutex);
            for (auto it = postedEvents.begin(); it != postedEvents.end(); ++it) {
                NSUInteger type = send<NSUInteger>(*it, "type");
                if (type < 64 && (mask & (NSUInteger(1) << type)) == 0) continue;
                id event = *it;
                postedEvents.erase(it);
                return autorelease(event);
            }
        }
        id timer = nextTimer();
        double due = timer != nullptr ? stateOf<TimerState>(timer).fireDate : std::numeric_limits<double>::infinity();
        if (due <= StandinClockNow()) {
            fireDueTimer(timer);
            StandinDisplayWindows();
            continue;
        }
        std::unique_lock lock(clockMutex);
        if (!postedEvents.empty()) continue;
        if (manualClock || std::isinf(due)) {
            clockChanged.wait(lock);
        } else {
            clockChanged.wait_for(lock, std::chrono::duration<double>(due - realNow()));
        }
    }
}

void registerRunLoopClasses() {
    Class date = defineClass("NSDate", builtins().object);
    addClassMethod(date, "timeIntervalSinceReferenceDate", dateSinceReferenceDate, "d#:");

    runLoopClass = defineClass<RunLoopState>("NSRunLoop", builtins().object);
    addClassMethod(runLoopClass, "currentRunLoop", runLoopCurrent, "@#:");
    addClassMethod(runLoopClass, "mainRunLoop", runLoopCurrent, "@#:");
    addMethod(runLoopClass, "addTimer:forMode:", runLoopAddTimer, "v@:@@");

    timerClass = defineClass<TimerState>("NSTimer", builtins().object);
    addClassMethod(timerClass, "timerWithTimeInterval:target:selector:userInfo:repeats:", timerWithTimeInterval,
                   "@#:d@:@c");
    addClassMethod(timerClass, "scheduledTimerWithTimeInterval:target:selector:userInfo:repeats:",
                   scheduledTimerWithTimeInterval, "@#:d@:@c");
    addMethod(timerClass, "invalidate", timerInvalidate, "v@:");
    addMethod(timerClass, "isValid", timerIsValid, "c@:");
    addMethod(timerClass, "timeInterval", timerTimeInterval, "d@:");
    addMethod(timerClass, "userInfo", timerUserInfo, "@@:");
    addMethod(timerClass, "fire", timerFire, "v@:");
}

} // namespace standin

using namespace standin;

void StandinClockSetManual(double secondsSinceReferenceDate) {
    setManualTime(secondsSinceReferenceDate);
}

void StandinClockSetReal(void) {
    {
        std::lock_guard lock(clockMutex);
        manualClock = false;
    }
    clockChanged.notify_all();
}

double StandinClockNow(void) {
    {
        std::lock_guard lock(clockMutex);
        if (manualClock) return manualNow;
    }
    return realNow();
}

long StandinRunLoopRun(double seconds) {
    double end = StandinClockNow() + std::max(seconds, 0.0);
    long fired = 0;
    for (;;) {
        id timer = nextTimer();
        if (timer == nullptr || stateOf<TimerState>(timer).fireDate > end) break;
        waitUntil(stateOf<TimerState>(timer).fireDate);
        fireDueTimer(timer);
        ++fired;
        StandinDisplayWindows();
    }
    waitUntil(end);
    return fired;
}

void StandinEventPost(id event) {
    if (event == nullptr) return;
    {
        std::lock_guard lock(clockMutex);
        postedEvents.push_back(retain(event));
    }
    clockChanged.notify_all();
}
