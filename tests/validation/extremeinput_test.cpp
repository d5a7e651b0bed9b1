// Extreme input: not-a-number, infinities, full-scale square waves, DC, subnormals and long
// silence, between stretches of ordinary noise. The output stays clean and below the ceiling
// stated below, and once the input is sane again the sound comes back.
//
// The ceiling: full-scale input comes out below +18 dBFS plus the "Out Gain" and the largest EQ
// boost of the settings (the factory presets peak below +9 dBFS, random settings 14 dB above their
// gains; the pitch shifter's resynthesis of a square wave rings above its input).

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "tests/validation/validation.h"

namespace validation {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

float square(size_t i, double hz, double rate) { return std::fmod(double(i) * hz / rate, 1.0) < 0.5 ? 1.0f : -1.0f; }

struct Extreme {
    const char* name;
    float (*sample)(size_t i, double rate, Rng& rng);
};

const Extreme kExtremes[] = {
    {"not-a-number", [](size_t, double, Rng&) { return kNaN; }},
    {"plus infinity", [](size_t, double, Rng&) { return kInf; }},
    {"minus infinity", [](size_t, double, Rng&) { return -kInf; }},
    {"noise with stray non-finite samples",
     [](size_t, double, Rng& rng) { return rng.chance(0.01) ? (rng.chance(0.5) ? kNaN : -kInf) : 0.5f * rng.sample(); }},
    {"full-scale square at 20 Hz", [](size_t i, double rate, Rng&) { return square(i, 20.0, rate); }},
    {"full-scale square at 1 kHz", [](size_t i, double rate, Rng&) { return square(i, 1000.0, rate); }},
    {"full-scale square at Nyquist", [](size_t i, double, Rng&) { return i % 2 ? 1.0f : -1.0f; }},
    {"DC at +1", [](size_t, double, Rng&) { return 1.0f; }},
    {"DC at -1", [](size_t, double, Rng&) { return -1.0f; }},
    {"subnormals", [](size_t, double, Rng& rng) { return 1e-39f * rng.sample(); }},
    {"long silence", [](size_t, double, Rng&) { return 0.0f; }},
};

float decibelsOf(Instance& unit, const char* name) {
    std::string text;
    EXPECT_EQ(unit.textOfValue(unit.parameterNamed(name), nullptr, text), 0);
    return float(std::atof(text.c_str()));
}

float ceilingOf(Instance& unit) {
    float boost = std::max({0.0f, decibelsOf(unit, "EQ Low"), decibelsOf(unit, "EQ Mid"), decibelsOf(unit, "EQ High")});
    return std::pow(10.0f, (18.0f + decibelsOf(unit, "Out Gain") + boost) / 20.0f);
}

// A factory preset, or (long configuration, now and then) every parameter at random.
void chooseSettings(Instance& unit, Rng& rng, int numPresets) {
    if (isLongRun() && rng.chance(0.5)) {
        for (int id = 0; id < unit.numParameters(); ++id) unit.setParameter(UInt32(id), float(rng.uniform()));
        return;
    }
    AUPreset preset{rng.below(numPresets), nullptr};
    ASSERT_EQ(unit->set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, preset), 0);
}

TEST(ExtremeInput, OutputStaysFiniteBelowTheCeilingAndRecovers) {
    runRounds([](Rng& rng) {
        const double rate = isLongRun() ? rng.pick(kSampleRates) : 44100.0;
        const int channels = rng.below(2) + 1;
        const UInt32 block = rng.pick(std::vector<UInt32>{64, 256, 512, 1024});
        const uint64_t settingsSeed = rng.next();
        SCOPED_TRACE(std::to_string(int(rate)) + " Hz, " + std::to_string(channels) + " channels, block " +
                     std::to_string(block));
        auto open = [&](Instance& unit) {
            ASSERT_EQ(unit.setFormat(channels, rate), 0);
            ASSERT_EQ(unit->initialize(), 0);
            Rng settings(settingsSeed);
            chooseSettings(unit, settings, int(unit.factoryPresets().size()));
        };
        // Ordinary noise; each instance meets one extreme input in it, a twin none.
        const size_t start = size_t(0.1 * rate);
        const double silenceSeconds = isLongRun() ? 1.0 + 9.0 * rng.uniform() : 0.3;
        const size_t longest = start + size_t((silenceSeconds + 0.35) * rate);
        const Signal sane = noise(rng, channels, longest);
        Instance twin;
        open(twin);
        const Signal expected = twin.process(sane, block);

        for (const Extreme& extreme : kExtremes) {
            if (isLongRun() && !rng.chance(0.3)) continue;
            SCOPED_TRACE(extreme.name);
            Instance unit;
            open(unit);
            const float ceiling = ceilingOf(unit);
            // Silence lasts longer than the 0.1 s after which the engine rests its heavy units.
            const bool silence = std::string(extreme.name) == "long silence";
            const size_t end = start + size_t((silence ? silenceSeconds : 0.1) * rate);
            const size_t frames = end + size_t(0.35 * rate), judged = end + size_t(0.15 * rate);
            Signal in = sane;
            for (auto& channel : in) {
                channel.resize(frames);
                for (size_t i = start; i < end; ++i) channel[i] = extreme.sample(i, rate, rng);
            }
            const Signal out = unit.process(in, block);
            ASSERT_TRUE(isClean(out));
            ASSERT_TRUE(isFiniteBelow(out, ceiling));
            // The sound is back: the last 0.2 s are as loud as the twin's, give or take the echoes
            // the extreme input left in the delay loop.
            Signal twinPart = expected;
            for (auto& channel : twinPart) channel.resize(frames);
            const double recovered = rmsOf(out, judged), level = rmsOf(twinPart, judged);
            EXPECT_GT(recovered, 0.5 * level) << "rms " << recovered << " against the twin's " << level;
        }
    });
}

} // namespace
} // namespace validation
