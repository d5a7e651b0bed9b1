#include "plugin/gui/feedbackintake.h"

namespace plugin {

void FeedbackIntake::initialize() { ring_.initialize(kCapacity, 1); }

// The ring's push done here on the caller's record, which is numbered in place: the record is
// copied once, into its slot (the ring's own push would copy it twice more).
void FeedbackIntake::send(FeedbackData& record) {
    record.sequence = nextSequence_.fetch_add(1, std::memory_order_relaxed);
    ring_.rate.exchange(kRecordsPerSecond);
    if (!ring_.lock.tryLock()) return;
    ring_.storeLocked(record);
    ring_.lock.unlock();
}

const FeedbackData* FeedbackIntake::takeNewer(double dt) {
    if (ring_.readOldestDataAndDropSome(&latest_, 1, dt, 0) == 0) return nullptr;
    if (latest_.sequence <= lastShown_) return nullptr;
    lastShown_ = latest_.sequence;
    return &latest_;
}

} // namespace plugin
