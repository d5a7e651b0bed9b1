/*
 * Answers the window's size questions for each of the four constraint kinds. Every public query
 * first stops on an unknown kind and then switches on it. The scale kinds turn the request into
 * ratios against the default size, clamp or pick a scale, and convert it back through
 * sizeFromScales. The pixel-size range clamps each side directly. Scale lists are always read
 * through countOf, so a stored count outside [0, 24] is held to that range rather than reading
 * past the arrays.
 */
#include "mivra/gui/sizeconstraints.h"

#include <algorithm>
#include <cmath>

#include "mivra/core/fatal.h"

namespace mivra {

namespace {

void checkKind(int32_t kind) { fatalUnless(kind >= 0 && kind <= 3, "SizeConstraints: unknown kind"); }

int countOf(int32_t count) { return count < 0 ? 0 : count > SizeConstraints::kMaxScales ? SizeConstraints::kMaxScales : count; }

// (trunc(defaultWidth x sx + 0.5), trunc(defaultHeight x sy + 0.5)), in single precision.
void sizeFromScales(const SizeConstraints& c, float sx, float sy, int* width, int* height) {
    *width = truncateToInt(float(c.defaultWidth) * sx + 0.5f);
    *height = truncateToInt(float(c.defaultHeight) * sy + 0.5f);
}

// The first entry whose distance to v is smallest; entry 0 of an empty list.
float nearestScale(const float* scales, int32_t count, float v) {
    int n = countOf(count);
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (std::fabs(scales[i] - v) < std::fabs(scales[best] - v)) best = i;
    return scales[best];
}

// The largest scale at or below v (the first of equals), else the nearest one.
float largestScaleNotAbove(const float* scales, int32_t count, float v) {
    int n = countOf(count);
    int best = -1;
    for (int i = 0; i < n; ++i) {
        float gap = v - scales[i];
        if (gap >= 0 && (best < 0 || gap < v - scales[best])) best = i;
    }
    return best >= 0 ? scales[best] : nearestScale(scales, count, v);
}

// fmax comes before fmin, so a NaN scale becomes low, and when low exceeds high the result is
// high.
float clampScale(float s, float low, float high) {
    s = std::fmax(s, low);
    return std::fmin(s, high);
}

void fill(float* scales, int32_t* count, std::initializer_list<float> list) {
    // A list longer than the arrays stops here rather than writing past the 24 entries.
    fatalUnless(list.size() <= size_t(SizeConstraints::kMaxScales), "SizeConstraints: more than 24 scales");
    *count = int32_t(list.size());
    int i = 0;
    for (float s : list) scales[i++] = s;
}

} // namespace

int truncateToInt(float value) {
    // NaN is the only value unequal to itself. 2^31 is exact in float, so every value from it
    // upward saturates, and int() below only sees values in range, truncating toward zero (-3.7
    // gives -3).
    if (!(value == value)) return 0;
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return int(value);
}

SizeConstraints SizeConstraints::makeScaleRange(int defaultWidth, int defaultHeight, float minScale, float maxScale) {
    SizeConstraints c;
    c.kind = scaleRange;
    c.defaultWidth = defaultWidth;
    c.defaultHeight = defaultHeight;
    c.minScale = minScale;
    c.maxScale = maxScale;
    return c;
}

SizeConstraints SizeConstraints::makeScaleList(int defaultWidth, int defaultHeight, std::initializer_list<float> scales) {
    SizeConstraints c;
    c.kind = scaleList;
    c.defaultWidth = defaultWidth;
    c.defaultHeight = defaultHeight;
    fill(c.xScales, &c.xScaleCount, scales);
    return c;
}

SizeConstraints SizeConstraints::makeSizeRange(int defaultWidth, int defaultHeight, int minWidth, int minHeight,
                                               int maxWidth, int maxHeight) {
    SizeConstraints c;
    c.kind = sizeRange;
    c.defaultWidth = defaultWidth;
    c.defaultHeight = defaultHeight;
    c.minWidth = minWidth;
    c.minHeight = minHeight;
    c.maxWidth = maxWidth;
    c.maxHeight = maxHeight;
    return c;
}

SizeConstraints SizeConstraints::makeSeparateScaleLists(int defaultWidth, int defaultHeight,
                                                        std::initializer_list<float> xScales,
                                                        std::initializer_list<float> yScales) {
    SizeConstraints c;
    c.kind = separateScaleLists;
    c.defaultWidth = defaultWidth;
    c.defaultHeight = defaultHeight;
    fill(c.xScales, &c.xScaleCount, xScales);
    fill(c.yScales, &c.yScaleCount, yScales);
    return c;
}

void SizeConstraints::getNearestValidSize(int* width, int* height) const {
    checkKind(kind);
    const float w = float(*width), h = float(*height);
    const float dw = float(defaultWidth), dh = float(defaultHeight);
    switch (kind) {
    case scaleRange: {
        // Takes the mean of the two axis ratios: with a default of 400 x 300 and a request of 800
        // x 300, (2 + 1) / 2 = 1.5, which gives 600 x 450 if the range allows it.
        float s = clampScale((w / dw + h / dh) / 2, minScale, maxScale);
        sizeFromScales(*this, s, s, width, height);
        break;
    }
    case scaleList: {
        float s = nearestScale(xScales, xScaleCount, (w / dw + h / dh) / 2);
        sizeFromScales(*this, s, s, width, height);
        break;
    }
    // The lower bound is applied first, then the upper, so when a min exceeds its max, the max
    // wins.
    case sizeRange:
        *width = std::min(std::max(*width, minWidth), maxWidth);
        *height = std::min(std::max(*height, minHeight), maxHeight);
        break;
    default:
        // Each axis snaps to its own list independently, so the result may leave the default
        // aspect ratio.
        sizeFromScales(*this, nearestScale(xScales, xScaleCount, w / dw), nearestScale(yScales, yScaleCount, h / dh),
                       width, height);
        break;
    }
}

void SizeConstraints::getMaxSmallerValidSize(int* width, int* height) const {
    checkKind(kind);
    const float dw = float(defaultWidth), dh = float(defaultHeight);
    switch (kind) {
    case scaleRange: {
        float s = clampScale(std::fmin(float(*width) / dw, float(*height) / dh), minScale, maxScale);
        sizeFromScales(*this, s, s, width, height);
        break;
    }
    case scaleList: {
        int best = -1;
        float bestWaste = 0;
        // Keeps the scale whose rounded size fits inside the request and leaves the fewest spare
        // pixels summed over both axes; ties keep the earlier scale. With a default of 100 x 100,
        // scales {1, 1.5, 2} and a request of 170 x 160, the waste is 130 and 30, and 2 does not
        // fit, so 1.5 gives 150 x 150.
        for (int i = 0; i < countOf(xScaleCount); ++i) {
            int sw, sh;
            sizeFromScales(*this, xScales[i], xScales[i], &sw, &sh);
            // Widened to 64 bits so that the difference of two ints cannot overflow.
            int64_t spareX = int64_t(*width) - sw, spareY = int64_t(*height) - sh;
            if (spareX < 0 || spareY < 0) continue;
            float waste = float(spareY) + float(spareX);
            if (best < 0 || waste < bestWaste) {
                best = i;
                bestWaste = waste;
            }
        }
        float s = xScales[best < 0 ? 0 : best]; // nothing fits: the first scale all the same
        sizeFromScales(*this, s, s, width, height);
        break;
    }
    case sizeRange:
        // Clamping to the pixel range already gives the largest valid size not above the request,
        // except below the minimum, where the minimum is returned.
        getNearestValidSize(width, height);
        break;
    default: {
        // Dividing w + 0.5 rather than w lets a scale whose rounded size is exactly w count as
        // fitting: with a default of 100 and a request of 150, 1.504 is accepted, since 150.4 +
        // 0.5 truncates to 150.
        float sx = largestScaleNotAbove(xScales, xScaleCount, (float(*width) + 0.5f) / dw);
        float sy = largestScaleNotAbove(yScales, yScaleCount, (float(*height) + 0.5f) / dh);
        sizeFromScales(*this, sx, sy, width, height);
        break;
    }
    }
}

bool SizeConstraints::isResizable() const {
    checkKind(kind);
    switch (kind) {
    case scaleRange:
    case sizeRange: return true;
    // A list with a single scale allows one size only.
    case scaleList: return xScaleCount > 1;
    default: return xScaleCount > 1 || yScaleCount > 1;
    }
}

bool SizeConstraints::isResizableHorizontally() const {
    checkKind(kind);
    switch (kind) {
    case scaleRange:
    case scaleList: return true; // even a single scale, unlike isResizable
    case sizeRange: return minWidth != maxWidth;
    default: return xScaleCount > 1;
    }
}

bool SizeConstraints::isResizableVertically() const {
    checkKind(kind);
    switch (kind) {
    case scaleRange:
    case scaleList: return true;
    case sizeRange: return minHeight != maxHeight;
    default: return yScaleCount > 1;
    }
}

bool SizeConstraints::isAspectRatioPreserved() const {
    checkKind(kind);
    switch (kind) {
    case scaleRange: return true;
    // A single-scale list reports false here, while a scale range always reports true.
    case scaleList: return xScaleCount > 1;
    default: return false;
    }
}

} // namespace mivra
