#pragma once
// Opening instances of the test plug-in as a host does, through the entry points linked into
// the test program, and reaching the test client behind an instance.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "mivra/au/client.h"
#include "mivra/au/entrypoints.h"
#include "processingclient.h"
#include "tools/host/auhost.h"

namespace mivra::testutil {

inline host::PluginEntryPoints linkedPlugin() {
    return {mivraAUComponentFactoryFunction, mivraAUEntryPoint};
}

inline std::unique_ptr<host::AudioUnitInstance> openInstance(host::EntryPath path = host::EntryPath::audioComponent) {
    return std::make_unique<host::AudioUnitInstance>(linkedPlugin(), path);
}

inline AUClient& adapterOf(host::AudioUnitInstance& instance) {
    AUClient* adapter = nullptr;
    EXPECT_EQ(instance.get(kAdapterPointerProperty, kAudioUnitScope_Global, 0, adapter), 0);
    return *adapter;
}

inline ProcessingClient& clientOf(host::AudioUnitInstance& instance) {
    return static_cast<ProcessingClient&>(adapterOf(instance).client());
}

inline AudioTimeStamp sampleTime(double t) {
    AudioTimeStamp ts{};
    ts.mSampleTime = t;
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    return ts;
}

// The input callback of a host with nothing to play: silence in every buffer asked for.
inline AURenderCallbackStruct silentInput() {
    return {[](void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 n,
               AudioBufferList* list) -> OSStatus {
                for (UInt32 c = 0; c < list->mNumberBuffers; ++c) std::memset(list->mBuffers[c].mData, 0, n * 4);
                return 0;
            },
            nullptr};
}

// A buffer list of any number of buffers, laid out as the platform's.
class BufferList {
public:
    explicit BufferList(int count) : storage_(2 + 2 * size_t(count)) {
        list()->mNumberBuffers = UInt32(count);
    }
    AudioBufferList* list() { return reinterpret_cast<AudioBufferList*>(storage_.data()); }
    AudioBuffer& operator[](int i) { return list()->mBuffers[i]; }
    void set(int i, float* data, UInt32 frames) { (*this)[i] = {1, frames * 4, data}; }

private:
    std::vector<uint64_t> storage_; // 8 bytes of count, then 16 per buffer
};

// Renders one block of output bus `bus` into `buffers` host buffers; `out` gets the output.
inline OSStatus renderBus(host::AudioUnitInstance& unit, UInt32 bus, int buffers, UInt32 frames, double time,
                          std::vector<std::vector<float>>& out) {
    out.assign(size_t(buffers), std::vector<float>(frames));
    BufferList list(buffers);
    for (int c = 0; c < buffers; ++c) list.set(c, out[size_t(c)].data(), frames);
    AudioTimeStamp ts = sampleTime(time);
    AudioUnitRenderActionFlags flags = 0;
    return unit.render(&flags, &ts, bus, frames, list.list());
}

// Deterministic test signals: a different tone and noise mix per channel.
inline std::vector<float> testSignal(int channel, size_t frames, uint32_t seed = 1) {
    std::vector<float> s(frames);
    uint32_t state = seed * 2654435761u + uint32_t(channel) * 40503u + 1u;
    for (size_t i = 0; i < frames; ++i) {
        state = state * 1664525u + 1013904223u;
        float noise = float(int32_t(state >> 8) - (1 << 23)) / float(1 << 24);
        s[i] = 0.5f * std::sin(0.01f * float(i) * float(channel + 1)) + 0.1f * noise;
    }
    return s;
}

using host::floatFormat;

// Sets the formats of input and output bus 0 at `rate`.
inline void setFormats(host::AudioUnitInstance& unit, int inputs, int outputs, double rate) {
    ASSERT_EQ(unit.set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, floatFormat(UInt32(inputs), rate)), 0);
    ASSERT_EQ(unit.set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, floatFormat(UInt32(outputs), rate)),
              0);
}

// Resets the description of instances opened after it, and restores the default afterwards.
class AUTest : public ::testing::Test {
protected:
    void SetUp() override { processingOptions() = ProcessingOptions{}; }
    void TearDown() override { processingOptions() = ProcessingOptions{}; }
};

} // namespace mivra::testutil
