#pragma once
// The editor's end of the feedback road: the audio thread numbers each record and pushes it into
// a try-locked ring of 16; the editor's tick reads the oldest record, the ring dropping records
// at the rate they are made (40 a second, 1 % faster on the reading side), and hands on only a
// record newer than the last one it showed.
//
// Neither side waits: a busy ring costs the producer its record and the reader its tick. With no
// window open nothing reads, so the ring keeps the newest 16; a window opening then shows them
// about 0.4 s late, a backlog that drains by 0.4 records a second.

#include <atomic>
#include <cstdint>

#include "mivra/core/ringbuf.h"
#include "plugin/feedback.h"

namespace plugin {

class FeedbackIntake {
public:
    static constexpr int kCapacity = 16;
    static constexpr float kRecordsPerSecond = 40.0f;

    FeedbackIntake() = default;
    FeedbackIntake(const FeedbackIntake&) = delete;
    FeedbackIntake& operator=(const FeedbackIntake&) = delete;

    // Makes the ring of 16 (and its lock); the editor does this last in its construction, before
    // anything can send.
    void initialize();

    // Audio thread (one at a time, under the client's editor flag): numbers the record and
    // pushes it, or drops it when the reader holds the ring. Never waits, allocates nothing.
    void send(FeedbackData& record);

    // Main thread, once a tick: the oldest record when it is newer than the last one returned,
    // else null (nothing stored, the ring busy, or the same record as before). Valid until the
    // next call.
    const FeedbackData* takeNewer(double dt);

    // The ring itself, for tests that hold its lock or look at its contents.
    mivra::TimedFIFO<FeedbackData>& ring() { return ring_; }

private:
    mivra::TimedFIFO<FeedbackData> ring_;
    FeedbackData latest_;                 // the last record read
    std::atomic<int64_t> nextSequence_{0}; // producer side
    int64_t lastShown_ = -1;              // reader side
};

} // namespace plugin
