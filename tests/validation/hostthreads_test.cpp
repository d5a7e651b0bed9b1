// Host threads never wait for the audio thread: a thousand format, bypass, frame-limit and reset
// changes while nothing renders all return at once, and the next render applies the newest
// settings.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "tests/validation/validation.h"

namespace validation {
namespace {

struct Settings {
    double rate = 44100;
    bool bypassed = false;
    UInt32 maxFrames = 1024;
};

// The changes a host makes from its own thread; answers the settings they leave and the longest
// single call in seconds.
std::pair<Settings, double> changeThousandTimes(Instance& unit, Rng& rng, int channels) {
    Settings now;
    double longest = 0.0;
    for (int i = 0; i < 1000; ++i) {
        const auto before = std::chrono::steady_clock::now();
        OSStatus status = 0;
        switch (rng.below(4)) {
        case 0:
            now.rate = rng.pick(kSampleRates);
            status = unit.setFormat(channels, now.rate);
            break;
        case 1:
            now.bypassed = rng.chance(0.5);
            status = unit->set(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, UInt32(now.bypassed));
            break;
        case 2:
            now.maxFrames = rng.pick(std::vector<UInt32>{512, 777, 1024, 4096});
            status = unit.setMaxFrames(now.maxFrames);
            break;
        default:
            status = unit->reset();
            break;
        }
        longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
        if (status != 0) {
            ADD_FAILURE() << "change " << i << " answered " << status;
            break;
        }
    }
    return {now, longest};
}

TEST(HostThreads, AThousandChangesWithoutRenderingReturnAtOnceAndTheNewestApply) {
    runRounds([](Rng& rng) {
        const int channels = rng.below(2) + 1;
        Instance unit(rng.chance(0.5) ? host::EntryPath::audioComponent : host::EntryPath::componentManager);
        ASSERT_EQ(unit.setFormat(channels, 44100), 0);
        ASSERT_EQ(unit->initialize(), 0);
        unit.process(noise(rng, channels, 4096), 512); // the audio side is running, then stops

        // A call that waited for the audio thread would wait for ever: give up after a minute.
        auto changes = std::async(std::launch::async, [&] { return changeThousandTimes(unit, rng, channels); });
        if (changes.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            std::fprintf(stderr, "host calls still waiting after a minute: they wait for the audio thread\n");
            std::abort();
        }
        const auto [settings, longest] = changes.get();
        // How long a call took depends on the machine's load: reported, never judged. A call that
        // waited for the audio thread is caught above.
        ::testing::Test::RecordProperty("longestHostCallMicroseconds", int(longest * 1e6));
        SCOPED_TRACE("newest: " + std::to_string(int(settings.rate)) + " Hz, bypass " +
                     std::to_string(settings.bypassed) + ", maximum " + std::to_string(settings.maxFrames));

        // The newest frame limit: one frame more is refused, the limit itself renders.
        Signal over = makeSignal(channels, settings.maxFrames + 1);
        EXPECT_EQ(unit.renderBlock(over, over, 0, settings.maxFrames + 1), kAudioUnitErr_TooManyFramesToProcess);
        const Signal in = noise(rng, channels, settings.maxFrames);
        Signal out = makeSignal(channels, settings.maxFrames);
        ASSERT_EQ(unit.renderBlock(in, out, 0, settings.maxFrames), 0);
        // The newest bypass: the input comes out untouched, or processed.
        EXPECT_EQ(out == in, settings.bypassed);
        // The newest rate: the engine runs at it, its dry path lagging by that rate's latency.
        ASSERT_EQ(unit->set(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, UInt32(0)), 0);
        EXPECT_EQ(unit.measureDryDelay(), unit.latencySamples());
        EXPECT_EQ(unit.latencySamples(), std::lround(unit.latencySeconds() * settings.rate));
    });
}

} // namespace
} // namespace validation
