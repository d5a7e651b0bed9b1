#pragma once
// The editor's picture resampler: separable, any size to any size, with the table of filter
// kernels of resizekernels.h.
//
// Each source row is decoded to floats once (sRGB codes to linear light, straight alpha
// premultiplied), filtered horizontally into a ring of rows at the output width, and each output
// row is the weighted sum of a window of those rows, converted back (alpha divided out, linear
// light to sRGB codes, rounded to the nearest code and clamped). Weights are normalised per
// output pixel and source positions past an edge take the edge pixel (clamped edges). Filtering
// runs in single precision with SSE; results are within one code value of the classic
// single-file resizer for its filters.
//
// A call allocates its working memory and frees it before returning; it touches no shared
// state, so several resizes may run at once on different threads.

#include <cstddef>

#include "mivra/graphics/image.h"
#include "mivra/graphics/resizekernels.h"

namespace mivra {

// How the channels of a pixel are filtered.
enum class ResizeLayout : int {
    oneChannel = 1,
    rgba = 4,              // straight alpha: colour is weighted by alpha while filtering
    fourChannels = 5,      // four independent channels (an alpha that is not coverage)
    rgbaPremultiplied = 6, // colour already multiplied by alpha: channels filtered alike
};

// How samples are stored. With sRGB every channel but the alpha of the two RGBA layouts is
// converted to linear light for filtering.
enum class ResizeSampleType : int {
    uint8 = 0,
    uint8SRGB = 1,
    uint16 = 2,
};

enum class ResizeEdge : int {
    clamp = 0, // positions past an edge read the edge pixel
};

// Resamples `input` (inputWidth by inputHeight pixels, rows `inputPitch` bytes apart; 0 means
// packed rows) into `output`. Returns false, writing nothing, for a size below 1 or above
// 16,777,216, a pitch shorter than a row, a null picture, or a layout, type, edge mode or filter
// outside the lists above. Input and output must not overlap. Out of memory is fatal.
bool resizeImage(const void* input, int inputWidth, int inputHeight, ptrdiff_t inputPitch, void* output,
                 int outputWidth, int outputHeight, ptrdiff_t outputPitch, ResizeLayout layout,
                 ResizeSampleType type, ResizeEdge edge, ResizeFilter filter);

// Only output rows [firstRow, endRow) of the same resize: `output` is still the whole picture's
// row 0, and the rows written are byte for byte those of the whole resize, so bands resampled on
// several threads at once make the same picture. Also false, writing nothing, for a band that is
// not within 0 to outputHeight (an empty band writes nothing and succeeds).
bool resizeImageRows(const void* input, int inputWidth, int inputHeight, ptrdiff_t inputPitch, void* output,
                     int outputWidth, int outputHeight, ptrdiff_t outputPitch, int firstRow, int endRow,
                     ResizeLayout layout, ResizeSampleType type, ResizeEdge edge, ResizeFilter filter);

// Bytes of one pixel in that layout and type; 0 for values outside the lists.
int resizePixelBytes(ResizeLayout layout, ResizeSampleType type);

// The same on views of a pixel type whose size matches the layout and type (false otherwise).
template <typename T>
bool resizeImage(ImageRef<T> input, ImageRef<T> output, ResizeLayout layout, ResizeSampleType type,
                 ResizeFilter filter) {
    if (resizePixelBytes(layout, type) != int(sizeof(T))) return false;
    return resizeImage(input.pixels, input.w, input.h, input.pitch, output.pixels, output.w, output.h, output.pitch,
                       layout, type, ResizeEdge::clamp, filter);
}

// A band of rows of that resize on views.
template <typename T>
bool resizeImageRows(ImageRef<T> input, ImageRef<T> output, int firstRow, int endRow, ResizeLayout layout,
                     ResizeSampleType type, ResizeFilter filter) {
    if (resizePixelBytes(layout, type) != int(sizeof(T))) return false;
    return resizeImageRows(input.pixels, input.w, input.h, input.pitch, output.pixels, output.w, output.h, output.pitch,
                           firstRow, endRow, layout, type, ResizeEdge::clamp, filter);
}

} // namespace mivra
