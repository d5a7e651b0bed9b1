// Decoding the editor's embedded pictures through the loaders the editor uses, one benchmark a
// file, and the two SQZ layers together (their budget: 100 ms). Peer: the same base colour and
// material as baseline JPEG (quality 92, libjpeg-turbo), decoded through the same loaders.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <span>
#include <vector>

#include "bench/ratio.h"
#include "mivra/core/nogc.h"
#include "mivra/graphics/image.h"
#include "ravix/image.h"
#include "ravix/pixeltype.h"
#include "tools/assets/editorpictures.h"
#include "tools/assets/picture_files.h"

namespace {

// Every colour load uses these flags, whether material, skybox, raw layer or logo, so each
// benchmark and the JPEG peer's material go through the same conversion.
constexpr int kColourFlags = 0x21A0C00;

void decodeColour(std::span<const uint8_t> bytes) {
    ravix::Image image;
    image.loadFromMemory(bytes.data(), bytes.size(), kColourFlags);
    benchmark::DoNotOptimize(image.data);
}

void decodeBaseColour(std::span<const uint8_t> bytes) {
    // The base colour goes through the editor's loader with filled alpha; the image is freed in
    // each call, so every iteration allocates anew.
    mivra::OwnedImage<mivra::RGBA>* image = mivra::loadImageWithFilledAlpha(bytes, 0);
    benchmark::DoNotOptimize(image);
    mivra::destroyFree(image);
}

// The SQZ layer re-encoded as JPEG: decoded by the same loaders, at the same size.
std::vector<uint8_t> asJpeg(std::span<const uint8_t> sqz) {
    // The SQZ layer is loaded as 8-bit RGB without alpha, unflipped and gapless, the pixel layout
    // that encodeJpeg is given below.
    ravix::Image image;
    image.loadFromMemory(sqz.data(), sqz.size(), ravix::LoadAsRgb | ravix::LoadDropAlpha | ravix::Load8Bit | ravix::LayoutNotFlipped | ravix::LayoutGapless);
    std::vector<uint8_t> rgb(size_t(image.width) * image.height * 3);
    // Rows are copied one by one into a tight buffer of width × 3 bytes each: in a picture 4
    // pixels wide, row 2 starts at byte 24.
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.row(y), size_t(image.width) * 3, rgb.begin() + ptrdiff_t(size_t(y) * image.width * 3));
    ravix::assets::JpegOptions o;
    o.quality = 92;
    return ravix::assets::encodeJpeg(rgb.data(), image.width, image.height, o);
}

void BM_Layers(benchmark::State& state, bool ours) {
    // These are static, so the JPEG peers are encoded once, on the first call and outside the
    // timed loop, and both captures share them.
    static const std::vector<uint8_t> baseJpeg = asJpeg(plugin::backgroundDiffuse());
    static const std::vector<uint8_t> materialJpeg = asJpeg(plugin::backgroundMaterial());
    const std::span<const uint8_t> base = ours ? plugin::backgroundDiffuse() : std::span<const uint8_t>(baseJpeg);
    const std::span<const uint8_t> material = ours ? plugin::backgroundMaterial() : std::span<const uint8_t>(materialJpeg);
    // Both sides decode the base, then the material, through the same two loaders, so only the
    // file formats differ between them.
    for (auto _ : state) {
        decodeBaseColour(base);
        decodeColour(material);
    }
    state.counters["bytes"] = double(base.size() + material.size());
}
// Names of the form family/ours and family/jpeg let RatioReporter::printRatios pair the two under
// "base_and_material". UseRealTime makes wall time the measure, so the ratio printed is of median
// real times.
BENCHMARK_CAPTURE(BM_Layers, ours, true)->Name("base_and_material/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Layers, jpeg, false)->Name("base_and_material/jpeg")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_File(benchmark::State& state, int which) {
    for (auto _ : state) {
        // `which` is the index each capture below passes; 6 and 7 both reach the default branch,
        // where 6 picks the first knob strip.
        switch (which) {
        case 0: decodeBaseColour(plugin::backgroundDiffuse()); break;
        case 1: decodeColour(plugin::backgroundMaterial()); break;
        case 2: {
            // The depth map loads as 16-bit luminance through its own loader and is freed in each
            // iteration.
            mivra::OwnedImage<mivra::L16>* depth = mivra::loadOwnedImageDepth(plugin::backgroundDepth());
            benchmark::DoNotOptimize(depth);
            mivra::destroyFree(depth);
            break;
        }
        case 3: decodeColour(plugin::skybox()); break;
        case 4: decodeColour(plugin::rawLayerPicture()); break;
        case 5: decodeColour(plugin::logoPicture()); break;
        default: {
            // The knob strips as the picture knob reads them: 16-bit RGBA, straight in the file.
            const std::span<const uint8_t> strip = which == 6 ? plugin::knobPictureA() : plugin::knobPictureB();
            ravix::Image image;
            image.loadFromMemory(strip.data(), strip.size(), 0);
            benchmark::DoNotOptimize(image.data);
        }
        }
    }
}
BENCHMARK_CAPTURE(BM_File, diffuse_sqz, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_File, material_sqz, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_File, depth_qoix, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_File, skybox_jpg, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_File, rawlayer_qoix, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_File, logo_png, 5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_File, knob_small_qoix, 6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_File, knob_pitch_qoix, 7)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// "ours" and "jpeg" match the capture names above. Unless the command line gives
// --benchmark_repetitions, each case runs five times and only aggregates are reported.
CORVANE_BENCH_MAIN("ours", "jpeg")
