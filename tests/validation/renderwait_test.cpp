// A render that finds the unit's lock held by a host call waits for it, and then plays its block
// as an undisturbed twin does: it never drops or silences the block.
//
// No timing decides anything here. A host thread sets a property (to the value it has, so that
// nothing changes) and its listener, which the unit calls under its lock, keeps the lock until the
// audio thread has either returned from render or is seen asleep in the kernel waiting for a lock;
// the audio thread calls render only once the listener holds the lock. A render that does not wait
// returns while the lock is held, however the threads are scheduled.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/support/threadstate.h"
#include "tests/validation/validation.h"

namespace validation {
namespace {

using testsupport::stateOf;
using testsupport::ThreadState;

// Shared by the audio thread and the host thread whose listener holds the lock.
struct Hold {
    std::atomic<pid_t> audioThread{0};
    std::atomic<bool> held{false};
    std::atomic<bool> renderReturned{false};
    // Written by the listener, read after the host thread is joined.
    bool sawRenderWaiting = false;
    bool renderReturnedWhileHeld = false;
    bool unreadable = false;
};

void holdingListener(void* userData, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {
    auto& hold = *static_cast<Hold*>(userData);
    hold.held = true;
    for (;;) {
        // Read before the flag: once render has returned, the audio thread may wait elsewhere.
        const ThreadState state = stateOf(hold.audioThread.load());
        if (hold.renderReturned.load()) {
            hold.renderReturnedWhileHeld = true;
            return;
        }
        if (state == ThreadState::waitingOnFutex) {
            hold.sawRenderWaiting = true;
            return;
        }
        if (state == ThreadState::unreadable) {
            hold.unreadable = true;
            return;
        }
        std::this_thread::yield();
    }
}

// A host call that holds the unit's lock while its listeners run, setting what is already set.
struct HoldingCall {
    const char* name;
    AudioUnitPropertyID id;
    AudioUnitScope scope;
};

const HoldingCall kHoldingCalls[] = {
    {"sample rate", kAudioUnitProperty_SampleRate, kAudioUnitScope_Global},
    {"input format", kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input},
    {"output format", kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output},
    {"frame limit", kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global},
    {"bypass", kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global},
};

// Sets property `call` of `unit` to the value it reads back.
OSStatus setToItself(host::AudioUnitInstance& unit, const HoldingCall& call) {
    switch (call.id) {
    case kAudioUnitProperty_SampleRate: {
        Float64 rate = 0;
        if (OSStatus status = unit.get(call.id, call.scope, 0, rate)) return status;
        return unit.set(call.id, call.scope, 0, rate);
    }
    case kAudioUnitProperty_StreamFormat: {
        AudioStreamBasicDescription format{};
        if (OSStatus status = unit.get(call.id, call.scope, 0, format)) return status;
        return unit.set(call.id, call.scope, 0, format);
    }
    default: {
        UInt32 value = 0;
        if (OSStatus status = unit.get(call.id, call.scope, 0, value)) return status;
        return unit.set(call.id, call.scope, 0, value);
    }
    }
}

// Renders frames [at, at + block) of `input` into `out` while a host thread, setting `call`, holds
// the unit's lock; checks that render waited for it.
void renderWhileHeld(Instance& unit, const HoldingCall& call, const Signal& input, Signal& out, size_t at,
                     UInt32 block) {
    Hold hold;
    hold.audioThread = pid_t(::gettid());
    ASSERT_EQ(unit->addPropertyListener(call.id, holdingListener, &hold), 0);
    OSStatus hostStatus = -1;
    std::thread host([&] { hostStatus = setToItself(unit.unit(), call); });
    while (!hold.held.load()) std::this_thread::yield();
    const OSStatus status = unit.renderBlock(input, out, at, block);
    hold.renderReturned = true;
    host.join();
    unit->removePropertyListener(call.id, holdingListener);
    ASSERT_FALSE(hold.unreadable) << "/proc/self/task/*/syscall cannot be read";
    EXPECT_EQ(hostStatus, 0);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(hold.renderReturnedWhileHeld) << "render returned while a host call held the lock";
    EXPECT_TRUE(hold.sawRenderWaiting);
}

bool isSilent(const Signal& signal, size_t at, size_t frames) {
    for (const auto& channel : signal)
        for (size_t i = at; i < at + frames; ++i)
            if (channel[i] != 0.0f) return false;
    return true;
}

TEST(HostCalls, RenderWaitsForAHostCallHoldingTheLockAndPlaysItsBlock) {
    runRounds([](Rng& rng) {
        const int channels = 2;
        const UInt32 block = rng.pick(std::vector<UInt32>{64, 512, 1024});
        const size_t blocks = 44100 / block; // a second
        const Signal input = noise(rng, channels, block * blocks, 0.4f);
        for (const HoldingCall& call : kHoldingCalls) {
            SCOPED_TRACE(std::string("a host setting the ") + call.name + ", blocks of " + std::to_string(block));
            Instance unit, twin;
            const auto presets = unit.factoryPresets();
            const AUPreset preset{presets[size_t(rng.below(int(presets.size())))].number, nullptr};
            for (Instance* i : {&unit, &twin}) {
                ASSERT_EQ((*i)->set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, preset), 0);
                ASSERT_EQ(i->setFormat(channels, 44100), 0);
                ASSERT_EQ((*i)->initialize(), 0);
            }
            // The lock is held across the twin's first block that sounds (a silenced block must
            // differ from it), and two more blocks follow.
            Signal out = makeSignal(channels, block * blocks), expected = out;
            size_t held = blocks;
            for (size_t b = 0; b < blocks && b < held + 3; ++b) {
                const size_t at = b * block;
                ASSERT_EQ(twin.renderBlock(input, expected, at, block), 0) << "block " << b;
                if (held == blocks && !isSilent(expected, at, block)) {
                    held = b;
                    ASSERT_NO_FATAL_FAILURE(renderWhileHeld(unit, call, input, out, at, block));
                } else {
                    ASSERT_EQ(unit.renderBlock(input, out, at, block), 0) << "block " << b;
                }
                for (size_t c = 0; c < out.size(); ++c)
                    ASSERT_TRUE(std::equal(out[c].begin() + long(at), out[c].begin() + long(at + block),
                                           expected[c].begin() + long(at)))
                        << "block " << b << " of channel " << c << " differs from the undisturbed twin's";
            }
            EXPECT_LT(held, blocks) << "the twin stayed silent for a second";
        }
    });
}

} // namespace
} // namespace validation
