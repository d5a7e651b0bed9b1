// Colour-space conversions; see color.h. HSL to RGB is the CSS Color conversion with the hue
// first rounded to whole degrees.

#include "colors/color.h"

#include <algorithm>
#include <cmath>

namespace colors {

namespace {

float clampUnit(float v) { return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f; }

// Computes each channel as l - a × max(-1, min(k - 3, 9 - k, 1)) with k = (n + hue / 30) mod 12,
// where n is 0 for red, 8 for green and 4 for blue. For hue 120, s 1 and l 0.5, a is 0.5 and the
// result is red 0, green 1, blue 0. Alpha passes through unclamped.
Color hslToFloat(const Color& c) {
    const float h = c.channel<float>(0), s = c.channel<float>(1), l = c.channel<float>(2);
    // Rounded half up, then reduced into 0..359; a non-finite hue counts as 0.
    double hue = std::isfinite(h) ? std::fmod(std::floor(double(h) + 0.5), 360.0) : 0.0;
    // fmod keeps the sign of the dividend, so a hue of -30 comes out as -30 and is moved to 330
    // here.
    if (hue < 0) hue += 360;
    const double a = double(s) * std::min(double(l), 1.0 - double(l));
    auto channel = [&](double n) {
        const double k = std::fmod(n + hue / 30, 12);
        return float(double(l) - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0})));
    };
    return Color::rgbaFloat(channel(0), channel(8), channel(4), c.channel<float>(3));
}

// Every channel is clamped before scaling and rounded half up; for example 0.5 becomes int(127.5 +
// 0.5) = 128 in 8 bits.
Color floatTo(const Color& c, Colorspace target) {
    Color out;
    out.tag = target;
    for (int i = 0; i < 4; ++i) {
        const float v = clampUnit(c.channel<float>(i));
        if (target == Colorspace::rgba8)
            out.setChannel<uint8_t>(i, uint8_t(int(v * 255.0f + 0.5f)));
        else if (target == Colorspace::rgba16)
            out.setChannel<uint16_t>(i, uint16_t(int(v * 65535.0f + 0.5f)));
        else
            out.setChannel<float>(i, c.channel<float>(i));
    }
    return out;
}

bool isTarget(Colorspace space) {
    return space == Colorspace::rgba8 || space == Colorspace::rgba16 || space == Colorspace::rgbaFloat;
}

} // namespace

Color convertToIntermediate(Color colour, Colorspace intermediate) {
    if (intermediate == Colorspace::rgba8) return colour; // only 8-bit to 8-bit exists: a copy
    // Any intermediate other than 8-bit and float RGBA gives the colour back unchanged, whatever
    // its tag.
    if (intermediate != Colorspace::rgbaFloat) return colour;
    switch (colour.tag) {
    case Colorspace::rgba8:
        // Dividing by 255 maps 255 exactly to 1.0, and 128 gives about 0.502.
        return Color::rgbaFloat(colour.channel<uint8_t>(0) / 255.0f, colour.channel<uint8_t>(1) / 255.0f,
                                colour.channel<uint8_t>(2) / 255.0f, colour.channel<uint8_t>(3) / 255.0f);
    case Colorspace::rgba16:
        return Color::rgbaFloat(colour.channel<uint16_t>(0) / 65535.0f, colour.channel<uint16_t>(1) / 65535.0f,
                                colour.channel<uint16_t>(2) / 65535.0f, colour.channel<uint16_t>(3) / 65535.0f);
    case Colorspace::rgbaFloat:
        return colour;
    case Colorspace::hsl:
        return hslToFloat(colour);
    // Unknown tags come back unchanged, and toColorSpace detects this through the tag.
    default:
        return colour;
    }
}

Color toColorSpace(Color colour, Colorspace target) {
    // The tag check comes first, so a colour already in any space, even an unsupported one, is
    // returned as is.
    if (colour.tag == target) return colour;
    if (!isTarget(target)) return colour;
    // A float source skips the intermediate step and goes straight to quantisation.
    if (colour.tag == Colorspace::rgbaFloat) return floatTo(colour, target);
    const Color intermediate = convertToIntermediate(colour, Colorspace::rgbaFloat);
    if (intermediate.tag != Colorspace::rgbaFloat) return colour; // unknown source
    return target == Colorspace::rgbaFloat ? intermediate : floatTo(intermediate, target);
}

} // namespace colors
