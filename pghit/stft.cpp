/*
 * Runs the short-time Fourier cycle. Samples are limited and buffered per channel, and whenever
 * the lead segmenter holds a full frame, each channel is windowed and transformed. The spectra are
 * then copied once per voice of the call for the callback to edit. Each copy is transformed back,
 * weighted by the synthesis gain and parked in a slot of its voice's store. At the end of each
 * block every store renders its due samples into the voice outputs.
 */
#include "pghit/stft.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mivra/core/fatal.h"

namespace pghit {

namespace {

constexpr size_t kBufferAlignment = 32;

// 2 pi to the precision of an x87 extended value; window terms are evaluated in that precision.
constexpr long double kTwoPi = 6.283185307179586477L;

// 0.5 (1 - cos(2 pi position / length)): a Hann window of `length` samples at `position`.
long double raisedCosine(long double position, long double length) {
    return 0.5L * (1.0L - std::cos(kTwoPi * position / length));
}

long double sqrtOrZero(long double x) { return x > 0.0L ? std::sqrt(x) : 0.0L; }

// Input samples are clamped far above any real signal level, so that frame powers cannot
// overflow; a non-finite sample becomes 0 and leaves the persistent state of the owner intact.
constexpr float kInputLimit = 1048576.0f;

// 3e6 becomes 1048576 and -3e6 becomes -1048576; NaN fails the comparison and, like either
// infinity, becomes 0.
inline float sanitizedSample(float x) {
    if (std::fabs(x) <= kInputLimit) return x;
    return std::isfinite(x) ? std::copysign(kInputLimit, x) : 0.0f;
}

} // namespace

// Slot j, channel c starts at segmentCapacity x (channels x j + c): with 2 channels and capacity
// 100, slot 1 channel 1 starts at 300. Every slot starts free, as readPos 0 is not below length 0.
void MultichannelReconstruction::initialize(int channelCount, int slotCountIn, int capacity) {
    channels = channelCount;
    slotCount = slotCountIn;
    segmentCapacity = capacity;
    slots.resize(size_t(slotCount));
    data.resize(size_t(segmentCapacity) * size_t(channels) * size_t(slotCount));
    for (int j = 0; j < slotCount; ++j) {
        Slot& slot = slots[size_t(j)];
        slot.readPos = 0;
        slot.length = 0;
        for (int c = 0; c < 2; ++c)
            slot.channel[c] = c < channels ? data.data() + size_t(segmentCapacity) * size_t(channels * j + c) : nullptr;
    }
}

// First fit: a slot is free once render has moved its readPos to its length or past it.
// STFTProcessor gives each store the latency span as capacity.
MultichannelReconstruction::Slot& MultichannelReconstruction::claim(int length, int readPos) {
    mivra::fatalUnless(length <= segmentCapacity, "segment longer than the reconstruction slots");
    for (Slot& slot : slots) {
        if (slot.readPos >= slot.length) {
            slot.readPos = readPos;
            slot.length = length;
            return slot;
        }
    }
    mivra::fatalStop("no free reconstruction slot");
}

// Output j receives segment sample readPos + j, between first and end. With readPos -10, length 20
// and 64 frames, outputs 10 to 29 get samples 0 to 19 and readPos becomes 54, freeing the slot.
// With no frames, no slot advances.
void MultichannelReconstruction::render(float* const* outputs, int frames) {
    for (int c = 0; c < channels; ++c) std::memset(outputs[c], 0, size_t(frames) * sizeof(float));
    if (frames <= 0) return;
    for (Slot& slot : slots) {
        if (slot.readPos >= slot.length) continue;
        int first = std::max(0, -slot.readPos);
        int end = std::min(frames, slot.length - slot.readPos);
        for (int c = 0; c < channels; ++c) {
            const float* source = slot.channel[c] + slot.readPos;
            float* out = outputs[c];
            for (int j = first; j < end; ++j) out[j] += source[j];
        }
        slot.readPos += frames;
    }
}

// Both spectrum lengths are rounded down to even counts: an FFT size of 1024 gives 513 bins, 514
// analysis entries and 516 voice entries, leaving room for the two extra entries processFrame
// clears.
void STFTProcessor::initialize(int channels, int maxFrames, int windowLength, int reserve, int fftSize,
                               int minimumSpan, int latencySpan, int maximumOverlap, bool rotateWindowCenter) {
    (void)reserve;
    mivra::fatalUnless(channels == 1 || channels == 2, "the short-time Fourier processor takes 1 or 2 channels");
    mivra::fatalUnless(maxFrames >= 0 && windowLength >= 2 && windowLength <= fftSize,
                       "short-time Fourier sizes out of range");
    mivra::fatalUnless(latencySpan >= 1 && maximumOverlap >= 1, "short-time Fourier spans out of range");
    channels_ = channels;
    maxFrames_ = maxFrames;
    windowLength_ = windowLength;
    fftSize_ = fftSize;
    halfSize_ = fftSize / 2;
    minimumSpan_ = minimumSpan;
    latencySpan_ = latencySpan;
    maximumOverlap_ = maximumOverlap;
    rotateWindowCenter_ = rotateWindowCenter;
    analysisSpectrumLength_ = (halfSize_ + 2) & ~1;
    voiceSpectrumLength_ = (halfSize_ + 4) & ~1;

    transform_.initialize(fftSize);
    buffers_.layout([this](mivra::MergedAllocation& m) { layout(m); });
    paddingStart_ = -1;
    for (auto& voice : voiceOutputs)
        for (float* output : voice)
            if (output) std::memset(output, 0, size_t(maxFrames_) * sizeof(float));

    // h is the hop of the minimum span at the maximum overlap, at least 1. Minimum span 256 at
    // overlap 4 gives h 64; a window of 1024 and 512 frames then give 4 + 24 = 28 slots.
    int h = std::max(1, minimumSpan / maximumOverlap);
    int slotCount = maximumOverlap + (windowLength + maxFrames + h - 1) / h;
    for (auto& store : reconstructions_) store.initialize(channels, slotCount, latencySpan);

    analysisWindow_.resize(size_t(windowLength));
    synthesisWindow_.resize(size_t(windowLength));
    synthesisGain_.resize(size_t(windowLength));
    // A span or leading zeros of -1 never passes validation, so the next setWindowParameters call
    // cannot return early.
    span_ = -1;
    leadingZeros_ = -1;
    for (int& key : segmenterKey_) key = -1; // the channel count may have changed
}

void STFTProcessor::layout(mivra::MergedAllocation& m) {
    for (int c = 0; c < kMaxChannels; ++c) {
        channelSpectra_[c] = nullptr;
        timeBuffers_[c] = nullptr;
        for (int v = 0; v < kMaxVoices; ++v) {
            voiceSpectra_[v][c] = nullptr;
            voiceOutputs[v][c] = nullptr;
        }
    }
    for (int c = 0; c < channels_; ++c) m.allocArray(channelSpectra_[c], size_t(analysisSpectrumLength_), kBufferAlignment);
    for (int v = 0; v < kMaxVoices; ++v)
        for (int c = 0; c < channels_; ++c) m.allocArray(voiceSpectra_[v][c], size_t(voiceSpectrumLength_), kBufferAlignment);
    m.allocArray(fftInput_, size_t(fftSize_), kBufferAlignment);
    for (int c = 0; c < channels_; ++c) m.allocArray(timeBuffers_[c], size_t(fftSize_), kBufferAlignment);
    for (int v = 0; v < kMaxVoices; ++v)
        for (int c = 0; c < channels_; ++c) m.allocArray(voiceOutputs[v][c], size_t(maxFrames_), kBufferAlignment);
}

// Only changed values are validated. The hop truncates: span 500 at overlap 3 gives 166. The
// analysis window must come first, because the synthesis window is scaled by its value at L - B.
void STFTProcessor::setWindowParameters(int overlap, int leadingZeros, int span) {
    if (overlap == overlap_ && leadingZeros == leadingZeros_ && span == span_) return;
    mivra::fatalUnless(overlap >= 1 && span >= 2 && leadingZeros >= 0, "short-time Fourier window parameters out of range");
    overlap_ = overlap;
    leadingZeros_ = leadingZeros;
    span_ = span;
    hop_ = span / overlap;
    generateAnalysisWindow();
    generateSynthesisWindow();
    configureSegmenter(hop_, span, windowLength_);
}

// Zero before Z, then the square root of the rising half of a Hann window of 2(L - B - Z) samples,
// then of the falling half of one of 2B samples, which is 1 at L - B. With L 1024, Z 0 and B 128
// the fall covers samples 896 to 1023. The result is scaled to unit energy.
void STFTProcessor::generateAnalysisWindow() {
    const int L = windowLength_, Z = leadingZeros_, B = span_ / 2;
    float* w = analysisWindow_.data();
    for (int i = 0; i < L; ++i) {
        long double value = 0.0L;
        if (i >= L - B)
            value = sqrtOrZero(raisedCosine(i - L + 2 * B, 2 * B));
        else if (i >= Z)
            value = sqrtOrZero(raisedCosine(i - Z, 2 * (L - B - Z)));
        w[i] = float(value);
    }
    double energy = 0.0;
    for (int i = 0; i < L; ++i) energy += double(w[i]) * double(w[i]);
    if (energy > 0.0) {
        double scale = 1.0 / std::sqrt(energy);
        for (int i = 0; i < L; ++i) w[i] = float(double(w[i]) * scale);
    }
}

// From L - 2B to L - B the value divides the rising half of a 2B-sample Hann window by the
// unscaled analysis value, so their product is that Hann window; from L - B on, the falling half's
// square root continues it. Scaling by the product at L - B cancels the analysis window's energy
// normalisation.
void STFTProcessor::generateSynthesisWindow() {
    const int L = windowLength_, Z = leadingZeros_, B = span_ / 2;
    float* s = synthesisWindow_.data();
    for (int i = 0; i < L; ++i) {
        long double value = 0.0L;
        if (i >= L - B) {
            value = sqrtOrZero(raisedCosine(i - L + 2 * B, 2 * B));
        } else if (i >= L - 2 * B && i >= Z) {
            // The analysis window's rising term at i; where it is 0 the product is 0 as well.
            long double rising = raisedCosine(i - Z, 2 * (L - B - Z));
            if (rising > 0.0L) value = raisedCosine(i - L + 2 * B, 2 * B) / std::sqrt(rising);
        }
        s[i] = float(value);
    }
    // Scale so that analysis x synthesis peaks at exactly 1 at L - B.
    float peak = analysisWindow_[size_t(L - B)] * s[L - B];
    if (peak > 0.0f) {
        float scale = 1.0f / peak;
        for (int i = 0; i < L; ++i) s[i] *= scale;
    }
    // Overlapping Hann products add up to overlap / 2; the inverse path restores unit gain.
    float gain = float(2.0 / double(overlap_));
    for (int i = 0; i < L; ++i) synthesisGain_[size_t(i)] = s[i] * gain;
}

// Leading zeros are not in the key, so changing them alone keeps the buffered input. Otherwise
// every buffer is zeroed and emptied, and the next frame waits for a full window of new samples.
void STFTProcessor::configureSegmenter(int hop, int span, int windowLength) {
    if (hop == segmenterKey_[0] && span == segmenterKey_[1] && windowLength == segmenterKey_[2]) return;
    segmenterKey_[0] = hop;
    segmenterKey_[1] = span;
    segmenterKey_[2] = windowLength;
    for (int c = 0; c < channels_; ++c) {
        Segmenter& segmenter = segmenters_[c];
        segmenter.frameSize = windowLength;
        segmenter.hop = std::clamp(hop, 1, std::max(1, windowLength));
        segmenter.fill = 0;
        if (windowLength == 0) {
            segmenter.buffer = mivra::Vec<float>(32);
            continue;
        }
        segmenter.buffer.resize(size_t(windowLength));
        std::memset(segmenter.buffer.data(), 0, size_t(windowLength) * sizeof(float));
    }
}

// Rotation turns the frame circularly by C = L - B: with N 2048, L 1024 and B 128, inputs 0 to 127
// hold frame samples 896 to 1023, inputs 128 to 1151 are zeros, and inputs 1152 to 2047 hold
// samples 0 to 895.
void STFTProcessor::processSegment(const float* x, Complex* spectrum) {
    const int L = windowLength_, N = fftSize_;
    const float* w = analysisWindow_.data();
    float* in = fftInput_;
    if (rotateWindowCenter_) {
        // Frame sample L - B, the peak of the synthesis product, goes to time 0.
        const int B = span_ / 2, C = L - B;
        for (int k = 0; k < B; ++k) in[k] = x[C + k] * w[C + k];
        zeroPadding(B);
        float* tail = in + B + N - L;
        for (int k = 0; k < C; ++k) tail[k] = x[k] * w[k];
    } else {
        for (int k = 0; k < L; ++k) in[k] = x[k] * w[k];
        zeroPadding(L);
    }
    transform_.forwardTransform(in, spectrum);
}

// The N - L zeros of the transform input start at `start`. Nothing else writes there (the
// transform only reads its input), so they are written again only when they move.
void STFTProcessor::zeroPadding(int start) {
    if (start == paddingStart_) return;
    std::memset(fftInput_ + start, 0, size_t(fftSize_ - windowLength_) * sizeof(float));
    paddingStart_ = start;
}

// All channels take the lead's count, as they are configured and advanced together. Every channel
// is transformed before the callback, which receives both; each then keeps frameSize - hop
// samples. With a frame of 1024, hop 128, fill 896 and 256 frames, frames complete at samples 127
// and 255.
void STFTProcessor::nextBuffer(const float* const* inputs, std::span<const VoiceInfo> voices, int frames,
                               int leadingZeros, int span, int overlap, FrameCallback processFrameCallback,
                               void* context) {
    mivra::fatalUnless(frames <= maxFrames_, "block longer than the maximum frames");
    mivra::fatalUnless(voices.size() <= size_t(kMaxVoices), "more than 16 voices");
    for (const VoiceInfo& voice : voices)
        mivra::fatalUnless(voice.slot >= 0 && voice.slot < kMaxVoices, "voice store index out of range");
    setWindowParameters(overlap, leadingZeros, span);

    Segmenter& lead = segmenters_[0];
    int position = 0;
    while (position < frames) {
        int count = std::min(frames - position, lead.frameSize - lead.fill);
        for (int c = 0; c < channels_; ++c) {
            float* dest = segmenters_[c].buffer.data() + segmenters_[c].fill;
            const float* source = inputs[c] + position;
            for (int k = 0; k < count; ++k) dest[k] = sanitizedSample(source[k]);
            segmenters_[c].fill += count;
        }
        position += count;
        if (lead.fill < lead.frameSize) continue;
        for (int c = 0; c < channels_; ++c) {
            Segmenter& segmenter = segmenters_[c];
            float* buffer = segmenter.buffer.data();
            processSegment(buffer, channelSpectra_[c]);
            std::memmove(buffer, buffer + segmenter.hop, size_t(segmenter.frameSize - segmenter.hop) * sizeof(float));
            segmenter.fill = segmenter.frameSize - segmenter.hop;
        }
        processFrame(voices, position - 1, processFrameCallback, context);
    }

    // Every store renders, even those unused in this call, so pending segments keep playing out.
    for (int v = 0; v < kMaxVoices; ++v) reconstructions_[v].render(voiceOutputs[v], frames);
}

// Spectra are indexed by the voice's position in the call; its slot only picks the store. The two
// entries past the last bin are cleared each frame, so they never hold an earlier frame's values.
void STFTProcessor::processFrame(std::span<const VoiceInfo> voices, int sampleIndex, FrameCallback callback,
                                 void* context) {
    Complex** entries[kMaxVoices] = {};
    const size_t bins = size_t(halfSize_ + 1);
    for (size_t v = 0; v < voices.size(); ++v) {
        for (int c = 0; c < channels_; ++c) {
            Complex* spectrum = voiceSpectra_[v][c];
            std::memcpy(spectrum, channelSpectra_[c], bins * sizeof(Complex));
            spectrum[bins] = {0.0f, 0.0f};
            spectrum[bins + 1] = {0.0f, 0.0f};
        }
        entries[v] = voiceSpectra_[v];
    }
    callback(context, entries, sampleIndex);
    resynthesise(voices, sampleIndex);
}

// render puts segment sample k at output k - readPos. With rotation, span 256, latency span 300
// and sampleIndex 100, readPos is -144. Segment sample 0 is frame sample L - 256, which is input
// sample -155, and it comes out at output 144: a lag of 299. Voices sharing a slot sum in one
// store.
void STFTProcessor::resynthesise(std::span<const VoiceInfo> voices, int sampleIndex) {
    const int L = windowLength_, N = fftSize_, B = span_ / 2;
    const float* gain = synthesisGain_.data();
    const int length = rotateWindowCenter_ ? 2 * B : span_ - 1;
    const int readPos = span_ - latencySpan_ - sampleIndex;
    for (size_t v = 0; v < voices.size(); ++v) {
        for (int c = 0; c < channels_; ++c) transform_.reverseTransform(voiceSpectra_[v][c], timeBuffers_[c]);
        MultichannelReconstruction::Slot& slot = reconstructions_[voices[v].slot].claim(length, readPos);
        for (int c = 0; c < channels_; ++c) {
            const float* t = timeBuffers_[c];
            float* segment = slot.channel[c];
            if (rotateWindowCenter_) {
                // Frame samples L - 2B .. L - 1: the end of the buffer, then its start.
                const int C = L - B;
                for (int k = 0; k < B; ++k) segment[k] = t[N - B + k] * gain[C - B + k];
                for (int k = 0; k < B; ++k) segment[B + k] = t[k] * gain[C + k];
            } else {
                const int first = L - span_ + 1;
                for (int k = 0; k < length; ++k) segment[k] = t[first + k] * gain[first + k];
            }
        }
    }
}

} // namespace pghit
