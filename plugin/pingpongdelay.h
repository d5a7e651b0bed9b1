#pragma once
// The ping-pong delay: a feedback loop around the whole wet chain.
//
// The wet output is limited, scaled by the feedback gain, optionally diffused, band-limited and
// written into one ring per channel (`send`); at the start of the next slices the delayed signal
// is read back and added to the host input ahead of the pitch shifter (`addReturn`), so every
// echo is transposed again at each repeat. The delay time is shortened by the chain's latency
// (an echo leaves the output "Time" after its source), panning adds an interaural offset and
// per-channel gains, and ping-pong crosses the channels at the send. The loop runs in every
// slice, also while "Delay" is off (its return gain then fades to 0 while the rings keep filling).

#include <cstdint>

#include "mivra/core/vec.h"
#include "plugin/chainsettings.h"
#include "plugin/early.h"
#include "plugin/mirroredring.h"
#include "velmor/dsp/biquad.h"
#include "velmor/dsp/iir.h"

namespace plugin {

// Keeps the send from running away: a peak follower with a 27 ms attack and a 300 ms release
// whose threshold falls as the equaliser boosts.
struct SendLimiter {
    float sampleRate = 0.0f;
    int32_t numChannels = 0;
    float gain[2] = {1.0f, 1.0f};
    float envelope[2] = {0.0f, 0.0f};

    void reset(float rate, int channels);

    // Threshold (linear) of the slice from its equaliser gains.
    static float threshold(const EqualiserGains& eq);

    // Limits `frames` samples of `source` into `send` on channel `c`.
    void process(int c, const float* source, float* send, int frames, float threshold);
};

// One-pole glide of the delay time toward its target (time constant 0.28 s); jumps to the first
// target after a reset.
struct DelayTimeSmoother {
    float current = 0.0f;
    float coefficient = 0.0f;
    float sampleRate = 0.0f;

    void reset(float rate);
    void nextBuffer(float target, float* output, int frames);
};

class PingPongDelay {
public:
    static constexpr int kMaxChannels = 2;

    // (Re)creates the rings zeroed, zeroes the filters, redesigns the smoothers (zero state), and
    // restores the limiter and the diffusion. Allocates.
    void reset(float sampleRate, int numChannels, int maxFrames, int latency);

    // Return, before the silence test: mix[c] = input[c] + the delayed send x the return gain.
    void addReturn(const float* const* input, float* const* mix, int frames, const ChainSettings& s);

    // Send, after the wet chain (also in slices skipped for silence): from `wet` through the
    // limiter, the feedback gains, the diffusion and the send filters into the rings.
    void send(const float* const* wet, int frames, const ChainSettings& s);

    // The delay actually read for sample j of channel c in the last slice, in samples.
    float delaySamples(int c, int j) const { return delayTime_[c][j]; }
    const float* sendBuffer(int c) const { return send_[c]; }
    const float* feedbackGainBuffer(int c) const { return feedbackGain_[c]; }
    const SendLimiter& limiter() const { return limiter_; }

    // The shortest delay the rings can serve for a slice, in samples.
    float shortestDelay() const { return float(maxFrames_ + 1); }

private:
    struct FilterState {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };

    float sampleRate_ = 0.0f;
    int32_t numChannels_ = 0;
    int32_t maxFrames_ = 0;
    int32_t latency_ = 0;
    float longestDelay_ = 0.0f;
    float loopGain_ = 0.0f; // linear feedback gain of the current slice

    MirroredRing delayRing_[kMaxChannels];
    FilterState sendLowpassState_[kMaxChannels];
    velmor::BiquadState sendHighpassState_[kMaxChannels];
    double lowpassW_ = 0.0;
    velmor::BiquadCoefficients highpass_;
    DelayTimeSmoother delayTimeSmoother_[kMaxChannels];
    velmor::Smoother feedbackGainSmoother_[kMaxChannels];
    velmor::Smoother returnGainSmoother_;
    SendLimiter limiter_;
    DorrimEarlyReflections diffusion_;
    bool diffusionWasZero_ = false;

    // Work buffers of maxFrames floats.
    mivra::MergedAllocation buffers_;
    float* delayTime_[kMaxChannels] = {};
    float* send_[kMaxChannels] = {};
    float* feedbackGain_[kMaxChannels] = {};
    float* returnGain_ = nullptr;
};

} // namespace plugin
