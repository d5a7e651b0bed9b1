#pragma once
// Offline rendering as a DAW bounces a track: the input streams from its source through the
// plug-in to the sink one host block at a time, so memory stays the same whatever the length.
//
// Delay compensation happens on the stream: the first `latency` output frames, which only hold
// the plug-in's delay, are not passed on, and as many extra frames are rendered at the end. The
// host compensates only for what it asked for: a bypassed plug-in passes its input straight
// through (while still reporting its latency), so a bypassed render is not trimmed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/host/auhost.h"

namespace host {

// Where the input comes from: interleaved 32-bit floats.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual int channels() const = 0;
    virtual int sampleRate() const = 0;
    // The frames the source promises.
    virtual int64_t frames() const = 0;
    // Up to `frames` frames; fewer only at the end of the source, or on an error.
    virtual size_t read(float* interleaved, size_t frames) = 0;
    // Why the source stopped short ("" while all is well, and at an accepted early end).
    virtual const std::string& error() const = 0;
};

// Where the output goes.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual bool write(const float* interleaved, size_t frames, std::string& error) = 0;
};

// Audio held in memory, one vector per channel (the built-in demo signal).
struct Audio {
    int sampleRate = 0;
    std::vector<std::vector<float>> channels;
    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

class MemorySource : public FrameSource {
public:
    explicit MemorySource(const Audio& audio) : audio_(audio) {}
    int channels() const override { return int(audio_.channels.size()); }
    int sampleRate() const override { return audio_.sampleRate; }
    int64_t frames() const override { return int64_t(audio_.frames()); }
    size_t read(float* interleaved, size_t frames) override;
    const std::string& error() const override { return error_; }

private:
    const Audio& audio_;
    size_t position_ = 0;
    std::string error_;
};

// Sets the formats for `channels` at `sampleRate` and a frame limit of `block`, then initializes.
bool prepare(AudioUnitInstance& unit, int channels, int sampleRate, int block, std::string& error);

struct RenderSettings {
    int block = 512;
    double tailSeconds = 2.0;
    bool compensate = true; // trim the reported latency so that the output lines up with the input
    bool bypassed = false;  // the plug-in was asked to bypass: nothing to compensate
    // Called after every block with the frames rendered so far and the frames to render.
    std::function<void(int64_t done, int64_t total)> progress;
};

struct RenderReport {
    int latencySamples = 0; // what the plug-in reports
    int trimmedSamples = 0; // what the host took off the start
    int64_t framesWritten = 0;
    double seconds = 0;    // time spent rendering
    double cpuSeconds = 0; // processor time of the plug-in's render calls (all the process's threads)
};

// Frame counts add up without overflowing: a sum past the largest count stays at it (a source
// may promise any count its header says).
inline int64_t addFrames(int64_t a, int64_t b) {
    int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? INT64_MAX : sum;
}

// The frames a render of `source` writes: the source's and the tail's.
int64_t framesToWrite(const FrameSource& source, double tailSeconds);

// Plays `source` through the instance (prepared for its channels and rate) into `sink`: the
// source's length plus the tail.
bool renderStream(AudioUnitInstance& unit, FrameSource& source, FrameSink& sink, const RenderSettings& settings,
                  RenderReport& report, std::string& error);

} // namespace host
