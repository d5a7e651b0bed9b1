/*
 * Resizes an image in two separable passes. resizeImageRows validates its arguments, picks a
 * filter for each axis, sizes the weight tables and carves all working memory out of one
 * MergedAllocation. For each requested output row, the source rows of its vertical window that are
 * not yet filtered are decoded into floats and filtered horizontally into a ring of rows indexed
 * by source row. The window's ring rows are then combined with that row's vertical weights and
 * encoded. resizeImage does the same over every output row.
 */
#include "mivra/graphics/resample.h"

#include <cstdint>
#include <cstring>

#include "mivra/core/vec.h"
#include "mivra/graphics/resamplerows.h"
#include "mivra/graphics/resampleweights.h"

namespace mivra {

namespace {

constexpr int kMaxDimension = 0x1000000;
// Working memory above this is refused rather than attempted (a 16M-pixel-wide picture reduced
// by a large factor needs a few hundred megabytes of weights).
constexpr uint64_t kMaxWorkingBytes = uint64_t(1) << 32;

// Unrecognised layouts give 0 channels, and unknown sample types 0 bytes, which resizeImageRows
// refuses.
int channelsOf(ResizeLayout layout) {
    switch (layout) {
    case ResizeLayout::oneChannel: return 1;
    case ResizeLayout::rgba:
    case ResizeLayout::fourChannels:
    case ResizeLayout::rgbaPremultiplied: return 4;
    }
    return 0;
}

// uint8SRGB takes one byte like uint8; it differs only in the tables handed to RowFormat below.
int bytesPerSample(ResizeSampleType type) {
    switch (type) {
    case ResizeSampleType::uint8:
    case ResizeSampleType::uint8SRGB: return 1;
    case ResizeSampleType::uint16: return 2;
    }
    return 0;
}

// Rows of floats are padded to 8 so the vertical filter runs in whole steps.
int64_t paddedFloats(int64_t count) { return (count + 7) & ~int64_t(7); }

} // namespace

// 0 when the layout or the sample type is unrecognised.
int resizePixelBytes(ResizeLayout layout, ResizeSampleType type) { return channelsOf(layout) * bytesPerSample(type); }

bool resizeImage(const void* input, int inputWidth, int inputHeight, ptrdiff_t inputPitch, void* output,
                 int outputWidth, int outputHeight, ptrdiff_t outputPitch, ResizeLayout layout,
                 ResizeSampleType type, ResizeEdge edge, ResizeFilter filter) {
    return resizeImageRows(input, inputWidth, inputHeight, inputPitch, output, outputWidth, outputHeight, outputPitch,
                           0, outputHeight, layout, type, edge, filter);
}

bool resizeImageRows(const void* input, int inputWidth, int inputHeight, ptrdiff_t inputPitch, void* output,
                     int outputWidth, int outputHeight, ptrdiff_t outputPitch, int firstRow, int endRow,
                     ResizeLayout layout, ResizeSampleType type, ResizeEdge edge, ResizeFilter filter) {
    const int channels = channelsOf(layout);
    const int pixelBytes = channels * bytesPerSample(type);
    // Only clamped edges are handled.
    if (pixelBytes == 0 || edge != ResizeEdge::clamp) return false;
    if (int(filter) < 0 || int(filter) >= kResizeFilterCount) return false;
    if (input == nullptr || output == nullptr) return false;
    // Each side of both pictures must be 1 to kMaxDimension.
    for (int size : {inputWidth, inputHeight, outputWidth, outputHeight})
        if (size < 1 || size > kMaxDimension) return false;
    const int64_t inputRow = int64_t(inputWidth) * pixelBytes, outputRow = int64_t(outputWidth) * pixelBytes;
    // A pitch of 0 means rows packed back to back.
    if (inputPitch == 0) inputPitch = ptrdiff_t(inputRow);
    if (outputPitch == 0) outputPitch = ptrdiff_t(outputRow);
    // A pitch may be negative, rows then running backwards in memory; either way its size must
    // cover one row.
    if ((inputPitch < 0 ? -int64_t(inputPitch) : int64_t(inputPitch)) < inputRow) return false;
    if ((outputPitch < 0 ? -int64_t(outputPitch) : int64_t(outputPitch)) < outputRow) return false;
    // firstRow..endRow is a half-open range of output rows; an empty range succeeds without
    // reading or writing.
    if (firstRow < 0 || firstRow > endRow || endRow > outputHeight) return false;
    if (firstRow == endRow) return true;

    const ResizeFilter filterX = resolveDefaultFilter(filter, inputWidth, outputWidth);
    const ResizeFilter filterY = resolveDefaultFilter(filter, inputHeight, outputHeight);
    const int32_t strideX = axisWeightStride(filterX, inputWidth, outputWidth);
    const int32_t strideY = axisWeightStride(filterY, inputHeight, outputHeight);
    // E.g. outputWidth 5 with 4 channels is 20 floats, padded to 24.
    const int64_t rowFloats = paddedFloats(int64_t(outputWidth) * channels);
    // The decode buffer has room for four pixels past the input width.
    const int64_t decodeFloats = paddedFloats((int64_t(inputWidth) + 4) * channels);
    const int64_t ringRows = strideY; // at least the vertical taps
    // Counts the floats of both weight tables, the decode row and ringRows + 1 output rows (ring
    // plus filtered); then adds 4 bytes per start entry and 8 per window pointer, as laid out
    // below.
    const uint64_t floats = uint64_t(outputWidth) * strideX + uint64_t(outputHeight) * strideY +
                            uint64_t(decodeFloats) + uint64_t(ringRows + 1) * uint64_t(rowFloats);
    if (floats * 4 + uint64_t(outputWidth + outputHeight) * 4 + uint64_t(ringRows) * 8 > kMaxWorkingBytes) return false;

    AxisWeights axisX, axisY;
    float* decoded = nullptr;
    float* ring = nullptr;
    float* filtered = nullptr;
    const float** window = nullptr;
    MergedAllocation memory;
    // The lambda names each array with its count and, for float arrays, 16-byte alignment; all
    // pointers are set inside the one allocation.
    memory.layout([&](MergedAllocation& m) {
        m.allocArray(axisX.start, size_t(outputWidth));
        m.allocArray(axisX.weights, size_t(outputWidth) * size_t(strideX), 16);
        m.allocArray(axisY.start, size_t(outputHeight));
        m.allocArray(axisY.weights, size_t(outputHeight) * size_t(strideY), 16);
        m.allocArray(decoded, size_t(decodeFloats), 16);
        m.allocArray(ring, size_t(ringRows) * size_t(rowFloats), 16);
        m.allocArray(filtered, size_t(rowFloats), 16);
        m.allocArray(window, size_t(ringRows));
    });
    // The padding past each row must read as 0 (rows themselves are written before they are read).
    const int64_t rowCount = int64_t(outputWidth) * channels;
    std::memset(decoded, 0, size_t(decodeFloats) * sizeof(float));
    for (int64_t r = 0; r < ringRows; ++r)
        std::memset(ring + r * rowFloats + rowCount, 0, size_t(rowFloats - rowCount) * sizeof(float));

    // Weights are computed once and shared by every output row.
    computeAxisWeights(axisX, filterX, inputWidth, outputWidth);
    computeAxisWeights(axisY, filterY, inputHeight, outputHeight);

    // The third field is true only for straight rgba, the fourth for both RGBA layouts; tables are
    // passed only for uint8SRGB.
    RowFormat format{channels, type, layout == ResizeLayout::rgba,
                     layout == ResizeLayout::rgba || layout == ResizeLayout::rgbaPremultiplied,
                     type == ResizeSampleType::uint8SRGB ? &srgbTables() : nullptr};
    const int32_t taps = axisY.taps;
    const uint8_t* source = static_cast<const uint8_t*>(input);
    uint8_t* destination = static_cast<uint8_t*>(output);
    int32_t nextRow = 0; // source rows below it are filtered into the ring, or never needed
    for (int y = firstRow; y < endRow; ++y) {
        const int32_t first = axisY.start[y];
        if (nextRow < first) nextRow = first;
        // Each row goes to slot row % ringRows; e.g. ringRows 6, taps 4, first 10 puts rows 10 to
        // 13 in slots 4, 5, 0, 1, and a next row starting at 11 adds only row 14.
        for (; nextRow < first + taps; ++nextRow) {
            decodeRow(format, source + ptrdiff_t(nextRow) * inputPitch, inputWidth, decoded);
            filterRowHorizontally(decoded, channels, axisX, outputWidth, ring + (nextRow % ringRows) * rowFloats);
        }
        // window[t] is source row first + t in the ring; the slots are distinct while taps does
        // not exceed ringRows.
        for (int32_t t = 0; t < taps; ++t) window[t] = ring + ((first + t) % ringRows) * rowFloats;
        // Row y's weights start at y × strideY; the padded rowFloats width is filtered.
        filterRowsVertically(window, axisY.weights + size_t(y) * size_t(strideY), taps, int(rowFloats), filtered);
        // Writes output row y at its pitch; a negative pitch steps backwards from output.
        encodeRow(format, filtered, outputWidth, destination + ptrdiff_t(y) * outputPitch);
    }
    return true;
}

} // namespace mivra
