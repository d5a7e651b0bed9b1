#pragma once
// The pitch shifter's loops over the bins of a frame, on four-float vectors (SSE, every
// x86-64-v2 machine). Each gives the same bits as a loop over one bin at a time: every lane does
// the same IEEE single-precision operations in the same order (binloops.cpp).
//
// The callers (pitchshift*.cpp) keep the meaning of each step; these are only its arithmetic.
//
// Eight-float (AVX and AVX2) builds of the same loops were measured no faster on a Zen 4 core:
// most of them gather table values bin by bin or work on bit patterns, and the frame's time goes
// to the bin-by-bin heap.

#include <cstdint>

#include "mivra/fft/fft.h"

namespace pghit {

using mivra::Complex;

// What the continuation of the bins whose frequencies were measured reads and writes
// (pitchshift_phases.cpp).
struct PredictionArrays {
    const float* P;         // power, this frame
    const float* Q;         // power, previous frame
    const float* d;         // displacement
    const float* t;         // transientness
    const Complex* C;       // correction phasors of the previous frame
    const float* frequency; // measured frequency of each analysis bin
    const float* horizontalTable;
    const float* verticalHold;
    float ratioMinusOne;
    float phaseStep; // radians per bin of shift
    float G;         // horizontal gain
    float coherence;
    int last; // B - 1
    float* predictedRe;
    float* predictedIm;
    float* H;
    float* V;
    int32_t* kind;
    float* weight;
    float* priority;
    int32_t* src;
};

namespace binloops {

// Phase decisions, for bins 0 .. count - 1: the continuation of each bin's correction by its
// source's measured frequency (or, where none is known, by its whole-bin displacement), its
// weights and its first decision.
void predict(const PredictionArrays& a, bool frequencyKnown, int count);
// The same for one bin whose shift (in bins) and source are given.
void predictOne(const PredictionArrays& a, int bin, float shift, int32_t source);
// out[i] = resampled[i] x C[i] x g[i].
void applyPhasors(const Complex* resampled, const Complex* C, const float* g, Complex* out, int count);

// Transientness: the cost at each bin's source position (linear interpolation), and
// out[i] = 1 - out[i] x weights[i] x boost.
void sampleCost(float* out, const float* cost, const float* displacement, int count);
void weighTransientness(float* out, const float* weights, float boost, int count);

// Resampling along the frequency axis by 1 / ratio (pitchshift.cpp), with the source
// position pulled toward the nearest whole bin by `pull`; bins above `half` count as 0.
// `source` must be readable up to bin half + 1 (the processor's voice copies are).
void resample(const Complex* source, float ratio, float gain, float pull, int half, Complex* out, float* displacement,
              int count);
// Formant correction of `spectrum` toward the envelope moved by `formantRatio`.
void correctFormant(Complex* spectrum, const float* envelope, const float* weight, float formantRatio, float amount,
                    int count);
// Stereo link over n floats: y0 = own x0 + other x1, y1 = other x0 + own x1.
void link(const float* x0, const float* x1, float* y0, float* y1, float own, float other, int n);
// power[i] = |y[i]|^2 + floor.
void power(const Complex* y, float* power, float floor, int count);
// x[i] *= gain over n floats.
void scale(float* x, float gain, int n);
// The greatest of x[0 .. count) and `start` (NaN entries are passed over).
float peak(const float* x, float start, int count);

// out[k] = arg(values[k]) for k < count: a polynomial in blocks of 8, atan2 for the rest.
void complexArg(const Complex* values, float* out, int count);
// Centre-of-gravity cost and bin frequencies (pitchshift_analysis.cpp).
void phaseAcrossBins(const Complex* spectrum, Complex* out, int count);
void costOfTime(float* cost, float toTime, float late, float early, int count);
void phaseAcrossFrames(const Complex* spectrum, Complex* previous, Complex* out, int count);
void frequencyOfPhase(float* frequency, int fftSize, int hop, int count);
void trackSteadiness(float* unsteadiness, float* previousFrequency, const float* frequency, float toResolution,
                     float smoothing, float ceiling, int count);

// Spectral envelope (pitchshift_tables.cpp): tilted power, peak hold and the following in
// time.
void tiltedPower(const Complex* spectrum, float* power, int count);
void peakHold(const float* power, const float* decay, float* envelope, int count);
void followEnvelope(float* envelope, const float* previous, float follow, int count);

} // namespace binloops

} // namespace pghit
