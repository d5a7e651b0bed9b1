#include "plugin/gui/feedbackintake.h"

namespace plugin {

FeedbackIntake::FeedbackIntake() { ring_.initialize(kCapacity, 1); }

void FeedbackIntake::send(FeedbackData record) {
    record.sequence = nextSequence_.fetch_add(1, std::memory_order_relaxed);
    ring_.push(record, kRecordsPerSecond);
}

const FeedbackData* FeedbackIntake::takeNewer(double dt) {
    if (ring_.readOldestDataAndDropSome(&latest_, 1, dt, 0) == 0) return nullptr;
    if (latest_.sequence <= lastShown_) return nullptr;
    lastShown_ = latest_.sequence;
    return &latest_;
}

} // namespace plugin
