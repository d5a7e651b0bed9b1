#include "mivra/graphics/resampleweights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mivra/core/vec.h"

namespace mivra {

namespace {

struct AxisGeometry {
    float scale;       // output size / input size
    bool enlarging;    // the kernel is evaluated in source pixels, else in output pixels
    float kernelScale; // what the kernel and its support are given
    double radius;     // in source pixels
};

AxisGeometry axisGeometry(ResizeFilter filter, int inputSize, int outputSize) {
    AxisGeometry g;
    g.scale = float(outputSize) / float(inputSize);
    g.enlarging = g.scale > 1;
    g.kernelScale = g.enlarging ? 1 / g.scale : g.scale;
    double support = kResizeFilters[int(filter)].support(g.kernelScale, nullptr);
    g.radius = g.enlarging ? support : support / g.scale;
    return g;
}

// Weights of output pixel i, folded onto the source range and written from `row[0]`, which stands
// for source pixel *first. Returns the number of taps (trailing and leading zeros removed).
int32_t outputPixelWeights(const AxisGeometry& g, ResizeFilter filter, int inputSize, int i, float* row,
                           int32_t stride, int32_t* first) {
    std::memset(row, 0, size_t(stride) * sizeof(float));
    const ResizeFilterInfo& info = kResizeFilters[int(filter)];
    float centre = (float(i) + 0.5f) / g.scale; // in source pixels
    auto clampToSource = [&](int64_t j) { return int32_t(std::clamp<int64_t>(j, 0, inputSize - 1)); };
    auto nearest = [&] {
        *first = clampToSource(int64_t(std::floor(double(centre))));
        row[0] = 1;
        return 1;
    };
    if (filter == ResizeFilter::pointSample) return nearest();

    int64_t lo = int64_t(std::floor(double(centre) - g.radius)) - 1;
    int64_t hi = int64_t(std::ceil(double(centre) + g.radius)) + 1;
    int32_t base = clampToSource(lo);
    float sum = 0;
    for (int64_t j = lo; j <= hi; ++j) {
        float sourceCentre = float(j) + 0.5f;
        float w = g.enlarging ? info.kernel(centre - sourceCentre, g.kernelScale, nullptr)
                              : info.kernel((float(i) + 0.5f) - sourceCentre * g.scale, g.kernelScale, nullptr) *
                                    g.scale;
        row[clampToSource(j) - base] += w;
        sum += w;
    }
    if (!(std::fabs(sum) > 1e-20f) || !std::isfinite(sum)) return nearest();
    float normalise = 1 / sum;
    int32_t span = clampToSource(hi) - base + 1;
    for (int32_t t = 0; t < span; ++t) row[t] *= normalise;

    int32_t begin = 0, end = span;
    while (begin < end && row[begin] == 0) ++begin;
    while (end > begin && row[end - 1] == 0) --end;
    if (begin == end) return nearest();
    if (begin > 0) {
        std::memmove(row, row + begin, size_t(end - begin) * sizeof(float));
        std::memset(row + (end - begin), 0, size_t(begin) * sizeof(float));
    }
    *first = base + begin;
    return end - begin;
}

} // namespace

ResizeFilter resolveDefaultFilter(ResizeFilter filter, int inputSize, int outputSize) {
    if (filter != ResizeFilter::defaultFilter) return filter;
    return float(outputSize) / float(inputSize) > 1 ? ResizeFilter::catmullRom : ResizeFilter::mitchell;
}

int32_t axisWeightStride(ResizeFilter filter, int inputSize, int outputSize) {
    if (filter == ResizeFilter::pointSample) return 4;
    AxisGeometry g = axisGeometry(filter, inputSize, outputSize);
    double bound = std::min(double(inputSize), std::ceil(2 * g.radius) + 5);
    return (int32_t(bound) + 3) & ~3;
}

void computeAxisWeights(AxisWeights& axis, ResizeFilter filter, int inputSize, int outputSize) {
    AxisGeometry g = axisGeometry(filter, inputSize, outputSize);
    const int32_t stride = axisWeightStride(filter, inputSize, outputSize);
    axis.stride = stride;

    Vec<int32_t> lasts;
    lasts.resize(size_t(outputSize));
    for (int i = 0; i < outputSize; ++i) {
        int32_t first = 0;
        int32_t taps = outputPixelWeights(g, filter, inputSize, i, axis.weights + size_t(i) * stride, stride, &first);
        axis.start[i] = first;
        lasts[i] = first + taps - 1;
    }

    // Make the ranges monotone: each starts no later than any later one and ends no earlier than
    // any earlier one, so output rows can walk a ring of source rows. (An exact zero of the kernel
    // at the end of one range but not the next can otherwise move a start back by one.)
    for (int i = 1; i < outputSize; ++i) lasts[i] = std::max(lasts[i], lasts[i - 1]);
    int32_t suffixMin = INT32_MAX;
    int32_t taps = 1;
    Vec<int32_t> firsts;
    firsts.resize(size_t(outputSize));
    for (int i = outputSize - 1; i >= 0; --i) {
        suffixMin = std::min(suffixMin, axis.start[i]);
        firsts[i] = suffixMin;
        taps = std::max(taps, lasts[i] - suffixMin + 1);
    }
    axis.taps = taps;

    // Place every row's weights at its final start, which keeps start + taps inside the source.
    for (int i = 0; i < outputSize; ++i) {
        int32_t start = std::min(firsts[i], inputSize - taps);
        int32_t shift = axis.start[i] - start;
        if (shift > 0) {
            float* row = axis.weights + size_t(i) * stride;
            std::memmove(row + shift, row, size_t(stride - shift) * sizeof(float));
            std::memset(row, 0, size_t(shift) * sizeof(float));
        }
        axis.start[i] = start;
    }
}

} // namespace mivra
