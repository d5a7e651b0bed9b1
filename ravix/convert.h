#pragma once
// Conversion of rows between the 18 pixel types, through an intermediate row of Rgba8 (when both
// types are 8-bit grey/RGB types) or RgbaF32 (otherwise). Straight alpha is the intermediate
// form: premultiplied sources are divided by alpha, premultiplied targets multiplied.
//
// Integer targets round to nearest; float samples outside [0, 1] (premultiplied data with colour
// above alpha, or plain bad input) are clamped, NaN becomes 0. Grey from colour is the plain
// average of red, green and blue on the float path but the red channel alone on the 8-bit path:
// the same picture gives R in Grey8 and the average in Grey16.

#include <cstdint>

#include "ravix/pixeltype.h"

namespace ravix {

// Converts `height` rows of `width` pixels. interBuf holds one intermediate row.
bool scanlinesConvert(PixelType srcType, const uint8_t* src, int srcPitch, PixelType dstType, uint8_t* dst,
                      int dstPitch, int width, int height, PixelType interType, uint8_t* interBuf);

// One row to and from the intermediate type (Rgba8 or RgbaF32).
void convertToIntermediateScanline(PixelType srcType, const uint8_t* src, PixelType interType, uint8_t* dst, int width);
void convertFromIntermediate(PixelType interType, const uint8_t* src, PixelType dstType, uint8_t* dst, int width);

// The intermediate type for a conversion between the two types.
PixelType intermediateTypeFor(PixelType from, PixelType to);

} // namespace ravix
