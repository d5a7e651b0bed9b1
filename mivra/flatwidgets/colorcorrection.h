#pragma once
// `UIColorCorrection`: grades the finished editor picture. It lies over the whole window on the
// raw layer, drawn after every other raw element, and maps red, green and blue through one
// 256-entry table each; alpha passes through. The tables are rebuilt whenever a setter runs, so
// drawing costs three look-ups a pixel and no arithmetic, shared among the pool's workers in bands
// of rows (it draws in a raw batch of its own). It never takes the mouse.

#include <cstdint>
#include <span>

#include "mivra/core/vec.h"
#include "mivra/gui/element.h"

namespace mivra {

// Lift, gamma, gain and contrast of red, green and blue: one row per channel.
struct ColorGradeMatrix {
    float values[3][4];
};

class UIColorCorrection : public UIElement {
public:
    explicit UIColorCorrection(UIContext* context);
    ~UIColorCorrection() override;
    UIColorCorrection(const UIColorCorrection&) = delete;
    UIColorCorrection& operator=(const UIColorCorrection&) = delete;

    // The same four values for the three channels.
    virtual void setLiftGammaGainContrast(float lift, float gamma, float gain, float contrast);
    // Per channel, contrast 0.
    virtual void setLiftGammaGainRGB(float rLift, float rGamma, float rGain, float gLift, float gGamma,
                                     float gGain, float bLift, float bGamma, float bGain);
    // The general form: lift, gamma, gain, contrast of red, then green, then blue.
    virtual void setLiftGammaGainContrastRGB(float rLift, float rGamma, float rGain, float rContrast,
                                             float gLift, float gGamma, float gGain, float gContrast,
                                             float bLift, float bGamma, float bGain, float bContrast);
    virtual void setLiftGammaGainContrastRGB(const ColorGradeMatrix& m);

    bool contains(int x, int y) override { return false; }
    void onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) override;

    std::span<const uint8_t, 256> redTable() const { return std::span<const uint8_t, 256>(table_, 256); }
    std::span<const uint8_t, 256> greenTable() const { return std::span<const uint8_t, 256>(table_ + 256, 256); }
    std::span<const uint8_t, 256> blueTable() const { return std::span<const uint8_t, 256>(table_ + 512, 256); }

    // Fills one channel's table; exposed for the tests of the curve.
    static void buildTable(float lift, float gamma, float gain, float contrast, std::span<uint8_t, 256> out);

private:
    uint8_t* table_; // 768 bytes, 32-byte aligned: red, green, blue
    Vec<box2i> bands_;
};

} // namespace mivra
