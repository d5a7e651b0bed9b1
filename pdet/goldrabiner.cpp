/*
 * Estimates the pitch period of a sample stream. Each block is copied into a scratch buffer and
 * band-limited, either by fixed biquad cascades or by an adaptive cascade steered toward the
 * tracked pitch, and is then fed sample by sample to nextSample2. That step turns each local peak
 * or valley into measurements m[0]..m[5], each stepping one PeakEstimator, which fires when its
 * measurement beats a decaying threshold outside its blanking time. Any firing runs vote, which
 * compares every estimator's recent periods and their sums, then picks a period and a confidence
 * in 0..1. initialize must run before nextBuffer, and its maxFrames bounds each block.
 */
#include "pdet/goldrabiner.h"

#include <algorithm>
#include <iterator>
#include <cmath>

#include "mivra/core/fatal.h"

namespace pdet {

namespace {

// 7 ms is about 142.9 Hz, the pitch that trackedHz_ also starts from.
constexpr float kInitialPeriod = 0.007f;
constexpr float kInitialBlanking = 0.00259f;
constexpr float kInitialDecaySeconds = 0.009625f;
constexpr float kShortestEstimate = 0.004f; // floor of the period that sets decay and blanking

// Reported periods: 1568 Hz down to 40 Hz.
constexpr float kMinPeriod = 0.0006377551f;
// 0.025 s is 1/40 Hz, and kMinPeriod is 1/1568 Hz; vote clamps the reported period to this range.
constexpr float kMaxPeriod = 0.025f;

// Fixed pass band of 103.6 to 750 Hz; the adaptive filter moves its cutoffs partway toward values
// derived from trackedHz_.
constexpr float kFixedHighpassHz = 103.6f;
constexpr float kFixedLowpassHz = 750.0f;
constexpr int kAdaptiveChunk = 8;        // samples between retunings of the adaptive prefilter
// Time constants handed to onePoleFactor: one for gliding the adaptive coefficients, one for
// smoothing the output confidence.
constexpr double kCoefficientSeconds = 0.00002048;
constexpr double kConfidenceSeconds = 0.001;
constexpr float kTrackingConfidence = 0.2f; // a decision must beat this to steer the prefilter

// Estimator tunings: the longest period that sets decay and blanking (T0), the decay time and
// blanking time per period (T1, T2), and the vote's window per period.
struct Tuning {
    float longestPeriod, decayPerPeriod, blankingPerPeriod, window;
};
// With tuning A and a 5 ms period, the threshold decays over 1.375 × 5 = 6.875 ms and blanking
// lasts 0.37 × 5 = 1.85 ms.
constexpr Tuning kTuningA = {0.01f, 1.375f, 0.37f, 0.03f};
constexpr Tuning kTuningB = {0.0146f, 1.47125f, 0.2701f, 0.025f};

// Vote: the window grows k = 1..4 times, each wider window paying a larger bias; long periods
// pay 352 per second.
constexpr float kVoteBias[4] = {2, 3, 6, 8};
// A 10 ms candidate loses 3.52 score points to the penalty, a 2.5 ms one only 0.88, so shorter
// periods are favoured.
constexpr float kPeriodPenalty = 352.0f;
// A best score of 3 or less maps to confidence 0, 5 or more to 1, and 4 to 0.5.
constexpr float kConfidentScoreLow = 3, kConfidentScoreHigh = 5;

} // namespace

void PeakEstimator::reset(float rate) {
    // `elapsed` is kept: the time since the last pulse goes on across a reset.
    period = kInitialPeriod;
    dt = 1.0f / rate;
    sampleRate = rate;
    threshold = 0;
    // Per-sample factor that shrinks the threshold by e every 9.625 ms; at 48 kHz the exponent is
    // -1/462.
    decay = std::exp(-1.0f / (kInitialDecaySeconds * rate));
    blanking = kInitialBlanking;
    previousPeriod = kInitialPeriod;
    periodBefore = kInitialPeriod;
    fired = false;
}

inline bool PeakEstimator::next(float m, bool tuningB) {
    elapsed += dt;
    threshold *= decay;
    // The threshold starts at zero and only ever takes a value of m that beat it, so a measurement
    // of zero or below never fires; blanking keeps one pulse from firing twice within a fraction
    // of the period.
    if (!(m > threshold && elapsed >= blanking)) return false;
    const Tuning& t = tuningB ? kTuningB : kTuningA;
    threshold = m;
    periodBefore = previousPeriod;
    previousPeriod = period;
    // The new estimate leans 3:1 toward the latest interval: 8 ms elapsed after a 4 ms estimate
    // gives 0.75 × 8 + 0.25 × 4 = 7 ms.
    period = 0.75f * elapsed + 0.25f * period;
    elapsed = 0;
    // h is the estimate clamped to 4 ms..longestPeriod, so with tuning A a 2 ms estimate still
    // gets 1.48 ms of blanking, and a 20 ms one is held at 10 ms.
    float h = std::min(t.longestPeriod, std::max(kShortestEstimate, period));
    decay = std::exp(-1.0f / (t.decayPerPeriod * h * sampleRate));
    blanking = h * t.blankingPerPeriod;
    fired = true;
    return true;
}

void GoldRabiner::initialize(float sampleRate, int maxFrames) {
    mivra::fatalUnless(maxFrames >= 0, "pitch detector: negative block limit");
    settings_ = Settings{};
    slope_ = 0;
    previousSample_ = lastPeak_ = lastValley_ = 0;
    period_ = kInitialPeriod;
    confidence_ = 0;
    sampleRate_ = sampleRate;

    fixedHighpass_ = velmor::BiquadCoefficients::highpass(kFixedHighpassHz, sampleRate);
    fixedLowpass_ = velmor::BiquadCoefficients::lowpass(kFixedLowpassHz, sampleRate);
    for (auto& s : fixedHighpassStates_) s = velmor::BiquadState{};
    for (auto& s : fixedLowpassStates_) s = velmor::BiquadState{};
    adaptiveStarted_ = false;
    adaptiveHighpassState_ = velmor::BiquadState{};
    for (auto& s : adaptiveLowpassStates_) s = velmor::BiquadState{};
    coefficientSmoothing_ = onePoleFactor(sampleRate, kCoefficientSeconds);

    for (auto& e : estimators_) e.reset(sampleRate);
    std::fill(std::begin(candidates_), std::end(candidates_), 0.0f);
    confidenceSmoother_ = OnePoleFollower{};
    confidenceSmoother_.setFactor(onePoleFactor(sampleRate, kConfidenceSeconds));
    confidenceSmoother_.sampleRate = sampleRate;
    trackedHz_ = 1.0f / kInitialPeriod;
    // nextBuffer refuses any block longer than this buffer.
    prefiltered_.resize(size_t(maxFrames));
}

void GoldRabiner::prefilterAdaptive(float* samples, int frames) {
    float c = std::clamp(0.3625f * trackedHz_, 48.91f, 266.505f);
    float highpassHz = (kFixedHighpassHz - c) * 0.522f + c;
    float d = std::clamp(1.9345392f * trackedHz_, 69.66f, 938.4f);
    float lowpassHz = (kFixedLowpassHz - d) * 0.25f + d;
    auto highpass = velmor::BiquadCoefficients::highpass(highpassHz, sampleRate_);
    auto lowpass = velmor::BiquadCoefficients::lowpass(lowpassHz, sampleRate_);
    // On the first call the coefficients jump straight to the targets instead of gliding from
    // whatever the members held.
    if (!adaptiveStarted_) {
        adaptiveHighpass_ = highpass;
        adaptiveLowpass_ = lowpass;
        adaptiveStarted_ = true;
    }
    // Sample by sample through all five stages, so that their recursions overlap.
    for (int i = 0; i < frames; ++i) {
        // Coefficients glide toward the targets a little each sample, so a retune does not jump in
        // the middle of the signal.
        adaptiveHighpass_.approach(highpass, coefficientSmoothing_);
        adaptiveLowpass_.approach(lowpass, coefficientSmoothing_);
        float x = adaptiveHighpassState_.next(adaptiveHighpass_, samples[i]);
        for (auto& state : adaptiveLowpassStates_) x = state.next(adaptiveLowpass_, x);
        samples[i] = x;
    }
}

void GoldRabiner::nextBuffer(const float* input, bool* newDecision, float* period, float* confidence,
                             float* latency, int frames, Settings settings) {
    mivra::fatalUnless(frames >= 0 && size_t(frames) <= prefiltered_.size(),
                       "pitch detector: more frames than its block limit");
    settings_ = settings;
    float* x = prefiltered_.data();
    std::copy(input, input + frames, x);

    if (settings.adaptivePrefilter) {
        // Blocks are cut into chunks of 8 (20 frames give 8, 8, 4), so a confident pitch found in
        // one chunk retunes the filter for the next.
        for (int start = 0; start < frames; start += kAdaptiveChunk) {
            int n = std::min(kAdaptiveChunk, frames - start);
            prefilterAdaptive(x + start, n);
            for (int i = start; i < start + n; ++i) {
                newDecision[i] = nextSample2(x[i], period[i], confidence[i]);
                // Only decisions with raw confidence above 0.2 steer the filter; smoothing comes
                // later, at the end.
                if (newDecision[i] && confidence[i] > kTrackingConfidence) trackedHz_ = 1.0f / period[i];
            }
            // Latency is written in samples: seconds from the tracked pitch times the sample rate.
            if (settings.estimateLatency)
                std::fill(latency + start, latency + start + n, estimateLatencySecsFromPitch(trackedHz_) * sampleRate_);
        }
    } else {
        // With fixed coefficients each stage can filter the whole block in one pass.
        for (auto& s : fixedHighpassStates_) s.process(fixedHighpass_, x, frames);
        for (auto& s : fixedLowpassStates_) s.process(fixedLowpass_, x, frames);
        for (int i = 0; i < frames; ++i) newDecision[i] = nextSample2(x[i], period[i], confidence[i]);
        if (settings.estimateLatency)
            std::fill(latency, latency + frames, estimateLatencySecsFromPitch(trackedHz_) * sampleRate_);
    }

    // Smoothing runs after every decision of the block, so it alters only the reported confidence.
    for (int i = 0; i < frames; ++i) confidence[i] = confidenceSmoother_.next(confidence[i]);
}

// slope_ is 0 before the first change in level, 1 while rising, 2 while falling; a peak or valley
// is the previous sample, found when the direction turns.
bool GoldRabiner::nextSample2(float x, float& periodOut, float& confidenceOut) {
    float m[kEstimators] = {};
    if (slope_ == 1 && x < previousSample_) {
        float peak = previousSample_;
        m[0] = peak;
        // Peak measures are height, rise from the last valley and change from the last peak;
        // valley measures m[3..5] mirror them with the sign turned.
        m[1] = peak - lastValley_;
        m[2] = peak - lastPeak_;
        lastPeak_ = peak;
        slope_ = 2;
    } else if (slope_ == 2 && x > previousSample_) {
        float valley = previousSample_;
        m[3] = -valley;
        m[4] = -valley - lastPeak_;
        m[5] = lastValley_ - valley;
        lastValley_ = valley;
        slope_ = 1;
    } else if (slope_ == 0 && x != previousSample_) {
        slope_ = x < previousSample_ ? 2 : 1;
    }
    previousSample_ = x;

    bool anyFired = false;
    // Every estimator steps each sample, with m 0 when its measure is not due, so that elapsed
    // time and threshold decay keep advancing.
    for (int i = 0; i < kEstimators; ++i) anyFired |= estimators_[i].next(m[i], settings_.tuningB);
    if (anyFired) vote();
    // The last voted values are reported on every sample, with or without a new decision.
    periodOut = period_;
    confidenceOut = confidence_;
    if (!anyFired) return false;
    // A decision counts only once estimators 0..3 have each fired at least once since their last
    // reset.
    for (int i = 0; i < 4; ++i)
        if (!estimators_[i].fired) return false;
    return true;
}

void GoldRabiner::vote() {
    for (int j = 0; j < kEstimators; ++j) {
        const PeakEstimator& e = estimators_[j];
        // Each row holds an estimator's last three periods and the sums of two and three of them,
        // which catch halved pitch.
        float* row = candidates_ + j * kCandidatesPerEstimator;
        row[0] = e.period;
        row[1] = e.previousPeriod;
        row[2] = e.periodBefore;
        row[3] = e.period + e.previousPeriod;
        row[4] = e.previousPeriod + e.periodBefore;
        row[5] = e.period + e.previousPeriod + e.periodBefore;
    }

    const float windowPerPeriod = settings_.tuningB ? kTuningB.window : kTuningA.window;
    float bestScore = -INFINITY;
    int winner = 0;
    for (int j = 0; j < kEstimators; ++j) {
        float m = estimators_[j].period;
        float w = windowPerPeriod * m;
        float windows[4] = {w, 2.0f * w, 3.0f * w, 4.0f * w};
        int counts[4] = {0, 0, 0, 0};
        for (int v = 0; v < kCandidates; ++v) {
            float distance = std::fabs(candidates_[v] - m);
            for (int k = 0; k < 4; ++k) counts[k] += distance <= windows[k];
        }
        float score = -INFINITY;
        // For a 5 ms period with counts 7, 9, 11, 14, the scores are 3.24, 4.24, 3.24, 4.24, so
        // the score is 4.24 and the confidence (4.24 − 3) / 2 = 0.62.
        for (int k = 0; k < 4; ++k) score = std::max(score, float(counts[k]) - kVoteBias[k] - kPeriodPenalty * m);
        // Strict comparison: on a tie the lower estimator index wins.
        if (score > bestScore) {
            bestScore = score;
            winner = j;
        }
    }
    period_ = std::clamp(estimators_[winner].period, kMinPeriod, kMaxPeriod);
    confidence_ = (std::clamp(bestScore, kConfidentScoreLow, kConfidentScoreHigh) - kConfidentScoreLow) /
                  (kConfidentScoreHigh - kConfidentScoreLow);
}

float GoldRabiner::estimateLatencySecsFromPitch(float hz) {
    // Breakpoints at 40 x 2^i Hz (440 x 2^i / 11, twelve notes apart); between breakpoints i and
    // i + 1 the latency is r_i x q_i^t, t the position of the note between theirs.
    constexpr int kSegments = 5;
    constexpr float kLowestNote = 27.486821f; // 69 + 12 log2(1/11)
    constexpr float kNotesPerSegment = 12.0f;
    constexpr float kR[kSegments] = {0.01536f, 0.010944f, 0.007872f, 0.00576f, 0.004416f};
    constexpr float kQ[kSegments] = {0.7125f, 0.71929824f, 0.7317073f, 0.76666665f, 1.7391304f};
    constexpr float kTopHz = 1280.0f;
    constexpr float kTopLatency = 0.00768f;

    // At 1280 Hz the last segment ends at 0.004416 × 1.7391304 = 7.68 ms, so the curve stays flat
    // from there on.
    if (hz >= kTopHz) return kTopLatency;
    // MIDI note number, 69 at 440 Hz; 160 Hz gives about 51.49, position 2.0, segment 2 with t 0,
    // so 7.872 ms.
    float note = 12.0f * std::log2(hz / 440.0f) + 69.0f;
    float position = (note - kLowestNote) / kNotesPerSegment;
    // Below the second breakpoint the first segment is extrapolated.
    int segment = 0;
    while (segment < kSegments - 1 && position >= float(segment + 1)) ++segment;
    float t = position - float(segment);
    return kR[segment] * std::pow(kQ[segment], t);
}

} // namespace pdet
