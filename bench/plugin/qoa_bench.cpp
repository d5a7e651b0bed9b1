// The "Game" codec round trip against libsndfile's IMA ADPCM (encode into memory, decode back),
// both on one second of stereo audio at 44.1 kHz in host blocks of 128 frames.

#include <sndfile.h>

#include <cstring>
#include <vector>

#include "bench/plugin/signal.h"
#include "bench/ratio.h"
#include "plugin/qoa.h"

namespace {

constexpr int kFrames = 44100;
// Host blocks of 128 frames; 44100 is not a multiple of 128, so each pass runs 344 full blocks and
// a last one of 68 frames (44100 - 344 * 128), which the std::min calls below allow for.
constexpr int kBlock = 128;

void codecCorvane(benchmark::State& state) {
    auto input = corvane_bench::musicLikeStereo(kFrames);
    auto work = input;
    plugin::QOAEncodeDecode codec;
    codec.initialize(2, kBlock);
    for (auto _ : state) {
        // The work buffers are refilled from the input before each pass, so every pass codes the
        // same signal whatever the previous pass left in them.
        for (int c = 0; c < 2; ++c) std::memcpy(work[c].data(), input[c].data(), kFrames * sizeof(float));
        for (int at = 0; at < kFrames; at += kBlock) {
            float* ptrs[2] = {work[0].data() + at, work[1].data() + at};
            codec.nextBuffer(ptrs, std::min(kBlock, kFrames - at), 20, true);
        }
        benchmark::DoNotOptimize(work[0].data());
        benchmark::ClobberMemory();
    }
    // Items are stereo frames, so items per second reads as frames round-tripped per second, the
    // same unit for both codecs.
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// A growable file in memory for libsndfile's virtual I/O.
struct MemoryFile {
    std::vector<char> bytes;
    sf_count_t position = 0;

    // The user pointer is the MemoryFile handed to sf_open_virtual, so these static callbacks
    // reach its bytes and position.
    static MemoryFile& of(void* user) { return *static_cast<MemoryFile*>(user); }
    static sf_count_t length(void* user) { return sf_count_t(of(user).bytes.size()); }
    static sf_count_t seek(sf_count_t offset, int whence, void* user) {
        MemoryFile& f = of(user);
        sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f.position : sf_count_t(f.bytes.size());
        f.position = base + offset;
        return f.position;
    }
    static sf_count_t read(void* out, sf_count_t count, void* user) {
        MemoryFile& f = of(user);
        // Clamped to the bytes left past the position, and to 0 when the position is at or beyond
        // the end: with 100 bytes, position 90 and count 32, 10 bytes are read.
        sf_count_t n = std::max<sf_count_t>(0, std::min<sf_count_t>(count, sf_count_t(f.bytes.size()) - f.position));
        std::memcpy(out, f.bytes.data() + f.position, size_t(n));
        f.position += n;
        return n;
    }
    static sf_count_t write(const void* in, sf_count_t count, void* user) {
        MemoryFile& f = of(user);
        // Writing past the end grows the vector, zero-filling any gap; writing after a seek back
        // overwrites the existing bytes.
        if (size_t(f.position + count) > f.bytes.size()) f.bytes.resize(size_t(f.position + count));
        std::memcpy(f.bytes.data() + f.position, in, size_t(count));
        f.position += count;
        return count;
    }
    static sf_count_t tell(void* user) { return of(user).position; }
};

void codecSndfile(benchmark::State& state) {
    auto input = corvane_bench::musicLikeStereo(kFrames);
    std::vector<float> interleaved(size_t(kFrames) * 2), decoded(size_t(kFrames) * 2);
    for (int i = 0; i < kFrames; ++i) {
        interleaved[2 * size_t(i)] = input[0][size_t(i)];
        interleaved[2 * size_t(i) + 1] = input[1][size_t(i)];
    }
    SF_VIRTUAL_IO io = {MemoryFile::length, MemoryFile::seek, MemoryFile::read, MemoryFile::write, MemoryFile::tell};
    MemoryFile file;
    // clear() keeps this capacity, so later iterations write into the same storage.
    file.bytes.reserve(1 << 20);
    for (auto _ : state) {
        file.bytes.clear();
        file.position = 0;
        // Only rate, channels and format are set for writing; the rest stays zero.
        SF_INFO info = {};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM;
        SNDFILE* out = sf_open_virtual(&io, SFM_WRITE, &info, &file);
        for (int at = 0; at < kFrames; at += kBlock)
            sf_writef_float(out, interleaved.data() + 2 * size_t(at), std::min(kBlock, kFrames - at));
        sf_close(out);
        // Rewound so the reader starts at the beginning of the file just written.
        file.position = 0;
        // Zeroed because in read mode libsndfile fills it from the file's header.
        SF_INFO readInfo = {};
        SNDFILE* in = sf_open_virtual(&io, SFM_READ, &readInfo, &file);
        for (int at = 0; at < kFrames; at += kBlock)
            sf_readf_float(in, decoded.data() + 2 * size_t(at), std::min(kBlock, kFrames - at));
        sf_close(in);
        benchmark::DoNotOptimize(decoded.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

BENCHMARK(codecCorvane)->Name("codec_round_trip/corvane");
BENCHMARK(codecSndfile)->Name("codec_round_trip/sndfile");

} // namespace

CORVANE_BENCH_MAIN("corvane", "sndfile")
