/*
 * Checks the shifter's constant per-bin tables against the numbers that define them.
 * mapSepticonstLog is tested first, since the tuned curves are read through it at seven knot
 * notes. computeConstantTables and computeConstantTablesForEstimation are then checked at bin 0,
 * at bins placed exactly on each knot for both engines, and between knots. Repeated builds, and
 * engine switches inside a PitchShifter, must leave the vertical hold as it was, and a single-bin
 * envelope estimate must stay at the power floor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "pghit/pitchshift.h"
#include "signal_tools.h"

namespace pghit {
namespace {

using testutil::chainQuality;
using testutil::voiceFor;

// The values double from knot to knot, so a geometric interpolation gives a factor of √2 half way
// along a segment; with the scale of 3 used below, the knots read 3, 6, 12, 24, 48, 96 and 192.
constexpr float kRising[7] = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f, 64.0f};

// Extrapolation keeps the end segment's ratio per note. -7.5 lies 19 notes below 11.5, the width
// of the first segment, so the value halves from 3 to 1.5; 150 lies 20 notes past 130, the width
// of 110 to 130, so it doubles from 192 to 384.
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

// Twelve arrays of `bins` floats, indexed as the tests read them: 0 horizontal weight, 1
// propagation, 2 vertical additive, 3 transientness weight, 4 transientness coefficient, 5
// vertical hold, 6 vertical gain, 7 the note of each bin, 8 formant weight, 9 envelope decay, 10
// envelope smoothing.
struct Tables {
    explicit Tables(int bins) : data(12, std::vector<float>(size_t(bins))) {}
    float* operator[](int k) { return data[size_t(k)].data(); }
    std::vector<std::vector<float>> data;
};

// The estimation tables are computed from the notes in t[7], so they can only be built after
// computeConstantTables has written that slot.
void build(Tables& t, int bins, float sr, int hop, int engine) {
    computeConstantTables(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], 8192, bins, sr, hop, engine);
    computeConstantTablesForEstimation(t[8], t[9], t[10], t[7], bins);
}

TEST(ConstantTables, BinZeroAndTheFixedEntries) {
    Tables t(3900);
    build(t, 3900, 44100.0f, 254, 1);
    // A bin's note is 69 + 12·log2((f + 0.01) / 440) with f = bin · rate / 8192; the added 0.01 Hz
    // keeps bin 0's note finite.
    EXPECT_NEAR(t[7][0], 69.0 + 12.0 * std::log2(0.01 / 440.0), 1e-4); // about -115.6
    EXPECT_NEAR(t[7][1], 69.0 + 12.0 * std::log2((44100.0 / 8192 + 0.01) / 440.0), 1e-4);
    EXPECT_FLOAT_EQ(t[4][0], 0.1f);        // transientness coefficient of bin 0
    EXPECT_FLOAT_EQ(t[9][0], 1.0f);        // envelope decay of bin 0
    EXPECT_FLOAT_EQ(t[10][0], 1.0f);       // envelope smoothing of bin 0
    EXPECT_FLOAT_EQ(t[6][100], 1.35f);     // vertical gain of "I2"
    // Propagation of bin 0 is its keep factor alone (coefficient 1).
    const float keep[7] = {0.963888f, 0.963888f, 0.963888f, 0.963888f, 0.963884f, 0.974491f, 0.98532701f};
    // Bin 0's note lies below the first knot, and keep's first segment is flat, so the
    // extrapolation gives 0.963888. The coefficient is 1 because its time constant scales with the
    // bin index and is 0 at bin 0.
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

// ---- The tuned curves at their knots, from the numbers that define them ----------------------

constexpr double kNone = -1.0; // the curve is not given at this knot
constexpr float kKnotNotes[7] = {11.5f, 30.5f, 51.0f, 70.0f, 90.0f, 110.0f, 130.0f};

// One engine's curves at the seven knots.
struct EngineCurves {
    int engine;
    double horizontalW[7]; // w of the horizontal weight
    double spread[7];      // c of the propagation
    double keep[7];        // g of the propagation
    double transientScale;
    double verticalGain;
};
// Curves both engines share.
constexpr double kTau[7] = {3.4928, kNone, 0.2917, kNone, 0.2762, kNone, 0.2762 * 0.27154237};
constexpr double kVerticalAdditive[7] = {1.6929757595, kNone, 0.7103020549, kNone, 2.982645, kNone,
                                         2.982645 * 0.8223483};
constexpr double kTransientCurve[7] = {0.0913055, 0.13270225, 0.47825238, 0.428162, 0.371978, 0.759425, 1.9667721};
constexpr double kTransientSmoothing[7] = {4.835472, 1.7425745, 0.39795792, 0.092664, 0.012253, 0.003895, 0.00068};
constexpr double kHoldTime[7] = {0.2929845, 0.12220008, 0.09326, 0.07116983, 0.015744701, 0.0098382635, 0.009091709};
constexpr double kHoldLevel[7] = {1.7575, 0.90692, 0.76415235, 0.7301298, 0.47961512, 0.6496515, 0.5038498};

const EngineCurves kEngines[2] = {
    {0,
     {0.06186912, kNone, 0.055488, kNone, 0.04882944, kNone, 0.05493312},
     {2.5567863, 2.394, 1.6251858, 0.615, 0.03132921, 0.03, 0.01990447},
     {0.963888, 0.963888, 0.963888, 0.963888, 0.96388799, 0.96388799, 0.96388799},
     0.96,
     1.34124994},
    {1,
     {0.06606245, kNone, 0.05924884, kNone, 0.052138977, kNone, 0.05865635},
     {2.5567863, 2.394, 1.6251858, 0.615, 0.06265843, 0.06, 0.02189492},
     {0.963888, 0.963888, 0.963888, 0.963888, 0.963884, 0.974491, 0.98532701},
     0.013681,
     1.35},
};

// 1 - exp(-1 / T).
double coefficient(double T) { return 1.0 - std::exp(-1.0 / T); }

// A relative tolerance of 2e-5, plus 1e-9 so that an expected value of exactly 0 can still match.
void expectClose(double actual, double expected, const char* table) {
    EXPECT_NEAR(actual, expected, 2e-5 * std::fabs(expected) + 1e-9) << table;
}

// Each knot is checked at a bin whose note is exactly that knot, reached by moving the sample rate
// instead of the bin. For note 70: hz = 466.16 - 0.01 = 466.15, bin = round(466.15 · 65536 /
// 48000) = 636, and rate = 466.15 · 65536 / 636 ≈ 48034 Hz, so bin 636 sits at 466.15 Hz.
TEST(ConstantTables, EveryCurveAtItsKnotsInBothEngines) {
    constexpr int kFft = 65536;
    constexpr int kHop = 256;
    for (const EngineCurves& e : kEngines) {
        for (int k = 0; k < 7; ++k) {
            SCOPED_TRACE("engine " + std::to_string(e.engine) + ", note " + std::to_string(kKnotNotes[k]));
            // A bin near 48 kHz whose note is the knot: choose the rate that puts it there.
            const double hz = 440.0 * std::exp2((double(kKnotNotes[k]) - 69.0) / 12.0) - 0.01;
            const int bin = std::max(1, int(std::lround(hz * kFft / 48000.0)));
            const float rate = float(hz * kFft / bin);
            Tables t(bin + 1);
            computeConstantTables(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], kFft, bin + 1, rate, kHop, e.engine);
            ASSERT_NEAR(t[7][bin], kKnotNotes[k], 1e-4);
            const double frameRate = double(rate) / kHop;
            // The horizontal weight and the vertical additive are checked only at knots where kTau
            // is defined.
            if (kTau[k] != kNone) {
                expectClose(t[0][bin], coefficient(kTau[k] * frameRate) * e.horizontalW[k], "horizontal weight");
                expectClose(t[2][bin], kVerticalAdditive[k], "vertical additive");
            }
            // The time constant grows with the bin index, so the expected value depends on the bin
            // chosen for the knot, not only on its note.
            expectClose(t[1][bin], coefficient(bin * 0.0595 * e.spread[k]) * e.keep[k], "propagation");
            expectClose(t[3][bin], 0.09563266944 / (kTransientCurve[k] * e.transientScale), "transientness weight");
            expectClose(t[4][bin], coefficient(bin * 0.0595 * kTransientSmoothing[k]), "transientness coefficient");
            expectClose(t[5][bin], std::exp(-1.0 / (frameRate * kHoldTime[k])) * kHoldLevel[k], "vertical hold");
            expectClose(t[6][bin], e.verticalGain, "vertical gain");
        }
    }
}

// These three curves interpolate linearly, not geometrically. At 21, half way from 11.5 to 30.5,
// the formant curve is 0.5 + 0.7211 · 0.5. At 0, 11.5 notes below the first knot, it is 0.5 -
// 0.7211 · 11.5 / 19, about 0.064, still inside the clamp.
TEST(ConstantTables, FormantWeightAndEnvelopeCurvesAtTheKnots) {
    struct Row {
        float note;
        double formantCurve; // before the clamp to [0, 1]
        double decayTime;    // envelope decay T
        double smoothingTime;
    };
    const Row rows[] = {
        {11.5f, 0.5, 7.28308, 1.3923},
        {30.5f, 1.2211, 3.7412033, 1.1646024},
        {51.0f, 3.36, 5.1540112, 0.40127254},
        {70.0f, 2.849, 0.3900706, 0.071604},
        {90.0f, 2.2125, 0.33574978, 0.08675328},
        {110.0f, 0.0, 0.21591426, 1.2801},
        {130.0f, 0.0, 0.21591426 + 1.5274222, 1.2801 - 0.38504994},
        // Between knots, where the clamp leaves the weight visible.
        {21.0f, 0.5 + 0.7211 * 0.5, 7.28308 - 3.5418768 * 0.5, 1.3923 - 0.22769761 * 0.5},
        {105.0f, 2.2125 * 0.25, 0.33574978 - 0.11983551 * 0.75, 0.08675328 + 1.1933467 * 0.75},
        {0.0f, 0.5 - 0.7211 * 11.5 / 19.0, 7.28308 + 3.5418768 * 11.5 / 19.0, 1.3923 + 0.22769761 * 11.5 / 19.0},
    };
    const size_t bins = std::size(rows) + 1;
    std::vector<float> notes(bins, 69.0f), weight(bins), decay(bins), smoothing(bins);
    // The notes are supplied directly rather than derived from a rate, one row per bin from 1 on.
    // Bin 0 keeps 69 and is never checked.
    for (size_t r = 0; r < std::size(rows); ++r) notes[r + 1] = rows[r].note; // bin 0 is special
    computeConstantTablesForEstimation(weight.data(), decay.data(), smoothing.data(), notes.data(), int(bins));
    for (size_t r = 0; r < std::size(rows); ++r) {
        const Row& row = rows[r];
        const int bin = int(r) + 1;
        SCOPED_TRACE("note " + std::to_string(row.note));
        expectClose(formantWeightCurve(row.note), row.formantCurve, "formant weight before the clamp");
        // Knots 51, 70 and 90 have curve values above 1, so the stored weight there is exactly 1.
        expectClose(weight[size_t(bin)], std::clamp(row.formantCurve, 0.0, 1.0), "formant weight");
        expectClose(decay[size_t(bin)], coefficient(bin * 0.0595 * row.decayTime), "envelope decay");
        expectClose(smoothing[size_t(bin)], coefficient(bin * 0.0595 * row.smoothingTime), "envelope smoothing");
    }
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

// chainQuality(engine) picks the engine for each buffer. The hold table after buffers at engines
// 1, 0, 1, 1 must equal the one after the first buffer.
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
    // This bin's power is 3² + 4² = 25, far above the starting envelope, so any weight on bin 0
    // would move the result far outside the tolerance.
    Complex bin[1] = {{3.0f, 4.0f}};
    float envelope[1] = {1e-14f}, previous[1], power[1];
    shifter.estimateSpectralEnvelope(bin, envelope, previous, power, 44100.0f / 254.0f, 1);
    // Bin 0 has no tilt, so its weighted power is only the floor; time smoothing moves toward it.
    EXPECT_NEAR(envelope[0], 1e-14f, 1e-20f);
}

} // namespace
} // namespace pghit
