// The plug-in itself through every host interface: for the same parameter values the Audio Unit
// class info, the AAX chunk and the FL Studio state carry the same bytes, each restores into a
// fresh instance, and audio rendered through the AAX and FL Studio paths is bit-identical to
// driving the client directly.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "mivra/au/entrypoints.h"
#include "mivra/flp/paramvalue.h"
#include "platform/standin/corefoundation.h"
#include "plugin/corvaneclient.h"
#include "plugin/parameters.h"
#include "tests/mivra/hosts/aaxhost.h"
#include "tests/mivra/hosts/flhost.h"
#include "tools/host/auhost.h"

namespace mivra::testutil {
namespace {

// The test asserts the AAX client's parameter count equals this before any loop indexes parameters
// by it.
constexpr int kParams = 27;

// A normalised value per parameter, away from the defaults; exact in single precision and such
// that the FL Studio encoding (plain values as 32-bit floats) maps back to the same value.
float targetValue(int index) { return float((index * 5) % 8) / 8.0f; }

// Reads the Audio Unit's ClassInfo dictionary and copies out the bytes under its "data" key; the
// key and the returned state are both released here, after the copy.
std::vector<uint8_t> auState(host::AudioUnitInstance& unit) {
    CFTypeRef state = nullptr;
    EXPECT_EQ(unit.get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), 0);
    CFStringRef key = CFStringCreateWithCString(nullptr, "data", kCFStringEncodingUTF8);
    auto data = static_cast<CFDataRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(state), key));
    std::vector<uint8_t> bytes(CFDataGetBytePtr(data), CFDataGetBytePtr(data) + CFDataGetLength(data));
    CFRelease(key);
    CFRelease(state);
    return bytes;
}

// Moves one unit's ClassInfo straight into another unchanged, so the restore sees exactly what the
// first unit saved.
void restoreAU(host::AudioUnitInstance& from, host::AudioUnitInstance& to) {
    CFTypeRef state = nullptr;
    ASSERT_EQ(from.get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), 0);
    EXPECT_EQ(to.set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), 0);
    CFRelease(state);
}

host::PluginEntryPoints linkedPlugin() { return {mivraAUComponentFactoryFunction, mivraAUEntryPoint}; }

// Each normalised target is turned into FL Studio's integer encoding for that parameter and sent
// as a parameter update.
void setFLValues(FLInstance& fl) {
    for (int i = 0; i < kParams; ++i) {
        int32_t encoded = flValueOfNormalized(*fl.adapter().client().param(i), double(targetValue(i)));
        fl.plug().ProcessParam(i, encoded, kParamUpdate);
    }
}

TEST(CorvaneThroughEveryHost, TheSavedStateIsTheSameBytesAndRestores) {
    host::AudioUnitInstance au(linkedPlugin(), host::EntryPath::audioComponent);
    AAXInstance aax(plugin::createCorvaneClient());
    FLInstance fl(plugin::createCorvaneClient());
    ASSERT_EQ(aax.client().numParams(), kParams);
    for (int i = 0; i < kParams; ++i) {
        ASSERT_EQ(au.setParameter(AudioUnitParameterID(i), targetValue(i)), 0);
        // AAX addresses parameters by string id; here that id is the parameter's index in decimal.
        ASSERT_EQ(aax.parameters().SetParameterNormalizedValue(std::to_string(i).c_str(), double(targetValue(i))),
                  kAAXSuccess);
    }
    setFLValues(fl);

    const std::vector<uint8_t> auBytes = auState(au);
    const std::vector<uint8_t> aaxBytes = aax.getChunk();
    const std::vector<uint8_t> flState = fl.saveState();
    // A floor, so that two empty or truncated states cannot pass the comparisons below.
    ASSERT_GT(auBytes.size(), 100u);
    EXPECT_EQ(aaxBytes, auBytes);
    // The FL Studio state is an 8-byte header followed by the same body the other two formats
    // save.
    ASSERT_EQ(flState.size(), auBytes.size() + 8);
    EXPECT_EQ(std::vector<uint8_t>(flState.begin() + 8, flState.end()), auBytes);

    // Each restores into a fresh instance of its own kind, which then saves the same bytes.
    host::AudioUnitInstance au2(linkedPlugin(), host::EntryPath::componentManager);
    // The second unit is opened through the other entry path, so state saved through one path is
    // restored through the other.
    restoreAU(au, au2);
    EXPECT_EQ(auState(au2), auBytes);
    AAXInstance aax2(plugin::createCorvaneClient());
    ASSERT_EQ(aax2.setChunk(aaxBytes), kAAXSuccess);
    EXPECT_EQ(aax2.getChunk(), auBytes);
    FLInstance fl2(plugin::createCorvaneClient());
    fl2.loadState(flState);
    EXPECT_EQ(fl2.saveState(), flState);
    // And across kinds: the AAX chunk is the FL Studio state's body.
    FLInstance fl3(plugin::createCorvaneClient());
    // Builds an FL Studio header by hand: four tag bytes, then the body size as two little-endian
    // bytes and two zero bytes, so this only matches for bodies under 65536 bytes.
    const uint8_t header[8] = {'M', 'F', 'L', '0', uint8_t(aaxBytes.size()), uint8_t(aaxBytes.size() >> 8), 0, 0};
    std::vector<uint8_t> fromAAX(std::size(header) + aaxBytes.size());
    std::copy(std::begin(header), std::end(header), fromAAX.begin());
    std::copy(aaxBytes.begin(), aaxBytes.end(), fromAAX.begin() + std::ssize(header));
    fl3.loadState(fromAAX);
    // Loading the hand-built state must give exactly the bytes of the state FL Studio saved
    // itself.
    EXPECT_EQ(fl3.saveState(), flState);
}

// ---- Audio --------------------------------------------------------------------------------------

constexpr double kRate = 44100.0;
// The largest block size the client is reset for and the AAX path is told about; every block size
// tested is at most this.
constexpr int kMaxBlock = 512;
// 12000 is a multiple of 300 but not of 64 or 512, so those runs end with a short block of 32 or
// 224 frames.
constexpr size_t kFrames = 12000;

// Deterministic input per channel: a sine whose frequency grows with the channel number plus noise
// from a linear congruential generator. The top 24 bits minus 2^23, over 2^24, lie in [-0.5, 0.5),
// so the peak stays under 0.5.
std::vector<float> signal(int channel) {
    std::vector<float> s(kFrames);
    uint32_t state = 12345u + uint32_t(channel);
    for (size_t i = 0; i < kFrames; ++i) {
        state = state * 1664525u + 1013904223u;
        float noise = float(int32_t(state >> 8) - (1 << 23)) / float(1 << 24);
        s[i] = 0.4f * std::sin(0.031f * float(i) * float(channel + 1)) + 0.2f * noise;
    }
    return s;
}

// Pitch up a fifth with the delay on: the pitch path, the chain and the delay loop all work.
void setUp(Client& client) {
    // Adds 7/48 to the current normalised pitch value.
    client.param(plugin::param::pitch)->setFromHost(client.param(plugin::param::pitch)->getNormalized() + 7.0 / 48.0);
    client.param(plugin::param::wet)->setFromHost(0.8);
    client.param(plugin::param::delay)->setFromHost(1.0);
}

using Stereo = std::array<std::vector<float>, 2>;

Stereo renderDirectly(int block) {
    Client* client = plugin::createCorvaneClient();
    setUp(*client);
    // Resets for 2 inputs and 2 outputs at kMaxBlock before any audio.
    client->resetFromHost(kRate, kMaxBlock, 2, 2);
    Stereo in{signal(0), signal(1)}, out{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    for (size_t at = 0; at < kFrames; at += size_t(block)) {
        int n = int(std::min(kFrames - at, size_t(block)));
        float* inputs[2] = {in[0].data() + at, in[1].data() + at};
        float* outputs[2] = {out[0].data() + at, out[1].data() + at};
        TimeInfo info;
        // The block's start sample, matching the sample position the AAX path is given.
        info.timeInSamples = int64_t(at);
        client->processAudioFromHost(inputs, 2, outputs, 2, n, info, false);
    }
    destroyClient(client);
    return out;
}

Stereo renderThroughFL(int block) {
    FLInstance fl(plugin::createCorvaneClient());
    setUp(fl.adapter().client());
    Stereo in{signal(0), signal(1)}, out{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    std::vector<float> interleaved(2 * kFrames);
    // FL Studio renders interleaved stereo frames, so both channels are interleaved here and read
    // back through StereoFrame pointers.
    for (size_t i = 0; i < kFrames; ++i) interleaved[2 * i] = in[0][i], interleaved[2 * i + 1] = in[1][i];
    std::vector<float> result(2 * kFrames);
    for (size_t at = 0; at < kFrames; at += size_t(block)) {
        int n = int(std::min(kFrames - at, size_t(block)));
        fl.plug().Eff_Render(reinterpret_cast<const StereoFrame*>(interleaved.data() + 2 * at),
                             reinterpret_cast<StereoFrame*>(result.data() + 2 * at), n);
    }
    // Splits the interleaved result back into two channels for comparison.
    for (size_t i = 0; i < kFrames; ++i) out[0][i] = result[2 * i], out[1][i] = result[2 * i + 1];
    return out;
}

Stereo renderThroughAAX(int block) {
    AAXInstance aax(plugin::createCorvaneClient());
    setUp(aax.client());
    Stereo in{signal(0), signal(1)}, out{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    for (size_t at = 0; at < kFrames; at += size_t(block)) {
        int n = int(std::min(kFrames - at, size_t(block)));
        const float* inputs[2] = {in[0].data() + at, in[1].data() + at};
        float* outputs[2] = {out[0].data() + at, out[1].data() + at};
        aax.host.samplePosition = int64_t(at);
        aax.process(inputs, outputs, n, kMaxBlock);
    }
    return out;
}

bool bitIdentical(const Stereo& a, const Stereo& b) {
    // Compares raw bytes, 4 per float, so results must match bit for bit; this is stricter than
    // ==, which treats 0 and -0 as equal and NaN as unequal.
    return std::memcmp(a[0].data(), b[0].data(), kFrames * 4) == 0 &&
           std::memcmp(a[1].data(), b[1].data(), kFrames * 4) == 0;
}

TEST(CorvaneThroughEveryHost, AudioIsBitIdenticalToDrivingTheClientDirectly) {
    for (int block : {64, 300, 512}) {
        Stereo direct = renderDirectly(block);
        float peak = 0.0f;
        for (float x : direct[0]) peak = std::max(peak, std::fabs(x));
        // Silence from all three paths would compare identical, so the direct render must first be
        // shown to carry sound.
        ASSERT_GT(peak, 0.01f) << "the test needs sound";
        EXPECT_TRUE(bitIdentical(renderThroughFL(block), direct)) << "FL Studio, blocks of " << block;
        EXPECT_TRUE(bitIdentical(renderThroughAAX(block), direct)) << "AAX, blocks of " << block;
    }
}

} // namespace
} // namespace mivra::testutil
