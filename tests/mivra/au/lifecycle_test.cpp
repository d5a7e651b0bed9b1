// Opening and closing instances, the Component Manager's selectors, listeners, gestures, and
// the settings that travel to the audio thread.

#include "aufixture.h"
#include "mivra/au/audiocomponentdispatch.h"
#include "mivra/core/sharedlib.h"
#include "platform/standin/audiotoolbox.h"
#include "platform/standin/corefoundation.h"
#include "platform/standin/coreservices.h"

namespace mivra::testutil {
namespace {

using host::EntryPath;

// Renders one block of `frames` silent frames on bus 0; returns the status.
OSStatus renderSilence(host::AudioUnitInstance& unit, int channels, UInt32 frames, double time = 0) {
    // Installs the silent input each call, ignoring the status, so bus 0 always has something to
    // pull.
    unit.set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, silentInput());
    std::vector<std::vector<float>> out;
    return renderBus(unit, 0, channels, frames, time, out);
}

TEST_F(AUTest, TheFactoryMakesIndependentInstancesAndLoadsTheFrameworksOnce) {
    auto a = openInstance();
    int opened = SharedLibLoader::librariesOpened();
    auto b = openInstance();
    auto c = openInstance(EntryPath::componentManager);
    // Later instances on either entry path load no further libraries.
    EXPECT_EQ(SharedLibLoader::librariesOpened(), opened);
    EXPECT_NE(&adapterOf(*a), &adapterOf(*b));
    ASSERT_EQ(a->setParameter(kGain, 0.25f), 0);
    float value = 0;
    ASSERT_EQ(b->getParameter(kGain, &value), 0);
    // The value set on the first instance does not reach the second, which still reports 0.5.
    EXPECT_EQ(value, 0.5f) << "the second instance keeps its own values";
    EXPECT_EQ(adapterOf(*a).getPluginFormat(), PluginFormat::audioUnit);
}

TEST_F(AUTest, AFreshInstanceAppliesItsInitialSettingsAtTheFirstRender) {
    auto unit = openInstance();
    ProcessingClient& client = clientOf(*unit);
    // No reset is applied when the instance opens; the first render applies the initial settings.
    EXPECT_EQ(client.hostResets.load(), 0);
    ASSERT_EQ(renderSilence(*unit, 2, 512), 0);
    EXPECT_EQ(client.hostResets.load(), 1);
    EXPECT_EQ(client.lastHostReset.sampleRate, 44100.0);
    EXPECT_EQ(client.lastHostReset.maxFrames, 1024);
    EXPECT_EQ(client.lastHostReset.numInputs, 2);
    EXPECT_EQ(client.lastHostReset.numOutputs, 2);
    // 512 frames at 44100 Hz and 1024 frames at most are processed in four slices of 128, so no
    // slice exceeds 128.
    EXPECT_EQ(client.processCalls.load(), 4) << "512 frames in slices of 128";
    EXPECT_EQ(client.largestSlice, 128);
}

TEST_F(AUTest, ComponentManagerSelectorsAnswerAsPublished) {
    auto unit = openInstance(EntryPath::componentManager);
    struct Case { long asked; OSStatus answer; };
    const Case canDo[] = {{-4, 1}, {-1, 1}, {1, 1}, {7, 1}, {8, 0}, {9, 1}, {11, 1}, {12, 0}, {13, 0}, {14, 1},
                          {18, 1}, {19, 0}, {256, 0}, {257, 0} /* no MIDI in */, {262, 0}, {0, 0}};
    for (const Case& c : canDo) {
        long words[1] = {c.asked};
        EXPECT_EQ(unit->callComponent(kComponentCanDoSelect, words, 1), c.answer) << "CanDo " << c.asked;
    }
    EXPECT_EQ(unit->callComponent(kComponentVersionSelect, nullptr, 0), 0x00020304);
    // Selectors 0 and 8 go unanswered with `badComponentSelector` on a direct call, as CanDo said.
    EXPECT_EQ(unit->callComponent(0, nullptr, 0), badComponentSelector);
    EXPECT_EQ(unit->callComponent(8, nullptr, 0), badComponentSelector);

    auto component = openInstance(EntryPath::audioComponent);
    // Through the audio-component path, unsupported selectors have no function at all rather than
    // a failing one.
    EXPECT_EQ(component->lookup(8), nullptr);
    EXPECT_EQ(component->lookup(0), nullptr);
    EXPECT_NE(component->lookup(kAudioUnitRenderSelect), nullptr);
}

TEST_F(AUTest, MIDISelectorsAreRefusedByAPluginWithoutMIDIInput) {
    for (EntryPath path : {EntryPath::audioComponent, EntryPath::componentManager}) {
        auto unit = openInstance(path);
        // Each MIDI entry is refused with InvalidProperty on both entry paths while the plug-in
        // takes no MIDI input.
        MusicDeviceNoteParams note{2, 60, 100, {}};
        NoteInstanceID id = 0;
        EXPECT_EQ(unit->midiEvent(0x90, 60, 100, 0), kAudioUnitErr_InvalidProperty);
        EXPECT_EQ(unit->startNote(&id, 0, note), kAudioUnitErr_InvalidProperty);
        EXPECT_EQ(unit->stopNote(60, 0), kAudioUnitErr_InvalidProperty);
        EXPECT_EQ(unit->sysEx(nullptr, 0), kAudioUnitErr_InvalidProperty);
    }
}

TEST_F(AUTest, NotesBecomeMIDIMessagesClampedToDataBytes) {
    processingOptions().receivesMIDI = true;
    auto unit = openInstance(EntryPath::componentManager);
    long words[1] = {kMusicDeviceStartNoteSelect};
    EXPECT_EQ(unit->callComponent(kComponentCanDoSelect, words, 1), 1);
    NoteInstanceID id = 0;
    // A note of 200.7 is clamped to 127 and a velocity of −3 to 0; the returned instance ID is the
    // clamped note.
    EXPECT_EQ(unit->startNote(&id, 7, MusicDeviceNoteParams{2, 200.7f, -3.0f, {}}), 0);
    EXPECT_EQ(id, 127u);
    EXPECT_EQ(unit->stopNote(61, 9), 0);
    // Status 0x1B0 keeps 0xB0, and data 0x107 and 0x140 keep 0x07 and 0x40.
    EXPECT_EQ(unit->midiEvent(0x1B0, 0x107, 0x140, 3), 0); // only the low bytes count
    // Queued messages reach the client only at the next render, in the order they were sent.
    ASSERT_EQ(renderSilence(*unit, 2, 64), 0);
    const auto& got = clientOf(*unit).midiFromHost;
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].status, 0x90);
    EXPECT_EQ(got[0].data1, 127);
    EXPECT_EQ(got[0].data2, 0);
    EXPECT_EQ(got[0].offset, 7);
    EXPECT_EQ(got[1].status, 0x80);
    EXPECT_EQ(got[1].data1, 61);
    EXPECT_EQ(got[2].status, 0xB0);
    EXPECT_EQ(got[2].data1, 0x07);
    EXPECT_EQ(got[2].data2, 0x40);
}

// A host that keeps talking while nothing renders must never be made to wait.
TEST_F(AUTest, HostThreadsNeverWaitForTheAudioThread) {
    processingOptions().receivesMIDI = true;
    auto unit = openInstance();
    int accepted = 0;
    // With no render to drain the queue, 300 note-ons fill it and every event past capacity is
    // refused at once.
    for (int i = 0; i < 300; ++i) accepted += unit->midiEvent(0x90, 60, 100, 0) == 0;
    EXPECT_EQ(accepted, AUClient::kMessageQueueCapacity) << "the rest is refused, not waited for";
    for (int i = 0; i < 1000; ++i) {
        // A thousand settings and resets with no render between must each return without waiting.
        ASSERT_EQ(unit->set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, UInt32(256 + i)), 0);
        ASSERT_EQ(unit->reset(), 0);
    }
    ASSERT_EQ(unit->set(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, 48000.0), 0);
    ASSERT_EQ(renderSilence(*unit, 2, 64), 0);
    ProcessingClient& client = clientOf(*unit);
    // Only the newest settings are applied at the render: one host reset, with the last frame
    // count 256 + 999 = 1255 and the 48000 Hz rate.
    EXPECT_EQ(client.hostResets.load(), 1) << "the settings coalesce: the newest win";
    EXPECT_EQ(client.lastHostReset.maxFrames, 256 + 999);
    EXPECT_EQ(client.lastHostReset.sampleRate, 48000.0);
    EXPECT_EQ(unit->midiEvent(0x90, 60, 100, 0), 0) << "the render made room";
}

TEST_F(AUTest, SettingsSurviveARenderThatReturnsEarly) {
    auto unit = openInstance();
    ASSERT_EQ(unit->set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, UInt32(512)), 0);
    ASSERT_EQ(unit->set(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, 96000.0), 0);
    // 513 frames exceed the maximum of 512, so the render fails before processing any slice.
    EXPECT_EQ(renderSilence(*unit, 2, 513), kAudioUnitErr_TooManyFramesToProcess);
    ProcessingClient& client = clientOf(*unit);
    EXPECT_EQ(client.processCalls.load(), 0);
    // The settings queued before the failed render must still reach the client at the next render.
    ASSERT_EQ(renderSilence(*unit, 2, 512, 1000), 0) << "an early return must not leave later renders failing";
    EXPECT_EQ(client.lastHostReset.maxFrames, 512);
    EXPECT_EQ(client.lastHostReset.sampleRate, 96000.0);

    AudioTimeStamp invalid{};
    BufferList out(2);
    AudioUnitRenderActionFlags flags = 0;
    // A time stamp without the sample-time flag is refused with InvalidPropertyValue.
    EXPECT_EQ(unit->render(&flags, &invalid, 0, 16, out.list()), kAudioUnitErr_InvalidPropertyValue);
    AudioTimeStamp ts = sampleTime(0);
    // The default unit has only output bus 0, so bus 1 is refused with InvalidElement.
    EXPECT_EQ(unit->render(&flags, &ts, 1, 16, out.list()), kAudioUnitErr_InvalidElement);
}

TEST_F(AUTest, ARepeatedResetWithUnchangedSettingsKeepsTheProcessingState) {
    auto unit = openInstance();
    ASSERT_EQ(renderSilence(*unit, 2, 64, 0), 0);
    ASSERT_EQ(unit->reset(), 0);
    ASSERT_EQ(renderSilence(*unit, 2, 64, 64), 0);
    // A reset with unchanged settings runs no second host reset.
    EXPECT_EQ(clientOf(*unit).hostResets.load(), 1);
    ASSERT_EQ(unit->set(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, 48000.0), 0);
    ASSERT_EQ(renderSilence(*unit, 2, 64, 128), 0);
    // A new rate changes the settings, so the next render resets again.
    EXPECT_EQ(clientOf(*unit).hostResets.load(), 2);
}

struct ListenerLog {
    std::vector<std::pair<AudioUnitPropertyID, AudioUnit>> calls;
    float rateSeen = 0;
    host::AudioUnitInstance* unit = nullptr;
    // On a sample-rate change it reads the rate back inside the callback, to show whether the new
    // rate is stored yet.
    static void proc(void* userData, AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement) {
        auto* log = static_cast<ListenerLog*>(userData);
        log->calls.push_back({id, unit});
        if (id == kAudioUnitProperty_SampleRate) {
            Float64 rate = 0;
            log->unit->get(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, rate);
            log->rateSeen = float(rate);
        }
    }
    static void other(void*, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {}
};

TEST_F(AUTest, PropertyListenersAreToldOfEverySetAndOfLatencyOnEveryRateChange) {
    auto unit = openInstance();
    ListenerLog log, second;
    log.unit = unit.get();
    ASSERT_EQ(unit->addPropertyListener(kAudioUnitProperty_SampleRate, ListenerLog::proc, &log), 0);
    // Same property and proc as the listener added before it but different user data; only the
    // first is called, so `second` stays empty.
    ASSERT_EQ(unit->addPropertyListener(kAudioUnitProperty_SampleRate, ListenerLog::proc, &second), 0);
    ASSERT_EQ(unit->addPropertyListener(kAudioUnitProperty_Latency, ListenerLog::proc, &log), 0);
    ASSERT_EQ(unit->addPropertyListener(kAudioUnitProperty_StreamFormat, ListenerLog::proc, &log), 0);
    // Removing a listener never added still returns 0.
    EXPECT_EQ(unit->removePropertyListener(kAudioUnitProperty_BypassEffect, ListenerLog::other), 0);

    ASSERT_EQ(unit->set(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, 48000.0), 0);
    ASSERT_EQ(log.calls.size(), 2u) << "one listener per (property, proc); then latency";
    EXPECT_EQ(log.calls[0].first, kAudioUnitProperty_SampleRate);
    EXPECT_EQ(log.calls[0].second, unit->unit());
    EXPECT_EQ(log.rateSeen, 44100.0f) << "called before the new rate is stored";
    EXPECT_EQ(log.calls[1].first, kAudioUnitProperty_Latency);
    EXPECT_TRUE(second.calls.empty());

    // A stream format that changes the rate changes the latency too.
    log.calls.clear();
    setFormats(*unit, 2, 2, 96000);
    // The input format changes the rate from 44100 to 96000, which adds a latency call; the output
    // format at the same rate adds none.
    ASSERT_EQ(log.calls.size(), 3u) << "input format, its rate change, output format at the same rate";
    EXPECT_EQ(log.calls[0].first, kAudioUnitProperty_StreamFormat);
    EXPECT_EQ(log.calls[1].first, kAudioUnitProperty_Latency);
    EXPECT_EQ(log.calls[2].first, kAudioUnitProperty_StreamFormat);

    // Listeners hear of sets that fail.
    log.calls.clear();
    // Scope 7 is refused with InvalidElement, yet the stream-format listener still hears of it.
    EXPECT_EQ(unit->set(kAudioUnitProperty_StreamFormat, 7, 0, AudioStreamBasicDescription{}),
              kAudioUnitErr_InvalidElement);
    EXPECT_EQ(log.calls.size(), 1u);

    ASSERT_EQ(unit->removePropertyListenerWithUserData(kAudioUnitProperty_StreamFormat, ListenerLog::proc, &log), 0);
    ASSERT_EQ(unit->removePropertyListener(kAudioUnitProperty_Latency, ListenerLog::proc), 0);
    log.calls.clear();
    ASSERT_EQ(unit->set(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, 44100.0), 0);
    // After both removals only the sample-rate listener remains, so the set gives one call.
    EXPECT_EQ(log.calls.size(), 1u);
}

// A set of the sample rate tells the Latency listeners even when the rate stays what it was: the
// host asked, and it reads the latency again on that word.
TEST_F(AUTest, SettingTheSampleRateItAlreadyHasStillTellsTheLatencyListeners) {
    auto unit = openInstance();
    ListenerLog log;
    log.unit = unit.get();
    ASSERT_EQ(unit->addPropertyListener(kAudioUnitProperty_Latency, ListenerLog::proc, &log), 0);
    Float64 rate = 0;
    ASSERT_EQ(unit->get(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, rate), 0);
    for (int i = 1; i <= 2; ++i) {
        ASSERT_EQ(unit->set(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, rate), 0);
        // Each set adds one latency call though the rate never changes.
        ASSERT_EQ(log.calls.size(), size_t(i)) << "set " << i << " of " << rate << " Hz";
        EXPECT_EQ(log.calls.back().first, kAudioUnitProperty_Latency);
        EXPECT_EQ(log.calls.back().second, unit->unit());
    }
}

TEST_F(AUTest, EditGesturesReachTheHostAsParameterEvents) {
    for (EntryPath path : {EntryPath::audioComponent, EntryPath::componentManager}) {
        auto unit = openInstance(path);
        // Cleared before each entry path so that its events are counted alone.
        StandinAUEventsClear();
        auto& gain = static_cast<LinearFloatParameter&>(*clientOf(*unit).param(kGain));
        gain.beginParamEdit();
        gain.setFromGUINormalized(0.75);
        gain.endParamEdit();
        // Begin, value change and end each become one event, in that order.
        ASSERT_EQ(StandinAUEventCount(), 3u);
        const AudioUnitEventType expected[] = {kAudioUnitEvent_BeginParameterChangeGesture,
                                               kAudioUnitEvent_ParameterValueChange,
                                               kAudioUnitEvent_EndParameterChangeGesture};
        for (UInt32 i = 0; i < 3; ++i) {
            AudioUnitEvent e;
            ASSERT_TRUE(StandinAUEventGet(i, &e));
            EXPECT_EQ(e.mEventType, expected[i]);
            EXPECT_EQ(e.mArgument.mParameter.mAudioUnit, unit->unit());
            EXPECT_EQ(e.mArgument.mParameter.mParameterID, UInt32(kGain));
            EXPECT_EQ(e.mArgument.mParameter.mScope, kAudioUnitScope_Global);
            EXPECT_EQ(e.mArgument.mParameter.mElement, 0u);
        }
        float value = 0;
        ASSERT_EQ(unit->getParameter(kGain, &value), 0);
        // The value set through the editor's normalized setter reads back as 0.75.
        EXPECT_EQ(value, 0.75f) << "the host reads the value back";
        StandinAUEventsClear();
    }
}

TEST_F(AUTest, HostParameterChangesArriveAndBadIDsAreRefused) {
    auto unit = openInstance(EntryPath::componentManager);
    ASSERT_EQ(unit->setParameter(kGain, 0.75f), 0);
    // A host value of 0.75 shows on the client's parameter as 12.0.
    EXPECT_EQ(static_cast<LinearFloatParameter&>(*clientOf(*unit).param(kGain)).value(), 12.0);
    float value = 0;
    // `kNumProcessingParams` is one past the last valid ID and is refused like any ID out of
    // range.
    EXPECT_EQ(unit->getParameter(kNumProcessingParams, &value), kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(unit->getParameter(UInt32(-1), &value), kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(unit->setParameter(99, 0.5f), kAudioUnitErr_InvalidParameter);

    AudioUnitParameterEvent events[3]{};
    events[0].parameter = kSteps;
    events[0].eventType = kParameterEvent_Immediate;
    events[0].eventValues.immediate.value = 1.0f;
    events[1].parameter = 999;
    events[1].eventType = kParameterEvent_Immediate;
    events[2].parameter = kGain;
    events[2].eventType = kParameterEvent_Immediate;
    events[2].eventValues.immediate.value = 0.0f;
    // The unknown ID 999 makes the whole call return InvalidParameter.
    EXPECT_EQ(unit->scheduleParameters(events, 3), kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(static_cast<IntegerParameter&>(*clientOf(*unit).param(kSteps)).value(), 4);
    // The gain event after the bad ID is not applied.
    EXPECT_EQ(static_cast<LinearFloatParameter&>(*clientOf(*unit).param(kGain)).value(), 12.0) << "not reached";
    events[0].eventType = kParameterEvent_Ramped;
    events[0].eventValues.immediate.value = 0.0f;
    EXPECT_EQ(unit->scheduleParameters(events, 1), 0);
    // A ramped event leaves the value as it was.
    EXPECT_EQ(static_cast<IntegerParameter&>(*clientOf(*unit).param(kSteps)).value(), 4) << "ramps are skipped";
    // An empty list with a null pointer succeeds.
    EXPECT_EQ(unit->scheduleParameters(nullptr, 0), 0);
}

TEST_F(AUTest, TheAdapterPointerIsCheckedAgainstLiveInstances) {
    auto unit = openInstance();
    AUClient* adapter = &adapterOf(*unit);
    EXPECT_TRUE(AUClient::isLive(adapter));
    // Only the adapter's own address counts; the host-side instance object and null are not live.
    EXPECT_FALSE(AUClient::isLive(unit.get()));
    EXPECT_FALSE(AUClient::isLive(nullptr));
    unit.reset();
    // After close the same address is no longer live.
    EXPECT_FALSE(AUClient::isLive(adapter));
}

TEST_F(AUTest, ClosingWithoutOpeningFreesNothingElse) {
    // The factory function with a null description; closing a component never opened must still
    // return 0.
    AudioComponentPlugInInterface* component = mivraAUComponentFactoryFunction(nullptr);
    EXPECT_EQ(component->Close(component), 0);
}

TEST_F(AUTest, ClosingReleasesEveryCoreFoundationObject) {
    CFIndex objects = StandinCFLiveObjectCount();
    CFIndex blocks = StandinCFLiveBlockCount();
    long storages = StandinComponentStorageCount();
    for (EntryPath path : {EntryPath::audioComponent, EntryPath::componentManager}) {
        auto unit = openInstance(path);
        CFArrayRef presets = nullptr;
        ASSERT_EQ(unit->get(kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, presets), 0);
        // The caller owns the presets array and the saved state and must release them; the state
        // is fed back as the new class info first.
        CFRelease(presets);
        CFTypeRef state = nullptr;
        ASSERT_EQ(unit->get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), 0);
        ASSERT_EQ(unit->set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), 0);
        CFRelease(state);
        ASSERT_EQ(renderSilence(*unit, 2, 256), 0);
    }
    // After both instances close, every count is back where it was.
    EXPECT_EQ(StandinCFLiveObjectCount(), objects);
    EXPECT_EQ(StandinCFLiveBlockCount(), blocks);
    EXPECT_EQ(StandinComponentStorageCount(), storages);
}

TEST_F(AUTest, BypassCopiesTheInputExactly) {
    struct Case { int inputs; int outputs; };
    for (Case c : {Case{2, 2}, Case{1, 1}, Case{1, 2}}) {
        SCOPED_TRACE(std::to_string(c.inputs) + " in, " + std::to_string(c.outputs) + " out");
        auto unit = openInstance();
        setFormats(*unit, c.inputs, c.outputs, 44100);
        ASSERT_EQ(unit->set(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, UInt32(1)), 0);
        // Static, because a captureless lambda cannot capture but can still read a static.
        static std::vector<float> source;
        source = testSignal(0, 256);
        AURenderCallbackStruct feed{[](void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 n,
                                       AudioBufferList* list) -> OSStatus {
                                        for (UInt32 ch = 0; ch < list->mNumberBuffers; ++ch)
                                            for (UInt32 i = 0; i < n; ++i)
                                                static_cast<float*>(list->mBuffers[ch].mData)[i] = source[i] + float(ch);
                                        return 0;
                                    },
                                    nullptr};
        ASSERT_EQ(unit->set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, feed), 0);
        // Filled with 9.0 so that any sample bypass leaves unwritten fails the check.
        std::vector<std::vector<float>> out(size_t(c.outputs), std::vector<float>(256, 9.0f));
        BufferList list(c.outputs);
        for (int ch = 0; ch < c.outputs; ++ch) list.set(ch, out[size_t(ch)].data(), 256);
        AudioTimeStamp ts = sampleTime(0);
        AudioUnitRenderActionFlags flags = 0;
        ASSERT_EQ(unit->render(&flags, &ts, 0, 256, list.list()), 0);
        for (int ch = 0; ch < c.outputs; ++ch) {
            for (size_t i = 0; i < 256; ++i) {
                // An output with no matching input, as the second output of 1 in, 2 out, must be
                // silent.
                float expected = ch < c.inputs ? source[i] + float(ch) : 0.0f;
                ASSERT_EQ(out[size_t(ch)][i], expected) << "channel " << ch << " frame " << i;
            }
        }
        // Bypass copies without calling the client.
        EXPECT_EQ(clientOf(*unit).processCalls.load(), 0);
    }
}

} // namespace
} // namespace mivra::testutil
