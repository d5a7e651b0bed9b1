// Host calls while rendering, as a DAW makes them: four host threads, each at a display's 60 Hz,
// read every parameter's text, read every parameter's value, save the state, and restore it,
// while the audio thread renders. No block may be dropped or silenced: the output equals, sample
// for sample, that of an undisturbed twin rendered in step on the same thread.
//
// The audio thread's wait for the unit's lock is measured from the outside: from the end of the
// pre-render notification to the input pull, which the unit makes under its lock right after
// taking it. The longest wait is printed (the target is below 100 microseconds in a release
// build); a test never fails on time.
//
// Also in the tsan tree: nothing in these calls may race with rendering.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "tests/validation/validation.h"

namespace validation {
namespace {

using Clock = std::chrono::steady_clock;

// The input of block b, the same for any instance that asks.
void fillBlock(Signal& block, uint64_t seed, size_t b) {
    Rng rng(seed ^ (b * 0x9E3779B97F4A7C15ull));
    for (auto& channel : block)
        for (float& x : channel) x = 0.4f * rng.sample();
}

// Renders one host block at a time from `input` and times the wait between the pre-render
// notification and the input pull.
class TimedHost {
public:
    explicit TimedHost(Instance& unit) : unit_(unit) {
        AURenderCallbackStruct feed{pull, this};
        EXPECT_EQ(unit_->set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, feed), 0);
        EXPECT_EQ(unit_->addRenderNotify(notified, this), 0);
    }
    ~TimedHost() { unit_->removeRenderNotify(notified, this); }

    OSStatus render(const Signal& input, Signal& output) {
        input_ = &input;
        const UInt32 frames = UInt32(output[0].size());
        struct {
            UInt32 count;
            AudioBuffer buffers[2];
        } list{UInt32(output.size()), {}};
        for (UInt32 c = 0; c < list.count; ++c) list.buffers[c] = {1, frames * 4, output[c].data()};
        AudioTimeStamp ts{};
        ts.mSampleTime = sampleTime_;
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        AudioUnitRenderActionFlags flags = 0;
        const OSStatus status = unit_->render(&flags, &ts, 0, frames, reinterpret_cast<AudioBufferList*>(&list));
        sampleTime_ += frames;
        return status;
    }

    double longestWaitSeconds() const { return longest_; }
    double meanWaitSeconds() const { return pulls_ ? total_ / pulls_ : 0.0; }

private:
    static OSStatus notified(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*, UInt32, UInt32,
                             AudioBufferList*) {
        if (*flags & kAudioUnitRenderAction_PreRender) static_cast<TimedHost*>(refCon)->notifiedAt_ = Clock::now();
        return 0;
    }

    static OSStatus pull(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                         AudioBufferList* list) {
        auto* self = static_cast<TimedHost*>(refCon);
        const double wait = std::chrono::duration<double>(Clock::now() - self->notifiedAt_).count();
        self->longest_ = std::max(self->longest_, wait);
        self->total_ += wait;
        ++self->pulls_;
        for (UInt32 c = 0; c < list->mNumberBuffers; ++c)
            std::memcpy(list->mBuffers[c].mData, (*self->input_)[c].data(), frames * 4);
        return 0;
    }

    Instance& unit_;
    const Signal* input_ = nullptr;
    double sampleTime_ = 0.0;
    Clock::time_point notifiedAt_{};
    double longest_ = 0.0, total_ = 0.0;
    int pulls_ = 0;
};

// Runs `call` at 60 Hz until `stop`, counting its rounds.
std::thread atSixtyHertz(std::atomic<bool>& stop, std::atomic<int>& rounds, std::function<void()> call) {
    return std::thread([&stop, &rounds, call = std::move(call)] {
        auto next = Clock::now();
        while (!stop.load()) {
            call();
            rounds.fetch_add(1);
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    });
}

TEST(HostCalls, FourHostThreadsAtSixtyHertzNeitherDropNorChangeABlock) {
    runRounds([](Rng& rng) {
        const int channels = 2;
        const UInt32 block = rng.pick(std::vector<UInt32>{128, 512, 1024});
        const uint64_t signalSeed = rng.next();
        Instance unit, twin;
        // The same settings on both, through the same saved state (restoring is then a no-op).
        const auto presets = unit.factoryPresets();
        AUPreset preset{presets[size_t(rng.below(int(presets.size())))].number, nullptr};
        ASSERT_EQ(unit->set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, preset), 0);
        const CFHolder state = unit.saveState();
        ASSERT_NE(state, nullptr);
        for (Instance* i : {&unit, &twin}) {
            ASSERT_EQ(i->restoreState(state), 0);
            ASSERT_EQ(i->setFormat(channels, 44100), 0);
            ASSERT_EQ((*i)->initialize(), 0);
        }
        SCOPED_TRACE("preset " + std::to_string(preset.presetNumber) + ", blocks of " + std::to_string(block));
        TimedHost disturbed(unit), quiet(twin);
        const int n = unit.numParameters();

        std::atomic<bool> stop{false};
        std::atomic<int> texts{0}, values{0}, saves{0}, restores{0};
        std::atomic<int> failures{0};
        std::vector<std::thread> hosts;
        hosts.push_back(atSixtyHertz(stop, texts, [&] {
            for (UInt32 id = 0; id < UInt32(n); ++id) {
                std::string text;
                if (unit.textOfValue(id, nullptr, text) != 0 || text.empty()) failures.fetch_add(1);
            }
        }));
        hosts.push_back(atSixtyHertz(stop, values, [&] {
            for (UInt32 id = 0; id < UInt32(n); ++id) {
                float value = -1.0f;
                if (unit->getParameter(id, &value) != 0 || !(value >= 0.0f && value <= 1.0f)) failures.fetch_add(1);
            }
        }));
        hosts.push_back(atSixtyHertz(stop, saves, [&] {
            CFTypeRef saved = nullptr;
            if (unit->get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, saved) != 0) failures.fetch_add(1);
            CFHolder owned(saved);
        }));
        hosts.push_back(atSixtyHertz(stop, restores, [&] {
            CFTypeRef restored = state.get();
            if (unit->set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, restored) != 0) failures.fetch_add(1);
        }));

        // The audio thread: both instances in step, until every host thread has made its rounds.
        const int roundsWanted = isLongRun() ? 300 : 20;
        const size_t blocksWanted = size_t(isLongRun() ? 2000 : 60);
        // Only the host threads' rounds have a deadline, against a hang: the blocks are counted
        // work, which a loaded machine (or a sanitizer) makes slower but never endless.
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        Signal input = makeSignal(channels, block), out = makeSignal(channels, block), expected = input;
        size_t b = 0, silent = 0;
        for (;; ++b) {
            const bool hostsDone = texts.load() >= roundsWanted && values.load() >= roundsWanted &&
                                   saves.load() >= roundsWanted && restores.load() >= roundsWanted;
            if (hostsDone && b >= blocksWanted) break;
            if (!hostsDone && Clock::now() > deadline) {
                ADD_FAILURE() << "the host threads made only " << texts.load() << ", " << values.load() << ", "
                              << saves.load() << " and " << restores.load() << " rounds in two minutes";
                break;
            }
            fillBlock(input, signalSeed, b);
            ASSERT_EQ(disturbed.render(input, out), 0) << "block " << b;
            ASSERT_EQ(quiet.render(input, expected), 0) << "block " << b;
            if (out != expected) {
                ADD_FAILURE() << "block " << b << " differs from the undisturbed twin's";
                break;
            }
            if (b * block > 2048 && peakOf(out) == 0.0f) ++silent;
        }
        stop = true;
        for (std::thread& t : hosts) t.join();
        EXPECT_EQ(failures.load(), 0) << "host calls that failed";
        EXPECT_EQ(silent, 0u) << "silent blocks of " << b;
        std::printf("host calls while rendering %zu blocks of %u frames: %d text, %d value, %d save and %d restore "
                    "rounds; the audio thread waited for the unit's lock %.1f us at most, %.2f us on average\n",
                    b, unsigned(block), texts.load(), values.load(), saves.load(), restores.load(),
                    disturbed.longestWaitSeconds() * 1e6, disturbed.meanWaitSeconds() * 1e6);
        ::testing::Test::RecordProperty("longestLockWaitMicroseconds", int(disturbed.longestWaitSeconds() * 1e6));
    });
}

} // namespace
} // namespace validation
