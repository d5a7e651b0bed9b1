#pragma once
// Pitch and formant shifter on short-time Fourier frames.
//
// Every analysis frame of the embedded STFTProcessor is copied per voice; each voice's copy is
// resampled along the frequency axis by the voice's pitch ratio, optionally corrected toward
// the original spectral envelope moved by the formant ratio, and given new phases by
// phase-gradient heap integration: bins are decided in order of decreasing priority, either
// continuing their phase from the previous frame ("horizontal", for tonal energy), keeping the
// analysis phase ("vertical", for transients), or taking the phase of an already decided
// neighbour (which keeps the bins of one partial locked together). Tuned per-bin tables, rebuilt
// when the sample rate, FFT size, hop or engine change, weight those decisions. A three-band
// equaliser and a display spectrum are applied to the edited frames before resynthesis.
//
// Two engines share the algorithm and differ in their tables and constants: 0 is "I1", 1 "I2".
//
// All per-frame arrays live in one block laid out by `prepare` (at reset) or in the first
// nextBuffer after a size change, the only place where the shifter would allocate on the audio
// thread: the settings of the chain change no size after its reset.

#include <cmath>
#include <cstdint>
#include <span>

#include "mivra/core/vec.h"
#include "pghit/binheap.h"
#include "pghit/binloops.h"
#include "pghit/stft.h"

namespace pghit {

struct PitchShifter {
    static constexpr int kMaxVoices = STFTProcessor::kMaxVoices;
    static constexpr int kMaxChannels = STFTProcessor::kMaxChannels;
    static constexpr int kRandomPhasorCount = 512;

    // One transposed voice. Fields left NaN must be written by the caller; a voice whose ratios
    // are not finite and positive is not transposed.
    struct VoiceInfo {
        int slot = 0;                            // output voice (0 to 15) of the embedded processor
        float pitchRatio[2] = {NAN, NAN};        // frequency ratio per channel
        float formantRatio = NAN;                // exactly 1 turns the formant correction off
        float formantAmount = NAN;               // 0 to 1
        float lowGainDb = 0.0f;                  // equaliser gain below the lower crossover
        float midGainDb = 0.0f;                  // between the crossovers
        float highGainDb = 0.0f;                 // from the upper crossover to the Nyquist bin
        float lowCrossoverHz = 150.0f;
        float highCrossoverHz = 3000.0f;
    };

    // Settings passed by value with every call.
    struct QualitySettings {
        int overlap = 3;                  // analysis frames per synthesis span (1 to 6)
        float tolerance = 0.00012f;       // bins below tolerance x 0.01 x the peak power get random phases
        float synthesisSeconds = 0.017278f;
        float fftSizeFactor = 1.0f;
        float octaveGainDb = -6.0f;       // gain per octave of transposition
        float tonalBoostDb = 0.0f;        // weight of the centre-of-gravity term of transientness
        float horizontalGainDb = 0.0f;    // scaling of the horizontal (time-continuation) priority
        float maxFrequencyHz = 20000.0f;  // highest transposed frequency
        int engine = 0;                   // 0 "I1", 1 "I2"
    };

    PitchShifter() = default;
    PitchShifter(const PitchShifter&) = delete;
    PitchShifter& operator=(const PitchShifter&) = delete;

    // Stores the configuration and fills the random phasors; `prepare` or the next nextBuffer
    // sizes the Fourier buffers. Allocates.
    void initialize(float sampleRate, int channels, int maxFrames);

    // Sizes the Fourier buffers and builds the tables for calls with `quality`, as nextBuffer
    // does when they change: after it, nextBuffer allocates nothing while the window length and
    // FFT size stay. An owner calls it at reset, so that set-up happens on the host's thread
    // rather than in playback. The first nextBuffer still decides the bin count (from its
    // maximum frequency), exactly as if it had made the set-up itself.
    void prepare(QualitySettings quality);

    // Transposes `frames` samples (at most the maximum frames) of each channel. Afterwards
    // voiceOutput(slot, channel) holds `frames` new samples for each of the 16 slots.
    // A display spectrum is taken when `spectrumWanted`: from the first analysis frame of this
    // call that completes at or after `spectrumOffset` (less the latency span), of the voice
    // list entry `spectrumVoice`, as `spectrumBins` levels in dB from spectrumMinHz to
    // spectrumMaxHz. `spectrumReady` is false only when a spectrum was wanted and none was taken.
    void nextBuffer(const float* const* inputs, int frames, std::span<const VoiceInfo> voices, float stereoLink,
                    QualitySettings quality, bool spectrumWanted, bool& spectrumReady, int spectrumOffset,
                    int spectrumVoice, float* spectrumDb, int spectrumBins, float spectrumMinHz, float spectrumMaxHz);

    const float* voiceOutput(int slot, int channel) const { return stft.voiceOutput(slot, channel); }

    // Sizes of the current set-up (0 before the first nextBuffer).
    int windowLength() const { return windowLength_; }
    int fftSize() const { return fftSize_; }
    int latencySpan() const { return latencySpan_; }
    // The span E of the latency at a sample rate (the set-up also caps it at the window length).
    static int latencySpanFor(float sampleRate);
    int synthesisSpan() const { return span_; }
    int hop() const { return hop_; }
    int binCount() const { return binCount_; }
    int heapCapacity() const { return work_[0].heap.capacity; }
    const float* verticalHoldTable() const { return tables_.verticalHold; }
    const float* envelope(int channel) const { return channel_[channel].envelope; }

    STFTProcessor stft;

    // How a bin got its phase (kQuiet: a random one, the bin being far below the frame's peak).
    enum DecisionKind : int32_t { kHorizontal = 0, kVertical = 1, kFromAbove = 2, kFromBelow = 3, kQuiet = 4 };

    // The steps of a frame, public for the table-driven tests.
    void setupSTFT(int windowLength, int fftSize);
    void layout(mivra::MergedAllocation& m);
    void accumulatePitchedVoice(int binCount, Complex* const* spectra, const VoiceInfo& voice, int windowLength,
                                int hop, float stereoLink, int engine);
    void resampleFrame(const Complex* source, float ratio, float gain, Complex* out, float* displacement, int engine);
    void computePhasors(int slot, int channel, int& randomIndex, float pitchRatio, int windowLength, int hop,
                        const float* power, const float* previousPower, float* displacement, int binCount,
                        Complex* out, int engine);
    // The same for both channels of a slot at once (out[c], pitchRatio[c]), faster: the two
    // channels' decisions run side by side.
    void computePhasorsOfPair(int slot, int& randomIndex, const float* pitchRatio, Complex* const* out, int engine);
    void estimateSpectralEnvelope(const Complex* spectrum, float* envelope, float* previous, float* power,
                                  float frameRate, int binCount);
    // The same for two channels at once, faster.
    void estimateSpectralEnvelopePair(const Complex* const* spectra, float* const* envelopes, float* const* previous,
                                      float* const* power, float frameRate, int binCount);

private:
    // Phase and power memory of one output slot and channel.
    struct SlotChannel {
        Complex* correction = nullptr; // the phase-correction phasor of every bin
        float* power[2] = {};          // current and previous frame, by parity; B + 1 entries
        float previousPeak = 0.0f;
    };
    struct ChannelArrays {
        float* envelope = nullptr;
        Complex* linked = nullptr;          // stereo-linked analysis spectrum
        Complex* resampled = nullptr;
        Complex* linkedResampled = nullptr;
        float* displacement = nullptr;
        float* cogCost = nullptr;
        Complex* previousLinked = nullptr; // the linked analysis spectrum of the previous frame
        float* frequency = nullptr;        // estimated frequency of each analysis bin, in bins
        float* previousFrequency = nullptr; // the previous frame's
        float* unsteadiness = nullptr;      // smoothed squared frame-to-frame change of `frequency`
    };
    struct BinTables {
        float* note = nullptr;
        float* horizontalWeight = nullptr;
        float* propagation = nullptr;
        float* verticalAdditive = nullptr;
        float* transientWeights = nullptr;
        float* transientCoefficients = nullptr;
        float* verticalHold = nullptr;
        float* verticalGain = nullptr;
        float* formantWeight = nullptr;
        float* envelopeDecay = nullptr;
        float* envelopeSmoothing = nullptr;
    };
    // Per-frame work of the phase decisions of one channel, one array of B entries per field
    // (the loops over bins read them lane by lane).
    struct PhaseWork {
        float* transientness = nullptr;
        // Prediction: this frame's correction continued from the previous frame, and the
        // weights H of continuing the phase and V of keeping the analysis phase.
        float* predictedRe = nullptr;
        float* predictedIm = nullptr;
        float* horizontal = nullptr;
        float* vertical = nullptr;
        int32_t* sourceBin = nullptr;
        float* gain = nullptr;
        float* priority = nullptr;
        // Decision record: how the bin is to get its phase, and the weight it offers with.
        int32_t* decisionKind = nullptr;
        float* decisionWeight = nullptr;
        // Measured frequency of the partial whose phasor each decided bin carries.
        float* carriedFrequency = nullptr;
        // The bins decided horizontally on their own, in the order they were decided.
        int32_t* roots = nullptr;
        BinMaxHeap heap;
    };
    // Scratch arrays of B entries that the steps of a frame share.
    struct FrameScratch {
        float* envelope[4] = {}; // previous envelope and power, per channel
        Complex* arg = nullptr;
    };
    // What the frame callback needs from the current call.
    struct CallState {
        std::span<const VoiceInfo> voices;
        float stereoLink;
        QualitySettings quality;
        bool formantActive;
        bool spectrumWanted;
        int spectrumOffset;
        int spectrumVoice;
        float* spectrumDb;
        int spectrumBins;
        float spectrumMinHz;
        float spectrumMaxHz;
    };

    static void frameCallback(void* context, Complex** const* spectra, int sampleIndex);
    void processFrame(Complex** const* spectra, int sampleIndex);
    void linkStereo(Complex* const* in, Complex* const* out, float stereoLink) const;
    void applyEqualiser(Complex* const* spectra, const VoiceInfo& voice) const;
    void takeSpectrum(const Complex* spectrum);
    struct Decider;
    void predictContinuations(int slot, int channel, int& randomIndex, float pitchRatio, const float* P,
                              const float* Q, float* d, float threshold, int engine);
    void prepareDecisions(int slot, int channel, int& randomIndex, float pitchRatio, const float* P, const float* Q,
                          float* d, int engine);
    void rebuildTables(int engine);
    // `prepare`, or the start of nextBuffer (`processing`).
    void configure(QualitySettings quality, bool processing);
    int binCountFor(const QualitySettings& quality) const;
    void startBins(int bins);
    void holdEnvelopePeaks(const Complex* spectrum, float* envelope, float* previous, float* power, int binCount);
    void followEnvelope(float* envelope, const float* previous, float frameRate, int binCount);

    float sampleRate_ = 44100.0f;
    int channels_ = 0;
    int maxFrames_ = 0;
    QualitySettings quality_;

    int windowLength_ = 0;
    int fftSize_ = 0;
    int minimumWindow_ = 0;
    int latencySpan_ = 0;
    int span_ = 0;
    int hop_ = 0;
    int binCount_ = 0;
    int binCapacity_ = 0;      // bins the block has room for: N / 2 + 1
    bool binsSettled_ = false; // the bin count was decided by a call after the last set-up
    // Values of the last set-up and of the last table build.
    int setupWindowLength_ = 0;
    int setupFftSize_ = 0;
    int setupMaxFrames_ = 0;
    int setupChannels_ = 0;
    int tablesHop_ = -1;
    int tablesEngine_ = -1;

    int parity_ = 1;
    int previousParity_ = 0;
    int previousHop_ = -1;
    int frameHop_ = 0; // hop that the phase advance of this frame's decisions uses
    // Input sample positions: of the current block's start and of the last analysed frame
    // (-1: none since the last set-up), to know whether the previous spectrum is one hop old.
    int64_t blockStart_ = 0;
    int64_t previousFramePosition_ = -1;
    bool frequencyKnown_ = false; // this frame's bin frequencies were measured
    bool previousFrequencyKnown_ = false;
    int randomIndex_ = 137;
    mivra::Vec<Complex> randomPhasors_;

    SlotChannel slots_[kMaxVoices][kMaxChannels];
    ChannelArrays channel_[kMaxChannels];
    BinTables tables_;
    PhaseWork work_[kMaxChannels];
    FrameScratch scratch_;
    mivra::MergedAllocation buffers_;
    CallState* call_ = nullptr;
};

// Per-bin tables (all of B entries), rebuilt on set-up and on hop or engine change.
// Fills horizontal weight, propagation, vertical additive, transientness weights and
// coefficients, vertical hold (from 1), vertical gain and the note of each bin.
void computeConstantTables(float* horizontalWeight, float* propagation, float* verticalAdditive,
                           float* transientWeights, float* transientCoefficients, float* verticalHold,
                           float* verticalGain, float* note, int fftSize, int binCount, float sampleRate, int hop,
                           int engine);

// The formant weight of a note before it is clamped to [0, 1]: piecewise linear over the knots.
float formantWeightCurve(float note);

// Fills the formant weight, envelope decay and envelope smoothing tables from the note table.
void computeConstantTablesForEstimation(float* formantWeight, float* envelopeDecay, float* envelopeSmoothing,
                                        const float* note, int binCount);

// Geometric interpolation between values at the knot notes 11.5, 30.5, 51, 70, 90, 110 and 130,
// extrapolating beyond the ends, times `scale`.
float mapSepticonstLog(float note, const float (&values)[7], float scale);

// Centre-of-gravity cost of each bin from the phase slope across its neighbours: small for
// energy at the frame's time origin, growing for energy early or late in the frame.
// `scratch` holds B complex values.
void computeCOGCost(float* cost, int binCount, int fftSize, int span, int windowLength, const Complex* spectrum,
                    Complex* scratch);

// Frequency of each of the B analysis bins, in bins, from the phase advance since the previous
// frame (`hop` samples earlier): the deviation from the bin's own advance, wrapped to
// (-pi, pi], places a steady partial's frequency between bins. `previous` holds the previous
// spectrum and receives this one; `scratch` holds B complex values. No two arrays overlap.
void estimateBinFrequencies(float* frequency, const Complex* spectrum, Complex* previous, int binCount, int fftSize,
                            int hop, Complex* scratch);

// Tracks how steady each bin's measured frequency is: `unsteadiness` follows the squared
// change since `previousFrequency` (in units of `resolution` bins, the window's own bin width)
// through a one-pole smoother; without a comparable previous frame it is set high.
// `previousFrequency` receives `frequency`.
void updateFrequencySteadiness(float* unsteadiness, float* previousFrequency, const float* frequency, int binCount,
                               float resolution, bool comparable);

// Transientness of each output bin, a factor of its vertical weight: 1 minus the cost at the
// bin's source position, smoothed across bins and scaled by the weights and the tonal boost.
void computeTransientness(float* out, const float* cost, const float* displacement, int binCount,
                          const float* weights, const float* coefficients, float tonalBoostDb);
// The same for two channels at once (out[c] from cost[c] and displacement[c]), faster.
void computeTransientnessOfPair(float* const* out, const float* const* cost, const float* const* displacement,
                                int binCount, const float* weights, const float* coefficients, float tonalBoostDb);

} // namespace pghit
