/*
 * Drives the pitch shifter from set-up to each frame. initialize fixes the sample rate, channel
 * count and block size and fills a table of pseudo-random unit phasors. configure, reached through
 * prepare at reset or at the start of every nextBuffer, sanitises the quality settings and derives
 * window, FFT size, synthesis span and hop; it lays out the single merged block only when a size
 * changed, and rebuilds the per-bin tables when the set-up, hop or engine changed. nextBuffer puts
 * the sanitised voices into a CallState on its stack, points call_ at it and hands the samples to
 * the embedded STFT processor, whose callback runs processFrame once per analysis frame.
 * processFrame links the channels and measures envelopes, centre-of-gravity cost and bin
 * frequencies per channel; then, for each voice, it resamples, formant-corrects and re-phases that
 * voice's copy, applies the equaliser and may take the display spectrum.
 */
#include "pghit/pitchshift.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "mivra/core/fatal.h"
#include "pghit/fastmath.h"

namespace pghit {

namespace {

constexpr size_t kAlignment = 32;
constexpr float kPowerFloor = 1e-14f; // keeps powers and envelopes away from 0
// sanitized clamps the overlap to this, and setupSTFT passes it to the STFT processor as its
// largest overlap.
constexpr int kMaximumOverlap = 6;    // the reconstruction stores are sized for this
constexpr int kLargestFft = 65536;

// Sample rates outside this range are sized as its ends; they only come from a confused host.
constexpr float kLowestSampleRate = 1000.0f;
// Also the upper clamp of maxFrequencyHz in sanitized.
constexpr float kHighestSampleRate = 768000.0f;

// Ratios are clamped to four octaves either way before they become bin positions.
constexpr float kLowestRatio = 1.0f / 16.0f;
constexpr float kHighestRatio = 16.0f;

// Smallest power of two not below n, and 1 for any n up to 1; for example 2118 gives 4096.
int nextPowerOfTwo(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

// NaN and both infinities give the fallback.
float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// A ratio that is not finite and positive means "unchanged".
float sanitizedRatio(float ratio) {
    // Written as !(ratio > 0) so that NaN is caught along with 0 and negative ratios; an infinite
    // ratio also becomes 1 instead of being clamped to 16.
    if (!(ratio > 0.0f) || !std::isfinite(ratio)) return 1.0f;
    return std::clamp(ratio, kLowestRatio, kHighestRatio);
}

// Every non-finite float reverts to the default-constructed setting; tolerance and the three dB
// values get no range clamp, and any nonzero engine becomes 1.
PitchShifter::QualitySettings sanitized(PitchShifter::QualitySettings q) {
    const PitchShifter::QualitySettings defaults;
    q.overlap = std::clamp(q.overlap, 1, kMaximumOverlap);
    q.tolerance = finiteOr(q.tolerance, defaults.tolerance);
    q.synthesisSeconds = std::clamp(finiteOr(q.synthesisSeconds, defaults.synthesisSeconds), 0.0f, 1.0f);
    q.fftSizeFactor = std::clamp(finiteOr(q.fftSizeFactor, defaults.fftSizeFactor), 0.0f, 16.0f);
    q.octaveGainDb = finiteOr(q.octaveGainDb, defaults.octaveGainDb);
    q.tonalBoostDb = finiteOr(q.tonalBoostDb, defaults.tonalBoostDb);
    q.horizontalGainDb = finiteOr(q.horizontalGainDb, defaults.horizontalGainDb);
    q.maxFrequencyHz = std::clamp(finiteOr(q.maxFrequencyHz, defaults.maxFrequencyHz), 0.0f, kHighestSampleRate);
    q.engine = q.engine != 0 ? 1 : 0;
    return q;
}

// A NaN ratio becomes 1 (no transposition), a NaN formant amount or gain becomes 0, and an
// out-of-range slot is moved to the nearest end slot instead of being rejected.
PitchShifter::VoiceInfo sanitized(PitchShifter::VoiceInfo v) {
    const PitchShifter::VoiceInfo defaults;
    v.slot = std::clamp(v.slot, 0, PitchShifter::kMaxVoices - 1);
    v.pitchRatio[0] = sanitizedRatio(v.pitchRatio[0]);
    v.pitchRatio[1] = sanitizedRatio(v.pitchRatio[1]);
    v.formantRatio = sanitizedRatio(v.formantRatio);
    v.formantAmount = std::clamp(finiteOr(v.formantAmount, 0.0f), 0.0f, 1.0f);
    v.lowGainDb = finiteOr(v.lowGainDb, 0.0f);
    v.midGainDb = finiteOr(v.midGainDb, 0.0f);
    v.highGainDb = finiteOr(v.highGainDb, 0.0f);
    v.lowCrossoverHz = finiteOr(v.lowCrossoverHz, defaults.lowCrossoverHz);
    v.highCrossoverHz = finiteOr(v.highCrossoverHz, defaults.highCrossoverHz);
    return v;
}

// Index of the bin at `frequencyHz`, or -1 when it is below 0 or above bin `lastBin`.
int binAt(float frequencyHz, int fftSize, float sampleRate, int lastBin) {
    // Example: 1000 Hz with N 8192 at 44100 Hz gives 185.76, so bin 185. NaN fails the >= test,
    // and positions from lastBin + 1 upward are rejected.
    float position = float(fftSize) * frequencyHz / sampleRate;
    if (!(position >= 0.0f) || position >= float(lastBin + 1)) return -1;
    return int(position);
}

} // namespace

void PitchShifter::initialize(float sampleRate, int channels, int maxFrames) {
    mivra::fatalUnless(channels == 1 || channels == 2, "the pitch shifter takes 1 or 2 channels");
    mivra::fatalUnless(maxFrames >= 1, "the pitch shifter needs a maximum block of at least 1 frame");
    // A non-finite rate falls back to 44100; a finite one is clamped to 1000 to 768000 Hz.
    sampleRate_ = std::isfinite(sampleRate) ? std::clamp(sampleRate, kLowestSampleRate, kHighestSampleRate) : 44100.0f;
    channels_ = channels;
    maxFrames_ = maxFrames;

    randomPhasors_.resize(kRandomPhasorCount);
    // The seed is fixed, so every initialize fills the same table and the random phases repeat
    // from run to run.
    uint32_t state = 287583;
    for (Complex& phasor : randomPhasors_) {
        // Two linear congruential steps per phasor: the first sets the angle's magnitude, the
        // second its sign, and the state carries on from the second.
        uint32_t s1 = state * 1664525u + 1013904223u;
        uint32_t s2 = s1 * 1664525u + 1013904223u;
        float u1 = float(s1) * 2.3283100447635263e-10f;
        float u2 = float(s2) * 2.3283100447635263e-10f;
        float angle = u1 * 3.1170882842215937f; // deliberately not pi
        if (!(u2 > 0.5f)) angle = -angle;
        phasor = {std::cos(angle), std::sin(angle)};
        state = s2;
    }
    // Frame state starts over: the first frame after this sees no previous hop or position, and
    // the tables are rebuilt at the next configure.
    randomIndex_ = 137;
    previousParity_ = 0;
    parity_ = 1;
    previousHop_ = -1;
    previousFramePosition_ = -1;
    tablesHop_ = -1;
    // The sample rate may have changed while the sizes did not: set up again in the next call.
    setupWindowLength_ = 0;
}

// Runs configure without `processing`, so it lays out the block and builds the tables but leaves
// the bin count for the first nextBuffer to settle.
void PitchShifter::prepare(QualitySettings quality) { configure(quality, false); }

void PitchShifter::configure(QualitySettings quality, bool processing) {
    mivra::fatalUnless(channels_ != 0, "pitch shifter used before initialize");
    quality = sanitized(quality);
    quality_ = quality;
    const float sr = sampleRate_;

    // Sizes.
    int L = int(0.048f * sr + 0.5f);
    // L must be even. At 44100 Hz, 0.048 x 44100 + 0.5 = 2117.3 gives 2117, which becomes 2118.
    if (L & 1) ++L;
    // At 44100 Hz with factor 1: 2118 x 3.69 + 1 = 7816.4, which gives N 8192. The lower clamp to
    // nextPowerOfTwo(L), 4096 here, keeps the FFT no shorter than the window even with a factor of
    // 0.
    int N = nextPowerOfTwo(int(float(L) * (quality.fftSizeFactor * 3.69f) + 1.0f));
    N = std::clamp(N, nextPowerOfTwo(L), kLargestFft);
    // Rounded down to even: 212 at 44100 Hz.
    minimumWindow_ = (int(0.0048f * sr + 0.5f) / 2) * 2;
    // 766 at 44100 Hz, well under the window's 2118.
    latencySpan_ = std::min(L, latencySpanFor(sr));
    // A new layout is needed only when a size, the block size or the channel count differs from
    // the last set-up; initialize zeroing setupWindowLength_ forces one.
    bool setUp = L != setupWindowLength_ || N != setupFftSize_ || maxFrames_ != setupMaxFrames_ ||
                 channels_ != setupChannels_;
    if (setUp) {
        setupSTFT(L, N);
        setupWindowLength_ = L;
        setupFftSize_ = N;
        setupMaxFrames_ = maxFrames_;
        setupChannels_ = channels_;
    }
    // The first call after a set-up decides the bin count, whatever the set-up assumed: the
    // block has room for any count, so settling it here allocates nothing.
    if (processing && !binsSettled_) {
        const int bins = binCountFor(quality);
        if (bins != binCount_) {
            startBins(bins);
            setUp = true;
        }
        binsSettled_ = true;
    }

    // S stays a multiple of 2 x overlap, so the hop S / overlap is always even.
    const int step = 2 * quality.overlap;
    // At 44100 Hz with the defaults: 761.96 + 0.5 gives 762 samples.
    int A = int(quality.synthesisSeconds * sr + 0.5f);
    // Rounded up to a multiple of the step, then pulled below the latency span and pushed above
    // the minimum window. Example: with overlap 3 the step is 6, so (762 + 5) / 6 x 6 = 762, which
    // gives span 762 and hop 254. If the two bounds conflict, the second loop wins and the check
    // below aborts.
    int S = (A + step - 1) / step * step;
    while (S > latencySpan_) S -= step;
    while (S < minimumWindow_) S += step;
    mivra::fatalUnless(S >= 2 && S <= latencySpan_, "synthesis span out of range");
    span_ = S;
    hop_ = S / quality.overlap;

    // The tables depend on bin count, hop and engine; a set-up or a new bin count implies any of
    // them may be stale.
    if (setUp || hop_ != tablesHop_ || quality.engine != tablesEngine_) rebuildTables(quality.engine);
    // Windows and segmenters as the processor's next call will want them (they allocate).
    stft.setWindowParameters(quality.overlap, 0, span_);
}

void PitchShifter::nextBuffer(const float* const* inputs, int frames, std::span<const VoiceInfo> voices,
                              float stereoLink, QualitySettings quality, bool spectrumWanted, bool& spectrumReady,
                              int spectrumOffset, int spectrumVoice, float* spectrumDb, int spectrumBins,
                              float spectrumMinHz, float spectrumMaxHz) {
    // Configured first, so sizes, hop and bin count are current before any frame runs; the
    // sanitised settings are then read back from quality_.
    configure(quality, true);
    quality = quality_;

    // Voices.
    VoiceInfo clean[kMaxVoices];
    STFTProcessor::VoiceInfo slots[kMaxVoices];
    // Voices beyond kMaxVoices are ignored.
    const size_t voiceCount = std::min(voices.size(), size_t(kMaxVoices));
    bool formantActive = false;
    for (size_t v = 0; v < voiceCount; ++v) {
        clean[v] = sanitized(voices[v]);
        slots[v].slot = clean[v].slot;
        // The envelope work runs for all channels once any voice moves its formants.
        formantActive = formantActive || clean[v].formantRatio != 1.0f;
    }

    // call_ points at this stack object only while stft.nextBuffer runs, since frameCallback
    // reaches it through call_; it is cleared afterwards.
    CallState call{};
    call.voices = std::span<const VoiceInfo>(clean, voiceCount);
    call.stereoLink = std::clamp(finiteOr(stereoLink, 0.0f), 0.0f, 1.0f);
    call.quality = quality;
    call.formantActive = formantActive;
    call.spectrumWanted = spectrumWanted;
    call.spectrumOffset = spectrumOffset;
    call.spectrumVoice = spectrumVoice;
    call.spectrumDb = spectrumDb;
    // A null spectrumDb means no level is written; a negative count becomes 0.
    call.spectrumBins = spectrumDb ? std::max(0, spectrumBins) : 0;
    call.spectrumMinHz = spectrumMinHz;
    call.spectrumMaxHz = spectrumMaxHz;
    call_ = &call;
    stft.nextBuffer(inputs, std::span<const STFTProcessor::VoiceInfo>(slots, voiceCount), frames, 0, span_,
                    quality.overlap, &PitchShifter::frameCallback, this);
    call_ = nullptr;
    // blockStart_ counts input samples across calls, so frame positions compare between blocks; a
    // negative frame count adds nothing.
    blockStart_ += std::max(frames, 0);
    // processFrame clears spectrumWanted when it takes the spectrum, so this is true when one was
    // taken or none was wanted.
    spectrumReady = !call.spectrumWanted;
}

void PitchShifter::setupSTFT(int windowLength, int fftSize) {
    windowLength_ = windowLength;
    fftSize_ = fftSize;
    // Room for every bin count a quality may give at this FFT size.
    binCapacity_ = fftSize / 2 + 1;

    stft.initialize(channels_, maxFrames_, windowLength, windowLength - latencySpan_, fftSize, minimumWindow_,
                    latencySpan_, kMaximumOverlap, true);
    buffers_.layout([this](mivra::MergedAllocation& m) {
        layout(m);
        const size_t B = size_t(binCapacity_);
        // Last: the block is cleared up to the end of the last channel's heap below.
        for (int c = 0; c < kMaxChannels; ++c) {
            PhaseWork& work = work_[c];
            // Reset first, so a channel beyond channels_ keeps null pointers.
            work = PhaseWork{};
            if (c >= channels_) continue;
            for (float** array : {&work.transientness, &work.predictedRe, &work.predictedIm, &work.horizontal,
                                  &work.vertical, &work.gain, &work.priority, &work.decisionWeight,
                                  &work.carriedFrequency})
                m.allocArray(*array, B, kAlignment);
            m.allocArray(work.sourceBin, B, kAlignment);
            m.allocArray(work.decisionKind, B, kAlignment);
            m.allocArray(work.roots, B, kAlignment);
            // The heap is laid out last of everything; startBins clears the block up to the end of
            // its positions.
            work.heap.layout(m, binCapacity_);
        }
    });
    // binsSettled_ false lets the first processing call replace this count with its own quality's.
    startBins(binCountFor(quality_));
    binsSettled_ = false;
}

int PitchShifter::binCountFor(const QualitySettings& quality) const {
    // Example: 8192 x 20000 / 44100 = 3714.97 gives 3714 bins; a maximum of 0 Hz still gives 1,
    // and one above Nyquist gives N / 2 + 1.
    const int bins = int(float(fftSize_) * quality.maxFrequencyHz / sampleRate_);
    return std::clamp(bins, 1, fftSize_ / 2 + 1);
}

// Every per-bin array as a set-up leaves it, for B bins.
void PitchShifter::startBins(int bins) {
    binCount_ = bins;
    for (int c = 0; c < channels_; ++c) work_[c].heap.setBins(binCount_);
    // A block reused from an earlier layout holds stale values: start every array from zero.
    if (buffers_.base()) {
        // The clear ends at the last channel's heap positions, so it covers the whole block only
        // while that heap stays last in setupSTFT's layout.
        auto* end = reinterpret_cast<char*>(work_[channels_ - 1].heap.positions + binCapacity_);
        std::memset(buffers_.base(), 0, size_t(end - static_cast<char*>(buffers_.base())));
    }
    const size_t B = size_t(binCount_);
    for (int c = 0; c < channels_; ++c) {
        // Envelopes and powers start at the floor rather than 0, and each correction starts as the
        // phasor 1 (no rotation).
        std::fill_n(channel_[c].envelope, B, kPowerFloor);
        for (int s = 0; s < kMaxVoices; ++s) {
            SlotChannel& state = slots_[s][c];
            // B + 1 entries: index B holds the 0 that accumulatePitchedVoice writes after each
            // power.
            std::fill_n(state.power[0], B + 1, kPowerFloor);
            std::fill_n(state.power[1], B + 1, kPowerFloor);
            state.previousPeak = kPowerFloor;
            std::fill_n(state.correction, B, Complex{1.0f, 0.0f});
        }
    }
    // Forgetting the hop and position keeps the next frame from measuring frequencies against a
    // spectrum from before the reset.
    previousHop_ = -1;
    previousFramePosition_ = -1;
}

void PitchShifter::layout(mivra::MergedAllocation& m) {
    const size_t B = size_t(binCapacity_);
    for (int s = 0; s < kMaxVoices; ++s) {
        for (int c = 0; c < kMaxChannels; ++c) {
            SlotChannel& state = slots_[s][c];
            state = SlotChannel{};
            // Only channels in use get arrays; the others keep the null pointers of the reset.
            if (c >= channels_) continue;
            m.allocArray(state.correction, B, kAlignment);
            m.allocArray(state.power[0], B + 1, kAlignment);
            m.allocArray(state.power[1], B + 1, kAlignment);
        }
    }
    for (int c = 0; c < kMaxChannels; ++c) {
        ChannelArrays& arrays = channel_[c];
        arrays = ChannelArrays{};
        if (c >= channels_) continue;
        m.allocArray(arrays.envelope, B, kAlignment);
        m.allocArray(arrays.linked, B, kAlignment);
        m.allocArray(arrays.resampled, B, kAlignment);
        m.allocArray(arrays.linkedResampled, B, kAlignment);
        m.allocArray(arrays.displacement, B, kAlignment);
        m.allocArray(arrays.cogCost, B, kAlignment);
        m.allocArray(arrays.previousLinked, B, kAlignment);
        m.allocArray(arrays.frequency, B, kAlignment);
        m.allocArray(arrays.previousFrequency, B, kAlignment);
        m.allocArray(arrays.unsteadiness, B, kAlignment);
    }
    for (float** table : {&tables_.note, &tables_.horizontalWeight, &tables_.propagation, &tables_.verticalAdditive,
                          &tables_.transientWeights, &tables_.transientCoefficients, &tables_.verticalHold,
                          &tables_.verticalGain, &tables_.formantWeight, &tables_.envelopeDecay,
                          &tables_.envelopeSmoothing})
        m.allocArray(*table, B, kAlignment);
    for (float*& scratch : scratch_.envelope) m.allocArray(scratch, B, kAlignment);
    m.allocArray(scratch_.arg, B, kAlignment);
}

void PitchShifter::rebuildTables(int engine) {
    computeConstantTables(tables_.horizontalWeight, tables_.propagation, tables_.verticalAdditive,
                          tables_.transientWeights, tables_.transientCoefficients, tables_.verticalHold,
                          tables_.verticalGain, tables_.note, fftSize_, binCount_, sampleRate_, hop_, engine);
    // The estimation tables read the note table that the first call fills, so this order is
    // required.
    computeConstantTablesForEstimation(tables_.formantWeight, tables_.envelopeDecay, tables_.envelopeSmoothing,
                                       tables_.note, binCount_);
    // Recorded so that configure can skip a rebuild while hop and engine stay the same.
    tablesHop_ = hop_;
    tablesEngine_ = engine;
}

void PitchShifter::frameCallback(void* context, Complex** const* spectra, int sampleIndex) {
    // The STFT processor calls back through a plain function pointer; the context is the shifter.
    static_cast<PitchShifter*>(context)->processFrame(spectra, sampleIndex);
}

void PitchShifter::processFrame(Complex** const* spectra, int sampleIndex) {
    CallState& call = *call_;
    // Parity flips every frame, even with no voices, so power[parity_] and power[previousParity_]
    // swap roles as current and previous arrays.
    previousParity_ = parity_;
    parity_ = 1 - parity_;
    if (call.voices.empty()) return;

    // Every slot and channel of this frame advances its phases by the hop that separated it
    // from the previous frame.
    frameHop_ = previousHop_ < 0 ? hop_ : previousHop_;
    previousHop_ = hop_;

    const int B = binCount_;
    // The second pointer is used only in stereo; in mono linkStereo writes out[0] alone.
    Complex* linked[kMaxChannels] = {channel_[0].linked, channel_[1].linked};
    linkStereo(spectra[0], linked, call.stereoLink);
    // Bin frequencies need the previous spectrum exactly one phase step (hop) back.
    const int64_t position = blockStart_ + sampleIndex;
    // Known only when the last analysed frame was exactly one frameHop_ earlier: with hop 254,
    // frames at 1000 and 1254 qualify. After a reset the stored position is -1, so the first frame
    // is unknown.
    frequencyKnown_ = previousFramePosition_ >= 0 && position - previousFramePosition_ == frameHop_;
    previousFramePosition_ = position;
    const float frameRate = sampleRate_ / float(hop_);
    if (call.formantActive && channels_ == 2) {
        float* envelopes[2] = {channel_[0].envelope, channel_[1].envelope};
        // Scratch arrays 0 and 2 hold each channel's previous envelope, 1 and 3 its power.
        float* previous[2] = {scratch_.envelope[0], scratch_.envelope[2]};
        float* power[2] = {scratch_.envelope[1], scratch_.envelope[3]};
        estimateSpectralEnvelopePair(linked, envelopes, previous, power, frameRate, B);
    }
    for (int c = 0; c < channels_; ++c) {
        if (!call.formantActive)
            std::fill_n(channel_[c].envelope, size_t(B), kPowerFloor);
        else if (channels_ == 1)
            estimateSpectralEnvelope(linked[c], channel_[c].envelope, scratch_.envelope[0], scratch_.envelope[1],
                                     frameRate, B);
        computeCOGCost(channel_[c].cogCost, B, fftSize_, span_, windowLength_, linked[c], scratch_.arg);
        estimateBinFrequencies(channel_[c].frequency, linked[c], channel_[c].previousLinked, B, fftSize_, frameHop_,
                               scratch_.arg);
        // Steadiness compares two measured frequencies, so it needs this frame and the previous
        // one both measured.
        updateFrequencySteadiness(channel_[c].unsteadiness, channel_[c].previousFrequency, channel_[c].frequency, B,
                                  float(fftSize_) / float(windowLength_), frequencyKnown_ && previousFrequencyKnown_);
    }
    previousFrequencyKnown_ = frequencyKnown_;

    // Each voice's copy is worked against the same per-channel analysis above.
    for (size_t v = 0; v < call.voices.size(); ++v)
        accumulatePitchedVoice(B, spectra[v], call.voices[v], windowLength_, hop_, call.stereoLink,
                               call.quality.engine);

    const int half = fftSize_ / 2;
    for (size_t v = 0; v < call.voices.size(); ++v) {
        applyEqualiser(spectra[v], call.voices[v]);
        for (int c = 0; c < channels_; ++c) {
            // The DC and N/2 bins of a real signal's spectrum are real, so their imaginary parts
            // are cleared after the equaliser.
            spectra[v][c][0].im = 0.0f;
            spectra[v][c][half].im = 0.0f;
        }
    }

    // Taken at most once per call: clearing spectrumWanted stops later frames, and an out-of-range
    // voice index never takes one.
    if (call.spectrumWanted && sampleIndex + latencySpan_ >= call.spectrumOffset && call.spectrumVoice >= 0 &&
        size_t(call.spectrumVoice) < call.voices.size()) {
        call.spectrumWanted = false;
        takeSpectrum(spectra[call.spectrumVoice][0]);
    }
}

void PitchShifter::linkStereo(Complex* const* in, Complex* const* out, float stereoLink) const {
    const int B = binCount_;
    if (channels_ == 1) {
        // In mono, linking is a plain copy of the B bins.
        std::memcpy(out[0], in[0], size_t(B) * sizeof(Complex));
        return;
    }
    mivra::fatalUnless(channels_ == 2, "the pitch shifter takes 1 or 2 channels");
    // The two weights sum to 1: stereoLink 0 keeps each channel as it is, and 1 gives both 0.5 of
    // each.
    const float other = stereoLink * 0.5f, own = 1.0f - other;
    // Real and imaginary parts alike: one mix over 2B floats.
    binloops::link(&in[0][0].re, &in[1][0].re, &out[0][0].re, &out[1][0].re, own, other, 2 * B);
}

void PitchShifter::accumulatePitchedVoice(int binCount, Complex* const* spectra, const VoiceInfo& voice,
                                          int windowLength, int hop, float stereoLink, int engine) {
    const int B = binCount;
    for (int c = 0; c < channels_; ++c) {
        const float ratio = voice.pitchRatio[c];
        // Gain in dB grows with octaves moved: ratio 2 with -6 dB per octave gives -6 dB, ratio
        // 0.5 gives +6 dB, and ratio 1 gives 0 dB.
        const float gain = fastDbToGain(std::log2(ratio) * quality_.octaveGainDb);
        Complex* resampled = channel_[c].resampled;
        resampleFrame(spectra[c], ratio, gain, resampled, channel_[c].displacement, engine);

        if (voice.formantRatio != 1.0f) {
            // Each bin moves toward the envelope at i / formantRatio; bins with no envelope value
            // there to compare with stay.
            binloops::correctFormant(resampled, channel_[c].envelope, tables_.formantWeight, voice.formantRatio,
                                   voice.formantAmount, B);
        }
    }

    Complex* resampled[kMaxChannels] = {channel_[0].resampled, channel_[1].resampled};
    Complex* linked[kMaxChannels] = {channel_[0].linkedResampled, channel_[1].linkedResampled};
    // The transposed channels are linked again, so power is measured on the linked transposition.
    linkStereo(resampled, linked, stereoLink);
    for (int c = 0; c < channels_; ++c) {
        float* power = slots_[voice.slot][c].power[parity_];
        binloops::power(linked[c], power, kPowerFloor, B);
        // Zero at index B, past the last bin.
        power[B] = 0.0f;
    }

    // Transientness weighs the vertical decisions; the displacement it reads is this frame's
    // resampling, before the phase decisions refine it.
    const float* cost[kMaxChannels] = {channel_[0].cogCost, channel_[1].cogCost};
    const float* displacement[kMaxChannels] = {channel_[0].displacement, channel_[1].displacement};
    // One random index runs through every voice in turn and is stored back, so each voice
    // continues the phasor sequence where the previous one stopped.
    int randomIndex = randomIndex_;
    if (channels_ == 2) {
        float* transientness[kMaxChannels] = {work_[0].transientness, work_[1].transientness};
        computeTransientnessOfPair(transientness, cost, displacement, B, tables_.transientWeights,
                                   tables_.transientCoefficients, quality_.tonalBoostDb);
        computePhasorsOfPair(voice.slot, randomIndex, voice.pitchRatio, spectra, engine);
    } else {
        computeTransientness(work_[0].transientness, cost[0], displacement[0], B, tables_.transientWeights,
                             tables_.transientCoefficients, quality_.tonalBoostDb);
        SlotChannel& state = slots_[voice.slot][0];
        computePhasors(voice.slot, 0, randomIndex, voice.pitchRatio[0], windowLength, hop, state.power[parity_],
                       state.power[previousParity_], channel_[0].displacement, B, spectra[0], engine);
    }
    randomIndex_ = randomIndex;
}

void PitchShifter::resampleFrame(const Complex* source, float ratio, float gain, Complex* out, float* displacement,
                                 int engine) {
    // The source position is pulled slightly toward the nearest whole bin.
    const float pull = engine == 1 ? 0.03f : 0.05f;
    // Output bin i reads the linear interpolation of the source at i / ratio; bins above N/2 do
    // not exist in a real spectrum and count as 0.
    binloops::resample(source, ratio, gain, pull, fftSize_ / 2, out, displacement, binCount_);
}

void PitchShifter::applyEqualiser(Complex* const* spectra, const VoiceInfo& voice) const {
    // With all three gains at 0 dB the spectra are left untouched.
    if (voice.lowGainDb == 0.0f && voice.midGainDb == 0.0f && voice.highGainDb == 0.0f) return;
    const int half = fftSize_ / 2;
    // A non-positive or NaN frequency gives 0 and one past Nyquist gives half + 1. Example at N
    // 8192 and 44100 Hz: 150 Hz gives 27.86, so bin 27, and 3000 Hz gives bin 557.
    auto crossoverBin = [&](float hz) {
        float position = float(fftSize_) * hz / sampleRate_;
        if (!(position > 0.0f)) return 0;
        return position >= float(half + 1) ? half + 1 : int(position);
    };
    const int b1 = crossoverBin(voice.lowCrossoverHz);
    const int b2 = crossoverBin(voice.highCrossoverHz);
    const float gains[3] = {std::exp(voice.lowGainDb * 0.115129255f), std::exp(voice.midGainDb * 0.115129255f),
                            std::exp(voice.highGainDb * 0.115129255f)};
    const int starts[3] = {0, b1, b2};
    const int ends[3] = {b1, b2, half + 1};
    for (int c = 0; c < channels_; ++c) {
        Complex* x = spectra[c];
        // The bands are [0, b1), [b1, b2) and [b2, half + 1); one whose start is not below its end
        // is skipped.
        for (int band = 0; band < 3; ++band)
            if (starts[band] < ends[band])
                binloops::scale(&x[starts[band]].re, gains[band], 2 * (ends[band] - starts[band]));
    }
}

void PitchShifter::takeSpectrum(const Complex* spectrum) {
    const CallState& call = *call_;
    const int half = fftSize_ / 2;
    const int bins = call.spectrumBins;
    // Levels are spaced evenly from min to max, both included; a single level uses the minimum
    // frequency, and one outside 0 to Nyquist reads -140 dB.
    for (int d = 0; d < bins; ++d) {
        float f = call.spectrumMinHz;
        if (bins > 1) f += (call.spectrumMaxHz - call.spectrumMinHz) * float(d) / float(bins - 1);
        int i = binAt(f, fftSize_, sampleRate_, half);
        if (i < 0) {
            call.spectrumDb[d] = -140.0f;
            continue;
        }
        // The floor keeps the logarithm finite for a silent bin.
        float power = spectrum[i].re * spectrum[i].re + spectrum[i].im * spectrum[i].im + kPowerFloor;
        call.spectrumDb[d] = fastLog(std::sqrt(power)) * 8.685889f;
    }
}

// In single precision: a computation in double is two samples off at some rates, and the plug-in
// reports its latency from this same function.
int PitchShifter::latencySpanFor(float sampleRate) {
    // Rounded to nearest and then down to even: 44100 x 0.0174 = 767.34 gives 767, then 766.
    float x = sampleRate * 0.0174f;
    int i = int(double(x) + 0.5);
    return (i / 2) * 2;
}

} // namespace pghit
