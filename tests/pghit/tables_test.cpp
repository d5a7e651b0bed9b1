#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pghit/pitchshift.h"
#include "signal_tools.h"

namespace pghit {
namespace {

using testing::chainQuality;
using testing::voiceFor;

constexpr float kRising[7] = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f, 64.0f};

TEST(MapSepticonstLog, InterpolatesGeometricallyAndExtrapolatesAtTheEnds) {
    struct Row {
        float note, expected;
        const char* why;
    } rows[] = {
        {11.5f, 3.0f, "first knot"},
        {51.0f, 12.0f, "inner knot"},
        {130.0f, 192.0f, "last knot"},
        {21.0f, 3.0f * std::sqrt(2.0f), "half way through the first segment"},
        {-7.5f, 1.5f, "below 11.5 the first segment extends"},
        {150.0f, 384.0f, "above 130 the last segment extends"},
        {110.0f, 96.0f, "110 belongs to the last segment"},
    };
    for (const Row& r : rows) EXPECT_NEAR(mapSepticonstLog(r.note, kRising, 3.0f), r.expected, 1e-5f * r.expected) << r.why;
}

struct Tables {
    explicit Tables(int bins) : data(12, std::vector<float>(size_t(bins))) {}
    float* operator[](int k) { return data[size_t(k)].data(); }
    std::vector<std::vector<float>> data;
};

void build(Tables& t, int bins, float sr, int hop, int engine) {
    computeConstantTables(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], 8192, bins, sr, hop, engine);
    computeConstantTablesForEstimation(t[8], t[9], t[10], t[7], bins);
}

TEST(ConstantTables, BinZeroAndTheFixedEntries) {
    Tables t(3900);
    build(t, 3900, 44100.0f, 254, 1);
    EXPECT_NEAR(t[7][0], 69.0 + 12.0 * std::log2(0.01 / 440.0), 1e-4); // about -115.6
    EXPECT_NEAR(t[7][1], 69.0 + 12.0 * std::log2((44100.0 / 8192 + 0.01) / 440.0), 1e-4);
    EXPECT_FLOAT_EQ(t[4][0], 0.1f);        // transientness coefficient of bin 0
    EXPECT_FLOAT_EQ(t[9][0], 1.0f);        // envelope decay of bin 0
    EXPECT_FLOAT_EQ(t[10][0], 1.0f);       // envelope smoothing of bin 0
    EXPECT_FLOAT_EQ(t[6][100], 1.35f);     // vertical gain of "I2"
    // Propagation of bin 0 is its keep factor alone (coefficient 1).
    const float keep[7] = {0.963888f, 0.963888f, 0.963888f, 0.963888f, 0.963884f, 0.974491f, 0.98532701f};
    EXPECT_FLOAT_EQ(t[1][0], mapSepticonstLog(t[7][0], keep, 1.0f));
    for (int i = 0; i < 3900; ++i) {
        ASSERT_GE(t[8][i], 0.0f);
        ASSERT_LE(t[8][i], 1.0f); // formant weight is clamped
        ASSERT_GT(t[5][i], 0.0f);
        ASSERT_TRUE(std::isfinite(t[0][i]) && std::isfinite(t[3][i]) && std::isfinite(t[2][i]));
    }
    Tables i1(3715);
    build(i1, 3715, 44100.0f, 254, 0);
    EXPECT_FLOAT_EQ(i1[6][100], 1.34124994f);
}

TEST(ConstantTables, VerticalHoldIsTheProductOfItsTwoFactorsOnEveryBuild) {
    Tables t(2000);
    build(t, 2000, 48000.0f, 278, 1);
    const float time[7] = {0.2929845f, 0.12220008f, 0.09326f, 0.07116983f, 0.015744701f, 0.0098382635f, 0.009091709f};
    const float level[7] = {1.7575f, 0.90692f, 0.76415235f, 0.7301298f, 0.47961512f, 0.6496515f, 0.5038498f};
    std::vector<float> first(t[5], t[5] + 2000);
    for (int i : {0, 1, 50, 500, 1999}) {
        double n = t[7][i];
        double expected = std::exp(-1.0 / (48000.0 / 278.0 * mapSepticonstLog(float(n), time, 1.0f))) *
                          mapSepticonstLog(float(n), level, 1.0f);
        EXPECT_NEAR(t[5][i], expected, 1e-6 * expected) << i;
    }
    // Rebuilding (an engine or hop change) must not compound the table toward 0.
    build(t, 2000, 48000.0f, 278, 0);
    build(t, 2000, 48000.0f, 278, 1);
    EXPECT_EQ(std::vector<float>(t[5], t[5] + 2000), first);
}

TEST(PitchShifterTables, EngineSwitchesLeaveTheVerticalHoldUnchanged) {
    PitchShifter shifter;
    shifter.initialize(44100.0f, 1, 64);
    std::vector<float> input(64, 0.1f);
    const float* in[1] = {input.data()};
    auto voice = voiceFor(3.0f);
    bool ready;
    auto step = [&](int engine) {
        shifter.nextBuffer(in, 64, {&voice, 1}, 0.0f, chainQuality(engine), false, ready, 0, 0, nullptr, 0, 0, 0);
        return std::vector<float>(shifter.verticalHoldTable(), shifter.verticalHoldTable() + shifter.binCount());
    };
    auto first = step(1);
    step(0);
    step(1);
    EXPECT_EQ(step(1), first);
}

TEST(SpectralEnvelope, SingleBinTakesItsOwnWeightedPower) {
    PitchShifter shifter;
    shifter.initialize(44100.0f, 1, 64);
    std::vector<float> input(64, 0.0f);
    const float* in[1] = {input.data()};
    auto voice = voiceFor(0.0f, 3.0f);
    bool ready;
    shifter.nextBuffer(in, 64, {&voice, 1}, 0.0f, chainQuality(1), false, ready, 0, 0, nullptr, 0, 0, 0);
    Complex bin[1] = {{3.0f, 4.0f}};
    float envelope[1] = {1e-14f}, previous[1], power[1];
    shifter.estimateSpectralEnvelope(bin, envelope, previous, power, 44100.0f / 254.0f, 1);
    // Bin 0 has no tilt, so its weighted power is only the floor; time smoothing moves toward it.
    EXPECT_NEAR(envelope[0], 1e-14f, 1e-20f);
}

} // namespace
} // namespace pghit
