// The grading curve works in single precision except the gamma power, taken in extended
// precision and rounded back: the editor's tables depend on exactly that rounding.

#include "mivra/flatwidgets/colorcorrection.h"

#include <cmath>

#include "mivra/core/vec.h"
#include "mivra/gui/context.h"
#include "mivra/gui/rowbands.h"

namespace mivra {

namespace {

// The same alignment must be passed to alignedFree in the destructor as to the allocation in the
// constructor.
constexpr size_t kTableAlignment = 32;

// Clamp to [0, 1] with NaN as 0, so nonsense parameters give a defined table.
float clamp01(float v) {
    // The negated test sends NaN as well as negatives and zero to 0, since every comparison with
    // NaN is false.
    if (!(v > 0.0f)) return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

} // namespace

// The table holds 768 bytes: red at 0, green at 256 and blue at 512. Each channel starts as the
// identity map, so drawing before any setter runs leaves pixels unchanged.
UIColorCorrection::UIColorCorrection(UIContext* context)
    : UIElement(context, drawsRaw | aloneInRawBatch),
      table_(static_cast<uint8_t*>(alignedReallocImpl(nullptr, 768, kTableAlignment))) {
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) table_[c * 256 + i] = uint8_t(i);
}

UIColorCorrection::~UIColorCorrection() { alignedFree(table_, kTableAlignment); }

// Lift raises the black end and gain scales the whole ramp: x = 0 gives lift * gain, x = 1 gives
// gain. With lift 0, gamma 1, gain 1 and contrast 0, i = 128 maps back to 128.
void UIColorCorrection::buildTable(float lift, float gamma, float gain, float contrast,
                                   std::span<uint8_t, 256> out) {
    const float inverseGamma = 1.0f / gamma;
    for (int i = 0; i < 256; ++i) {
        const float x = float(i) / 255.0f;
        float v = clamp01(((1.0f - x) * lift + x) * gain);
        v = clamp01(float(std::pow(static_cast<long double>(v), static_cast<long double>(inverseGamma))));
        // The S-curve 3v² - 2v³ keeps 0, 0.5 and 1 fixed and pulls v = 0.25 down to 0.15625.
        // Contrast blends from the straight value toward this curve.
        const float s = v <= 0.0f ? 0.0f : v >= 1.0f ? 1.0f : v * v * (3.0f - 2.0f * v);
        // A NaN contrast would leave NaN here: clamped like the rest.
        v = clamp01(v * (1.0f - contrast) + s * contrast);
        // Because v lies in [0, 1], adding 0.5 and truncating rounds to the nearest of 0..255,
        // which always fits the byte.
        out[size_t(i)] = uint8_t(int(v * 255.0f + 0.5f));
    }
}

void UIColorCorrection::setLiftGammaGainContrast(float lift, float gamma, float gain, float contrast) {
    setLiftGammaGainContrastRGB(lift, gamma, gain, contrast, lift, gamma, gain, contrast, lift, gamma, gain,
                                contrast);
}

void UIColorCorrection::setLiftGammaGainRGB(float rLift, float rGamma, float rGain, float gLift, float gGamma,
                                            float gGain, float bLift, float bGamma, float bGain) {
    // A contrast of 0 keeps the straight curve on each channel.
    setLiftGammaGainContrastRGB(rLift, rGamma, rGain, 0.0f, gLift, gGamma, gGain, 0.0f, bLift, bGamma, bGain,
                                0.0f);
}

void UIColorCorrection::setLiftGammaGainContrastRGB(float rLift, float rGamma, float rGain, float rContrast,
                                                    float gLift, float gGamma, float gGain, float gContrast,
                                                    float bLift, float bGamma, float bGain, float bContrast) {
    buildTable(rLift, rGamma, rGain, rContrast, std::span<uint8_t, 256>(table_, 256));
    buildTable(gLift, gGamma, gGain, gContrast, std::span<uint8_t, 256>(table_ + 256, 256));
    buildTable(bLift, bGamma, bGain, bContrast, std::span<uint8_t, 256>(table_ + 512, 256));
    // Rebuilding all three tables changes every pixel, so the whole element is marked for redraw.
    setDirtyWhole(UILayer::byFlags);
}

// Row c of the matrix holds channel c (red, green, blue), and its columns are lift, gamma, gain
// and contrast.
void UIColorCorrection::setLiftGammaGainContrastRGB(const ColorGradeMatrix& m) {
    const auto& v = m.values;
    setLiftGammaGainContrastRGB(v[0][0], v[0][1], v[0][2], v[0][3], v[1][0], v[1][1], v[1][2], v[1][3], v[2][0],
                                v[2][1], v[2][2], v[2][3]);
}

void UIColorCorrection::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    const uint8_t* red = table_;
    const uint8_t* green = table_ + 256;
    const uint8_t* blue = table_ + 512;
    // Each pixel on its own: the rows go to the pool in bands.
    forEachRowBand(context()->globalThreadPool(), dirtyRects, bands_, [&](box2i rect) {
        const ImageRef<RGBA> area = rawMap.crop(rect);
        for (int y = 0; y < area.h; ++y) {
            RGBA* row = area.scanline(y);
            for (int x = 0; x < area.w; ++x) {
                RGBA& p = row[x];
                // Each channel is looked up by its own byte in its own table. Alpha is left as it
                // is.
                p.r = red[p.r];
                p.g = green[p.g];
                p.b = blue[p.b];
            }
        }
    });
}

} // namespace mivra
