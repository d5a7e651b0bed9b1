#include "plugin/qoa.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "mivra/core/fatal.h"

namespace plugin {

namespace {

constexpr int kScaleFactors = 16;
constexpr int kDelay = QOAEncodeDecode::kSliceLength;
// Every 256 slices, weights whose sum of squares grew past this are reset (they would saturate).
constexpr int32_t kWeightsLimit = 0x2fffffff;

int32_t clampToInt16(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -32768, 32767)); }

// Full scale 1.0 is 32768, truncated toward zero. Out-of-range values saturate and NaN becomes 0,
// rather than reaching an undefined float-to-int conversion.
int32_t toSample(float x) {
    float v = x * 32768.0f;
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    if (v != v) return 0;
    return static_cast<int32_t>(v);
}

int sign(int64_t v) { return (v > 0) - (v < 0); }

// Residual divided by the scale factor, rounded away from zero and clamped to -8..8. The product
// is taken in 64 bits: a large residual times 65536 does not fit in 32.
int32_t quantize(int64_t residual, int scaleFactor) {
    int64_t n = (residual * qoa_reciprocal_tab[scaleFactor] + 32768) >> 16;
    n += sign(residual) - sign(n);
    return static_cast<int32_t>(std::clamp<int64_t>(n, -8, 8));
}

struct SliceCode {
    uint64_t error;
    int scaleFactor;
    QOALMS lms;                              // the state after the slice
    int32_t reconstructed[kDelay];
};

// Codes the slice with one scale factor on a copy of `lms`; gives up (false) as soon as the error
// exceeds `bound`.
bool trySlice(const int32_t* samples, const QOALMS& lms, int sf, uint64_t bound, SliceCode& trial) {
    trial.lms = lms;
    trial.error = 0;
    trial.scaleFactor = sf;
    for (int j = 0; j < kDelay; ++j) {
        int32_t prediction = trial.lms.predict();
        int64_t residual = int64_t(samples[j]) - prediction;
        int32_t q = qoa_quant_tab[quantize(residual, sf) + 8];
        int32_t dq = qoa_dequant_tab[sf][q];
        int32_t reconstructed = clampToInt16(int64_t(prediction) + dq);
        int64_t e = samples[j] - reconstructed;
        trial.error += uint64_t(e * e);
        if (trial.error > bound) return false;
        trial.lms.update(reconstructed, dq);
        trial.reconstructed[j] = reconstructed;
    }
    return true;
}

// Picks the scale factor with the smallest squared error, the lowest one among equals (as a search
// from 0 up that keeps only strict improvements would). Trying the previous slice's scale factor
// first usually gives a tight bound at once, so most other trials are abandoned after a few samples.
void encodeSlice(const int32_t* samples, const QOALMS& lms, int firstGuess, SliceCode& best) {
    best.error = std::numeric_limits<uint64_t>::max();
    best.scaleFactor = kScaleFactors;
    SliceCode trial;
    auto consider = [&](int sf) {
        if (!trySlice(samples, lms, sf, best.error, trial)) return;
        if (trial.error < best.error || (trial.error == best.error && sf < best.scaleFactor)) best = trial;
    };
    consider(firstGuess);
    for (int sf = 0; sf < kScaleFactors; ++sf)
        if (sf != firstGuess) consider(sf);
}

} // namespace

int32_t QOALMS::predict() const {
    uint32_t sum = 0;
    for (int i = 0; i < 4; ++i) sum += uint32_t(history[i]) * uint32_t(weights[i]);
    return static_cast<int32_t>(sum) >> 13;
}

void QOALMS::update(int32_t reconstructed, int32_t dequantized) {
    int32_t delta = dequantized >> 4;
    for (int i = 0; i < 4; ++i)
        weights[i] = static_cast<int32_t>(uint32_t(weights[i]) + uint32_t(history[i] < 0 ? -delta : delta));
    for (int i = 0; i < 3; ++i) history[i] = history[i + 1];
    history[3] = reconstructed;
}

void QOAEncodeDecode::initialize(int channels, int frames) {
    mivra::fatalUnless(channels >= 1 && channels <= kMaxChannels, "codec: one or two channels");
    mivra::fatalUnless(frames >= 0, "codec: negative block limit");
    numChannels = channels;
    maxFrames = frames;
    for (int c = 0; c < numChannels; ++c) {
        lms[c] = QOALMS{{0, 0, 0, 0}, {0, 0, -(1 << 13), 1 << 14}};
        lastScaleFactor[c] = 0;
        rings[c].initialize(int64_t(maxFrames) + kDelay + kHistory + 1);
    }
    slicePosition = kSliceLength;
    sliceCounter = 0;
    previous = Previous::none;
}

void QOAEncodeDecode::startSlice(int p, int frames) {
    if (++sliceCounter == 0) {
        for (int c = 0; c < numChannels; ++c) {
            uint32_t sumSquares = 0;
            for (int32_t w : lms[c].weights) sumSquares += uint32_t(w) * uint32_t(w);
            if (static_cast<int32_t>(sumSquares) > kWeightsLimit) std::fill(std::begin(lms[c].weights), std::end(lms[c].weights), 0);
        }
    }
    for (int c = 0; c < numChannels; ++c) {
        // The 20 samples before p, oldest first.
        const float* input = rings[c].newest() - (frames - 1 - p + kDelay);
        int32_t samples[kDelay];
        for (int j = 0; j < kDelay; ++j) samples[j] = toSample(input[j]);
        SliceCode best;
        encodeSlice(samples, lms[c], lastScaleFactor[c], best);
        lastScaleFactor[c] = best.scaleFactor;
        // Decoding the chosen residuals on the channel's state retraces the winning trial exactly.
        lms[c] = best.lms;
        for (int j = 0; j < kDelay; ++j) decoded[c][j] = float(best.reconstructed[j]) * 0x1p-15f;
    }
}

void QOAEncodeDecode::resume(int frames) {
    // Resuming the slice that was cut off when the effect was turned off would replay stale audio,
    // and a predictor still holding the samples of that moment would mispredict the first slices
    // by more than the largest quantiser step can correct: both are clicks. Start a fresh slice
    // with the predictor's history taken from the input just before it.
    slicePosition = kSliceLength;
    for (int c = 0; c < numChannels; ++c) {
        const float* history = rings[c].newest() - (frames - 1 + kDelay + kHistory);
        for (int i = 0; i < kHistory; ++i) lms[c].history[i] = toSample(history[i]);
    }
}

void QOAEncodeDecode::nextBuffer(float** buffers, int frames, int sliceLength, bool enabled) {
    mivra::fatalUnless(frames >= 0 && frames <= maxFrames, "codec: more frames than its block limit");
    mivra::fatalUnless(sliceLength >= 1 && sliceLength <= kSliceLength, "codec: slice length out of range");
    for (int c = 0; c < numChannels; ++c) rings[c].write(buffers[c], frames);

    if (!enabled) {
        for (int c = 0; c < numChannels; ++c) {
            const float* delayed = rings[c].newest() - (frames - 1 + kDelay);
            std::copy(delayed, delayed + frames, buffers[c]);
        }
        previous = Previous::off;
        return;
    }

    if (previous == Previous::off) resume(frames);
    previous = Previous::on;

    for (int p = 0; p < frames;) {
        if (slicePosition >= sliceLength) {
            startSlice(p, frames);
            slicePosition = 0;
        }
        int n = std::min(sliceLength - slicePosition, frames - p);
        for (int c = 0; c < numChannels; ++c) {
            const float* delayed = rings[c].newest() - (frames - 1 + kDelay) + p;
            const float* slice = decoded[c] + slicePosition;
            float* out = buffers[c] + p;
            for (int j = 0; j < n; ++j) out[j] = 0.8f * slice[j] + 0.2f * delayed[j];
        }
        slicePosition += n;
        p += n;
    }
}

} // namespace plugin
