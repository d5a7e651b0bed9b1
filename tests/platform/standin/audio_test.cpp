// The Component Manager storage, the AudioUnit routing and the AudioToolbox event record.

#include "platform/standin/audiotoolbox.h"
#include "platform/standin/audiounit.h"
#include "platform/standin/coreservices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Storage is keyed by the instance record's address. Storing null removes the entry, which is why
// the count returns to its starting value; it is compared with that value, not with zero.
TEST(ComponentStorage, KeepsOnePointerPerInstanceUntilNullIsStored) {
    ComponentInstanceRecord a{}, b{};
    long before = StandinComponentStorageCount();
    int storageA = 0, storageB = 0;
    EXPECT_EQ(GetComponentInstanceStorage(&a), nullptr);
    SetComponentInstanceStorage(&a, reinterpret_cast<Handle>(&storageA));
    SetComponentInstanceStorage(&b, reinterpret_cast<Handle>(&storageB));
    EXPECT_EQ(GetComponentInstanceStorage(&a), reinterpret_cast<Handle>(&storageA));
    EXPECT_EQ(GetComponentInstanceStorage(&b), reinterpret_cast<Handle>(&storageB));
    EXPECT_EQ(StandinComponentStorageCount(), before + 2);
    SetComponentInstanceStorage(&a, nullptr);
    SetComponentInstanceStorage(&b, nullptr);
    EXPECT_EQ(GetComponentInstanceStorage(&a), nullptr);
    EXPECT_EQ(StandinComponentStorageCount(), before);
    // With every argument null, GetComponentInfo returns invalidComponentID.
    EXPECT_EQ(GetComponentInfo(nullptr, nullptr, nullptr, nullptr, nullptr), invalidComponentID);
}

// A source unit that answers its stream format and renders a ramp into the host's buffers.
struct Source {
    int renders = 0;
    // Answers only the output-scope stream format, as 48 kHz with two channels, and refuses every
    // other property or scope with kAudioUnitErr_InvalidProperty.
    static OSStatus getProperty(void* context, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement,
                                void* data, UInt32* size) {
        if (id != kAudioUnitProperty_StreamFormat || scope != kAudioUnitScope_Output)
            return kAudioUnitErr_InvalidProperty;
        AudioStreamBasicDescription format{};
        format.mSampleRate = 48000;
        format.mChannelsPerFrame = 2;
        *static_cast<AudioStreamBasicDescription*>(data) = format;
        *size = sizeof format;
        return 0;
    }
    // Each sample is the timestamp's sample time plus the frame index, plus 1000 for each buffer
    // index. With mSampleTime 10, buffer 0 frame 3 holds 13 and buffer 1 frame 0 holds 1010.
    static OSStatus render(void* context, AudioUnitRenderActionFlags*, const AudioTimeStamp* ts, UInt32 bus,
                           UInt32 frames, AudioBufferList* list) {
        ++static_cast<Source*>(context)->renders;
        for (UInt32 b = 0; b < list->mNumberBuffers; ++b) {
            auto* samples = static_cast<float*>(list->mBuffers[b].mData);
            for (UInt32 i = 0; i < frames; ++i) samples[i] = float(ts->mSampleTime + i + 1000 * b);
        }
        return 0;
    }
};

TEST(AudioUnitRouting, CallsReachTheRegisteredUnitAndUnknownUnitsAreRefused) {
    ComponentInstanceRecord unit{}, other{};
    Source source;
    // AudioUnitGetProperty and AudioUnitRender forward calls on this unit's address to these
    // callbacks, passing &source as context.
    StandinAudioUnitRoute route{&source, Source::getProperty, Source::render};
    StandinAudioUnitRegister(&unit, &route);

    AudioStreamBasicDescription format{};
    UInt32 size = sizeof format;
    EXPECT_EQ(AudioUnitGetProperty(&unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &format, &size), 0);
    EXPECT_EQ(format.mSampleRate, 48000);
    EXPECT_EQ(AudioUnitGetProperty(&unit, kAudioUnitProperty_Latency, 0, 0, &format, &size),
              kAudioUnitErr_InvalidProperty);
    // A null size pointer gives kAudio_ParamError even though scope 2 would make the route answer
    // InvalidProperty, so the size check comes before the route is called.
    EXPECT_EQ(AudioUnitGetProperty(&unit, kAudioUnitProperty_StreamFormat, 2, 0, &format, nullptr), kAudio_ParamError);

    float left[4], right[4];
    // Laid out as an AudioBufferList with two buffers: the count, then two one-channel
    // AudioBuffers of 16 bytes (four floats) each.
    struct { UInt32 count; AudioBuffer buffers[2]; } list{2, {{1, sizeof left, left}, {1, sizeof right, right}}};
    AudioTimeStamp ts{};
    ts.mSampleTime = 10;
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRenderActionFlags flags = 0;
    EXPECT_EQ(AudioUnitRender(&unit, &flags, &ts, 0, 4, reinterpret_cast<AudioBufferList*>(&list)), 0);
    EXPECT_EQ(source.renders, 1);
    EXPECT_EQ(left[3], 13);
    EXPECT_EQ(right[0], 1010);

    // other was never registered, so its render call is refused.
    EXPECT_EQ(AudioUnitRender(&other, &flags, &ts, 0, 4, reinterpret_cast<AudioBufferList*>(&list)),
              badComponentInstance);
    // Registering the same unit again replaces its route; without a render callback,
    // AudioUnitRender returns some nonzero status.
    StandinAudioUnitRoute propertiesOnly{&source, Source::getProperty, nullptr};
    StandinAudioUnitRegister(&unit, &propertiesOnly);
    EXPECT_NE(AudioUnitRender(&unit, &flags, &ts, 0, 4, reinterpret_cast<AudioBufferList*>(&list)), 0);
    StandinAudioUnitUnregister(&unit);
    // After unregistering, even an otherwise refused scope answers badComponentInstance, so the
    // instance lookup comes before any property check.
    EXPECT_EQ(AudioUnitGetProperty(&unit, kAudioUnitProperty_StreamFormat, 2, 0, &format, &size), badComponentInstance);
}

// Copies each event it hears, so that the order of delivery can be compared with the record.
struct Heard {
    std::vector<AudioUnitEvent> events;
    static void proc(void* refCon, void*, const AudioUnitEvent* event) {
        static_cast<Heard*>(refCon)->events.push_back(*event);
    }
};

AudioUnitEvent parameterEvent(AudioUnitEventType type, AudioUnitParameterID parameter) {
    AudioUnitEvent event{};
    event.mEventType = type;
    event.mArgument.mParameter.mParameterID = parameter;
    return event;
}

TEST(AudioToolboxEvents, NotifiedEventsReachListenersAndAreRecordedInOrder) {
    // The event record is shared by the whole process, so the test empties it first.
    StandinAUEventsClear();
    Heard heard;
    StandinAUEventListenerAdd(Heard::proc, &heard);
    const AudioUnitEventType types[] = {kAudioUnitEvent_BeginParameterChangeGesture, kAudioUnitEvent_ParameterValueChange,
                                        kAudioUnitEvent_EndParameterChangeGesture};
    for (AudioUnitEventType type : types) {
        AudioUnitEvent event = parameterEvent(type, 5);
        EXPECT_EQ(AUEventListenerNotify(nullptr, nullptr, &event), 0);
    }
    StandinAUEventListenerRemove(Heard::proc, &heard);
    AudioUnitEvent late = parameterEvent(kAudioUnitEvent_ParameterValueChange, 6);
    // Notified after the listener was removed: the listener does not hear it, but the record still
    // keeps it, so the record ends with four events and the listener with three.
    AUEventListenerNotify(nullptr, nullptr, &late);
    // A null event is refused and is not recorded.
    EXPECT_EQ(AUEventListenerNotify(nullptr, nullptr, nullptr), kAudio_ParamError);

    ASSERT_EQ(heard.events.size(), 3u);
    ASSERT_EQ(StandinAUEventCount(), 4u);
    for (UInt32 i = 0; i < 3; ++i) {
        AudioUnitEvent recorded;
        ASSERT_TRUE(StandinAUEventGet(i, &recorded));
        EXPECT_EQ(recorded.mEventType, types[i]);
        EXPECT_EQ(heard.events[i].mEventType, types[i]);
        EXPECT_EQ(recorded.mArgument.mParameter.mParameterID, 5u);
    }
    AudioUnitEvent unused;
    // The record holds indices 0 to 3, so index 4 is out of range and StandinAUEventGet returns
    // false.
    EXPECT_FALSE(StandinAUEventGet(4, &unused));
    StandinAUEventsClear();
    EXPECT_EQ(StandinAUEventCount(), 0u);
}

TEST(AudioToolboxEvents, TheRecordKeepsTheLatestEvents) {
    StandinAUEventsClear();
    // 5000 events go into a record that keeps 4096, so the oldest 904 are dropped and index 0
    // holds parameter 904.
    for (UInt32 i = 0; i < 5000; ++i) {
        AudioUnitEvent event = parameterEvent(kAudioUnitEvent_ParameterValueChange, i);
        AUEventListenerNotify(nullptr, nullptr, &event);
    }
    ASSERT_EQ(StandinAUEventCount(), 4096u);
    AudioUnitEvent oldest;
    ASSERT_TRUE(StandinAUEventGet(0, &oldest));
    EXPECT_EQ(oldest.mArgument.mParameter.mParameterID, 5000u - 4096u);
    // Empties the full record so that it does not carry over into other tests.
    StandinAUEventsClear();
}

} // namespace
