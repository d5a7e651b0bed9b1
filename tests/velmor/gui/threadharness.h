#pragma once
// The threads of the widgets' concurrency tests: host threads that automate parameters until
// stopped, and drawing workers that each draw their part of a frame in step with the editor
// thread, as the editor's pool does (the editor thread waits while they draw).

#include <atomic>
#include <barrier>
#include <functional>
#include <span>
#include <thread>
#include <vector>

#include "mivra/client/params.h"
#include "mivra/graphics/image.h"
#include "mivra/gui/element.h"

namespace velmor::testutil {

// A fixed walk of normalised values in [0, 1): the same on every machine for a seed.
inline double nextUnit(unsigned& state) {
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 24);
}

// Host threads; stopped and joined by `stop` (or on destruction).
class HostThreads {
public:
    HostThreads() = default;
    HostThreads(const HostThreads&) = delete;
    HostThreads& operator=(const HostThreads&) = delete;
    ~HostThreads() { stop(); }

    // Runs body(stopFlag) on a thread of its own; the body returns once the flag is set.
    void run(std::function<void(const std::atomic<bool>&)> body) {
        threads_.emplace_back([this, body = std::move(body)] { body(stop_); });
    }

    // Automates `p` through the walk of `seed`; with `gestures`, each change is hovered and
    // edited as a control surface would.
    void automate(mivra::Parameter* p, unsigned seed, bool gestures = false) {
        run([p, seed, gestures](const std::atomic<bool>& stop) {
            unsigned state = seed;
            while (!stop.load()) {
                if (gestures) {
                    p->beginParamHover();
                    p->beginParamEdit();
                }
                p->setFromHost(nextUnit(state));
                if (gestures) {
                    p->endParamEdit();
                    p->endParamHover();
                }
            }
        });
    }

    void stop() {
        stop_.store(true);
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// `count` workers; `frame()` has each call draw(workerIndex) once and returns when all are done.
class FrameWorkers {
public:
    FrameWorkers(int count, std::function<void(int)> draw)
        : draw_(std::move(draw)), frameStart_(count + 1), frameDone_(count + 1) {
        for (int w = 0; w < count; ++w)
            workers_.emplace_back([this, w] {
                for (;;) {
                    frameStart_.arrive_and_wait();
                    if (finished_.load()) return;
                    draw_(w);
                    frameDone_.arrive_and_wait();
                }
            });
    }
    FrameWorkers(const FrameWorkers&) = delete;
    FrameWorkers& operator=(const FrameWorkers&) = delete;
    ~FrameWorkers() { finish(); }

    void frame() {
        frameStart_.arrive_and_wait();
        frameDone_.arrive_and_wait();
    }

    // Lets the workers go and joins them.
    void finish() {
        if (workers_.empty()) return;
        finished_.store(true);
        frameStart_.arrive_and_wait();
        for (std::thread& t : workers_) t.join();
        workers_.clear();
    }

private:
    std::function<void(int)> draw_;
    std::atomic<bool> finished_{false};
    std::barrier<> frameStart_, frameDone_;
    std::vector<std::thread> workers_;
};

// The lit layers one drawing worker draws into: each worker has its own, so that workers drawing
// at once share no pixels and what they share is only the widgets' state.
struct PbrLayers {
    mivra::OwnedImage<mivra::RGBA> diffuse, material;
    mivra::OwnedImage<mivra::L16> depth;

    void size(int width, int height) {
        diffuse.size(width, height);
        material.size(width, height);
        depth.size(width, height);
    }

    // Draws the element whole.
    void draw(mivra::UIElement& element) {
        const mivra::box2i area = element.position();
        element.renderPBR(diffuse.toRef(), depth.toRef(), material.toRef(), std::span<const mivra::box2i>(&area, 1));
    }
};

} // namespace velmor::testutil
