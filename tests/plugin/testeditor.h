#pragma once
// A stand-in for the editor as the engine sees it: an IGraphics that is also a feedback sink, and
// queues what it receives the way the editor does (numbered on receipt, a try-locked ring of 16).

#include <atomic>
#include <cstdint>

#include "mivra/core/ringbuf.h"
#include "plugin/corvaneclient.h"
#include "plugin/feedback.h"
#include "tests/mivra/client/testclient.h"

namespace plugin::testutil {

class FeedbackEditor : public mivra::testutil::FakeGraphics, public IFeedbackSink {
public:
    static constexpr int kQueueLength = 16;

    explicit FeedbackEditor(int* destroyedCount) : FakeGraphics(destroyedCount) { queue.initialize(kQueueLength, 1); }

    void sendFeedback(FeedbackData record) override {
        record.sequence = received.fetch_add(1, std::memory_order_relaxed);
        queue.push(record, float(FeedbackClock::kPointsPerSecond));
    }

    std::atomic<int64_t> received{0};
    mivra::TimedFIFO<FeedbackData> queue;
};

// The plug-in's client with the stand-in editor.
class ClientWithEditor : public CorvaneClient {
public:
    mivra::IGraphics* createGraphics() override { return mivra::mallocNew<FeedbackEditor>(&editorsDestroyed); }
    FeedbackEditor* editor() const { return static_cast<FeedbackEditor*>(graphics()); }

    int editorsDestroyed = 0;
};

} // namespace plugin::testutil
