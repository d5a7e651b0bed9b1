/*
 * Runs the feedback delay loop: addReturn reads each channel's ring at a smoothed, clamped delay
 * and adds it to the input, and send pushes the wet output through the limiter, the feedback
 * gains, optional diffusion and the send filters back into the rings. addReturn sets loopGain_ and
 * send reads it, so addReturn comes first in each slice, and reset must come before both.
 */
#include "plugin/pingpongdelay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "mivra/core/fatal.h"

namespace plugin {

namespace {

// Gain of the return, in terms of the feedback gain g: 1 / (kReturnBase / (1 - kReturnSlope g)).
constexpr float kReturnBase = 0.49375f;
constexpr float kReturnSlope = 0.483498f;

constexpr double kInterauralSeconds = 0.0005364;    // largest left/right offset, at full pan
constexpr double kDelayGlideSeconds = 0.2800000011920929;
constexpr float kPanGainSlope = 0.375f;              // per-channel feedback gain against pan
constexpr float kPingPongPanLoss = 0.609375f;

constexpr double kLimiterAttackSeconds = 0.027000000700354576;
constexpr double kLimiterReleaseSeconds = 0.30000001192092896;
constexpr float kLimiterFloor = 1e-7f;

constexpr long double kSendLowpassHz = 12321.0L;
constexpr float kSendHighpassHz = 25.0f;

constexpr float kDiffusionMaxSize = 2.0f;
constexpr float kDiffusionSize = 1.37f;
constexpr float kDiffusionAmountScale = 1.38f;

} // namespace

// ---- Limiter -----------------------------------------------------------------------------------

void SendLimiter::reset(float rate, int channels) {
    sampleRate = rate;
    numChannels = channels;
    for (int c = 0; c < 2; ++c) {
        gain[c] = 1.0f;
        envelope[c] = 0.0f;
    }
}

float SendLimiter::threshold(const EqualiserGains& eq) {
    // -21.5 dB with a flat equaliser, down to -40 dB at a 12 dB boost, up to 15.4 dB at -24 dB.
    float loudest = std::max(eq.highDb, std::max(eq.midDb, eq.lowDb));
    // A straight line in the loudest band's gain with no clamp, so boosts above 12 dB push the
    // threshold below -40 dB.
    float dB = ((loudest + 24.0f) * -55.3556f) / 36.0f + 15.3556f;
    return decibelsToGain(dB);
}

void SendLimiter::process(int c, const float* source, float* send, int frames, float limitThreshold) {
    // Per-sample one-pole coefficients: at 48 kHz the attack step is about 1/1296 and the release
    // step about 1/14400.
    const float attack = float(std::exp(-1.0 / (kLimiterAttackSeconds * double(sampleRate))));
    const float release = float(std::exp(-1.0 / (double(sampleRate) * kLimiterReleaseSeconds)));
    const float attackStep = 1.0f - attack;
    const float releaseStep = 1.0f - release;
    float env = envelope[c];
    float g = gain[c];
    for (int j = 0; j < frames; ++j) {
        float x = source[j];
        // The envelope rises and falls with the attack step alone; the release only governs how
        // the gain recovers.
        env += (std::fabs(x) - env) * attackStep;
        float limit = limitThreshold / (env + kLimiterFloor);
        // The gain creeps back toward 1 but never above threshold over envelope: threshold 0.084
        // with envelope 0.5 holds it at about 0.168.
        g = std::min(g + (1.0f - g) * releaseStep, limit);
        send[j] = g * x;
    }
    envelope[c] = env;
    gain[c] = g;
}

// ---- Delay time --------------------------------------------------------------------------------

void DelayTimeSmoother::reset(float rate) {
    sampleRate = rate;
    // NaN marks that no target has been seen, so the next buffer starts at its target.
    current = std::numeric_limits<float>::quiet_NaN();
    coefficient = float(1.0 - std::exp(-1.0 / (double(rate) * kDelayGlideSeconds)));
}

void DelayTimeSmoother::nextBuffer(float target, float* output, int frames) {
    for (int j = 0; j < frames; ++j) {
        if (std::isnan(current)) current = target;
        current += (target - current) * coefficient;
        output[j] = current;
    }
}

// ---- Loop --------------------------------------------------------------------------------------

void PingPongDelay::reset(float sampleRate, int numChannels, int maxFrames, int latency) {
    mivra::fatalUnless(numChannels >= 1 && numChannels <= kMaxChannels, "delay loop: 1 or 2 channels");
    mivra::fatalUnless(maxFrames >= 0, "delay loop: negative block limit");
    sampleRate_ = sampleRate;
    numChannels_ = numChannels;
    maxFrames_ = maxFrames;
    latency_ = latency;

    // One second beyond a slice; the read point never goes further back than that.
    const double oneSecond = double(sampleRate) + 0.5;
    // Adding 0.5 before the later truncation rounds the rate to whole samples; the check keeps
    // that count a valid integer.
    mivra::fatalUnless(oneSecond >= 1.0 && oneSecond < double(1 << 30), "delay loop: sample rate out of range");
    // Room for a whole slice plus the longest delay, one second, plus one more sample.
    const int64_t ringLength = int64_t(maxFrames) + int64_t(oneSecond) + 1;
    for (int c = 0; c < numChannels; ++c) {
        delayRing_[c].initialize(ringLength);
        sendLowpassState_[c] = FilterState{};
        sendHighpassState_[c] = velmor::BiquadState{};
        delayTimeSmoother_[c].reset(sampleRate);
        feedbackGainSmoother_[c].initialize(sampleRate);
    }
    longestDelay_ = float(int64_t(oneSecond));
    returnGainSmoother_.initialize(sampleRate);

    // Pole of the one-pole send lowpass, e^(-2 pi fc / fs): at 48 kHz about 0.199.
    lowpassW_ = double(std::exp(-2.0L * std::numbers::pi_v<long double> *
                                std::max(0.0L, kSendLowpassHz / (long double)sampleRate)));
    highpass_ = velmor::BiquadCoefficients::highpass(kSendHighpassHz, sampleRate);

    diffusion_.initialize(sampleRate, kDiffusionMaxSize, maxFrames, numChannels);
    diffusionWasZero_ = false;
    limiter_.reset(sampleRate, numChannels);

    const size_t n = size_t(maxFrames);
    buffers_.layout([&](mivra::MergedAllocation& m) {
        for (int c = 0; c < kMaxChannels; ++c) {
            m.allocArray(delayTime_[c], n, 32);
            m.allocArray(send_[c], n, 32);
            m.allocArray(feedbackGain_[c], n, 32);
        }
        m.allocArray(returnGain_, n, 32);
    });
}

void PingPongDelay::addReturn(const float* const* input, float* const* mix, int frames, const ChainSettings& s) {
    loopGain_ = decibelsToGain(s.feedbackDb);
    // With feedback gain 0 the return target is about 2.03, at gain 1 about 1.05; with Delay off
    // it is 0 and the smoother fades the return out.
    const float returnTarget = s.delay ? 1.0f / (kReturnBase / (1.0f - kReturnSlope * loopGain_)) : 0.0f;
    returnGainSmoother_.nextBuffer(returnTarget, returnGain_, frames);

    // Interaural offsets: at full pan one side is later by kInterauralSeconds, at 0 neither.
    float offset[kMaxChannels] = {0.0f, 0.0f};
    if (numChannels_ == 2) {
        float a = s.delayPan / 90.0f - 1.0f;
        // Largest at pan +-90 (cos 0 or cos pi), zero at pan 0; the sign of k says which side
        // lags.
        float k = float(std::cos((long double)a * std::numbers::pi_v<long double> / 2.0L)) * float(kInterauralSeconds);
        float v0 = 0.5f * sampleRate_ * k;
        float v1 = -0.5f * sampleRate_ * k;
        // Subtracting the smaller offset leaves both at 0 or above: at pan 90 and 48 kHz channel 0
        // gets about 25.7 samples more.
        float m = std::min(v1, v0);
        offset[0] = v0 - m;
        offset[1] = v1 - m;
    }

    const float timeSamples = sampleRate_ * float(s.timeMs * 0.001);
    const float shortest = shortestDelay();
    const float longest = longestDelay_;
    for (int c = 0; c < numChannels_; ++c) {
        float* delay = delayTime_[c];
        // The target is shortened by the latency: Time 250 ms at 48 kHz with a latency of 20
        // samples gives 11980 samples.
        delayTimeSmoother_[c].nextBuffer(timeSamples - float(latency_) + offset[c], delay, frames);
        // The read point must stay in the written past (at low sample rates a short "Time" would
        // reach into this very slice) and inside the ring.
        for (int j = 0; j < frames; ++j) delay[j] = !(delay[j] >= shortest) ? shortest : std::min(delay[j], longest);

        const float* newest = delayRing_[c].newest();
        const float* in = input[c];
        float* out = mix[c];
        for (int j = 0; j < frames; ++j) {
            // As the delay is at least maxFrames + 1, u is at most -1 and both taps are already
            // written; j 0 with delay 100.25 gives u -99.25, so y takes 0.25 of newest[-100] and
            // 0.75 of newest[-99].
            float u = float(j + 1) - delay[j];
            float k = std::floor(u);
            float f = u - k;
            int ki = int(k);
            float y = (1.0f - f) * newest[ki] + f * newest[ki + 1];
            out[j] = in[j] + y * returnGain_[j];
        }
    }
}

void PingPongDelay::send(const float* const* wet, int frames, const ChainSettings& s) {
    // Per-channel feedback gains: panning tilts them, ping-pong trades them across.
    float gains[kMaxChannels] = {loopGain_, loopGain_};
    if (numChannels_ == 2) {
        float z = s.delayPan / 90.0f;
        // Panning attenuates one side only, since each factor is capped at 1: at z 1, p0 is 0.625
        // and p1 is 1.
        float p0 = std::min(1.0f, 1.0f - kPanGainSlope * z);
        float p1 = std::min(1.0f, 1.0f + kPanGainSlope * z);
        if (s.pingPong) {
            float h = 1.0f - kPingPongPanLoss * std::fabs(z);
            // Both results are computed before p0 and p1 change, as each reads both; at z 1, h is
            // 0.390625, giving q0 about 0.244 and q1 exactly 1.
            float q0 = h * p0 / (p1 * p1);
            float q1 = h * p1 / (p0 * p0);
            p0 = q0;
            p1 = q1;
        }
        gains[0] = loopGain_ * p0;
        gains[1] = loopGain_ * p1;
    }

    const float limitThreshold = SendLimiter::threshold(EqualiserGains::of(s));
    const bool crossed = s.pingPong && numChannels_ == 2;
    for (int c = 0; c < numChannels_; ++c) {
        feedbackGainSmoother_[c].nextBuffer(gains[c], feedbackGain_[c], frames);
        // With ping-pong in stereo, channel c's send comes from the other channel's wet signal,
        // while the limiter state stays that of c.
        limiter_.process(c, wet[crossed ? 1 - c : c], send_[c], frames, limitThreshold);
        for (int j = 0; j < frames; ++j) send_[c][j] *= feedbackGain_[c][j];
    }

    const float d = s.diffusion * 0.01f;
    if (d != 0.0f) {
        // After a slice with no diffusion the processor is initialised again rather than resumed
        // from the state it was left in.
        if (diffusionWasZero_) diffusion_.initialize(sampleRate_, kDiffusionMaxSize, maxFrames_, numChannels_);
        diffusion_.nextBuffer(send_, frames, kDiffusionSize, kDiffusionAmountScale * d * d);
    }
    diffusionWasZero_ = d == 0.0f;

    const double w = lowpassW_;
    for (int c = 0; c < numChannels_; ++c) {
        float* x = send_[c];
        FilterState& lp = sendLowpassState_[c];
        for (int j = 0; j < frames; ++j) {
            double y = (1.0 - w) * double(x[j]) + w * lp.y1;
            lp.y1 = y;
            x[j] = float(y);
        }
        sendHighpassState_[c].process(highpass_, x, frames);
        // The filtered send becomes the ring's newest samples, read back by addReturn in later
        // slices.
        delayRing_[c].write(x, frames);
    }
}

} // namespace plugin
