// A frame's dirty rectangles: adding N random rectangles to a dirty list and pulling them out
// as a disjoint set, beside pixman's region union of the same rectangles (then its rectangle
// list). 128 rectangles is a busy frame (target: ratio at most 1.0); 1024 shows how the cost
// grows.

#include <pixman.h>

#include <cstdint>
#include <vector>

#include "bench/ratio.h"
#include "mivra/gui/boxlist.h"

namespace {

using mivra::box2i;

std::vector<box2i> randomRectangles(int count) {
    std::vector<box2i> boxes;
    uint32_t s = 12345;
    auto next = [&](uint32_t range) {
        s = s * 1664525u + 1013904223u;
        return int((s >> 8) % range);
    };
    for (int i = 0; i < count; ++i) {
        const int x = next(1900), y = next(1400), w = 4 + next(120), h = 4 + next(90);
        boxes.push_back(box2i(x, y, x + w, y + h));
    }
    return boxes;
}

void ours(benchmark::State& state) {
    const std::vector<box2i> boxes = randomRectangles(int(state.range(0)));
    mivra::DirtyRectList list;
    mivra::Vec<box2i> pulled;
    size_t count = 0;
    for (auto _ : state) {
        for (const box2i& b : boxes) list.addRect(b);
        pulled.clear();
        list.pullAllRectangles(pulled);
        count = pulled.length();
        benchmark::DoNotOptimize(pulled.data());
    }
    state.counters["rectangles"] = double(count);
}

void pixman(benchmark::State& state) {
    const std::vector<box2i> boxes = randomRectangles(int(state.range(0)));
    int count = 0;
    for (auto _ : state) {
        pixman_region32_t region;
        pixman_region32_init(&region);
        for (const box2i& b : boxes)
            pixman_region32_union_rect(&region, &region, b.minX, b.minY, unsigned(b.width()), unsigned(b.height()));
        const pixman_box32_t* rects = pixman_region32_rectangles(&region, &count);
        benchmark::DoNotOptimize(rects);
        pixman_region32_fini(&region);
    }
    state.counters["rectangles"] = double(count);
}

BENCHMARK(ours)->Name("addAndPull/ours")->Arg(16)->Arg(128)->Arg(1024);
BENCHMARK(pixman)->Name("addAndPull/pixman")->Arg(16)->Arg(128)->Arg(1024);

} // namespace

CORVANE_BENCH_MAIN("ours", "pixman")
