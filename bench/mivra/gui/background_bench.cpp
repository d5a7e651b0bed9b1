// The lit background and the pictures over it, with the editor's own pictures:
// - firstDraw: the background's first draw after a size change (three resamples on the pool, cut
//   into bands of rows, each band then copied into its layer), on 1 and 3 workers; peer: the
//   classic single-file resizer (stb_image_resize v1) making the same three pictures one after the
//   other with its default filter.
// - steadyRedraw: a full-window background redraw at an unchanged size; peer: memcpy of the same
//   bytes.
// - colourCorrection: grading a full frame; peer: memcpy of the frame.
// - rawLayerFirst / rawLayerBlend: the raw layer's first draw at a new size, and a steady
//   full-window blend; peer of the blend: memcpy of the frame.
// - resizerStep: a resizer drag step: the nearest allowed size and the editor taking it (the
//   gallery's reflow, the logo's resample, the new buffers); no peer.
// Sizes: 576 x 414 (the default) and 2016 x 1449 (the largest, 3.5 x).

#include <benchmark/benchmark.h>
#include <stb/stb_image_resize.h>

#include <sys/resource.h>

#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "mivra/core/nogc.h"
#include "mivra/flatwidgets/colorcorrection.h"
#include "mivra/gui/pbrbackgroundgui.h"
#include "platform/system/sysctl.h"
#include "tests/mivra/gui/backgroundgallery/gallery.h"
#include "tests/mivra/gui/backgroundpictures.h"
#include "tests/mivra/gui/guifixture.h"
#include "tools/assets/editorpictures.h"
#include "velmor/gui/rawlayer.h"

namespace {

using mivra::box2i;
using mivra::L16;
using mivra::OwnedImage;
using mivra::RGBA;

mivra::BackgroundPictures editorPictures() {
    return {plugin::backgroundDiffuse(), {}, plugin::backgroundMaterial(), plugin::backgroundDepth(), plugin::skybox()};
}

// The editor's background on a pool of `workers` threads.
mivra::PBRBackgroundGUI* makeBackground(int workers) {
    const int32_t cores = workers;
    standin_sysctl_override("machdep.cpu.core_count", &cores, sizeof cores);
    auto* root = mivra::mallocNew<mivra::PBRBackgroundGUI>(
        mivra::SizeConstraints::makeScaleList(576, 414, {1.0f, 3.5f}), editorPictures());
    standin_sysctl_restore();
    return root;
}

using Layers = mivra::testutil::BackgroundLayers;

void drawBackground(mivra::PBRBackgroundGUI& root, Layers& layers, int w, int h) { layers.draw(root, w, h); }

// The process's CPU time (every thread, user and system) and its page faults so far.
struct ProcessUsage {
    double cpuSeconds;
    double faults;
    static ProcessUsage now() {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
        return {seconds(u.ru_utime) + seconds(u.ru_stime), double(u.ru_minflt + u.ru_majflt)};
    }
};

// Besides the real time: the CPU time of all threads per draw ("cpu_ms", which a loaded machine
// inflates less than the real time) and the page faults per draw.
void firstDrawOurs(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    mivra::PBRBackgroundGUI* root = makeBackground(int(state.range(2)));
    Layers layers(w, h), tiny(1, 1);
    const ProcessUsage before = ProcessUsage::now();
    for (auto _ : state) {
        state.PauseTiming();
        drawBackground(*root, tiny, 1, 1); // so the next draw is at a new size
        state.ResumeTiming();
        drawBackground(*root, layers, w, h);
        benchmark::DoNotOptimize(layers.diffuse.data());
    }
    const ProcessUsage after = ProcessUsage::now();
    state.counters["cpu_ms"] =
        benchmark::Counter((after.cpuSeconds - before.cpuSeconds) * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["faults"] = benchmark::Counter(after.faults - before.faults, benchmark::Counter::kAvgIterations);
    mivra::destroyFree(root);
}

void firstDrawPeer(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    mivra::PBRBackgroundGUI* root = makeBackground(1);
    const OwnedImage<RGBA>& colour = *root->baseColourPicture();
    const OwnedImage<RGBA>& material = *root->materialPicture();
    const OwnedImage<L16>& depth = *root->depthPicture();
    Layers layers(w, h);
    for (auto _ : state) {
        stbir_resize(colour.data(), colour.width(), colour.height(), colour.pitch(), layers.diffuse.data(), w, h,
                     layers.diffuse.pitch(), STBIR_TYPE_UINT8, 4, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                     STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR, nullptr);
        stbir_resize(material.data(), material.width(), material.height(), material.pitch(), layers.material.data(), w,
                     h, layers.material.pitch(), STBIR_TYPE_UINT8, 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP,
                     STBIR_FILTER_DEFAULT, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_SRGB, nullptr);
        stbir_resize(depth.data(), depth.width(), depth.height(), depth.pitch(), layers.depth.data(), w, h,
                     layers.depth.pitch(), STBIR_TYPE_UINT16, 1, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                     STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR, nullptr);
        benchmark::DoNotOptimize(layers.diffuse.data());
    }
    mivra::destroyFree(root);
}

void steadyRedrawOurs(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    mivra::PBRBackgroundGUI* root = makeBackground(3);
    Layers layers(w, h);
    drawBackground(*root, layers, w, h);
    for (auto _ : state) {
        drawBackground(*root, layers, w, h);
        benchmark::DoNotOptimize(layers.diffuse.data());
    }
    mivra::destroyFree(root);
}

// memcpy of the bytes a frame of `bytesPerPixel` moves.
void copyPeer(benchmark::State& state, size_t bytesPerPixel) {
    const size_t bytes = size_t(state.range(0)) * size_t(state.range(1)) * bytesPerPixel;
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
}
void steadyRedrawPeer(benchmark::State& state) { copyPeer(state, 4 + 4 + 2); }
void framePeer(benchmark::State& state) { copyPeer(state, 4); }

// A frame of the lit picture's colours to draw over.
OwnedImage<RGBA>* makeFrame(int w, int h) {
    auto* frame = mivra::mallocNew<OwnedImage<RGBA>>();
    frame->size(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) frame->pixel(x, y) = RGBA{uint8_t(x), uint8_t(y), uint8_t(x + y), 255};
    return frame;
}

void colourCorrectionOurs(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    mivra::testutil::FakeRoot root;
    auto* grading = mivra::mallocNew<mivra::UIColorCorrection>(&root.context);
    root.root->attachChild(grading);
    grading->setPosition(box2i(0, 0, w, h));
    grading->setLiftGammaGainContrastRGB(
        mivra::ColorGradeMatrix{{{-0.08f, 0.96f, 1.19f, 0.65f}, {0.02f, 0.96f, 1.04f, 0.53f}, {0.02f, 1.0f, 1.08f, 0.16f}}});
    OwnedImage<RGBA>* frame = makeFrame(w, h);
    const box2i whole[] = {box2i(0, 0, w, h)};
    for (auto _ : state) {
        grading->onDrawRaw(frame->toRef(), whole);
        benchmark::DoNotOptimize(frame->data());
    }
    mivra::destroyFree(frame);
}

struct RawLayerBench {
    // Declared first, so it goes after the tree that holds the layer.
    struct Picture {
        OwnedImage<RGBA>* image = mivra::loadOwnedImageRGBA(plugin::rawLayerPicture());
        ~Picture() { mivra::destroyFree(image); }
    } picture;
    mivra::testutil::FakeRoot root;
    velmor::UIRawLayer* layer = mivra::mallocNew<velmor::UIRawLayer>(&root.context, *picture.image);
    RawLayerBench() { root.root->attachChild(layer); }
    void draw(OwnedImage<RGBA>& frame, int w, int h) {
        layer->setPosition(box2i(0, 0, w, h));
        const box2i whole[] = {box2i(0, 0, w, h)};
        layer->onDrawRaw(frame.toRef(), whole);
    }
};

void rawLayerFirstOurs(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    RawLayerBench b;
    OwnedImage<RGBA>* frame = makeFrame(w, h);
    for (auto _ : state) {
        state.PauseTiming();
        b.draw(*frame, 1, 1);
        state.ResumeTiming();
        b.draw(*frame, w, h);
        benchmark::DoNotOptimize(frame->data());
    }
    mivra::destroyFree(frame);
}

void rawLayerBlendOurs(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    RawLayerBench b;
    OwnedImage<RGBA>* frame = makeFrame(w, h);
    b.draw(*frame, w, h);
    for (auto _ : state) {
        b.draw(*frame, w, h);
        benchmark::DoNotOptimize(frame->data());
    }
    mivra::destroyFree(frame);
}

// A drag by (+144, +104) from 576 x 414, then back: each step a new size for the gallery.
void resizerStep(benchmark::State& state) {
    auto* client = mivra::createClient<mivra::testutil::GalleryClient>();
    auto* gallery = mivra::mallocNew<mivra::testutil::BackgroundGallery>(*client);
    gallery->doResize(576, 414);
    bool grown = false;
    for (auto _ : state) {
        int w = grown ? 576 : 576 + 144, h = grown ? 414 : 414 + 104;
        gallery->uiContext().getUINearestValidSize(&w, &h);
        gallery->doResize(w, h);
        grown = !grown;
    }
    mivra::destroyFree(gallery);
    mivra::destroyClient(client);
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int workers : {1, 3}) {
        b->Args({576, 414, workers});
        b->Args({2016, 1449, workers});
    }
}

} // namespace

BENCHMARK(firstDrawOurs)->Name("firstDraw/ours")->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(firstDrawPeer)->Name("firstDraw/peer")->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(steadyRedrawOurs)->Name("steadyRedraw/ours")->Args({2016, 1449})->Unit(benchmark::kMicrosecond);
BENCHMARK(steadyRedrawPeer)->Name("steadyRedraw/peer")->Args({2016, 1449})->Unit(benchmark::kMicrosecond);
BENCHMARK(colourCorrectionOurs)->Name("colourCorrection/ours")->Args({2016, 1449})->Unit(benchmark::kMicrosecond);
BENCHMARK(framePeer)->Name("colourCorrection/peer")->Args({2016, 1449})->Unit(benchmark::kMicrosecond);
BENCHMARK(rawLayerFirstOurs)->Name("rawLayerFirst/ours")->Args({2016, 1449})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(rawLayerBlendOurs)->Name("rawLayerBlend/ours")->Args({2016, 1449})->Unit(benchmark::kMicrosecond);
BENCHMARK(framePeer)->Name("rawLayerBlend/peer")->Args({2016, 1449})->Unit(benchmark::kMicrosecond);
BENCHMARK(resizerStep)->Name("resizerStep/ours")->Unit(benchmark::kMillisecond)->UseRealTime();

CORVANE_BENCH_MAIN("ours", "peer")
