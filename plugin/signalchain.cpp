/*
 * Runs the plug-in's audio one slice at a time. reset must come first: it sizes every unit and the
 * work buffers, and process aborts through fatalUnless until it has run. Each slice flows through
 * fixed buffers: the host input is cleaned into input_, delayed into dry_, has the delay return
 * added into mix_, and is then either rendered into outputs by the heavy units or zeroed for
 * silence. The later stages work in place on outputs and end with the dry/wet blend. feedback_ and
 * clock_ carry the spectrum and confidence record from slice to slice, and finishFeedback
 * publishes it only once the shifter reports the spectrum complete.
 */
#include "plugin/signalchain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "mivra/core/fatal.h"
#include "plugin/description.h"

namespace plugin {

namespace {

constexpr double kSilenceSeconds = 0.1; // exact silence this long skips the heavy units

// Shifter settings of the chain.
constexpr int kOverlap = 3;
constexpr float kTolerance = 0.00012f;
constexpr float kSynthesisSeconds = 0.017278f;
constexpr float kOctaveGainDb = -6.0f;
constexpr float kSemitoneToOctave = 0.0833333f;
// The engine value that picks the "I2" constants; shifterQuality maps any other value to engine 0.
constexpr int kEngineI2 = 1;

// "Tonal Boost" t (-10 to 10) to the shifter's tonal boost in dB: from -27 at -10 through 15 at 0
// up to 359.1 ("I2") or 239.4 ("I1") at 10.
float tonalBoostDb(float t, int engine) {
    // Both branches give 15 at t = 0 (359.1 - 344.1 and 239.4 - 224.4), so the curve has no jump.
    // NaN fails this test and is treated as 0 below.
    if (t > 0.0f) {
        const float k = engine == kEngineI2 ? 344.1f : 224.4f;
        const float c = engine == kEngineI2 ? 359.1f : 239.4f;
        return ((10.0f - t) * k) / -10.0f + c;
    }
    if (std::isnan(t)) t = 0.0f;
    // For example, t = -5 gives (-5 * 42) / -10 - 27 = 21 - 27 = -6 dB.
    return ((-10.0f - t) * 42.0f) / -10.0f - 27.0f;
}

// 2^(semitones / 12): the exponent in single precision, the power in extended precision.
float semitonesToRatio(float semitones) {
    // kSemitoneToOctave is slightly below 1/12, so 12 semitones become an exponent of 0.9999996
    // and a ratio just under 2.
    return float(std::pow(2.0L, (long double)(semitones * kSemitoneToOctave)));
}

// The shifter's settings for a slice with these parameters.
pghit::PitchShifter::QualitySettings shifterQuality(const ChainSettings& s) {
    const int engine = s.engine == kEngineI2 ? kEngineI2 : 0;
    pghit::PitchShifter::QualitySettings quality;
    quality.overlap = kOverlap;
    quality.tolerance = kTolerance;
    quality.synthesisSeconds = kSynthesisSeconds;
    quality.fftSizeFactor = 1.0f;
    quality.octaveGainDb = kOctaveGainDb;
    quality.tonalBoostDb = tonalBoostDb(s.tonalBoost, engine);
    quality.horizontalGainDb = engine == kEngineI2 ? -14.233334f : -24.2f;
    quality.maxFrequencyHz = engine == kEngineI2 ? 21000.0f : 20000.0f;
    quality.engine = engine;
    return quality;
}

} // namespace

void SignalChain::reset(double sampleRate, int maxFrames, int numChannels, const ChainSettings& settings) {
    // sr keeps double precision for the sample counts derived below; the units receive the float
    // copy.
    const double sr = sanitizedSampleRate(sampleRate);
    // Any channel count is forced into 1..2, and maxFrames_ is always at least 1.
    numChannels_ = std::clamp(numChannels, 1, kMaxChannels);
    maxFrames_ = maxFrames < 1 ? kMaxFramesInProcess : maxFrames;
    sampleRate_ = float(sr);

    pitchDetector_.initialize(sampleRate_, maxFrames_);
    pitchShifter_.initialize(sampleRate_, numChannels_, maxFrames_);
    pitchShifter_.prepare(shifterQuality(settings));

    silentSamples_ = 0;
    // For example, 48000 Hz gives a limit of 4800 samples.
    silenceLimit_ = int64_t(sr * kSilenceSeconds);
    skipped_ = false;

    const size_t n = size_t(maxFrames_);
    // The per-channel buffers are laid out for both channels even when the chain is mono.
    buffers_.layout([&](mivra::MergedAllocation& m) {
        m.allocArray(outGain_, n, 32);
        m.allocArray(dryGain_, n, 32);
        m.allocArray(wetGain_, n, 32);
        for (int c = 0; c < kMaxChannels; ++c) {
            m.allocArray(input_[c], n, 32);
            m.allocArray(dry_[c], n, 32);
            m.allocArray(mix_[c], n, 32);
        }
        m.allocArray(mono_, n, 32);
        m.allocArray(detectedHz_, n, 32);
        m.allocArray(confidence_, n, 32);
        m.allocArray(detectionLatency_, n, 32);
    });

    outGainSmoother_.initialize(sr);
    dryGainSmoother_.initialize(sr);
    wetGainSmoother_.initialize(sr);
    fairyNoise_.reset(numChannels_);

    latency_ = corvaneLatencySamples(sr);
    // The ring holds latency + maxFrames + 1 samples, so runDryPath's read back by latency +
    // frames - 1 stays inside it for every allowed slice length.
    for (int c = 0; c < numChannels_; ++c) dryRings_[c].initialize(int64_t(latency_) + maxFrames_ + 1);

    codec_.initialize(numChannels_, maxFrames_);
    rateReducer_.reset(sampleRate_, numChannels_);
    clock_.reset(sr);
    feedbackReady_ = false;
    delayLoop_.reset(sampleRate_, numChannels_, maxFrames_, latency_);
    // The retuner is initialised here, but process never calls it.
    retuner_.initialize(sampleRate_, maxFrames_, numChannels_);
}

void SignalChain::process(const float* const* inputs, float** outputs, int frames, const ChainSettings& s) {
    // The flag is cleared before the empty-slice return, so a zero-frame slice never reports a
    // record.
    feedbackReady_ = false;
    if (frames <= 0) return;
    mivra::fatalUnless(isReady() && frames <= maxFrames_, "signal chain: slice longer than its reset allowed");

    // The input is copied out before anything writes outputs, because inputs and outputs may be
    // the same buffers.
    const bool hadNonFinite = takeInput(inputs, frames);
    const FeedbackClock::Point point = clock_.next(frames);
    runDryPath(frames);
    delayLoop_.addReturn(input_, mix_, frames, s);
    // Silence is judged on mix_ as addReturn left it, so a delay return that is still audible
    // keeps the heavy units running.
    skipped_ = detectSilence(frames, hadNonFinite);

    const EqualiserGains eq = EqualiserGains::of(s);
    // A due point clears the record's flag and confidence before the detector or the silent path
    // fills it again.
    if (point.due) {
        feedback_.flag = 0;
        feedback_.confidence = 0.0f;
    }
    bool spectrumReady = true;
    if (skipped_) {
        // A skipped slice gives the shifter's output as exact zeros and reports every spectrum
        // level as kSilenceDb.
        for (int c = 0; c < numChannels_; ++c) std::fill_n(outputs[c], frames, 0.0f);
        if (point.due) std::fill_n(feedback_.levelsDb, FeedbackData::kNumLevels, FeedbackData::kSilenceDb);
    } else {
        runPitchDetector(frames, point);
        runShifter(outputs, frames, s, eq, point, spectrumReady);
        codec_.nextBuffer(outputs, frames, kCodecDelay, s.game);
        if (s.rate) rateReducer_.process(outputs, frames);
        if (s.tube) applyTube(outputs, numChannels_, frames);
    }
    // The send, the noise and the mix run on skipped slices too, so the delay loop, the noise and
    // the dry signal go on.
    delayLoop_.send(outputs, frames, s);
    fairyNoise_.process(outputs, frames);
    mixAndGain(outputs, frames, s);
    finishFeedback(point, spectrumReady, s, frames);
}

bool SignalChain::takeInput(const float* const* inputs, int frames) {
    bool nonFinite = false;
    for (int c = 0; c < numChannels_; ++c) {
        const float* in = inputs[c];
        float* out = input_[c];
        for (int j = 0; j < frames; ++j) {
            float x = in[j];
            bool bad = !std::isfinite(x);
            nonFinite |= bad;
            out[j] = bad ? 0.0f : x;
        }
    }
    return nonFinite;
}

void SignalChain::runDryPath(int frames) {
    for (int c = 0; c < numChannels_; ++c) {
        dryRings_[c].write(input_[c], frames);
        // newest() is the sample just written. Stepping back latency + frames - 1 reaches the
        // first sample that is latency old. With latency 20 and 4 frames, the copy covers the
        // samples 23 to 20 before the newest.
        const float* delayed = dryRings_[c].newest() - (latency_ + frames - 1);
        std::copy(delayed, delayed + frames, dry_[c]);
    }
}

// Exact zeros only. A slice whose input held non-finite samples (now zeros) is not silence: it
// restarts the count, as the bad samples themselves would have.
bool SignalChain::detectSilence(int frames, bool hadNonFinite) {
    // Any non-finite input makes the slice non-silent, even though takeInput has zeroed those
    // samples.
    bool silent = !hadNonFinite;
    for (int c = 0; c < numChannels_ && silent; ++c)
        for (int j = 0; j < frames; ++j)
            if (mix_[c][j] != 0.0f) {
                silent = false;
                break;
            }
    if (!silent) {
        silentSamples_ = 0;
        return false;
    }
    // The test uses the count before this slice. With a limit of 4800 and 512-frame slices, the
    // tenth silent slice starts at 4608 and still runs, and the eleventh, at 5120, is skipped.
    const bool skip = silentSamples_ >= silenceLimit_;
    silentSamples_ += frames;
    return skip;
}

void SignalChain::runPitchDetector(int frames, const FeedbackClock::Point& point) {
    const float* left = input_[0];
    // A mono chain averages channel 0 with itself, so mono_ equals the input. The detector reads
    // input_, not mix_, so it never sees the delay return.
    const float* right = input_[numChannels_ == 2 ? 1 : 0];
    for (int j = 0; j < frames; ++j) mono_[j] = 0.5f * left[j] + 0.5f * right[j];
    pitchDetector_.nextBuffer(mono_, detectedHz_, confidence_, detectionLatency_, frames,
                              pdet::PitchDetectionEngine::adaptive);
    // A carried-over point has a negative offset: read the slice's first sample then.
    if (point.due) feedback_.confidence = confidence_[std::clamp(point.offset, 0, frames - 1)];
}

ShifterSettings shifterSettings(const ChainSettings& s, const EqualiserGains& eq, int numChannels) {
    ShifterSettings out;
    pghit::PitchShifter::VoiceInfo& voice = out.voice;
    voice.slot = 0;
    if (numChannels == 2) {
        // The channels are spread symmetrically around the pitch. For example, pitch 2 and lrShift
        // 50 give 1.5 semitones on the left and 2.5 on the right.
        const float d = s.lrShift * 0.01f; // cents to semitones
        voice.pitchRatio[0] = semitonesToRatio(s.pitch - d);
        voice.pitchRatio[1] = semitonesToRatio(s.pitch + d);
    } else {
        voice.pitchRatio[0] = voice.pitchRatio[1] = semitonesToRatio(s.pitch);
    }
    voice.formantRatio = semitonesToRatio(s.formant);
    voice.formantAmount = 1.0f;
    voice.lowGainDb = eq.lowDb;
    voice.midGainDb = eq.midDb;
    voice.highGainDb = eq.highDb;
    // The crossovers are sorted, so the two parameters may be given in either order.
    voice.lowCrossoverHz = std::min(s.eqCross1Hz, s.eqCross2Hz);
    voice.highCrossoverHz = std::max(s.eqCross1Hz, s.eqCross2Hz);
    out.stereoLink = s.stereoLink * 0.01f;
    out.quality = shifterQuality(s);
    return out;
}

void SignalChain::runShifter(float** outputs, int frames, const ChainSettings& s, const EqualiserGains& eq,
                             const FeedbackClock::Point& point, bool& spectrumReady) {
    const ShifterSettings shifter = shifterSettings(s, eq, numChannels_);
    // outputs are cleared because every slot's voice output is added into them below.
    for (int c = 0; c < numChannels_; ++c) std::fill_n(outputs[c], frames, 0.0f);
    pitchShifter_.nextBuffer(mix_, frames, std::span<const pghit::PitchShifter::VoiceInfo>(&shifter.voice, 1),
                             shifter.stereoLink, shifter.quality, point.due, spectrumReady, point.offset, 0,
                             feedback_.levelsDb, FeedbackData::kNumLevels, FeedbackData::kMinHz,
                             FeedbackData::kMaxHz);
    for (int slot = 0; slot < pghit::PitchShifter::kMaxVoices; ++slot)
        for (int c = 0; c < numChannels_; ++c) {
            const float* voiceOut = pitchShifter_.voiceOutput(slot, c);
            float* out = outputs[c];
            for (int j = 0; j < frames; ++j) out[j] += voiceOut[j];
        }
}

void SignalChain::mixAndGain(float** outputs, int frames, const ChainSettings& s) {
    // A disabled chain gets a wet amount of 0 and an output gain of exactly 1.
    const float d = s.enabled ? s.wet * 0.01f : 0.0f;
    const MixGains gains = mixGains(d, s.pitch == 0.0f);
    dryGainSmoother_.nextBuffer(gains.dry, dryGain_, frames);
    wetGainSmoother_.nextBuffer(gains.wet, wetGain_, frames);
    outGainSmoother_.nextBuffer(s.enabled ? decibelsToGain(s.outGainDb) : 1.0f, outGain_, frames);
    for (int c = 0; c < numChannels_; ++c) {
        const float* dry = dry_[c];
        float* out = outputs[c];
        // Each sample is (dry * dryGain + wet * wetGain) * outGain, with all three gains smoothed
        // per sample.
        for (int j = 0; j < frames; ++j) out[j] = (dry[j] * dryGain_[j] + out[j] * wetGain_[j]) * outGain_[j];
    }
}

void SignalChain::finishFeedback(const FeedbackClock::Point& point, bool spectrumReady, const ChainSettings& s,
                                 int frames) {
    if (!point.due) return;
    // When the spectrum is incomplete, the clock is told the point was missed, and feedbackReady_
    // stays false from the start of process.
    if (!spectrumReady) {
        clock_.missed(frames);
        return;
    }
    feedback_.sampleRate = sampleRate_;
    feedback_.numChannels = numChannels_;
    feedback_.spectrumOn = s.spectrum;
    clock_.delivered();
    feedbackReady_ = true;
}

} // namespace plugin
