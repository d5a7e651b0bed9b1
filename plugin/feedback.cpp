#include "plugin/feedback.h"

#include <cmath>

namespace plugin {

void FeedbackClock::reset(double sampleRate) {
    counter = -1;
    pendingFrames = 0;
    pending = false;
    double p = sampleRate / kPointsPerSecond + 0.5;
    // A period below one sample (or a nonsense rate) would make every slice a point.
    period = (p >= 1.0 && p < 2.0e9) ? int32_t(p) : 1;
}

FeedbackClock::Point FeedbackClock::next(int frames) {
    Point point;
    point.due = counter == -1;
    counter = (counter == -1 ? 0 : counter) + frames;
    int base = 0;
    if (counter >= period) {
        counter %= period;
        base = frames - 1 - counter; // the sample at which the period was completed
        point.due = true;
    }
    if (pending) point.due = true;
    point.offset = base - pendingFrames;
    return point;
}

void FeedbackClock::delivered() {
    pendingFrames = 0;
    pending = false;
}

void FeedbackClock::missed(int frames) {
    // Bounded so that a point that never gets its spectrum cannot overflow the count.
    constexpr int32_t kMostPending = 1 << 30;
    pendingFrames = frames < kMostPending - pendingFrames ? pendingFrames + frames : kMostPending;
    pending = true;
}

} // namespace plugin
