// Every sample rate a host may pick must size the shifter consistently: the rates just below
// 40, 42, 80 and 84 kHz are where the processed bin count B reaches a power of two.
// A few frames per rate, with a deep downward shift (reading past N/2 of the source) and the
// formant correction on, under AddressSanitizer and UBSan.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "pghit/pitchshift.h"
#include "signal_tools.h"

namespace pghit {
namespace {

std::vector<int> sweepRates() {
    std::vector<int> rates;
    for (int sr = 8000; sr <= 192000; sr += 6007) rates.push_back(sr);
    for (int first : {39991, 41990, 79990, 83990})
        for (int sr = first; sr <= first + 10; ++sr) rates.push_back(sr);
    rates.push_back(192000);
    return rates;
}

class RateSweep : public ::testing::TestWithParam<int> {};

TEST_P(RateSweep, EveryRateRunsCleanForAFewFrames) {
    const int engine = GetParam();
    std::mt19937 rng(5);
    std::normal_distribution<float> dist(0.0f, 0.3f);
    std::vector<float> input(20000);
    for (float& v : input) v = dist(rng);
    PitchShifter shifter;
    int powerOfTwoBins = 0;
    for (int rate : sweepRates()) {
        const float sr = float(rate);
        shifter.initialize(sr, 2, 128);
        auto voice = testutil::voiceFor(rate % 2 ? -24.0f : 19.0f, rate % 3 ? 5.0f : -4.0f);
        voice.pitchRatio[1] = std::exp2(-0.3f);
        voice.lowGainDb = 3.0f;
        const int samples = int(0.048f * sr) + 2 * int(0.0058f * sr) + 128;
        std::vector<float> levels(192);
        int spectra = 0;
        for (int pos = 0; pos < samples; pos += 128) {
            bool ready = false;
            const float* in[2] = {input.data() + pos % 19000, input.data() + (pos + 333) % 19000};
            shifter.nextBuffer(in, 128, {&voice, 1}, 0.5f, testutil::chainQuality(engine), true, ready, 64, 0,
                               levels.data(), 192, 20.0f, 20000.0f);
            spectra += ready;
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < 128; ++n) ASSERT_TRUE(std::isfinite(shifter.voiceOutput(0, c)[n])) << rate;
        }
        ASSERT_GE(spectra, 2) << "frames completed at " << rate;
        ASSERT_EQ(shifter.heapCapacity(), shifter.binCount() + 1) << rate;
        const int B = shifter.binCount();
        powerOfTwoBins += (B & (B - 1)) == 0;
    }
    EXPECT_GT(powerOfTwoBins, 0) << "the sweep must include rates with B a power of two";
}

INSTANTIATE_TEST_SUITE_P(Engines, RateSweep, ::testing::Values(0, 1), [](const auto& info) {
    return std::string(info.param ? "I2" : "I1");
});

} // namespace
} // namespace pghit
