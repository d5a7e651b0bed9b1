#pragma once
// `Color`: a colour value that remembers its colour space, and conversions between spaces.
//
// The value is 16 bytes read by the tag: four 8-bit channels (code 0), four 16-bit channels
// (code 1), four floats r, g, b, a (code 2, the intermediate form of every conversion) or four
// floats hue (degrees), saturation, lightness, alpha (code 3, HSL). Conversions go through float
// RGBA. Targets 0, 1 and 2 are supported; any other target, and any source outside codes 0 to 3,
// is refused without a stop: the colour comes back unchanged, so a caller sees the refusal in
// the tag. Pure computation: no allocation, no state.

#include <cstdint>
#include <cstring>

namespace colors {

enum class Colorspace : uint32_t {
    rgba8 = 0,
    rgba16 = 1,
    rgbaFloat = 2,
    hsl = 3,
    unsupported = 4, // accepted by no conversion
};

struct Color {
    uint8_t value[16] = {};
    Colorspace tag = Colorspace::rgba8;

    static Color rgba8(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return make<uint8_t>(Colorspace::rgba8, r, g, b, a); }
    static Color rgba16(uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
        return make<uint16_t>(Colorspace::rgba16, r, g, b, a);
    }
    static Color rgbaFloat(float r, float g, float b, float a) { return make<float>(Colorspace::rgbaFloat, r, g, b, a); }
    static Color hsl(float hue, float saturation, float lightness, float alpha) {
        return make<float>(Colorspace::hsl, hue, saturation, lightness, alpha);
    }

    // Channel i (0 to 3) read as the given type, whatever the tag.
    template <typename T>
    T channel(int i) const {
        T v;
        std::memcpy(&v, value + i * sizeof(T), sizeof(T));
        return v;
    }
    template <typename T>
    void setChannel(int i, T v) {
        std::memcpy(value + i * sizeof(T), &v, sizeof(T));
    }

private:
    template <typename T>
    static Color make(Colorspace tag, T c0, T c1, T c2, T c3) {
        Color c;
        c.tag = tag;
        c.setChannel<T>(0, c0);
        c.setChannel<T>(1, c1);
        c.setChannel<T>(2, c2);
        c.setChannel<T>(3, c3);
        return c;
    }
};

static_assert(sizeof(Color) == 20, "16 bytes of channels and a 32-bit tag");

// The colour in `target`: unchanged when already there; refused (returned unchanged) when the
// conversion does not exist. Float channels are clamped to [0, 1] (NaN as 0) on their way to
// 8 or 16 bits, each channel v becoming (int)(v × 255 + 0.5) or (int)(v × 65535 + 0.5).
Color toColorSpace(Color colour, Colorspace target);

// The colour in an intermediate space: float RGBA from any of codes 0 to 3; 8-bit RGBA only from
// 8-bit RGBA (a copy). Anything else is returned unchanged. HSL hues are rounded to whole degrees
// (floor(H + 0.5), then into 0 to 359; NaN as 0).
Color convertToIntermediate(Color colour, Colorspace intermediate);

} // namespace colors
