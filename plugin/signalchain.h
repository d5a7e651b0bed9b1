#pragma once
// The plug-in's audio engine: one slice of at most `maxFrames` frames of host input to output.
//
// In processing order: the input, with non-finite samples replaced by 0; a copy delayed by the
// latency (the dry path); the ping-pong delay's return added to the input; a silence detector
// that skips the heavy units after 0.1 s of exact silence; the pitch detector on the mono input;
// the pitch and formant shifter with its spectral equaliser; the codec pass (which always delays
// by 20 samples, on or off); the jittered sample-and-hold copy; the tube; the delay send; the
// fairy noise; the dry/wet mix; the output gain. Every gain and amount that changes per slice is
// smoothed per sample.
//
// The pitch path lags by E - 1 samples and the codec by 20, so the wet signal lags the input by
// exactly the reported latency, and the dry path is delayed by the same amount.
//
// Only `reset` allocates: the shifter lays out its Fourier buffers there, for the engine set at
// that moment (an engine switch later rebuilds its tables in place), and the diffusion, cleared in
// the slice where "Diffusion" leaves 0, keeps its lines.

#include <cstdint>

#include "mivra/core/vec.h"
#include "pdet/roughpitch.h"
#include "pghit/pitchshift.h"
#include "plugin/chainsettings.h"
#include "plugin/colouring.h"
#include "plugin/feedback.h"
#include "plugin/mirroredring.h"
#include "plugin/pingpongdelay.h"
#include "plugin/qoa.h"
#include "plugin/retuner.h"
#include "velmor/dsp/iir.h"

namespace plugin {

// What the chain hands the pitch shifter in a slice: its one voice, the stereo link (0 to 1) and
// the quality settings.
struct ShifterSettings {
    pghit::PitchShifter::VoiceInfo voice;
    float stereoLink = 0.0f;
    pghit::PitchShifter::QualitySettings quality;
};
ShifterSettings shifterSettings(const ChainSettings& s, const EqualiserGains& eq, int numChannels);

class SignalChain {
public:
    static constexpr int kMaxChannels = 2;

    SignalChain() = default;
    SignalChain(const SignalChain&) = delete;
    SignalChain& operator=(const SignalChain&) = delete;

    // Sizes and initialises every unit, the shifter for the parameters `settings` (their
    // engine decides its bin count). `maxFrames` below 1 means the client's slice limit.
    // Allocates; no slice does afterwards.
    void reset(double sampleRate, int maxFrames, int numChannels, const ChainSettings& settings = {});

    bool isReady() const { return numChannels_ > 0; }

    // Processes `frames` (at most maxFrames()) frames of numChannels() channels. Inputs and
    // outputs may be the same buffers.
    void process(const float* const* inputs, float** outputs, int frames, const ChainSettings& s);

    // Whether the last slice was a feedback point whose record is complete and to be handed on.
    bool feedbackReady() const { return feedbackReady_; }
    const FeedbackData& feedback() const { return feedback_; }

    int numChannels() const { return numChannels_; }
    int maxFrames() const { return maxFrames_; }
    float sampleRate() const { return sampleRate_; }
    int latency() const { return latency_; }
    int64_t silentSamples() const { return silentSamples_; }
    int64_t silenceLimit() const { return silenceLimit_; }
    // Whether the last slice skipped the heavy units for silence.
    bool skipped() const { return skipped_; }

private:
    // Copies the input, replacing non-finite samples with 0; returns whether there were any.
    bool takeInput(const float* const* inputs, int frames);
    void runDryPath(int frames);
    bool detectSilence(int frames, bool hadNonFinite);
    void runPitchDetector(int frames, const FeedbackClock::Point& point);
    void runShifter(float** outputs, int frames, const ChainSettings& s, const EqualiserGains& eq,
                    const FeedbackClock::Point& point, bool& spectrumReady);
    void mixAndGain(float** outputs, int frames, const ChainSettings& s);
    void finishFeedback(const FeedbackClock::Point& point, bool spectrumReady, const ChainSettings& s, int frames);

    // Configuration.
    int32_t numChannels_ = 0;
    int32_t maxFrames_ = 0;
    float sampleRate_ = 0.0f;
    int32_t latency_ = 0;

    // Units.
    pghit::PitchShifter pitchShifter_;
    pdet::RoughPitch pitchDetector_;
    QOAEncodeDecode codec_;
    Retuner retuner_;
    RateReducer rateReducer_;
    FairyNoise fairyNoise_;
    MirroredRing dryRings_[kMaxChannels];
    PingPongDelay delayLoop_;
    velmor::Smoother dryGainSmoother_, wetGainSmoother_, outGainSmoother_;

    // Silence.
    int64_t silentSamples_ = 0;
    int64_t silenceLimit_ = 0;
    bool skipped_ = false;

    // Feedback.
    FeedbackClock clock_;
    FeedbackData feedback_;
    bool feedbackReady_ = false;

    // Work buffers of maxFrames floats, in one block.
    mivra::MergedAllocation buffers_;
    float* outGain_ = nullptr;
    float* dryGain_ = nullptr;
    float* wetGain_ = nullptr;
    float* input_[kMaxChannels] = {};
    float* dry_[kMaxChannels] = {};
    float* mix_[kMaxChannels] = {};
    float* mono_ = nullptr;
    float* detectedHz_ = nullptr;
    float* confidence_ = nullptr;
    float* detectionLatency_ = nullptr;
};

} // namespace plugin
