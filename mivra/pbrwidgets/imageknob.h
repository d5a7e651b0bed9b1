#pragma once
// Knob pictures and `UIImageKnob`, the knob that shows a pre-rendered picture turning with its
// parameter.
//
// A knob picture is a horizontal strip of square frames, one per PBR layer, h × h pixels each
// side by side (frame k in columns k·h to k·h + h − 1); its sample depth tells the layout:
//
//   BADAMA16 (16-bit, or 10-bit or float samples read as 16-bit): 3 frames, each with the
//     coverage in alpha: 0 base colour, 1 depth in green, 2 material. Stored with straight
//     alpha; colours are premultiplied by the coverage when loaded.
//   legacy (8-bit): 5 frames: 0 coverage in red, 1 base colour (its alpha becomes frame 4's red
//     when loaded), 2 depth as the mean of red, green and blue, 3 material (alpha set to 255),
//     4 emission in red.
//
// `UIImageKnob` keeps all of `UIKnob` (interaction, binding, press animation, trail) and
// replaces only the body: every dirty pixel is mapped back through the value's rotation into
// the frames, sampled (bilinear or bicubic), and composited into the three layers. BADAMA16
// frames are resampled to the widget's size times `oversampleTexture` when that size changes
// (never per frame); legacy frames are resampled to the widget's size at every reflow.
//
// A large knob is the slowest element of a frame, so it draws alone in its PBR batch: the batch
// of one runs on the window's thread, which shares the knob's rows among the pool's workers in
// bands (each band's pixels written by one task, every pixel as a single task would).

#include <cstdint>
#include <span>

#include "mivra/core/vec.h"
#include "mivra/graphics/image.h"
#include "mivra/graphics/mipmap.h"
#include "mivra/gui/imageresizer.h"
#include "mivra/pbrwidgets/knob.h"
#include "mivra/wren/scriptexport.h"
#include "ravix/image.h"

namespace mivra {

class KnobImage {
public:
    enum Format : int32_t {
        legacy = 0,   // 8-bit, five frames
        badama16 = 1, // 16-bit, three frames, premultiplied
    };

    KnobImage() = default;
    KnobImage(const KnobImage&) = delete;
    KnobImage& operator=(const KnobImage&) = delete;
    virtual ~KnobImage() = default;

    virtual bool isLegacy() const { return format == legacy; }

    int32_t format = legacy;
    ravix::Image image; // the strip, Rgba8 or Rgba16, rows top to bottom

    // The side of one frame (the strip's height).
    int frameSize() const { return image.height; }
    int frameCount() const { return format == legacy ? 5 : 3; }
};

// Decodes a knob picture held in memory. Null when it does not decode, or when its width is not
// its frame count times its height (such a strip cannot be read). The caller owns the result
// and frees it with destroyFree.
KnobImage* loadKnobImage(std::span<const uint8_t> bytes);

class UIImageKnob : public UIKnob {
public:
    // `knobImage` is not owned and must outlive the knob. The parameter is a float or an
    // integer parameter, as for UIKnob.
    UIImageKnob(UIContext* context, KnobImage* knobImage, Parameter* param);
    ~UIImageKnob() override;

    // Script-visible fields, in the order scripts list them.
    struct ScriptExports {
        using Class = UIImageKnob;
        using Base = UIKnob;
        static constexpr std::string_view fullName = "mivra.pbrwidgets.imageknob.UIImageKnob";
        static void declare(ScriptPropertyList<UIImageKnob>& list) {
            list.add<&UIImageKnob::drawToDiffuse>("drawToDiffuse");
            list.add<&UIImageKnob::drawToDepth>("drawToDepth");
            list.add<&UIImageKnob::drawToMaterial>("drawToMaterial");
            list.add<&UIImageKnob::emissive>("emissive");
            list.add<&UIImageKnob::emissiveHovered>("emissiveHovered");
            list.add<&UIImageKnob::emissiveDragged>("emissiveDragged");
            list.add<&UIImageKnob::oversampleTexture>("oversampleTexture");
            list.add<&UIImageKnob::diffuseInterpolation>("diffuseInterpolation");
            list.add<&UIImageKnob::depthInterpolation>("depthInterpolation");
            list.add<&UIImageKnob::materialInterpolation>("materialInterpolation");
        }
    };

    // Script-visible properties of its own, in declaration order. The emission trio hides
    // UIKnob's fields of the same names (which stay, unused by the drawing).
    bool drawToDiffuse = true;
    bool drawToDepth = true;
    bool drawToMaterial = true;
    uint8_t emissive = 0;
    uint8_t emissiveHovered = 0; // while the mouse is anywhere over the widget
    uint8_t emissiveDragged = 0;
    float oversampleTexture = 1.0f;      // BADAMA16 frames are resampled to the size times this
    int32_t diffuseInterpolation = 0;    // BADAMA16 sampling: 0 bilinear, others bicubic
    int32_t depthInterpolation = 0;
    int32_t materialInterpolation = 0;

    KnobImage* knobImage() const { return knobImage_; }
    // The last oversampled frame size (-1 before the first), and how many times the BADAMA16
    // frames were resampled.
    int resizedWidth() const { return resizedWidth_; }
    int resizedHeight() const { return resizedHeight_; }
    int resizeCount() const { return resizeCount_; }
    // The BADAMA16 frames side by side at the oversampled size.
    const Mipmap<RGBA16>& resizedStrip() const { return resizedStrip_; }

    void reflow() override;
    void drawKnob(const PBRLayers& layers, std::span<const box2i> dirtyRects) override;
    // Resamples the BADAMA16 frames when the oversampled size changed. The resampling calls the
    // resampler directly, so `resizer` may be null (the drawing passes none).
    virtual void lazyResizeBADAMA16(ImageResizer* resizer);

private:
    void prepareLegacyMaps();
    void drawBADAMA16(const PBRLayers& part, float cosTheta, float sinTheta, uint8_t emission);
    void drawLegacy(const PBRLayers& part, float cosTheta, float sinTheta, uint8_t emission);

    KnobImage* knobImage_; // not owned
    Mipmap<RGBA16> resizedStrip_;
    int resizedWidth_ = -1;
    int resizedHeight_ = -1;
    int resizeCount_ = 0;
    // How far from the frame centre the resized frames have texels that are not transparent
    // (-1: none); the drawing visits no pixel that maps farther out.
    float coveredRadius_ = -1;
    // Legacy strip: the frames at the widget's size, and one frame of scratch.
    Mipmap<L16> coverageMap_;
    Mipmap<L16> depthMap_;
    Mipmap<RGBA> diffuseMap_;
    Mipmap<RGBA> materialMap_;
    OwnedImage<L16> frameL16_;
    // The drawing's areas and their bands of rows, kept for their storage.
    Vec<box2i> drawnAreas_;
    Vec<box2i> bands_;
};

} // namespace mivra
