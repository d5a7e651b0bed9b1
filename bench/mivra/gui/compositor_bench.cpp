// The PBR compositor over a whole synthetic UI (slopes, domes, a panel, a pit, two lights, a sky
// box) at the editor's default size and at 3.5 times it, on 1 and on 3 workers, beside the naive
// reference (the eight passes written out pixel by pixel, single-threaded, whole picture) in the
// same run; and a knob-sized area (80 x 80 plus the update margin of 25 on each side, cut into
// 64 x 64 tiles) on 3 workers, as one frame of a turning knob composites. The "fourWide" rows
// run the same with the passes' sixteen-wide forms switched off (where the processor has them),
// for the gain of those forms in the same run.
//
// Targets: one worker at most 0.5 x the reference; 576 x 414 on 3 workers within a 16.7 ms frame;
// the knob area within 2 ms on 3 workers.

#include <time.h>

#include <map>
#include <memory>
#include <utility>

#include "bench/ratio.h"
#include "mivra/core/cpufeatures.h"
#include "mivra/core/thread.h"
#include "mivra/gui/boxlist.h"
#include "mivra/gui/legacypbr.h"
#include "mivra/gui/pbrwide.h"
#include "tests/mivra/gui/pbrscene.h"

namespace {

using mivra::box2i;
using mivra::testutil::PBRScene;

// CPU time of the whole process (all workers), less disturbed by other load than wall time.
double processSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

const PBRScene& scene(int w, int h) {
    static std::map<std::pair<int, int>, std::unique_ptr<PBRScene>> scenes;
    auto& s = scenes[{w, h}];
    if (!s) s = std::make_unique<PBRScene>(w, h);
    return *s;
}

// Composites `area` of the scene, cut into 64 x 64 tiles, on a pool of `workers`.
void compositeOurs(benchmark::State& state, int workers, box2i area) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const PBRScene& s = scene(w, h);
    mivra::ThreadPool pool(workers);
    mivra::CompositorCreationContext context{&pool};
    mivra::PBRCompositor compositor(&context);
    static_cast<mivra::PassSkyboxReflections*>(compositor.passes()[5])->setSkybox(s.skyboxPicture());
    compositor.resizeBuffers(w, h, 64, 64);
    mivra::OwnedImage<mivra::RGBA> picture;
    picture.size(w, h, 0, 0, 16);
    mivra::Vec<box2i> tiles;
    const box2i areas[] = {area.empty() ? box2i(0, 0, w, h) : area};
    mivra::tileAreas(areas, 64, 64, tiles);
    const double cpuStart = processSeconds();
    for (auto _ : state) {
        compositor.compositeTile(picture.toRef(), std::span<const box2i>(tiles.data(), tiles.length()), s.diffuse,
                                 s.material, s.depth, nullptr);
        benchmark::ClobberMemory();
    }
    state.counters["cpu_ms"] = (processSeconds() - cpuStart) * 1e3 / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * int64_t(areas[0].width()) * areas[0].height());
}

void compositeReference(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const PBRScene& s = scene(w, h);
    mivra::OwnedImage<mivra::RGBA> picture;
    picture.size(w, h);
    for (auto _ : state) {
        mivra::testutil::referenceComposite(s, {}, true, picture.toRef());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}

void oneWorker(benchmark::State& state) { compositeOurs(state, 1, box2i()); }
void threeWorkers(benchmark::State& state) { compositeOurs(state, 3, box2i()); }
// 80 x 80 grown by 25 on every side.
void knobArea(benchmark::State& state) { compositeOurs(state, 3, box2i(200 - 25, 150 - 25, 280 + 25, 230 + 25)); }

// The same with the four-wide forms only.
template <void (*kRows)(benchmark::State&)>
void fourWide(benchmark::State& state) {
    const mivra::cpu::CapScope narrow(mivra::cpu::kWide256);
    kRows(state);
}

void sizes(benchmark::internal::Benchmark* b) { b->Args({576, 414})->Args({2016, 1449}); }

BENCHMARK(oneWorker)->Name("oneWorker/ours")->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(compositeReference)->Name("oneWorker/reference")->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(threeWorkers)->Name("threeWorkers/ours")->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(compositeReference)->Name("threeWorkers/reference")->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(knobArea)->Name("knobArea/ours")->Args({576, 414})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(fourWide<oneWorker>)->Name("oneWorker/fourWide")->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(fourWide<knobArea>)->Name("knobArea/fourWide")->Args({576, 414})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

CORVANE_BENCH_MAIN("ours", "reference")
