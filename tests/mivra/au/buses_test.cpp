// What feeds the inputs, several output buses, notifications around render, the host's
// transport, and MIDI sent to the host.

#include <cstring>

#include "aufixture.h"
#include "platform/standin/audiounit.h"
#include "platform/standin/corefoundation.h"

namespace mivra::testutil {
namespace {

// A unit of the host's own making that produces a ramp, counting its renders.
struct SourceUnit {
    ComponentInstanceRecord record{};
    // Counted before the `failWith` check, so failing pulls count too.
    int renders = 0;
    // When nonzero, render returns it at once and leaves the buffers unwritten.
    OSStatus failWith = 0;
    // Only the channel count in the reported output format; render fills whatever buffers it is
    // given.
    UInt32 channels = 2;

    SourceUnit() {
        StandinAudioUnitRoute route{this, getProperty, render};
        StandinAudioUnitRegister(&record, &route);
    }
    // Unregisters so that no later lookup of `&record` reaches a destroyed object.
    ~SourceUnit() { StandinAudioUnitUnregister(&record); }

    // Answers only the output stream format, at 48000 Hz whatever the element; every other
    // property or scope is refused with InvalidProperty.
    static OSStatus getProperty(void* context, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement, void* data,
                                UInt32* size) {
        auto* self = static_cast<SourceUnit*>(context);
        if (id != kAudioUnitProperty_StreamFormat || scope != kAudioUnitScope_Output)
            return kAudioUnitErr_InvalidProperty;
        AudioStreamBasicDescription f = floatFormat(self->channels, 48000);
        std::memcpy(data, &f, sizeof f);
        *size = sizeof f;
        return 0;
    }
    static OSStatus render(void* context, AudioUnitRenderActionFlags*, const AudioTimeStamp* ts, UInt32, UInt32 frames,
                           AudioBufferList* list) {
        auto* self = static_cast<SourceUnit*>(context);
        ++self->renders;
        if (self->failWith) return self->failWith;
        // The ramp value is the time stamp plus the frame, plus 1000 per buffer: at time 164,
        // buffer 1, frame 1 gives 164 + 1 + 1000 = 1165.
        for (UInt32 c = 0; c < list->mNumberBuffers; ++c)
            for (UInt32 i = 0; i < frames; ++i)
                static_cast<float*>(list->mBuffers[c].mData)[i] = float(ts->mSampleTime + i) + 1000.0f * float(c);
        return 0;
    }
};

TEST_F(AUTest, AConnectedSourceIsPulledOncePerTimeStamp) {
    auto unit = openInstance();
    SourceUnit source;
    AudioUnitConnection connection{&source.record, 0, 0};
    ASSERT_EQ(unit->set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, connection), 0);
    Float64 rate = 0;
    ASSERT_EQ(unit->get(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, rate), 0);
    // The unit's rate is 44100 until the connection, so 48000 can only come from the source's
    // format.
    EXPECT_EQ(rate, 48000.0) << "the source's format came along";

    std::vector<std::vector<float>> out;
    ASSERT_EQ(renderBus(*unit, 0, 2, 64, 100, out), 0);
    // Same time stamp 100 again, so the second render must be served without pulling the source a
    // second time.
    ASSERT_EQ(renderBus(*unit, 0, 2, 64, 100, out), 0);
    EXPECT_EQ(source.renders, 1) << "the same time stamp pulls once";
    ASSERT_EQ(renderBus(*unit, 0, 2, 64, 164, out), 0);
    EXPECT_EQ(source.renders, 2);
    // At time 164 channel 1 holds 1164 at frame 0 and 1165 at frame 1; the expected sample is 1165
    // plus half of 1164, scaled by a factor that steps with the process-call count modulo 7.
    const float sliceGain = 1.0f + 0.001f * float((clientOf(*unit).processCalls.load() - 1) % 7);
    EXPECT_EQ(out[1][1], sliceGain * ((1000.0f + 165.0f) + 0.5f * (1000.0f + 164.0f)));

    source.failWith = -1234;
    // The failure comes from the pull inside render, so its status must reach the caller
    // unchanged.
    EXPECT_EQ(renderBus(*unit, 0, 2, 64, 228, out), -1234) << "the source's status goes to the host";
    source.failWith = 0;
    EXPECT_EQ(renderBus(*unit, 0, 2, 64, 228, out), 0) << "and the next render works";

    // The instance's own handle as its source is refused, rather than accepted and left to recurse
    // on the next render.
    AudioUnitConnection self{unit->unit(), 0, 0};
    EXPECT_EQ(unit->set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, self),
              kAudioUnitErr_InvalidPropertyValue);
    // A null source unit removes the connection, so the source must not be pulled again.
    AudioUnitConnection none{nullptr, 0, 0};
    ASSERT_EQ(unit->set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, none), 0);
    int before = source.renders;
    ASSERT_EQ(renderBus(*unit, 0, 2, 64, 292, out), 0);
    EXPECT_EQ(source.renders, before) << "disconnected";
    // Output bus 5 of the source is refused with InvalidElement even though the source's property
    // callback ignores the element.
    AudioUnitConnection nowhere{&source.record, 0, 5};
    EXPECT_EQ(unit->set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, nowhere),
              kAudioUnitErr_InvalidElement);
}

TEST_F(AUTest, OneInstanceFeedsAnother) {
    auto upstream = openInstance();
    auto downstream = openInstance(host::EntryPath::componentManager);
    SourceUnit source;
    AudioUnitConnection feedUp{&source.record, 0, 0};
    ASSERT_EQ(upstream->set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, feedUp), 0);
    // The upstream instance's AudioUnit handle serves as a source like any other unit, reached
    // here through the other entry path.
    AudioUnitConnection chain{upstream->unit(), 0, 0};
    ASSERT_EQ(downstream->set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, chain), 0);
    std::vector<std::vector<float>> out;
    // Time 0, so channel 0 of the source ramp is x[i] = i, which the expected value below relies
    // on.
    ASSERT_EQ(renderBus(*downstream, 0, 2, 32, 0, out), 0);
    // y = x + x'/2 applied twice to the ramp x[i] = i: at i = 2, (2 + 0.5) + (1 + 0) / 2 = 3.
    EXPECT_EQ(out[0][2], 3.0f);
}

TEST_F(AUTest, SeveralOutputBusesProcessOnceAllAreRendered) {
    // One (3, 3) configuration: three channels split over two output buses, two on bus 0 and one
    // on bus 1.
    processingOptions().legalIOs = {{3, 3}};
    auto unit = openInstance();
    UInt32 buses = 0;
    ASSERT_EQ(unit->get(kAudioUnitProperty_ElementCount, kAudioUnitScope_Output, 0, buses), 0);
    ASSERT_EQ(buses, 2u);
    AudioStreamBasicDescription f{};
    ASSERT_EQ(unit->get(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 1, f), 0);
    EXPECT_EQ(f.mChannelsPerFrame, 1u);
    // Input callbacks make both input buses active at their full width (a stream format on one
    // bus alone would not fit the (3, 3) configuration).
    SourceUnit source;
    // A captureless lambda can pass as a C callback; the source goes through the refCon, so one
    // `SourceUnit` counts the pulls of both input buses.
    auto pull = [](void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* ts, UInt32 bus, UInt32 n,
                   AudioBufferList* list) { return SourceUnit::render(refCon, flags, ts, bus, n, list); };
    AURenderCallbackStruct feed{pull, &source};
    ASSERT_EQ(unit->set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, feed), 0);
    ASSERT_EQ(unit->set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 1, feed), 0);

    ProcessingClient& client = clientOf(*unit);
    std::vector<std::vector<float>> bus0, bus1;
    ASSERT_EQ(renderBus(*unit, 0, 2, 32, 0, bus0), 0);
    // Rendering only bus 0 still runs the client, so a host that never renders bus 1 still gets
    // output on bus 0.
    EXPECT_EQ(client.processCalls.load(), 1) << "bus 1 is not rendered yet: bus 0 processes";
    EXPECT_EQ(client.lastHostReset.numOutputs, 3) << "with the third output discarded";
    ASSERT_EQ(renderBus(*unit, 1, 1, 32, 0, bus1), 0);
    // Once bus 1 is rendered too, bus 1 runs the client for both buses, a second call at the same
    // time stamp.
    EXPECT_EQ(client.processCalls.load(), 2) << "bus 1 processes for both";
    ASSERT_EQ(renderBus(*unit, 0, 2, 32, 32, bus0), 0);
    ASSERT_EQ(renderBus(*unit, 1, 1, 32, 32, bus1), 0);
    // In the second round only the last bus renders, so two time stamps give three calls rather
    // than four.
    EXPECT_EQ(client.processCalls.load(), 3) << "from now on only the last bus processes";
    EXPECT_EQ(client.hostResets.load(), 1);
    // Two time stamps times two input buses gives 4.
    EXPECT_EQ(source.renders, 4) << "both input buses, once per time stamp";
    // Output 2 (bus 1) carries input 2, the first channel of input bus 1's feed.
    EXPECT_EQ(bus1[0][1], 1.002f * (33.0f + 0.5f * 32.0f));
}

struct NotifyLog {
    std::vector<AudioUnitRenderActionFlags> flags;
    static OSStatus proc(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*, UInt32, UInt32,
                         AudioBufferList*) {
        // Logs only the flags value of each call, so the test checks the order of pre- and
        // post-render notifications.
        static_cast<NotifyLog*>(refCon)->flags.push_back(*flags);
        return 0;
    }
};

TEST_F(AUTest, RenderNotificationsSurroundEachRender) {
    auto unit = openInstance();
    NotifyLog log;
    ASSERT_EQ(unit->addRenderNotify(NotifyLog::proc, &log), 0);
    std::vector<std::vector<float>> out;
    ASSERT_EQ(renderBus(*unit, 0, 2, 16, 0, out), 0);
    EXPECT_EQ(log.flags, (std::vector<AudioUnitRenderActionFlags>{kAudioUnitRenderAction_PreRender,
                                                                  kAudioUnitRenderAction_PostRender}));
    ASSERT_EQ(unit->removeRenderNotify(NotifyLog::proc, &log), 0);
    ASSERT_EQ(renderBus(*unit, 0, 2, 16, 16, out), 0);
    // After removal the second render adds nothing, so the log keeps its first two entries.
    EXPECT_EQ(log.flags.size(), 2u);
}

struct Transport {
    Float64 position = 0;
    Boolean playing = false;
    Float64 tempo = 0;
    // Reports playing and position, and always says nothing changed; the remaining outputs are
    // left untouched.
    static OSStatus state(void* user, Boolean* playing, Boolean* changed, Float64* position, Boolean*, Float64*,
                          Float64*) {
        auto* t = static_cast<Transport*>(user);
        *playing = t->playing;
        *changed = false;
        *position = t->position;
        return 0;
    }
    // Always reports beat 0; the tempo is read on each call, so changing `tempo` between renders
    // takes effect.
    static OSStatus beat(void* user, Float64* beat, Float64* tempo) {
        *beat = 0;
        *tempo = static_cast<Transport*>(user)->tempo;
        return 0;
    }
};

TEST_F(AUTest, TheHostsTransportReachesTheClient) {
    auto unit = openInstance();
    std::vector<std::vector<float>> out;
    ASSERT_EQ(renderBus(*unit, 0, 2, 16, 0, out), 0);
    ProcessingClient& client = clientOf(*unit);
    // With no host callbacks the client sees tempo 120, time 0 and not playing.
    EXPECT_EQ(client.lastInfo.tempo, 120.0);
    EXPECT_EQ(client.lastInfo.timeInSamples, 0);
    EXPECT_FALSE(client.lastInfo.hostIsPlaying);

    Transport transport{1234.6, true, 0.0};
    // Only the beat-and-tempo and transport-state callbacks are given; the other two slots are
    // null.
    HostCallbackInfo callbacks{&transport, Transport::beat, nullptr, Transport::state, nullptr};
    ASSERT_EQ(unit->set(kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, callbacks), 0);
    ASSERT_EQ(renderBus(*unit, 0, 2, 16, 16, out), 0);
    EXPECT_EQ(client.lastInfo.tempo, 120.0) << "a tempo of 0 keeps 120";
    // A position of 1234.6 reaches the client as 1235 samples.
    EXPECT_EQ(client.lastInfo.timeInSamples, 1235);
    EXPECT_TRUE(client.lastInfo.hostIsPlaying);
    transport.tempo = 97.5;
    ASSERT_EQ(renderBus(*unit, 0, 2, 16, 32, out), 0);
    // A nonzero tempo replaces the default from the next render on.
    EXPECT_EQ(client.lastInfo.tempo, 97.5);
}

struct MidiOut {
    std::vector<std::vector<uint8_t>> packets;
    std::vector<MIDITimeStamp> times;
    static OSStatus proc(void* user, const AudioTimeStamp*, UInt32, const MIDIPacketList* list) {
        auto* self = static_cast<MidiOut*>(user);
        EXPECT_EQ(list->numPackets, 1u);
        self->packets.emplace_back(list->packet[0].data, list->packet[0].data + list->packet[0].length);
        // `MIDIPacket` is packed, so its time stamp is copied into a local before being pushed
        // rather than bound by reference.
        MIDITimeStamp time = list->packet[0].timeStamp; // a packed field: copy it out first
        self->times.push_back(time);
        return 0;
    }
};

TEST_F(AUTest, MIDIFromProcessingGoesToTheHostsCallback) {
    processingOptions().sendsMIDI = true;
    auto unit = openInstance();
    CFArrayRef names = nullptr;
    // The caller owns the returned name array and releases it.
    ASSERT_EQ(unit->get(kAudioUnitProperty_MIDIOutputCallbackInfo, kAudioUnitScope_Global, 0, names), 0);
    EXPECT_EQ(CFArrayGetCount(names), 1);
    CFRelease(names);
    MidiOut received;
    AUMIDIOutputCallbackStruct callback{MidiOut::proc, &received};
    ASSERT_EQ(unit->set(kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0, callback), 0);
    std::vector<std::vector<float>> out;
    ASSERT_EQ(renderBus(*unit, 0, 2, 256, 0, out), 0);
    // Set after the first render, so the note is sent in the second block and the host callback
    // sees exactly one packet.
    clientOf(*unit).sendNoteAtNextSlice = true;
    ASSERT_EQ(renderBus(*unit, 0, 2, 256, 256, out), 0);
    ASSERT_EQ(received.packets.size(), 1u);
    EXPECT_EQ(received.packets[0], (std::vector<uint8_t>{0x90, 60, 100}));
    // The packet's time stamp is checked as 5.
    EXPECT_EQ(received.times[0], 5u);
}

} // namespace
} // namespace mivra::testutil
