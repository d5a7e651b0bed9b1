// The audio path allocates nothing once the shifter is prepared for its settings; only a size
// change later (a larger FFT) allocates, in its first slice. Every allocation of this program goes
// through the counters below: the C allocator by link-time wrapping (see CMakeLists.txt),
// operator new by replacement.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "pghit/pitchshift.h"
#include "signal_tools.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
void count() {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// Default visibility: shared libraries linked into this program resolve to the wrappers too.
#define WRAPPER extern "C" __attribute__((visibility("default")))
extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* p, size_t size);
void* __real_aligned_alloc(size_t alignment, size_t size);
int __real_posix_memalign(void** p, size_t alignment, size_t size);
WRAPPER void* __wrap_malloc(size_t size) {
    count();
    return __real_malloc(size);
}
WRAPPER void* __wrap_calloc(size_t n, size_t size) {
    count();
    return __real_calloc(n, size);
}
WRAPPER void* __wrap_realloc(void* p, size_t size) {
    count();
    return __real_realloc(p, size);
}
WRAPPER void* __wrap_aligned_alloc(size_t alignment, size_t size) {
    count();
    return __real_aligned_alloc(alignment, size);
}
WRAPPER int __wrap_posix_memalign(void** p, size_t alignment, size_t size) {
    count();
    return __real_posix_memalign(p, alignment, size);
}
}

void* operator new(size_t size) {
    count();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace pghit {
namespace {

struct Counted {
    Counted() {
        allocations = 0;
        counting = true;
    }
    ~Counted() { counting = false; }
    long value() const { return allocations.load(); }
};

TEST(Allocation, NothingAfterPreparingButTheFirstSliceOfASizeChange) {
    std::vector<float> input(256 * 128);
    for (size_t i = 0; i < input.size(); ++i) input[i] = float((i * 7919) % 1000) / 1000.0f - 0.5f;
    std::vector<float> levels(192);
    PitchShifter shifter;
    auto q = testutil::chainQuality(1);
    auto voice = testutil::voiceFor(7.0f);
    size_t pos = 0;
    auto slice = [&](bool wantSpectrum) {
        const float* in[2] = {input.data() + pos % (input.size() - 128), input.data() + (pos + 64) % (input.size() - 128)};
        bool ready;
        shifter.nextBuffer(in, 128, {&voice, 1}, 0.3f, q, wantSpectrum, ready, 0, 0, levels.data(), 192, 20.0f, 20000.0f);
        pos += 128;
    };

    for (float sr : {44100.0f, 48000.0f}) {
        {
            Counted setUp;
            shifter.initialize(sr, 2, 128);
            shifter.prepare(q);
            EXPECT_GT(setUp.value(), 0) << "preparing lays out the buffers (and proves the counter works)";
        }
        Counted steady;
        for (int k = 0; k < 120; ++k) {
            // Everything a host or a user changes while playing, none of it a size.
            voice.pitchRatio[0] = voice.pitchRatio[1] = std::exp2(float(k % 49 - 24) / 12.0f);
            voice.formantRatio = k % 3 ? 1.0f : 1.3f;
            voice.midGainDb = float(k % 5);
            q.engine = (k / 20) % 2;
            q.overlap = k < 60 ? 3 : 4;
            q.tonalBoostDb = float(k % 11) * 10.0f - 27.0f;
            slice(k % 7 == 0);
        }
        EXPECT_EQ(steady.value(), 0) << "allocations while playing at " << sr;
    }

    // A larger FFT is a size change: its first slice allocates, the next ones do not.
    q.fftSizeFactor = 2.0f;
    slice(false);
    Counted after;
    for (int k = 0; k < 40; ++k) slice(k % 5 == 0);
    EXPECT_EQ(after.value(), 0);
}

} // namespace
} // namespace pghit
