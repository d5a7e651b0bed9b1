#pragma once
// Pixel types, layout constraints and load flags of the image library.
//
// The 18 pixel types are numbered model × 3 + depth: six channel models (grey, grey+alpha,
// premultiplied grey+alpha, RGB, RGBA, premultiplied RGBA) at three sample depths (8-bit,
// 16-bit native-endian, 32-bit float with 1.0 as full scale). Conversions between them work on
// that decomposition rather than on long tables.

#include <cstdint>

namespace ravix {

enum PixelType : int32_t {
    NoPixelType = -1,
    Grey8 = 0, Grey16, GreyF32,
    GreyAlpha8, GreyAlpha16, GreyAlphaF32,
    GreyAlphaPremul8, GreyAlphaPremul16, GreyAlphaPremulF32,
    Rgb8, Rgb16, RgbF32,
    Rgba8, Rgba16, RgbaF32,
    RgbaPremul8, RgbaPremul16, RgbaPremulF32,
};
inline constexpr int kPixelTypeCount = 18;

enum class ChannelModel : int { Grey, GreyAlpha, GreyAlphaPremul, Rgb, Rgba, RgbaPremul };
enum class SampleDepth : int { U8, U16, F32 };

inline constexpr bool isValidPixelType(int type) { return type >= 0 && type < kPixelTypeCount; }
inline constexpr ChannelModel channelModel(PixelType t) { return ChannelModel(int(t) / 3); }
inline constexpr SampleDepth sampleDepth(PixelType t) { return SampleDepth(int(t) % 3); }
inline constexpr PixelType makePixelType(ChannelModel m, SampleDepth d) { return PixelType(int(m) * 3 + int(d)); }

inline constexpr int channelCount(ChannelModel m) {
    constexpr int counts[] = {1, 2, 2, 3, 4, 4};
    return counts[int(m)];
}
inline constexpr int bytesPerSample(SampleDepth d) {
    constexpr int sizes[] = {1, 2, 4};
    return sizes[int(d)];
}
inline constexpr int channelCount(PixelType t) { return channelCount(channelModel(t)); }
inline constexpr int bytesPerPixel(PixelType t) { return channelCount(t) * bytesPerSample(sampleDepth(t)); }

// Layout constraints (the low 16 bits of the load flags):
//   bits 0-1  row multiple M = 1 << v: pixels up to the width rounded up to M may be read
//   bits 2-3  trailing pixels T = (1 << v) - 1 readable after each row
//   bits 4-6  alignment A = 1 << v bytes of every row start and of the pitch
//   bits 7-8  border B pixels around the image inside the allocation
using LayoutConstraints = uint16_t;
inline constexpr LayoutConstraints LayoutFlipped = 0x200;    // rows bottom to top
inline constexpr LayoutConstraints LayoutNotFlipped = 0x400; // rows top to bottom
inline constexpr LayoutConstraints LayoutGapless = 0x800;    // no gap between layers, not flipped

inline constexpr int layoutRowMultipleBits(LayoutConstraints l) { return l & 3; }
inline constexpr int layoutTrailingBits(LayoutConstraints l) { return (l >> 2) & 3; }
inline constexpr int layoutAlignmentBits(LayoutConstraints l) { return (l >> 4) & 7; }
inline constexpr int layoutBorder(LayoutConstraints l) { return (l >> 7) & 3; }
inline constexpr int layoutRowMultiple(LayoutConstraints l) { return 1 << layoutRowMultipleBits(l); }
inline constexpr int layoutTrailing(LayoutConstraints l) { return (1 << layoutTrailingBits(l)) - 1; }
inline constexpr int layoutAlignment(LayoutConstraints l) { return 1 << layoutAlignmentBits(l); }

// Load flags: bits 16 and up of the int given to Image::loadFromMemory.
enum LoadFlags : int32_t {
    LoadAsGrey = 0x10000,
    LoadAddAlpha = 0x20000,
    LoadDropAlpha = 0x40000,
    LoadAsRgb = 0x80000,
    Load8Bit = 0x100000,
    Load16Bit = 0x200000,
    LoadFloat = 0x400000,
    LoadPremultiplied = 0x1000000,
    LoadStraightAlpha = 0x2000000,
};

// False for contradictory requests: premultiplied with straight, grey with RGB, adding with
// dropping alpha, or more than one sample depth.
bool loadFlagsAreValid(int flags);

// The type that the load flags turn `type` into; NoPixelType for invalid flags.
PixelType applyLoadFlags(PixelType type, int flags);

} // namespace ravix
