// Thread safety: the editor sets parameters with begin/value/end gestures on its thread while the
// audio thread renders 32-frame blocks with host automation of the same parameters, and a third
// thread saves and restores the state meanwhile. Nothing races (this test also runs under
// ThreadSanitizer), the output stays clean, the host hears every gesture whole, and the state
// still round-trips afterwards.
//
// The editor lives inside the plug-in: it reaches the client's parameters through the adapter
// pointer the library hands its own view factory, and drives them as its widgets do.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "mivra/au/client.h"
#include "mivra/client/params.h"
#include "platform/standin/audiotoolbox.h"
#include "tests/validation/validation.h"

namespace validation {
namespace {

// What the host hears of the editor through AudioToolbox, per kind of event.
struct HeardEvents {
    AudioUnit unit;
    std::atomic<int> begins{0}, values{0}, ends{0};

    static void listen(void* refCon, void*, const AudioUnitEvent* event) {
        auto* self = static_cast<HeardEvents*>(refCon);
        if (event->mArgument.mParameter.mAudioUnit != self->unit) return;
        switch (event->mEventType) {
        case kAudioUnitEvent_BeginParameterChangeGesture:
            self->begins.fetch_add(1);
            break;
        case kAudioUnitEvent_ParameterValueChange:
            self->values.fetch_add(1);
            break;
        case kAudioUnitEvent_EndParameterChangeGesture:
            self->ends.fetch_add(1);
            break;
        default:
            break;
        }
    }
};

// One widget gesture: a drag over a knob, or a click on a switch or a list.
class Editor {
public:
    explicit Editor(Instance& unit) : client_(clientOf(unit)) {
        for (int id = 0; id < client_.numParams(); ++id) {
            UInt32 size = 0;
            listsValues_.push_back(unit->getPropertyInfo(kAudioUnitProperty_ParameterValueStrings,
                                                         kAudioUnitScope_Global, UInt32(id), &size, nullptr) == 0);
        }
    }

    // Answers the values written.
    int gesture(int id, Rng& rng) {
        mivra::Parameter* p = client_.param(id);
        const int steps = 1 + rng.below(6);
        p->beginParamEdit();
        for (int i = 0; i < steps; ++i) {
            const double value = rng.uniform();
            if (!p->isDiscrete())
                static_cast<mivra::FloatParameter*>(p)->setFromGUINormalized(value);
            else if (listsValues_[size_t(id)])
                static_cast<mivra::IntegerParameter*>(p)->setFromGUINormalized(value);
            else
                static_cast<mivra::BoolParameter*>(p)->assignFromGUI(value >= 0.5);
        }
        p->endParamEdit();
        return steps;
    }

private:
    static mivra::Client& clientOf(Instance& unit) {
        mivra::AUClient* adapter = nullptr;
        EXPECT_EQ(unit->get(mivra::kAdapterPointerProperty, kAudioUnitScope_Global, 0, adapter), 0);
        return adapter->client();
    }

    mivra::Client& client_;
    std::vector<bool> listsValues_;
};

TEST(ThreadSafety, EditorGesturesHostAutomationAndStateSavingTogether) {
    runRounds([](Rng& rng) {
        const int channels = rng.below(2) + 1;
        Instance unit;
        ASSERT_EQ(unit.setFormat(channels, 44100), 0);
        ASSERT_EQ(unit->initialize(), 0);
        const int n = unit.numParameters();
        // The contested parameters: a handful that all three threads touch.
        std::vector<int> contested;
        for (int i = 0; i < 6; ++i) contested.push_back(rng.below(n));
        HeardEvents heard;
        heard.unit = unit->unit();
        StandinAUEventListenerAdd(HeardEvents::listen, &heard);
        Editor editor(unit);

        const uint64_t editorSeed = rng.next(), stateSeed = rng.next();
        std::atomic<bool> done{false};
        std::atomic<int> gestures{0}, writes{0}, stateRounds{0};
        int processed = 0;
        std::thread editorThread([&] {
            Rng r(editorSeed);
            while (!done.load()) {
                writes.fetch_add(editor.gesture(r.pick(contested), r));
                gestures.fetch_add(1);
            }
        });
        std::thread stateThread([&] {
            Rng r(stateSeed);
            CFHolder kept = unit.saveState();
            while (!done.load()) {
                CFHolder saved = unit.saveState();
                EXPECT_NE(saved, nullptr);
                EXPECT_EQ(unit.restoreState(r.chance(0.5) ? kept : saved), 0);
                if (r.chance(0.1)) kept = std::move(saved);
                stateRounds.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(r.below(2000))); // a host is busy, not frantic
            }
        });

        // The audio thread: host automation of the same parameters before every block, until the
        // signal is through, the other two threads have had their turns and enough blocks were
        // processed among them. A block rendered while a host call holds the unit's lock comes out
        // silent, so how many do is up to the scheduler: the deadline only stops a run that never
        // gets a block through.
        const UInt32 block = 32;
        const size_t blocks = size_t((isLongRun() ? 2.0 : 0.4) * 44100 / block);
        const int enoughProcessed = 50;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const Signal in = noise(rng, channels, blocks * block);
        Signal out = makeSignal(channels, in[0].size());
        for (size_t b = 0;; ++b) {
            if (b >= blocks && gestures.load() >= 20 && stateRounds.load() >= 20 && processed >= enoughProcessed)
                break;
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "only " << processed << " blocks processed in a minute while the other threads worked";
                break;
            }
            for (int i = rng.below(11); i > 0; --i) {
                const UInt32 id = UInt32(rng.pick(contested));
                if (rng.chance(0.5)) {
                    unit.setParameter(id, float(rng.uniform()));
                } else {
                    AudioUnitParameterEvent e{};
                    e.parameter = id;
                    e.eventType = kParameterEvent_Immediate;
                    e.eventValues.immediate.value = float(rng.uniform());
                    EXPECT_EQ(unit->scheduleParameters(&e, 1), 0);
                }
            }
            const size_t at = (b % blocks) * block;
            const OSStatus status = unit.renderBlock(in, out, at, block);
            if (status != 0) {
                ADD_FAILURE() << "block " << b << " answered " << status;
                break;
            }
            const ::testing::AssertionResult clean = isClean(out, at, block);
            if (!clean) {
                ADD_FAILURE() << "block " << b << ": " << clean.message();
                break;
            }
            if (std::any_of(out.begin(), out.end(), [&](const auto& c) { return c[at] != 0.0f || c[at + block - 1] != 0.0f; }))
                ++processed;
        }
        done = true;
        editorThread.join();
        stateThread.join();
        StandinAUEventListenerRemove(HeardEvents::listen, &heard);

        EXPECT_EQ(heard.begins.load(), gestures.load()) << "every gesture began for the host";
        EXPECT_EQ(heard.ends.load(), gestures.load()) << "every gesture ended for the host";
        EXPECT_EQ(heard.values.load(), writes.load()) << "every value of a gesture reached the host";
        for (UInt32 id = 0; id < UInt32(n); ++id) {
            const float value = unit.parameter(id);
            EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << "parameter " << id << ": " << value;
        }
        // The state still round-trips, byte for byte.
        CFHolder state = unit.saveState();
        ASSERT_EQ(unit.restoreState(state), 0);
        EXPECT_EQ(chunkOf(unit.saveState()), chunkOf(state));
    });
}

} // namespace
} // namespace validation
