// The audio path allocates nothing once the shifter is prepared for its settings; only a size
// change later (a larger FFT) allocates, in its first slice.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pghit/pitchshift.h"
#include "signal_tools.h"
#include "tests/support/allocationcounter.h"

namespace pghit {
namespace {

using testsupport::AllocationCounter;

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
            AllocationCounter setUp;
            shifter.initialize(sr, 2, 128);
            shifter.prepare(q);
            EXPECT_GT(setUp.count(), 0u) << "preparing lays out the buffers (and proves the counter works)";
        }
        AllocationCounter steady;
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
        EXPECT_EQ(steady.count(), 0u) << "allocations while playing at " << sr;
    }

    // A larger FFT is a size change: its first slice allocates, the next ones do not.
    q.fftSizeFactor = 2.0f;
    slice(false);
    AllocationCounter after;
    for (int k = 0; k < 40; ++k) slice(k % 5 == 0);
    EXPECT_EQ(after.count(), 0u);
}

} // namespace
} // namespace pghit
