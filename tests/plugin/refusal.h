#pragma once
// What the out-of-memory tests share: the allocator hook that counts the allocations of an
// operation or refuses one of them, and a tone played through an Audio Unit instance, to show
// that the instance still works as a fresh one would.

#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/support/refusal.h"
#include "tools/host/auhost.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace testutil {

// Heap bytes in use by the whole process.
inline size_t bytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// The allocator hook that counts the allocations of an operation or refuses some of them.
using testsupport::Refusing;

inline constexpr UInt32 kToneChannels = 2;
inline constexpr double kToneRate = 48000.0;
inline constexpr UInt32 kToneBlock = 512;
inline constexpr int kToneBlocks = 8;

// Stereo at 48 kHz in blocks of 512, as corvane-host asks before Initialize.
inline OSStatus configureForTone(host::AudioUnitInstance& unit) {
    const AudioStreamBasicDescription f = host::floatFormat(kToneChannels, kToneRate);
    OSStatus status = unit.set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, f);
    if (status == 0) status = unit.set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, f);
    if (status == 0) status = unit.set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, kToneBlock);
    return status;
}

// A 440 Hz tone on both channels, pulled block by block.
inline OSStatus tone(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp* time, UInt32, UInt32 frames,
                     AudioBufferList* list) {
    for (UInt32 c = 0; c < list->mNumberBuffers; ++c) {
        auto* out = static_cast<float*>(list->mBuffers[c].mData);
        for (UInt32 i = 0; i < frames; ++i)
            out[i] = float(0.3 * std::sin(2.0 * M_PI * 440.0 * (time->mSampleTime + i) / kToneRate));
    }
    return 0;
}

// kToneBlocks blocks of output, both channels one after the other; empty when a call fails.
inline std::vector<float> renderTone(host::AudioUnitInstance& unit) {
    AURenderCallbackStruct input{tone, nullptr};
    if (unit.set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, input) != 0) return {};
    std::vector<float> out(size_t(kToneBlocks) * kToneBlock * kToneChannels);
    std::vector<uint64_t> storage(1 + 2 * kToneChannels); // the count, then two words per buffer
    auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
    list->mNumberBuffers = kToneChannels;
    for (int b = 0; b < kToneBlocks; ++b) {
        for (UInt32 c = 0; c < kToneChannels; ++c)
            list->mBuffers[c] = {1, kToneBlock * 4, out.data() + (size_t(b) * kToneChannels + c) * kToneBlock};
        AudioTimeStamp ts{};
        ts.mSampleTime = double(b) * kToneBlock;
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        AudioUnitRenderActionFlags flags = 0;
        if (unit.render(&flags, &ts, 0, kToneBlock, list) != 0) return {};
    }
    return out;
}

} // namespace testutil
