/*
 * Builds a synthetic knob picture for tests and encodes it in two layouts. knobAt gives each
 * pixel's coverage, colour, height and material for a shaded disc with notches on its outer ring
 * and a bar at the top. badamaSamples10 lays three frames side by side as 10-bit RGBA, with
 * coverage as the alpha of each frame; these samples are encoded as QOIX with LZ4, or widened to a
 * 16-bit PNG. legacyPixels lays five 8-bit frames side by side for an 8-bit PNG.
 */
#include "tests/mivra/pbrwidgets/knobstrips.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "tools/assets/picture_files.h"
#include "tools/assets/qoix_encode.h"

namespace mivra::testutil {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The picture at frame pixel (x, y) of a frame `side` square, channels in [0, 1].
struct KnobPoint {
    double coverage;
    double red, green, blue; // colour
    double height;           // 0 at the rim, 1 at the top of the dome
    double roughness, metal; // material
    double emission;
};

KnobPoint knobAt(int x, int y, int side) {
    // For side 68, the centre is c = 33.5 and the radius is r = 28.56. Coverage falls from 1 to 0
    // across one pixel, and is 0.5 exactly at d = r.
    const double c = (side - 1) / 2.0;
    const double r = 0.42 * side;
    const double dx = x - c, dy = y - c;
    const double d = std::sqrt(dx * dx + dy * dy);
    KnobPoint p{};
    p.coverage = std::clamp(r - d + 0.5, 0.0, 1.0);
    // Knurls: 16 notches around the outer ring.
    const double angle = std::atan2(dy, dx);
    const bool ring = d > 0.8 * r;
    // Adding pi moves the angle into [0, 2pi]. fmod by pi/8 then splits the ring into 16 sectors,
    // and the first half of each sector is a notch.
    const bool notch = ring && std::fmod(angle + kPi + 1e-9, kPi / 8) < kPi / 16;
    // The pointer mark: a dark bar from near the rim towards the centre, at the top.
    const bool mark = std::fabs(dx) < side / 16.0 && dy < -0.25 * r && dy > -0.75 * r;
    // The shade rises from 0.55 at the left edge towards 0.9 at the right edge; notches are 0.2
    // darker.
    const double shade = 0.55 + 0.35 * (x / double(side)) + (notch ? -0.2 : 0.0);
    p.red = mark ? 0.9 : shade;
    p.green = mark ? 0.15 : shade * 0.95;
    p.blue = mark ? 0.1 : shade * 0.85;
    // A dome profile: 0.8 at the centre falling to 0.2 at the rim, 0.1 lower in notches, and 0
    // outside r.
    p.height = d < r ? 0.2 + 0.6 * std::sqrt(std::max(0.0, 1 - (d / r) * (d / r))) - (notch ? 0.1 : 0.0) : 0.0;
    p.roughness = notch ? 0.8 : 0.3;
    p.metal = mark ? 0.0 : 0.9;
    p.emission = mark ? 1.0 : 0.0;
    return p;
}

// Values are clamped before rounding, so 0.5 gives lround(511.5) = 512.
uint16_t to10(double v) { return uint16_t(std::lround(std::clamp(v, 0.0, 1.0) * 1023)); }
uint8_t to8(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

} // namespace

std::vector<uint16_t> badamaSamples10(int side) {
    const int width = 3 * side;
    std::vector<uint16_t> s(size_t(width) * size_t(side) * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const KnobPoint p = knobAt(x, y, side);
            const uint16_t a = to10(p.coverage);
            const uint16_t frames[3][4] = {
                {to10(p.red), to10(p.green), to10(p.blue), a},
                {0, to10(p.height), 0, a},
                {to10(p.roughness), to10(p.metal), to10(0.5), a},
            };
            for (int k = 0; k < 3; ++k)
                std::copy(frames[k], frames[k] + 4, s.begin() + (std::ptrdiff_t(y) * width + k * side + x) * 4);
        }
    }
    return s;
}

std::vector<uint8_t> badamaQoix(int side) {
    ravix::assets::QoixOptions options;
    options.bitDepth = 10;
    options.lz4 = true;
    return ravix::assets::encodeQoix(badamaSamples10(side).data(), 3 * side, side, 4, options);
}

std::vector<uint8_t> rgba16Png(const std::vector<uint16_t>& samples, int width, int height) {
    return ravix::assets::encodePng(samples.data(), width, height, ravix::Rgba16);
}

std::vector<uint8_t> badamaPng16(int side) {
    std::vector<uint16_t> s = badamaSamples10(side);
    // This repeats the top bits into the low bits, so 0 stays 0 and 1023 becomes 65472 + 63 =
    // 65535.
    for (uint16_t& v : s) v = uint16_t(v * 64 + (v >> 4)); // 10 bits widened to 16
    return rgba16Png(s, 3 * side, side);
}

std::vector<RGBA> legacyPixels(int side) {
    const int width = 5 * side;
    std::vector<RGBA> pixels(size_t(width) * size_t(side));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const KnobPoint p = knobAt(x, y, side);
            const uint8_t height = to8(p.height);
            // Each frame has its own fixed alpha: 255, 77, 255, 100 and 255.
            const RGBA frames[5] = {
                {to8(p.coverage), 0, 0, 255},
                {to8(p.red), to8(p.green), to8(p.blue), 77},
                {height, height, height, 255},
                {to8(p.roughness), to8(p.metal), 128, 100},
                {to8(p.emission), 0, 0, 255},
            };
            for (int k = 0; k < 5; ++k) pixels[size_t(y) * size_t(width) + size_t(k * side + x)] = frames[k];
        }
    }
    return pixels;
}

std::vector<uint8_t> rgba8Png(const std::vector<RGBA>& pixels, int width, int height) {
    return ravix::assets::encodePng(pixels.data(), width, height, ravix::Rgba8);
}

std::vector<uint8_t> legacyPng(int side) { return rgba8Png(legacyPixels(side), 5 * side, side); }

} // namespace mivra::testutil
