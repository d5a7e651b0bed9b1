#pragma once
// The painting surface of the editor's art: the three lit layers (base colour, material, height)
// and the unlit raw layer, as floats, at a fixed number of pixels per design unit.
//
// Everything is painted with shapes given by signed distance functions in design units (negative
// inside): a pixel's coverage is the part of a one-pixel box the edge leaves inside, so edges come
// out anti-aliased at any scale, and heights follow the distance (bevels, domes, grooves) with no
// aliasing. Each pixel is computed from its own centre only, so the result never depends on the
// number of threads that paint it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace art {

struct RGB {
    float r = 0, g = 0, b = 0;
};
inline RGB operator*(RGB c, float k) { return {c.r * k, c.g * k, c.b * k}; }
inline RGB operator+(RGB a, RGB b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline RGB mix(RGB a, RGB b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Premultiplied colour and opacity of the raw layer, 0 to 255.
struct RGBAp {
    float r = 0, g = 0, b = 0, a = 0;
};

// A design-space box (edges).
struct Box {
    float x0, y0, x1, y1;
    Box grow(float d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
};

inline float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
inline float smoothstep(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Signed distances, design units.
inline float sdCircle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
inline float sdBox(float x, float y, Box b, float radius = 0) {
    const float cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
    const float hx = (b.x1 - b.x0) / 2 - radius, hy = (b.y1 - b.y0) / 2 - radius;
    const float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}
inline float sdSegment(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float t = clamp01((px * dx + py * dy) / (dx * dx + dy * dy));
    return std::hypot(px - dx * t, py - dy * t) - halfWidth;
}

// Distance to a closed polygon (points in order), negative inside (even-odd).
float sdPolygon(float x, float y, const float* points, int count);

// Smooth union of two distances, blending within `k`.
inline float smoothUnion(float a, float b, float k) {
    const float h = clamp01(0.5f + 0.5f * (b - a) / k);
    return lerp(b, a, h) - k * h * (1 - h);
}

class Surface {
public:
    // `scale` pixels per design unit; the surface covers design (0, 0)-(width / scale, height / scale).
    Surface(int width, int height, float scale, bool withRaw);

    int width() const { return w_; }
    int height() const { return h_; }
    float scale() const { return scale_; }

    RGB& base(int x, int y) { return base_[index(x, y)]; }
    RGB& material(int x, int y) { return material_[index(x, y)]; }
    float& depth(int x, int y) { return depth_[index(x, y)]; }
    RGBAp& raw(int x, int y) { return raw_[index(x, y)]; }
    const RGB& base(int x, int y) const { return base_[index(x, y)]; }
    const RGB& material(int x, int y) const { return material_[index(x, y)]; }
    float depth(int x, int y) const { return depth_[index(x, y)]; }
    const RGBAp& raw(int x, int y) const { return raw_[index(x, y)]; }

    // Coverage of a pixel by a shape whose signed distance at the pixel's centre is `sd`.
    float coverage(float sd) const { return clamp01(0.5f - sd * scale_); }

    // Calls fn(px, py, x, y) for every pixel whose centre lies in `box` (design units), where
    // (x, y) is that centre in design units. Rows are shared out among threads.
    template <typename F>
    void forPixels(Box box, F fn);

    void fill(RGB base, RGB material, float depth);

private:
    size_t index(int x, int y) const { return size_t(y) * size_t(w_) + size_t(x); }
    void runRows(int y0, int y1, void (*body)(void*, int), void* context);

    int w_, h_;
    float scale_;
    std::vector<RGB> base_, material_;
    std::vector<float> depth_;
    std::vector<RGBAp> raw_;
};

template <typename F>
void Surface::forPixels(Box box, F fn) {
    const int x0 = std::max(0, int(std::ceil(box.x0 * scale_ - 0.5f)));
    const int x1 = std::min(w_, int(std::ceil(box.x1 * scale_ - 0.5f)));
    const int y0 = std::max(0, int(std::ceil(box.y0 * scale_ - 0.5f)));
    const int y1 = std::min(h_, int(std::ceil(box.y1 * scale_ - 0.5f)));
    if (x0 >= x1 || y0 >= y1) return;
    struct Context {
        F* fn;
        int x0, x1;
        float scale;
    } context{&fn, x0, x1, scale_};
    runRows(y0, y1,
            [](void* c, int py) {
                auto& ctx = *static_cast<Context*>(c);
                const float y = (float(py) + 0.5f) / ctx.scale;
                for (int px = ctx.x0; px < ctx.x1; ++px) (*ctx.fn)(px, py, (float(px) + 0.5f) / ctx.scale, y);
            },
            &context);
}

// Smooth value noise in [0, 1] of period-free lattice noise, `seed` picks the field.
float valueNoise(float x, float y, uint32_t seed);
// A few octaves of it, in [0, 1].
float fractalNoise(float x, float y, uint32_t seed, int octaves);
// A hash of integers, uniform in [0, 1).
float hash01(int32_t x, int32_t y, uint32_t seed);

} // namespace art
