#pragma once
// Short-time Fourier processor with low latency.
//
// One or two input channels are cut into overlapping analysis frames of L samples, each frame
// is transformed, per-voice copies of its spectrum are handed to a callback that edits them in
// place, and every edited copy is transformed back and overlap-added into one of 16 output
// voices. The analysis window is long and asymmetric (a slow rise, then a fall over the last
// B = span / 2 samples), while only the last 2B samples of each frame are resynthesised: the
// synthesis window is chosen so that analysis x synthesis is exactly a Hann window of length
// 2B peaking at frame sample L - B. The output therefore lags the input by E - 1 samples
// (E the latency span), whatever the window length.
//
// With rotation, frame sample L - B is moved to time 0 of the transform, so phases refer to
// the instant that the synthesis product peaks at.
//
// Every buffer except the windows, the segmenter buffers and the stores' arrays lives in one
// aligned block laid out by `initialize`. Audio thread only; nothing locks, and `nextBuffer`
// allocates only when its window parameters change.

#include <span>

#include "mivra/core/vec.h"
#include "mivra/fft/fft.h"

namespace pghit {

using mivra::Complex;

// Pending output segments of one output voice, overlap-added into the voice's output.
struct MultichannelReconstruction {
    struct Slot {
        int readPos; // next sample to read; may be negative (the segment starts later)
        int length;  // busy while readPos < length
        float* channel[2];
    };

    int channels = 0;
    int segmentCapacity = 0;
    int slotCount = 0;
    mivra::Vec<Slot> slots;
    mivra::Vec<float> data{32};

    void initialize(int channels, int slotCount, int segmentCapacity);

    // The first free slot, made busy with `length` samples per channel read from `readPos` on;
    // the caller fills its channel data. No free slot is a fatal stop.
    Slot& claim(int length, int readPos);

    // Clears outputs[c][0 .. frames) and adds every busy slot's due samples, then advances them.
    void render(float* const* outputs, int frames);
};

struct STFTProcessor {
    static constexpr int kMaxVoices = 16;
    static constexpr int kMaxChannels = 2;

    // One voice of a call: which store and output voice receives its frames.
    struct VoiceInfo {
        int slot = 0;
    };

    // Receives, once per analysis frame, an array of 16 entries: entry v (below the voice
    // count) points to voice v's two channel spectra (N/2 + 1 bins each), the others are null.
    // sampleIndex is the index in the current block of the input sample that completed the frame.
    using FrameCallback = void (*)(void* context, Complex** const* spectra, int sampleIndex);

    // Sizes everything and marks the windows unset, so that the next nextBuffer generates them.
    // `reserve` is not used. Allocates.
    void initialize(int channels, int maxFrames, int windowLength, int reserve, int fftSize, int minimumSpan,
                    int latencySpan, int maximumOverlap, bool rotateWindowCenter);

    // Regenerates windows and segmenters when any of the three values changed.
    void setWindowParameters(int overlap, int leadingZeros, int span);

    // Reconfigures (and clears) the per-channel segmenters when the key changed.
    void configureSegmenter(int hop, int span, int windowLength);

    // Processes `frames` samples (at most the maximum frames) of every channel. Afterwards each
    // of the 16 voice outputs holds `frames` new samples.
    void nextBuffer(const float* const* inputs, std::span<const VoiceInfo> voices, int frames, int leadingZeros,
                    int span, int overlap, FrameCallback processFrame, void* context);

    const float* voiceOutput(int voice, int channel) const { return voiceOutputs[voice][channel]; }
    int latencySpan() const { return latencySpan_; }
    int fftSize() const { return fftSize_; }
    int hop() const { return hop_; }
    const float* analysisWindow() const { return analysisWindow_.data(); }
    const float* synthesisWindow() const { return synthesisWindow_.data(); }

    float* voiceOutputs[kMaxVoices][kMaxChannels] = {};

private:
    struct Segmenter {
        int frameSize = 0;
        int hop = 1;
        int fill = 0;
        mivra::Vec<float> buffer{32};
    };

    void layout(mivra::MergedAllocation& m);
    void generateAnalysisWindow();
    void generateSynthesisWindow();
    void processSegment(const float* frame, Complex* spectrum);
    void zeroPadding(int start);
    void processFrame(std::span<const VoiceInfo> voices, int sampleIndex, FrameCallback callback, void* context);
    void resynthesise(std::span<const VoiceInfo> voices, int sampleIndex);

    int channels_ = 0;
    int windowLength_ = 0;
    int minimumSpan_ = 0;
    int latencySpan_ = 0;
    int maximumOverlap_ = 0;
    int span_ = -1;
    int overlap_ = 1;
    int leadingZeros_ = -1;
    int segmenterKey_[3] = {-1, -1, -1};
    int hop_ = 1;
    Segmenter segmenters_[kMaxChannels];
    int fftSize_ = 0;
    int halfSize_ = 0;
    int analysisSpectrumLength_ = 0;
    int voiceSpectrumLength_ = 0;
    int maxFrames_ = 0;
    bool rotateWindowCenter_ = true;
    Complex* channelSpectra_[kMaxChannels] = {};
    Complex* voiceSpectra_[kMaxVoices][kMaxChannels] = {};
    mivra::RFFT transform_;
    float* fftInput_ = nullptr;
    int paddingStart_ = -1; // where the zeros of fftInput_ begin; -1 when not written
    float* timeBuffers_[kMaxChannels] = {};
    mivra::Vec<float> analysisWindow_{32};
    mivra::Vec<float> synthesisWindow_{32};
    mivra::Vec<float> synthesisGain_{32}; // synthesis window times 2 / overlap
    MultichannelReconstruction reconstructions_[kMaxVoices];
    mivra::MergedAllocation buffers_;
};

} // namespace pghit
