// Automation: up to ten random parameter changes before every 32-frame block, through the host's
// parameter calls and through scheduled parameter events, now and then with values no host should
// send. The output stays clean, and every parameter ends at the last value it was given.

#include <cmath>
#include <limits>

#include "tests/validation/validation.h"

namespace validation {
namespace {

constexpr UInt32 kBlock = 32;

// A value as hosts send them: mostly anywhere in [0, 1], often the ends, rarely nonsense.
float automationValue(Rng& rng) {
    const double p = rng.uniform();
    if (p < 0.1) return 0.0f;
    if (p < 0.2) return 1.0f;
    if (p < 0.23) return rng.pick(std::vector<float>{-0.5f, 1.5f, std::numeric_limits<float>::quiet_NaN(),
                                                     std::numeric_limits<float>::infinity(), -1e30f});
    return float(rng.uniform());
}

TEST(Automation, TenChangesBeforeEveryThirtyTwoFrameBlock) {
    runRounds([](Rng& rng) {
        Instance unit;
        const int channels = rng.below(2) + 1;
        const double rate = isLongRun() ? rng.pick(kSampleRates) : 48000.0;
        ASSERT_EQ(unit.setFormat(channels, rate), 0);
        ASSERT_EQ(unit->initialize(), 0);
        const int n = unit.numParameters();
        std::vector<float> last(size_t(n), std::numeric_limits<float>::quiet_NaN()); // last sane value per parameter

        const double seconds = isLongRun() ? 1.0 + 2.0 * rng.uniform() : 0.6;
        const int blocks = int(seconds * rate / kBlock);
        Signal in = noise(rng, channels, size_t(blocks) * kBlock);
        Signal out = makeSignal(channels, in[0].size());
        for (int b = 0; b < blocks; ++b) {
            const int changes = rng.below(11);
            std::vector<AudioUnitParameterEvent> events;
            for (int i = 0; i < changes; ++i) {
                const UInt32 id = UInt32(rng.below(n));
                const float value = automationValue(rng);
                if (std::isfinite(value)) last[id] = std::min(1.0f, std::max(0.0f, value));
                if (rng.chance(0.5)) {
                    // In the order given: the events so far first.
                    ASSERT_EQ(unit->scheduleParameters(events.data(), UInt32(events.size())), 0);
                    events.clear();
                    ASSERT_EQ(unit->setParameter(id, value), 0);
                    continue;
                }
                AudioUnitParameterEvent e{};
                e.scope = kAudioUnitScope_Global;
                e.parameter = id;
                e.eventType = kParameterEvent_Immediate;
                e.eventValues.immediate.bufferOffset = UInt32(rng.below(int(kBlock)));
                e.eventValues.immediate.value = value;
                events.push_back(e);
            }
            ASSERT_EQ(unit->scheduleParameters(events.data(), UInt32(events.size())), 0);
            ASSERT_EQ(unit.renderBlock(in, out, size_t(b) * kBlock, kBlock), 0) << "block " << b;
        }
        ASSERT_TRUE(isClean(out));

        for (UInt32 id = 0; id < UInt32(n); ++id) {
            const float value = unit.parameter(id);
            ASSERT_TRUE(value >= 0.0f && value <= 1.0f) << "parameter " << id << ": " << value;
            if (std::isnan(last[id])) continue;
            std::string expected, actual;
            ASSERT_EQ(unit.textOfValue(id, &last[id], expected), 0);
            ASSERT_EQ(unit.textOfValue(id, nullptr, actual), 0);
            EXPECT_EQ(actual, expected) << "parameter " << id << " did not end at its last value " << last[id];
        }
    });
}

} // namespace
} // namespace validation
