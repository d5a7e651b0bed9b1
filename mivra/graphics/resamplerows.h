#pragma once
// Row kernels of the resampler (SSE4.1): decoding source rows to floats, the horizontal and
// vertical filters, and encoding float rows back to samples.
//
// Float rows hold interleaved channels. Decoded values keep the sample's own scale (0 to 255 or
// 0 to 65535) except sRGB, which decodes to linear light in [0, 1] with its alpha in [0, 1] too;
// with straight alpha the colour channels are multiplied by alpha (plus a tiny epsilon, so a
// wholly transparent area keeps its colour through the division on the way back).

#include <cstdint>

#include "mivra/graphics/resample.h"
#include "mivra/graphics/resampleweights.h"
#include "mivra/graphics/srgb.h"

namespace mivra {

struct RowFormat {
    int channels;          // 1 or 4
    ResizeSampleType type;
    bool alphaWeighted;    // straight alpha in channel 3
    bool linearAlpha;      // channel 3 is alpha, never sRGB
    const SRGBTables* srgb; // for sRGB samples
};

// Decodes `width` pixels. `out` has room for the channels of width + 4 pixels, zero past width.
void decodeRow(const RowFormat& format, const void* source, int width, float* out);

// Filters one decoded row (whose 4 pixels past the end are zero) to the output width.
void filterRowHorizontally(const float* in, int channels, const AxisWeights& axis, int outputWidth, float* out);

// out[k] = sum over t < taps of weights[t] × rows[t][k], for k below `count` rounded up to 8
// (rows and out have that room).
void filterRowsVertically(const float* const* rows, const float* weights, int taps, int count, float* out);

// Encodes `width` pixels of a filtered row into samples.
void encodeRow(const RowFormat& format, const float* in, int width, void* destination);

} // namespace mivra
