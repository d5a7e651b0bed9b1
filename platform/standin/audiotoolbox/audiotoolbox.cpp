// AUEventListenerNotify: each event goes to the host's listeners and into a bounded record.
// Listeners are called without the lock held, so one may notify in turn.

#include <deque>
#include <mutex>
#include <vector>

#include "platform/standin/audiotoolbox.h"

namespace {

// Once 4096 events are held, each new notification drops the oldest first, so the 4097th event
// since a clear pushes out the first.
constexpr size_t kRecordLimit = 4096;

struct Listener {
    StandinAUEventProc proc;
    void* refCon;
};

struct State {
    std::mutex mutex;
    std::vector<Listener> listeners;
    std::deque<AudioUnitEvent> recorded;
};

State& state() {
    static auto* s = new State; // lives until the process ends
    return *s;
}

} // namespace

OSStatus AUEventListenerNotify(AUEventListenerRef, void* inSendingObject, const AudioUnitEvent* inEvent) {
    if (inEvent == nullptr) return kAudio_ParamError;
    State& s = state();
    std::vector<Listener> listeners;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Dropping before pushing keeps the record at no more than kRecordLimit entries.
        if (s.recorded.size() == kRecordLimit) s.recorded.pop_front();
        s.recorded.push_back(*inEvent);
        // The listeners are copied so they can be called after the lock is released. A listener
        // that adds, removes or notifies during the calls therefore neither deadlocks nor changes
        // this round, and one removed meanwhile still gets this event.
        listeners = s.listeners;
    }
    for (const Listener& l : listeners) l.proc(l.refCon, inSendingObject, inEvent);
    return 0;
}

void StandinAUEventListenerAdd(StandinAUEventProc proc, void* refCon) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().listeners.push_back({proc, refCon});
}

void StandinAUEventListenerRemove(StandinAUEventProc proc, void* refCon) {
    std::lock_guard<std::mutex> lock(state().mutex);
    auto& listeners = state().listeners;
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        if (it->proc == proc && it->refCon == refCon) {
            // Only the first matching pair is erased, so a pair added twice needs two removes.
            listeners.erase(it);
            return;
        }
    }
}

UInt32 StandinAUEventCount(void) {
    std::lock_guard<std::mutex> lock(state().mutex);
    return UInt32(state().recorded.size());
}

Boolean StandinAUEventGet(UInt32 index, AudioUnitEvent* outEvent) {
    std::lock_guard<std::mutex> lock(state().mutex);
    // A null destination or an index at or past the count answers false and leaves outEvent
    // untouched.
    if (outEvent == nullptr || index >= state().recorded.size()) return false;
    *outEvent = state().recorded[index];
    return true;
}

void StandinAUEventsClear(void) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().recorded.clear();
}
