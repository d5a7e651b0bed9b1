#pragma once
// Per-axis weights of the separable resampler.
//
// Every output pixel i of an axis reads `taps` consecutive source pixels from start[i]; its
// weights are weights[i * stride .. i * stride + taps), padded with zeros up to `stride` (a
// multiple of 4, so SIMD loops may read whole groups). Source positions outside the picture are
// clamped to its edge, which folds their weight onto the edge pixel; the weights of each output
// pixel sum to 1 (normalised here, not by the kernels). Starts never decrease along the axis and
// start + taps never exceeds the source size, so the vertical pass can keep its rows in a ring.

#include <cstdint>

#include "mivra/graphics/resizekernels.h"

namespace mivra {

struct AxisWeights {
    int32_t taps = 0;
    int32_t stride = 0;
    int32_t* start = nullptr;  // outputSize entries
    float* weights = nullptr;  // outputSize * stride entries
};

// The stride that computeAxisWeights needs for this axis: an upper bound of the taps, rounded up
// to a multiple of 4. `filter` is a concrete slot (not the default).
int32_t axisWeightStride(ResizeFilter filter, int inputSize, int outputSize);

// Fills `axis` (whose arrays hold outputSize and outputSize * stride entries, stride from
// axisWeightStride) for resampling inputSize source pixels to outputSize.
void computeAxisWeights(AxisWeights& axis, ResizeFilter filter, int inputSize, int outputSize);

// The filter that slot 0 stands for on an axis: Catmull-Rom when enlarging, Mitchell otherwise.
ResizeFilter resolveDefaultFilter(ResizeFilter filter, int inputSize, int outputSize);

} // namespace mivra
