/*
 * Implements the surface's storage and the parallel row loop behind forPixels, plus the free shape
 * and noise helpers that painters call for each pixel. The constructor sizes each layer to one
 * entry per pixel, and gives the raw layer entries only when withRaw is set. fill sets the three
 * lit layers. sdPolygon, hash01, valueNoise and fractalNoise depend only on their arguments, so
 * calls from several threads give the same values as calls from one.
 */
#include "tools/assets/art/surface.h"

#include <atomic>
#include <thread>

namespace art {

Surface::Surface(int width, int height, float scale, bool withRaw)
    : w_(width), h_(height), scale_(scale), base_(size_t(width) * height), material_(size_t(width) * height),
      depth_(size_t(width) * height), raw_(withRaw ? size_t(width) * height : 0) {}

// Leaves the raw layer untouched.
void Surface::fill(RGB base, RGB material, float depth) {
    std::fill(base_.begin(), base_.end(), base);
    std::fill(material_.begin(), material_.end(), material);
    std::fill(depth_.begin(), depth_.end(), depth);
}

// Rows go to threads one at a time through a shared counter; each row is written by exactly one
// thread and reads nothing another row writes, so the order does not matter.
void Surface::runRows(int y0, int y1, void (*body)(void*, int), void* context) {
    const int rows = y1 - y0;
    // One thread per 16 rows, capped at four and at the hardware count, which is treated as at
    // least 1 when unknown. For example, 100 rows give min(6, 4) = 4 threads, while 20 rows give 1
    // and run on the calling thread.
    const int threads = std::min<int>(rows / 16, int(std::max(1u, std::min(4u, std::thread::hardware_concurrency()))));
    if (threads <= 1) {
        for (int y = y0; y < y1; ++y) body(context, y);
        return;
    }
    std::atomic<int> next{y0};
    auto worker = [&] {
        for (int y = next++; y < y1; y = next++) body(context, y);
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(worker);
    // The calling thread is one of the workers, so only threads − 1 are spawned.
    worker();
    for (std::thread& t : pool) t.join();
}

// Starts from the squared distance to the first vertex and lowers it to the nearest point on each
// edge segment. Each edge the horizontal ray to the right crosses toggles inside, following the
// even-odd rule.
float sdPolygon(float x, float y, const float* p, int n) {
    float d = (x - p[0]) * (x - p[0]) + (y - p[1]) * (y - p[1]);
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const float xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
        const float ex = xj - xi, ey = yj - yi, wx = x - xi, wy = y - yi;
        const float t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
        const float bx = wx - ex * t, by = wy - ey * t;
        d = std::min(d, bx * bx + by * by);
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside ? -std::sqrt(d) : std::sqrt(d);
}

float hash01(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    // Keeps the top 24 bits of the mixed hash and scales them by 2^-24, giving [0, 1).
    return float(h >> 8) * (1.0f / 16777216.0f);
}

float valueNoise(float x, float y, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = int32_t(fx), iy = int32_t(fy);
    // Corner hashes are blended with smoothstep weights, so an integer point returns its own
    // corner's hash.
    const float tx = x - fx, ty = y - fy;
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
    const float c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
    return lerp(lerp(a, b, sx), lerp(c, d, sx), sy);
}

float fractalNoise(float x, float y, uint32_t seed, int octaves) {
    float sum = 0, weight = 0, amplitude = 1;
    for (int i = 0; i < octaves; ++i) {
        // Each octave uses its own seed, half the previous amplitude and 2.03 times the frequency.
        // Dividing by the weight sum keeps the result in [0, 1]; three octaves, for example, weigh
        // 1, 0.5 and 0.25, summing to 1.75.
        sum += valueNoise(x, y, seed + uint32_t(i) * 7919u) * amplitude;
        weight += amplitude;
        amplitude *= 0.5f;
        x *= 2.03f;
        y *= 2.03f;
    }
    return sum / weight;
}

} // namespace art
