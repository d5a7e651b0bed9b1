// Rendering through the FL Studio plug-in object: resets on change, interleaved audio, the
// transport, note voices and MIDI.

#include <gtest/gtest.h>

#include <cmath>

#include "adapterclient.h"
#include "flhost.h"
#include "mivra/flp/paramvalue.h"

namespace mivra::testutil {
namespace {

// Builds 2 × frames interleaved floats with left = start + i and right = -0.25 × (start + i).
// Every sample in a block differs, so a swapped channel or a shifted frame changes the output.
// With the default start of 1, the first frame is (1, -0.25).
std::vector<float> interleavedSignal(size_t frames, float start = 1.0f) {
    std::vector<float> s(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        s[2 * i] = start + float(i);
        s[2 * i + 1] = -0.25f * (start + float(i));
    }
    return s;
}

// Each test gets a fresh test client and an FLInstance built on it. The client records its reset
// and process calls and the MIDI it received, and the host keeps a text log of what the plug-in
// sent back.
class FLRenderTest : public ::testing::Test {
protected:
    // Subclasses pass options here to change what the client announces, as FLMIDITest does to take
    // and send MIDI.
    explicit FLRenderTest(AdapterClientOptions options = {})
        : client(createAdapterTestClient(options)), instance(client) {}

    // Index and value default to 0, so a message without arguments needs only its id.
    intptr_t dispatch(intptr_t id, intptr_t index = 0, intptr_t value = 0) {
        return instance.plug().Dispatcher(id, index, value);
    }
    // The host messages other than MIDI, in order.
    std::vector<std::string> latencyReports() {
        // rfind(prefix, 0) == 0 is a prefix test, so only log lines starting with "dispatch 30 "
        // are kept, in the order they were logged.
        std::vector<std::string> out;
        for (const std::string& line : instance.host.log)
            if (line.rfind("dispatch 30 ", 0) == 0) out.push_back(line);
        return out;
    }
    // Renders a single frame and returns the position the client saw for it, which is where that
    // block started. The call itself moves the position on by one frame, and later expectations
    // count that frame.
    int64_t nextBlockPosition() {
        instance.render(interleavedSignal(1));
        return client->processCalls.back().info.timeInSamples;
    }

    AdapterTestClient* client;
    FLInstance instance;
};

TEST_F(FLRenderTest, TheFirstBlockResetsAt44100With512AndReportsTheLatencyOnce) {
    instance.render(interleavedSignal(64));
    ASSERT_EQ(client->resetCalls.size(), 1u);
    EXPECT_EQ(client->resetCalls[0].sampleRate, 44100.0);
    EXPECT_EQ(client->resetCalls[0].maxFrames, 128) << "512 announced, the client's slice limit is 128";
    EXPECT_EQ(client->resetCalls[0].numInputs, 2);
    EXPECT_EQ(client->resetCalls[0].numOutputs, 2);
    // The reported value follows the sample rate: 44 at 44100 here, and 48 at 48000 in the next
    // test.
    EXPECT_EQ(latencyReports(), (std::vector<std::string>{"dispatch 30 0 44"}));
    // A second block with unchanged settings neither resets the client nor reports again.
    instance.render(interleavedSignal(64));
    EXPECT_EQ(client->resetCalls.size(), 1u);
    EXPECT_EQ(latencyReports().size(), 1u);
}

TEST_F(FLRenderTest, ANewRateOrBlockSizeResetsAtTheNextBlockOnly) {
    instance.render(interleavedSignal(16));
    // The new rate and size arrive between blocks and must not reach the client until a block is
    // rendered.
    dispatch(kPluginSetSampleRate, 0, 48000);
    dispatch(kPluginSetBlockSize, 0, 100);
    EXPECT_EQ(client->resetCalls.size(), 1u) << "messages only store";
    instance.render(interleavedSignal(16));
    ASSERT_EQ(client->resetCalls.size(), 2u);
    EXPECT_EQ(client->resetCalls[1].sampleRate, 48000.0);
    // 100 is below the client's 128-frame limit, so the announced size is taken as it is.
    EXPECT_EQ(client->resetCalls[1].maxFrames, 100);
    instance.render(interleavedSignal(16));
    EXPECT_EQ(client->resetCalls.size(), 2u);
    // Each reset reports the latency again, at the rate in force.
    EXPECT_EQ(latencyReports(), (std::vector<std::string>{"dispatch 30 0 44", "dispatch 30 0 48"}));
}

// Each channel goes through the client and comes back in its place, whatever the block size;
// blocks longer than the host announced are rendered in pieces within the channel buffers.
TEST_F(FLRenderTest, InterleavedFramesRoundTripThroughTheClient) {
    // With 300 announced, the 1000-frame block exceeds the announced size, while 1 and 127 stay
    // under the client's 128-frame slices.
    dispatch(kPluginSetBlockSize, 0, 300);
    for (size_t frames : {size_t(1), size_t(127), size_t(300), size_t(1000)}) {
        std::vector<float> in = interleavedSignal(frames, float(frames));
        std::vector<float> out = instance.render(in);
        for (size_t i = 0; i < frames; ++i) {
            // Each output sample is compared with the client's effect for its own channel index,
            // so swapped channels fail.
            ASSERT_EQ(out[2 * i], AdapterTestClient::effect(0, in[2 * i])) << frames << " frame " << i;
            ASSERT_EQ(out[2 * i + 1], AdapterTestClient::effect(1, in[2 * i + 1])) << frames << " frame " << i;
        }
    }
    // Whatever block sizes came in, no single process call to the client exceeded 128 frames.
    for (const ProcessCall& call : client->processCalls) EXPECT_LE(call.frames, 128);
}

TEST_F(FLRenderTest, ADisabledEffectCopiesItsInputAndThePositionRunsOn) {
    // These 10 frames put the position at 10 before the effect is disabled.
    instance.render(interleavedSignal(10));
    dispatch(kPluginSetEnabled, 0, 0);
    std::vector<float> in = interleavedSignal(50, 0.1f);
    // The NaN has to pass through untouched, and memcmp is used below because a NaN never compares
    // equal to itself.
    in[3] = NAN;
    std::vector<float> out = instance.render(in);
    EXPECT_EQ(std::memcmp(out.data(), in.data(), in.size() * sizeof(float)), 0) << "bit for bit";
    dispatch(kPluginSetEnabled, 0, 1);
    // The position runs on while disabled: 10 frames before plus 50 while disabled gives 60.
    EXPECT_EQ(nextBlockPosition(), 60);
}

TEST_F(FLRenderTest, ANonsenseBlockSizeRendersSilenceWithoutTouchingMemory) {
    dispatch(kPluginSetBlockSize, 0, -5);
    std::vector<float> out = instance.render(interleavedSignal(40));
    EXPECT_EQ(out, std::vector<float>(80, 0.0f));
    dispatch(kPluginSetBlockSize, 0, intptr_t(1) << 33); // low 32 bits: 0
    out = instance.render(interleavedSignal(40));
    EXPECT_EQ(out, std::vector<float>(80, 0.0f));
    // A sensible size afterwards routes blocks through the client again.
    dispatch(kPluginSetBlockSize, 0, 64);
    out = instance.render(interleavedSignal(40));
    EXPECT_EQ(out[0], AdapterTestClient::effect(0, 1.0f));
}

TEST_F(FLRenderTest, TheSongPositionComesFromTicksOnce) {
    // floatBits sends the float's bit pattern as the message value.
    dispatch(kPluginSetSamplesPerTick, 0, floatBits(100.0f));
    instance.host.mixingTicks = 10.5;
    dispatch(kPluginSongPositionChanged);
    EXPECT_EQ(instance.host.log.back(), "dispatch 36 " + std::to_string(intptr_t(int32_t(0x80000004u))));
    std::vector<float> block = interleavedSignal(100);
    instance.render(block);
    // 10.5 ticks × 100 samples per tick gives 1050.
    EXPECT_EQ(client->processCalls.front().info.timeInSamples, 1050);
    // After the 100-frame block the position is 1050 + 100 = 1150.
    EXPECT_EQ(nextBlockPosition(), 1150);

    // A host that does not fill the position in leaves not-a-number: nothing changes.
    instance.host.fillsMixingTime = false;
    dispatch(kPluginSongPositionChanged);
    // The NaN left the position alone, so it is 1150 plus the one frame rendered at the previous
    // check, giving 1151.
    EXPECT_EQ(nextBlockPosition(), 1151);
    // The infinite value is refused and 100 samples per tick stays, so 2.0 ticks give 200.
    dispatch(kPluginSetSamplesPerTick, 0, floatBits(INFINITY));
    instance.host.fillsMixingTime = true;
    instance.host.mixingTicks = 2.0;
    dispatch(kPluginSongPositionChanged);
    EXPECT_EQ(nextBlockPosition(), 200) << "an infinite samples-per-tick was not taken";

    // The playing flag reaches the client with the next block. Tempo 120 is expected although this
    // test sets none.
    dispatch(kPluginSetPlaying, 0, 1);
    instance.render(block);
    EXPECT_TRUE(client->processCalls.back().info.hostIsPlaying);
    EXPECT_EQ(client->processCalls.back().info.tempo, 120.0);
}

class FLGeneratorTest : public FLRenderTest {};

TEST_F(FLGeneratorTest, AGeneratorRendersWithoutInputsOrSilenceWhenDisabled) {
    // Prefilled with 5, so any sample the render leaves unwritten would show.
    std::vector<float> out(2 * 20, 5.0f);
    int32_t length = 20;
    instance.plug().Gen_Render(reinterpret_cast<StereoFrame*>(out.data()), length);
    // A generator's reset announces no inputs.
    EXPECT_EQ(client->resetCalls.at(0).numInputs, 0);
    for (int i = 0; i < 20; ++i) {
        // With no input, the left channel is expected to read i and the right -1.
        EXPECT_EQ(out[2 * size_t(i)], float(i));
        EXPECT_EQ(out[2 * size_t(i) + 1], -1.0f);
    }
    dispatch(kPluginSetEnabled, 0, 0);
    instance.plug().Gen_Render(reinterpret_cast<StereoFrame*>(out.data()), length);
    // A disabled generator overwrites its buffer with zeros rather than leaving it as it was.
    EXPECT_EQ(out, std::vector<float>(40, 0.0f));
    dispatch(kPluginSetEnabled, 0, 1);
    // Two 20-frame blocks give 40, so the position also runs on while the generator is disabled.
    EXPECT_EQ(nextBlockPosition(), 40);
}

// ---- Voices and MIDI ----------------------------------------------------------------------------

std::string describe(const MidiMessage& m) {
    // Status in hex and both data bytes in decimal, the form the expectations use, e.g. "0x90 60
    // 127".
    return hex(m.status) + " " + std::to_string(m.data1) + " " + std::to_string(m.data2);
}

std::vector<std::string> describe(const std::vector<MidiMessage>& messages) {
    std::vector<std::string> out;
    for (const MidiMessage& m : messages) out.push_back(describe(m));
    return out;
}

TEST_F(FLRenderTest, VoicesBecomeNotesForTheClient) {
    // One row per trigger: pitch and volume, the handle expected (0 for a refusal), the note-on
    // the client should get, and the reason.
    struct Row {
        float pitch, volume;
        intptr_t handleOrZero; // 0: refused
        const char* note;
        const char* why;
    } rows[] = {
        {6050.0f, 0.0f, 1, "0x90 61 1", "60.5 rounds away from zero; volume 0 plays at velocity 1"},
        {6000.0f, 1.5f, 2, "0x90 60 127", "loud clamps to 127"},
        {4800.0f, 0.5f, 3, "0x90 48 64", "half volume"},
        {12750.0f, 0.5f, 0, nullptr, "128 is no note"},
        {-60.0f, 0.5f, 0, nullptr, "below 0"},
        {NAN, 0.5f, 0, nullptr, "a pitch that is no number"},
        {1e30f, 0.5f, 0, nullptr, "far out of range"},
        {6400.0f, NAN, 4, "0x90 64 1", "a volume that is no number plays softly"},
    };
    std::vector<TVoiceParams> params(std::size(rows));
    std::vector<std::string> expected;
    for (size_t i = 0; i < std::size(rows); ++i) {
        params[i].initial.pitch = rows[i].pitch;
        params[i].initial.volume = rows[i].volume;
        // Accepted triggers receive handles 1, 2, 3 and 4 in turn and refused ones take none. The
        // tag 100 + i is checked on voice 0 below.
        EXPECT_EQ(instance.plug().TriggerVoice(&params[i], intptr_t(100 + i)), rows[i].handleOrZero) << rows[i].why;
        if (rows[i].note) expected.push_back(rows[i].note);
    }
    EXPECT_EQ(instance.adapter().voice(0).setTag, 100);
    // Voice 3 is the fourth accepted trigger, from the last row, so its order is 4 and not 8.
    EXPECT_EQ(instance.adapter().voice(3).order, 4) << "triggers that named a note count";
    // Notes reach the client only with the next block.
    instance.render(interleavedSignal(4));
    EXPECT_EQ(describe(client->midiIn), expected);

    client->midiIn.clear();
    instance.plug().Voice_Release(1);
    // A second release of the same handle produces no second note-off.
    instance.plug().Voice_Release(1); // already released
    instance.plug().Voice_Kill(2);
    // 0 and negative handles, 101 (beyond the hundred slots) and 50 (never triggered) must change
    // nothing.
    for (intptr_t bad : {intptr_t(0), intptr_t(101), intptr_t(-3), intptr_t(50)}) instance.plug().Voice_Kill(bad);
    instance.render(interleavedSignal(4));
    // Only handles 1 (note 61) and 2 (note 60) end, each with velocity 0. A kill sends a note-off
    // just as a release does.
    EXPECT_EQ(describe(client->midiIn), (std::vector<std::string>{"0x80 61 0", "0x80 60 0"}));
    // 100 slots − 4 triggered + 2 freed = 98.
    EXPECT_EQ(instance.adapter().freeVoiceCount(), 98);
}

TEST_F(FLRenderTest, AHundredVoicesAtMost) {
    TVoiceParams p{};
    p.initial.pitch = 6000.0f;
    p.initial.volume = 0.5f;
    // Handles count from 1 up to 100, one slot each.
    for (intptr_t i = 1; i <= 100; ++i) ASSERT_EQ(instance.plug().TriggerVoice(&p, 0), i);
    // The 101st trigger is refused with 0.
    EXPECT_EQ(instance.plug().TriggerVoice(&p, 0), 0);
    instance.plug().Voice_Release(57);
    EXPECT_EQ(instance.plug().TriggerVoice(&p, 0), 57) << "the released voice is reused";
    // Null voice parameters are refused.
    EXPECT_EQ(instance.plug().TriggerVoice(nullptr, 0), 0);
    int32_t length = 0;
    // Voice_Render returns 0 here, even for a valid handle.
    EXPECT_EQ(instance.plug().Voice_Render(1, nullptr, length), 0);
}

TEST_F(FLRenderTest, VoiceEventsAreLogged) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(instance.plug().Voice_ProcessEvent(3, 5, 0, 0), 0);
    EXPECT_EQ(instance.plug().Voice_ProcessEvent(0, 6, 0, 0), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "TODO Voice_ProcessEvent 5\n\n");
    // OutputVoice_ProcessEvent returns 0 for arbitrary arguments.
    EXPECT_EQ(instance.plug().OutputVoice_ProcessEvent(1, 2, 3, 4), 0);
}

class FLMIDITest : public FLRenderTest {
protected:
    // The client announces that it takes and sends MIDI, which the plain fixture's client does
    // not.
    FLMIDITest() : FLRenderTest(AdapterClientOptions{.receivesMIDI = true, .sendsMIDI = true}) {}
};

TEST_F(FLMIDITest, MIDIInAndOut) {
    // Packed with the low byte first: status 0x90, data1 0x3C = 60, data2 0x7F = 127. The bend
    // below reads as 0xE1, 42, 64.
    int32_t noteOn = 0x7F3C90;
    int32_t bend = 0x402AE1;
    instance.plug().MIDIIn(noteOn);
    instance.plug().MIDIIn(bend);
    EXPECT_EQ(noteOn, 0x7F3C90) << "the host's message is left as it was";
    EXPECT_TRUE(client->midiIn.empty()) << "handed over at the next block";
    // onProcess runs on every process call but sends only during the first. The later render
    // therefore adds none of these five again.
    client->onProcess = [](TestClient& c, int) {
        static const MidiMessage out[] = {{0, 0x92, 60, 100}, {1, 0xC1, 7, 99}, {2, 0xD0, 50, 1},
                                          {3, 0xF8, 0, 0},    {4, 0xE0, 0, 64}};
        if (c.processCalls.size() == 1)
            for (const MidiMessage& m : out) c.sendMIDIMessage(m);
    };
    instance.render(interleavedSignal(8));
    EXPECT_EQ(describe(client->midiIn), (std::vector<std::string>{"0x90 60 127", "0xe1 42 64"}));
    std::vector<std::string> midi;
    for (const std::string& line : instance.host.log)
        if (line.rfind("midi ", 0) == 0) midi.push_back(line);
    // Sent packed as status | data1 << 8 | data2 << 16, e.g. 0x92, 60, 100 gives 0x643c92. The
    // clock message 0xF8 does not reach the host.
    EXPECT_EQ(midi, (std::vector<std::string>{"midi 0x643c92", "midi 0x7c1", "midi 0x32d0", "midi 0x4000e0"}))
        << "one data byte for program change and pressure; no clock";
    // From the editor too, at the next block.
    MidiMessage fromEditor{0, 0x90, 1, 2};
    // Queued from the editor and passed to the host at the next block. The log is cleared first,
    // so only 2 << 16 | 1 << 8 | 0x90 = 0x20190 appears.
    client->sendMIDIMessagesFromUI(&fromEditor, 1);
    instance.host.log.clear();
    instance.render(interleavedSignal(8));
    EXPECT_EQ(instance.host.log, (std::vector<std::string>{"midi 0x20190"}));
}

// A plug-in that takes no MIDI does not pile host messages up.
TEST_F(FLRenderTest, MIDIForAPlugInThatTakesNoneIsIgnored) {
    int32_t noteOn = 0x7F3C90;
    // Ten note-ons go to a client without receivesMIDI, and the block must hand none of them over.
    for (int i = 0; i < 10; ++i) instance.plug().MIDIIn(noteOn);
    instance.render(interleavedSignal(8));
    EXPECT_TRUE(client->midiIn.empty());
}

} // namespace
} // namespace mivra::testutil
