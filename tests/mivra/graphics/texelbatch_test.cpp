// The batched bicubic sampler against the one-sample form (CubicTaps), bit for bit, at every
// batch width the machine has: picture sizes from one texel up, positions along turned rows
// (as a knob walks its frames), at and beyond the edges, and extremes (infinities, NaN, huge,
// tiny and negative coordinates) over texels at 0, 65535 and in between. Batches inside the
// picture read each pixel's rows of texels as runs, batches touching an edge texel by texel,
// and batches whose unsampled frames touch an edge as runs again: the turned rows give all three.
#include "mivra/graphics/texelbatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace mivra {
namespace {

// Texels from a fixed sequence; every seventh sample is 0 and every fifth 65535, so that the
// Catmull-Rom overshoot reaches both clamps.
void fillNoisy(OwnedImage<RGBA16>& image, int width, int height) {
    image.size(width, height);
    uint32_t s = uint32_t(width * 7919 + height);
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint16_t* c = &image.pixel(x, y).r;
            for (int k = 0; k < 4; ++k, ++n) {
                s = s * 1664525u + 1013904223u;
                c[k] = n % 7 == 0 ? 0 : n % 5 == 0 ? 65535 : uint16_t(s >> 16);
            }
        }
}

struct Position {
    float x, y;
};

// Positions over a strip of three frames `side` wide: a knob's turned rows through frame 0,
// the frame edges and what lies beyond them, and extremes.
std::vector<Position> positions(int side, int height) {
    std::vector<Position> p;
    const float w = float(side), h = float(height);
    for (const float angle : {0.0f, 0.3f, 1.5707964f, 2.2f, -0.9f}) {
        const float c = std::cos(angle), s = std::sin(angle);
        for (int row = -2; row <= height + 2; row += 3)
            for (int col = -2; col <= side + 2; ++col) {
                const float dx = float(col) - w * 0.5f, dy = float(row) - h * 0.5f;
                p.push_back({c * dx + s * dy + w * 0.5f, c * dy - s * dx + h * 0.5f});
            }
    }
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float denormal = std::numeric_limits<float>::denorm_min();
    const float extremes[] = {0.0f,     -0.0f,        0.5f,      0.49999997f, 1.0f,     w - 0.5f,   w,
                              w + 0.5f, 3 * w - 0.5f, 3 * w + 7, -1.5f,       -2.5f,    -3.0f,      1e30f,
                              -1e30f,   inf,          -inf,      nan,         denormal, 16777216.0f};
    for (const float x : extremes)
        for (const float y : {0.0f, 0.5f, h - 0.5f, h + 3, -7.0f, 1e30f, -inf, nan}) p.push_back({x, y});
    return p;
}

TEST(TexelBatch, EveryWidthGivesTheOneSampleFloats) {
    const struct {
        int side, height; // three frames of side × height
    } strips[] = {{1, 1}, {2, 3}, {5, 4}, {13, 13}, {40, 17}, {71, 64}};
    const unsigned frameSets[] = {7, 1, 2, 4, 5};
    int widths = 0;
    for (const int pixels : {2, 4}) {
        if (!texel::canSampleCubicBatch(pixels)) continue;
        ++widths;
        for (const auto& strip : strips) {
            OwnedImage<RGBA16> image;
            fillNoisy(image, 3 * strip.side, strip.height);
            const texel::View<RGBA16> view(image);
            const float step = float(strip.side);
            const std::vector<Position> at = positions(strip.side, strip.height);
            for (const unsigned frames : frameSets) {
                for (size_t first = 0; first < at.size(); first += size_t(pixels)) {
                    float xs[4], ys[4];
                    for (int p = 0; p < pixels; ++p) {
                        const Position& q = at[std::min(first + size_t(p), at.size() - 1)];
                        xs[p] = q.x, ys[p] = q.y;
                    }
                    texel::CubicBatchOut out;
                    texel::sampleCubicBatch(pixels, view, xs, ys, step, frames, out);
                    for (int p = 0; p < pixels; ++p) {
                        const texel::CubicTaps taps(view, _mm_setr_ps(xs[p], xs[p] + step, xs[p] + 2 * step, xs[p]),
                                                    ys[p]);
                        const __m128 one[3] = {taps.sample<0>(), taps.sample<1>(), taps.sample<2>()};
                        for (int k = 0; k < 3; ++k) {
                            if (!(frames & (1u << k))) continue;
                            float expected[4];
                            _mm_storeu_ps(expected, one[k]);
                            for (int c = 0; c < 4; ++c) {
                                ASSERT_TRUE(std::isfinite(out[k][p][c]));
                                uint32_t got, want;
                                std::memcpy(&got, &out[k][p][c], 4);
                                std::memcpy(&want, &expected[c], 4);
                                ASSERT_EQ(got, want)
                                    << pixels << " pixels, strip " << strip.side << "x" << strip.height << ", at ("
                                    << xs[p] << ", " << ys[p] << "), frame " << k << ", channel " << c << ": "
                                    << out[k][p][c] << " instead of " << expected[c];
                            }
                        }
                    }
                }
            }
        }
    }
    if (widths == 0) GTEST_SKIP() << "no batch width on this machine";
}

TEST(TexelBatch, WidthsFollowTheMachineAndTheCap) {
    const int widest = texel::canSampleCubicBatch(4) ? 4 : texel::canSampleCubicBatch(2) ? 2 : 1;
    EXPECT_EQ(texel::cubicBatchPixels(), widest);
    EXPECT_FALSE(texel::canSampleCubicBatch(3));
    EXPECT_FALSE(texel::canSampleCubicBatch(8));
    const struct {
        int cap, expected;
    } rows[] = {
        {1, 1}, {2, std::min(widest, 2)}, {3, std::min(widest, 2)}, {4, widest}, {9, widest}, {0, widest}, {-1, widest},
    };
    for (const auto& r : rows) {
        texel::limitCubicBatch(r.cap);
        EXPECT_EQ(texel::cubicBatchPixels(), r.expected) << "cap " << r.cap;
    }
    texel::limitCubicBatch(0);
}

} // namespace
} // namespace mivra
