// Decoding times of the editor-sized picture (1152 × 828) in each format. QOIX is compared with
// the reference QOI decoder on the same RGBA picture, in the same run; the ratio of medians is
// printed at the end (target: at most 1.3).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <qoi.h>

#include "ravix/codecs/qoix.h"
#include "ravix/image.h"
#include "tools/assets/picture_files.h"
#include "tools/assets/qoix_encode.h"
#include "tools/assets/sqz_encode.h"
#include "tools/assets/synth_picture.h"

namespace {

// Every picture has this size and seed 42, so each format decodes the same synthetic content, in
// four channels for the QOI pair and three for the others.
constexpr int kWidth = 1152, kHeight = 828;

// The picture is made once on first use and kept, so its generation stays out of every timed loop,
// and the reference QOI and the QOIX cases encode the very same RGBA pixels.
const std::vector<uint8_t>& rgbaPicture() {
    static const std::vector<uint8_t> pixels = ravix::assets::synthPicture(kWidth, kHeight, 4, 42);
    return pixels;
}
const std::vector<uint8_t>& rgbPicture() {
    static const std::vector<uint8_t> pixels = ravix::assets::synthPicture(kWidth, kHeight, 3, 42);
    return pixels;
}

// Each encoder runs before its benchmark's loop and the file is held outside `for (auto _ :
// state)`, so only the decode is timed.
std::vector<uint8_t> qoiFile() { return ravix::assets::encodeQoi(rgbaPicture().data(), kWidth, kHeight, 4); }

std::vector<uint8_t> jpegFile() {
    ravix::assets::JpegOptions o;
    o.quality = 90;
    return ravix::assets::encodeJpeg(rgbPicture().data(), kWidth, kHeight, o);
}

std::vector<uint8_t> pngFile() { return ravix::assets::encodePng(rgbPicture().data(), kWidth, kHeight, ravix::Rgb8); }

void BM_QoiReferenceDecode(benchmark::State& state) {
    const auto file = qoiFile();
    for (auto _ : state) {
        qoi_desc desc;
        // Channels 0 asks qoi.h for the file's own channel count, four here; qoi.h allocates with
        // malloc by default, hence the std::free in each iteration.
        void* pixels = qoi_decode(file.data(), int(file.size()), &desc, 0);
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
    // The file size is reported beside the time, so the compression of each format can be read
    // from the same table.
    state.counters["bytes"] = double(file.size());
}

void qoixBenchmark(benchmark::State& state, const std::vector<uint8_t>& file) {
    for (auto _ : state) {
        ravix::qoi_desc desc;
        ravix::PixelType type;
        uint8_t* pixels = ravix::qoix_lz4_decode(file.data(), int(file.size()), &desc, 0, &type);
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
    state.counters["bytes"] = double(file.size());
}

void BM_QoixDecode(benchmark::State& state) {
    ravix::assets::QoixOptions o;
    // Arg 0 encodes without LZ4 and Arg 1 with it, giving the run names BM_QoixDecode/0 and
    // BM_QoixDecode/1 that main looks up.
    o.lz4 = state.range(0) != 0;
    qoixBenchmark(state, ravix::assets::encodeQoix(rgbaPicture().data(), kWidth, kHeight, 4, o));
}

// A 10-bit grey picture, as the editor's depth map.
void BM_Qoix10BitGreyDecode(benchmark::State& state) {
    // 1023 is the largest value ten bits hold, matching the bitDepth of 10 set below.
    const auto depth = ravix::assets::synthPicture16(kWidth, kHeight, 1, 42, 1023);
    ravix::assets::QoixOptions o;
    o.bitDepth = 10, o.lz4 = true;
    qoixBenchmark(state, ravix::assets::encodeQoix(depth.data(), kWidth, kHeight, 1, o));
}

// Through Image::loadFromMemory, as the editor loads its pictures.
void loadBenchmark(benchmark::State& state, const std::vector<uint8_t>& file) {
    for (auto _ : state) {
        ravix::Image image;
        // Flags 0 keeps the loader's defaults; a failed load marks the case as skipped, with the
        // loader's message.
        if (!image.loadFromMemory(file.data(), file.size(), 0)) state.SkipWithError(image.error);
        benchmark::DoNotOptimize(image.data);
    }
    state.counters["bytes"] = double(file.size());
}

void BM_SqzOklabDecode(benchmark::State& state) {
    // The background pictures' settings: Oklab, 7 levels, snake scan, chroma delay.
    ravix::assets::SqzOptions o;
    o.colourMode = 2, o.levels = 7, o.scanOrder = 1, o.chromaDelay = true;
    loadBenchmark(state, ravix::assets::encodeSqz(rgbPicture().data(), kWidth, kHeight, 3, o));
}
void BM_PngDecode(benchmark::State& state) { loadBenchmark(state, pngFile()); }
void BM_JpegDecode(benchmark::State& state) { loadBenchmark(state, jpegFile()); }

constexpr int kRepetitions = 7;
// Seven repetitions with aggregates only: the reporter receives mean, median and deviation rows,
// of which MedianKeeper keeps the median.
BENCHMARK(BM_QoiReferenceDecode)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_QoixDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Qoix10BitGreyDecode)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_SqzOklabDecode)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

// Keeps the medians of CPU time (steadier than wall time on a shared machine) to print the ratio
// after the table.
class MedianKeeper : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.aggregate_name == "median") {
                const std::string& args = run.run_name.args;
                // The key is the function name plus '/' and the arguments, so BM_QoixDecode with
                // Arg(1) becomes "BM_QoixDecode/1". Every case reports in milliseconds, so the
                // ratio printed in main has no unit.
                medians[run.run_name.function_name + (args.empty() ? "" : "/" + args)] = run.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianKeeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // operator[] yields 0 when the reference case did not run, and the qoi > 0 test below then
    // prints no ratio line instead of dividing by zero.
    const double qoi = reporter.medians["BM_QoiReferenceDecode"];
    for (const char* name : {"BM_QoixDecode/0", "BM_QoixDecode/1"}) {
        const auto it = reporter.medians.find(name);
        if (qoi > 0 && it != reporter.medians.end())
            std::printf("%s / BM_QoiReferenceDecode (median CPU times): %.3f (target at most 1.3)\n", name, it->second / qoi);
    }
    benchmark::Shutdown();
    return 0;
}
