/*
 * Builds deterministic test pictures from a formula per pixel: sample gives each colour channel a
 * value in 0..1 from the pixel's position, and make clamps, scales and rounds that value to the
 * sample type and adds an alpha ramp. The two public functions choose 8-bit or 16-bit samples. A
 * shift-and-xor generator seeded from the seed draws one noise value per pixel, row by row, so
 * equal arguments give equal pictures.
 */
#include "tools/assets/synth_picture.h"

#include <cmath>

namespace ravix::assets {

namespace {

struct Random {
    uint32_t state;
    uint32_t next() {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        return state;
    }
};

// Channel c of pixel (x, y) in 0..1.
double sample(int x, int y, int c, int width, int height, double noise) {
    // u and v are pixel centres in 0..1. The flat block covers u 0.1..0.3 and v 0.6..0.9, and the
    // disc has radius 0.2 around (0.65, 0.4), 0.04 being its square.
    const double u = (x + 0.5) / width, v = (y + 0.5) / height;
    if (u > 0.1 && u < 0.3 && v > 0.6 && v < 0.9) return c == 1 ? 0.75 : 0.25; // flat block
    const double dx = u - 0.65, dy = v - 0.4;
    if (dx * dx + dy * dy < 0.04) return 0.5 + 0.45 * std::sin(12 * u + 3 * c) * std::cos(9 * v); // disc
    double base = c == 0 ? u : c == 1 ? v : c == 2 ? 0.5 * (u + v) : 1.0 - u * v;
    // Blocks of 7 × 5 pixels whose diagonal index is a multiple of 9 are inverted, giving hard
    // edges.
    if ((x / 7 + y / 5) % 9 == 0) base = 1.0 - base; // hard-edged stripes
    return base + noise;
}

template <typename T>
std::vector<T> make(int width, int height, int channels, uint32_t seed, double fullScale) {
    std::vector<T> out(size_t(width) * height * channels);
    Random random{seed * 2654435761u + 1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // One noise value per pixel, within ±0.02, shared by all its colour channels.
            const double noise = ((random.next() & 255) / 255.0 - 0.5) * 0.04;
            T* p = out.data() + (size_t(y) * width + x) * channels;
            const bool alpha = channels == 2 || channels == 4;
            const int colours = alpha ? channels - 1 : channels;
            for (int c = 0; c < colours; ++c) {
                const double v = std::fmin(1.0, std::fmax(0.0, sample(x, y, c, width, height, noise)));
                p[c] = T(std::lround(v * fullScale));
            }
            if (alpha) {
                const double u = (x + 0.5) / width;
                // Alpha is opaque left of u 0.25 and transparent up to 0.4. Beyond that it is a
                // ramp of slope 2 plus 0, 0.1 or 0.2 by (x + y) mod 3, capped at 1; for example u
                // 0.5 with (x + y) mod 3 = 2 gives 0.4, which is 102 at 8 bits.
                const double a = u < 0.25 ? 1.0 : u < 0.4 ? 0.0 : std::fmin(1.0, (u - 0.4) * 2 + 0.1 * ((x + y) % 3));
                p[channels - 1] = T(std::lround(a * fullScale));
            }
        }
    return out;
}

} // namespace

std::vector<uint8_t> synthPicture(int width, int height, int channels, uint32_t seed) {
    return make<uint8_t>(width, height, channels, seed, 255.0);
}

std::vector<uint16_t> synthPicture16(int width, int height, int channels, uint32_t seed, int maxValue) {
    return make<uint16_t>(width, height, channels, seed, double(maxValue));
}

} // namespace ravix::assets
