// Push and pop of the audio-thread queues, uncontended (the common case: one message per host
// change, one feedback record per 25 ms), against the same queues built from libstdc++'s
// std::mutex and std::deque.
#include "mivra/core/lockedqueue.h"
#include "mivra/core/ringbuf.h"

#include "bench/ratio.h"

#include <deque>
#include <mutex>

namespace {

struct Message { // the size of an audio-thread message
    int32_t type;
    int32_t maxFrames;
    double samplingRate;
    bool bypassed;
    int64_t midi;
};

struct Feedback { // a feedback record of about the size the engine sends
    double sampleRate;
    int64_t sequence;
    float levels[192];
};

// std::mutex and std::deque, bounded like LockedQueue.
template <typename T>
class StdQueue {
public:
    explicit StdQueue(size_t capacity) : capacity_(capacity) {}
    bool tryPushBack(const T& element) {
        std::lock_guard<std::mutex> hold(mutex_);
        if (queue_.size() == capacity_) return false;
        queue_.push_back(element);
        return true;
    }
    bool tryPopFront(T& element) {
        std::lock_guard<std::mutex> hold(mutex_);
        if (queue_.empty()) return false;
        element = queue_.front();
        queue_.pop_front();
        return true;
    }

private:
    size_t capacity_;
    std::mutex mutex_;
    std::deque<T> queue_;
};

template <typename Queue>
void lockedQueue(benchmark::State& state) {
    Queue queue(256);
    Message in{1, 512, 48000.0, false, 0};
    Message out;
    int batch = int(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) queue.tryPushBack(in);
        while (queue.tryPopFront(out)) benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * batch);
}

void timedFIFOMivra(benchmark::State& state) {
    mivra::TimedFIFO<Feedback> fifo;
    fifo.initialize(16, 1);
    Feedback record{};
    Feedback out[1];
    for (auto _ : state) {
        fifo.push(record, 40.0f);
        benchmark::DoNotOptimize(fifo.readOldestDataAndDropSome(out, 1, 0.025, 0));
    }
    state.SetItemsProcessed(state.iterations());
}

void timedFIFOStd(benchmark::State& state) {
    std::mutex mutex;
    std::deque<Feedback> ring;
    Feedback record{};
    Feedback out;
    for (auto _ : state) {
        if (mutex.try_lock()) {
            if (ring.size() == 16) ring.pop_front();
            ring.push_back(record);
            mutex.unlock();
        }
        if (mutex.try_lock()) {
            if (!ring.empty()) {
                out = ring.front();
                ring.pop_front();
            }
            mutex.unlock();
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(lockedQueue<mivra::LockedQueue<Message>>)->Name("LockedQueue/mivra")->Arg(1)->Arg(16);
BENCHMARK(lockedQueue<StdQueue<Message>>)->Name("LockedQueue/std")->Arg(1)->Arg(16);
BENCHMARK(timedFIFOMivra)->Name("TimedFIFO/mivra");
BENCHMARK(timedFIFOStd)->Name("TimedFIFO/std");

} // namespace

CORVANE_BENCH_MAIN("mivra", "std")
