/*
 * Drives an audio unit offline. renderStream reads interleaved frames from the source one block at
 * a time and deinterleaves them into the input BlockBuffers. The plug-in pulls them through
 * Feed::pull while it renders into the output buffers. The first trimmedSamples output frames are
 * dropped, and as many extra frames are rendered, so the written length stays the source plus the
 * tail. prepare must have set the formats and the block size and initialized the unit before
 * renderStream installs the callback.
 */
#include "tools/host/render.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace host {
namespace {

std::string status(OSStatus s) { return "status " + std::to_string(s); }

// Processor time, not wall time: renders are compared with other programs on a shared machine.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// One host block of each channel, and the list the plug-in renders into.
class BlockBuffers {
public:
    // list_ gets one 8-byte word for the buffer count and two per channel for an AudioBuffer with
    // a 64-bit pointer.
    BlockBuffers(int channels, int block)
        : channels_(size_t(channels)), samples_(size_t(channels) * size_t(block)),
          list_(1 + 2 * size_t(channels)) {}

    // Channels lie back to back in one vector, each a block long; for example, 2 channels of 512
    // put channel 1 at offset 1 * 1024 / 2 = 512.
    float* channel(size_t c) { return samples_.data() + c * samples_.size() / channels_; }

    // Rebuilt for each render with that call's frame count: one mono buffer per channel, holding
    // frames * 4 bytes of float.
    AudioBufferList* list(UInt32 frames) {
        auto* l = reinterpret_cast<AudioBufferList*>(list_.data());
        l->mNumberBuffers = UInt32(channels_);
        for (size_t c = 0; c < channels_; ++c) l->mBuffers[c] = {1, frames * 4, channel(c)};
        return l;
    }

private:
    size_t channels_;
    std::vector<float> samples_;
    std::vector<uint64_t> list_; // an AudioBufferList with room for every channel, 8-byte aligned
};

// The block of input the plug-in pulls through its render callback.
struct Feed {
    BlockBuffers* block;
    UInt32 channels;
    size_t frames;
    // Gives the plug-in at most feed->frames of the current input and zero-fills the rest of what
    // it asks for, so past a short read or the source's end it hears silence.
    static OSStatus pull(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                         AudioBufferList* list) {
        auto* feed = static_cast<Feed*>(refCon);
        const size_t n = std::min<size_t>(frames, feed->frames);
        for (UInt32 c = 0; c < list->mNumberBuffers && c < feed->channels; ++c) {
            auto* out = static_cast<float*>(list->mBuffers[c].mData);
            std::copy_n(feed->block->channel(c), n, out);
            std::fill(out + n, out + frames, 0.0f);
        }
        return 0;
    }
};

} // namespace

// Returns fewer frames than asked only at the end; for example, 1000 frames at position 900, asked
// for 512, give 100.
size_t MemorySource::read(float* interleaved, size_t frames) {
    const size_t n = std::min(frames, audio_.frames() - position_);
    const size_t channels = audio_.channels.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < channels; ++c) interleaved[i * channels + c] = audio_.channels[c][position_ + i];
    position_ += n;
    return n;
}

// The trimmed latency is rendered but never written, so it is not counted; for example, 48000
// frames plus a 2 s tail at 48000 Hz make 144000.
int64_t framesToWrite(const FrameSource& source, double tailSeconds) {
    return addFrames(source.frames(), std::llround(tailSeconds * source.sampleRate()));
}

bool prepare(AudioUnitInstance& unit, int channels, int sampleRate, int block, std::string& error) {
    AudioStreamBasicDescription f = floatFormat(UInt32(channels), sampleRate);
    OSStatus s = unit.set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, f);
    if (s == 0) s = unit.set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, f);
    if (s != 0) {
        error = "the plug-in does not take " + std::to_string(channels) + " channels at " +
                std::to_string(sampleRate) + " Hz (" + status(s) + ")";
        return false;
    }
    s = unit.set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, UInt32(block));
    if (s != 0) {
        error = "the plug-in refused blocks of " + std::to_string(block) + " frames (" + status(s) + ")";
        return false;
    }
    s = unit.initialize();
    if (s == kAudio_MemFullError)
        error = "the plug-in ran out of memory setting itself up (" + status(s) + ")";
    else if (s != 0)
        error = "the plug-in failed to initialize (" + status(s) + ")";
    return s == 0;
}

bool renderStream(AudioUnitInstance& unit, FrameSource& source, FrameSink& sink, const RenderSettings& settings,
                  RenderReport& report, std::string& error) {
    const size_t channels = size_t(source.channels());
    const size_t block = size_t(settings.block);
    Float64 latency = 0;
    // Latency comes in seconds; for example, 0.001 s at 48000 Hz becomes 48 samples.
    unit.get(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, latency);
    report.latencySamples = int(std::lround(latency * source.sampleRate()));
    report.trimmedSamples = settings.compensate && !settings.bypassed ? report.latencySamples : 0;
    const int64_t skip = report.trimmedSamples;
    const int64_t tail = std::llround(settings.tailSeconds * source.sampleRate());
    int64_t inputEnd = source.frames();
    // Frames to render: for example, 48000 + 96000 + 48 = 144048, of which 144000 are written.
    int64_t total = addFrames(addFrames(inputEnd, tail), skip);

    BlockBuffers input(int(channels), settings.block), output(int(channels), settings.block);
    std::vector<float> interleaved(channels * block);
    Feed feed{&input, UInt32(channels), 0};
    AURenderCallbackStruct callback{Feed::pull, &feed};
    OSStatus s = unit.set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, callback);
    if (s != 0) {
        error = "the plug-in refused the input (" + status(s) + ")";
        return false;
    }

    const auto started = std::chrono::steady_clock::now();
    double cpu = 0;
    for (int64_t at = 0; at < total;) {
        size_t n = size_t(std::min<int64_t>(int64_t(block), total - at));
        // The next block of input, then silence once the source is done.
        const size_t wanted = at < inputEnd ? size_t(std::min<int64_t>(int64_t(n), inputEnd - at)) : 0;
        const size_t got = wanted > 0 ? source.read(interleaved.data(), wanted) : 0;
        // A short read without an error is an early end. The total shrinks so the tail counts from
        // the real end, and this block may shrink to nothing.
        if (got < wanted) {
            if (!source.error().empty()) {
                error = source.error();
                return false;
            }
            inputEnd = at + int64_t(got); // an accepted early end: the tail follows what was there
            total = addFrames(addFrames(inputEnd, tail), skip);
            n = size_t(std::min<int64_t>(int64_t(n), total - at));
            if (n == 0) break;
        }
        // Only got frames are deinterleaved; pull zero-fills the rest, so stale samples from
        // earlier blocks never reach the plug-in.
        for (size_t c = 0; c < channels; ++c) {
            float* in = input.channel(c);
            for (size_t i = 0; i < got; ++i) in[i] = interleaved[i * channels + c];
        }
        feed.frames = got;

        AudioTimeStamp ts{};
        ts.mSampleTime = double(at);
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        AudioUnitRenderActionFlags flags = 0;
        AudioBufferList* list = output.list(UInt32(n));
        // Only the render call is timed, so reading and writing are not counted in cpuSeconds.
        const double cpuBefore = processCpuSeconds();
        s = unit.render(&flags, &ts, 0, UInt32(n), list);
        cpu += processCpuSeconds() - cpuBefore;
        if (s != 0) {
            error = "the plug-in failed to render at frame " + std::to_string(at) + " (" + status(s) + ")";
            return false;
        }

        // What lies past the plug-in's delay goes on; the plug-in may have answered in buffers of
        // its own.
        const size_t first = at < skip ? size_t(std::min<int64_t>(int64_t(n), skip - at)) : 0;
        // first is the part of this block still inside the delay; for example, a skip of 48 with
        // blocks of 512 drops 48 frames and writes 464, and later blocks go out whole.
        for (size_t i = first; i < n; ++i)
            for (size_t c = 0; c < channels; ++c)
                interleaved[(i - first) * channels + c] = static_cast<const float*>(list->mBuffers[c].mData)[i];
        if (n > first && !sink.write(interleaved.data(), n - first, error)) return false;
        report.framesWritten += int64_t(n - first);
        // The total passed to progress can shrink after an early end.
        at += int64_t(n);
        if (settings.progress) settings.progress(at, total);
    }
    // Wall time of the whole loop, including the source's and the sink's work.
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    report.cpuSeconds = cpu;
    return true;
}

} // namespace host
