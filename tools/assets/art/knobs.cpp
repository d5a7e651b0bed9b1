/*
 * Renders a knob as three same-sized frames in one 10-bit RGBA strip: base colour, height as grey,
 * and material, all sharing one alpha. Each pixel takes 4 × 4 samples from sampleKnob, which picks
 * a ring by radius (well floor, side wall, fluted grip, chamfer, turned cap with pointer) and
 * returns coverage, colour, material and height. Samples are summed weighted by coverage and
 * divided by the total, so edge pixels keep full colour and carry their fade in alpha alone.
 */
#include "tools/assets/art/knobs.h"

#include <cmath>

#include "tools/assets/art/style.h"

namespace art {

namespace {

struct Sample {
    float coverage = 0;
    RGB colour, material;
    float height = 0;
};

// The well's floor around a knob: the knob picture's rim carries it, so the two meet seamlessly.
constexpr RGB kWellColour{40, 30, 38};
constexpr RGB kWellMaterial{170, 60, 100};

// `top` is the cap's height, `flutes` the number of grooves round the grip, and `pointerWidth` the
// pointer's half width in body radii.
struct Design {
    KnobGeometry geometry;
    float top;
    int flutes;
    float pointerWidth;
};

// (u, v): knob coordinates, the centre at 0 and the square's half side 1, v downwards.
Sample sampleKnob(const Design& k, float u, float v) {
    Sample s;
    const float r = std::hypot(u, v);
    const KnobGeometry& g = k.geometry;
    if (r >= g.edge) return s;
    // Coverage is 1 inside `rim` and falls linearly to 0 at `edge`; inside `body` the knob's own
    // values replace the well's.
    s.coverage = r <= g.rim ? 1.0f : 1 - (r - g.rim) / (g.edge - g.rim);
    s.colour = kWellColour;
    s.material = kWellMaterial;
    s.height = heights::kWell;
    if (r >= g.body) return s;

    // Rings by rho: side wall above 0.965, grip down to 0.76, chamfer down to 0.70, and the cap
    // inside that.
    const float rho = r / g.body;
    const float theta = std::atan2(u, -v); // 0 up, clockwise
    const float side = heights::kKnobSide;
    if (rho > 0.965f) {
        // The side wall, rounded over into the grip.
        const float t = (1 - rho) / 0.035f;
        s.height = lerp(heights::kWell, side, std::sin(t * 1.5707963f));
        s.colour = RGB{54, 42, 50};
        s.material = {130, 140, 160};
    } else if (rho > 0.76f) {
        // The grip: flutes cut around the skirt.
        const float wave = 0.5f + 0.5f * std::cos(float(k.flutes) * theta);
        // cos(flutes × theta) peaks once per flute, and the fifth power narrows each peak to a
        // thin groove.
        const float groove = std::pow(wave, 5.0f);
        // crown is 0 at both ends of the grip (rho 0.965 and 0.76) and 1 midway, so the grooves
        // fade out at its edges.
        const float crown = std::sin((0.965f - rho) / 0.205f * 3.14159265f);
        s.height = side + 1800 * crown - 4200 * groove * crown;
        s.colour = RGB{70, 54, 64} * (1.0f - 0.35f * groove);
        s.material = {110 + 60 * groove, 150, 180};
    } else if (rho > 0.70f) {
        // A polished chamfer up to the cap.
        const float t = (0.76f - rho) / 0.06f;
        s.height = lerp(side + 600, k.top, t);
        s.colour = RGB{206, 198, 210};
        s.material = {35, 235, 230};
    } else {
        // The turned cap: concentric tool marks, a slight dish, and the pointer.
        const float q = rho / 0.70f;
        const float rings = 0.5f + 0.5f * std::sin(r * 260.0f);
        // The dish sits 900 below `top` at the centre and reaches `top` at rho 0.70, where the
        // chamfer also ends at t = 1.
        s.height = k.top - 900 * (1 - q * q);
        s.colour = RGB{176, 168, 182} * (0.93f + 0.09f * rings);
        s.material = {85 + 30 * rings, 225, 200};
        const float along = -v / g.body, across = std::abs(u) / g.body;
        // The pointer spans 0.16 to 0.62 body radii above the centre, and its sides are
        // antialiased over 1/40 = 0.025 body radii around pointerWidth.
        if (along > 0.16f && along < 0.62f) {
            const float d = across - k.pointerWidth;
            const float c = clamp01(0.5f - d * 40.0f);
            if (c > 0) {
                s.height -= 1400 * c;
                s.colour = mix(s.colour, RGB{232, 72, 104}, c);
                s.material = mix(s.material, RGB{70, 40, 200}, c);
            }
        }
    }
    return s;
}

// Scales v / full to 0..1023 with clamping: a height of 65535 gives 1023, and coverage 0.5 with
// full 1 gives 511.5, which rounds to 512.
uint16_t ten(float v, float full) { return uint16_t(std::lround(std::min(1023.0f, std::max(0.0f, v / full * 1023.0f)))); }

} // namespace

std::vector<uint16_t> renderKnobStrip(KnobKind kind, int f) {
    const Design design = kind == KnobKind::pitch ? Design{kKnobB, heights::kKnobTopB, 40, 0.028f}
                                                  : Design{kKnobA, heights::kKnobTopA, 24, 0.045f};
    std::vector<uint16_t> out(size_t(f) * 3 * size_t(f) * 4);
    constexpr int kSub = 4;
    const float half = float(f) / 2;
    for (int py = 0; py < f; ++py)
        for (int px = 0; px < f; ++px) {
            float cover = 0, height = 0;
            RGB colour, material;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    // Maps sub-sample centres to knob units: with f = 192, half is 96, so pixel 0,
                    // sub-sample 0 gives (0.125 − 96) / 96 ≈ −0.9987.
                    const float u = (float(px) + (float(sx) + 0.5f) / kSub - half) / half;
                    const float v = (float(py) + (float(sy) + 0.5f) / kSub - half) / half;
                    const Sample s = sampleKnob(design, u, v);
                    cover += s.coverage;
                    colour = colour + s.colour * s.coverage;
                    material = material + s.material * s.coverage;
                    height += s.height * s.coverage;
                }
            const float a = cover / (kSub * kSub);
            const float inv = cover > 0 ? 1 / cover : 0;
            const uint16_t alpha = ten(a, 1);
            uint16_t* p0 = &out[(size_t(py) * 3 * size_t(f) + size_t(px)) * 4];
            // p1 and p2 lie f and 2f pixels to the right of p0 in the same row of the strip.
            uint16_t* p1 = p0 + size_t(f) * 4;
            uint16_t* p2 = p1 + size_t(f) * 4;
            p0[0] = ten(colour.r * inv, 255), p0[1] = ten(colour.g * inv, 255), p0[2] = ten(colour.b * inv, 255), p0[3] = alpha;
            const uint16_t h = ten(height * inv, 65535);
            p1[0] = h, p1[1] = h, p1[2] = h, p1[3] = alpha;
            p2[0] = ten(material.r * inv, 255), p2[1] = ten(material.g * inv, 255), p2[2] = ten(material.b * inv, 255), p2[3] = alpha;
        }
    return out;
}

} // namespace art
