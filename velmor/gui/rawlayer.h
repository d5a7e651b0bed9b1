#pragma once
// Pictures laid over an area of the editor, resampled to the area's size once per size:
// `UIRawLayer` blends an RGBA picture onto the raw layer (over the lit image), with straight or
// premultiplied alpha and a saturation change made when it resamples; `UIDiffuseLayer` blends one
// into the diffuse map, where the compositor lights it like the background, and makes its whole
// area non-emissive. Neither contains any point, so the mouse reaches the widgets beneath.
//
// The source picture stays the creator's and must outlive the widget; the resized copy is the
// widget's own and is only touched by its draw calls, on one drawing worker at a time (the raw
// layer draws in a raw batch of its own and then shares its rows among the pool's workers in
// bands). A change of "premul" or "saturation" alone does not rebuild the copy: it shows after
// the next resize.

#include <atomic>
#include <cstdint>

#include "mivra/core/vec.h"
#include "mivra/graphics/image.h"
#include "mivra/gui/element.h"
#include "mivra/wren/scriptexport.h"

namespace velmor {

class UIRawLayer : public mivra::UIElement {
public:
    UIRawLayer(mivra::UIContext* context, const mivra::OwnedImage<mivra::RGBA>& source);

    struct ScriptExports {
        using Class = UIRawLayer;
        using Base = mivra::UIElement;
        static constexpr std::string_view fullName = "velmor.gui.rawlayer.UIRawLayer";
        static void declare(mivra::ScriptPropertyList<UIRawLayer>& list) {
            list.add<&UIRawLayer::premul>("premul");
            list.add<&UIRawLayer::saturation>("saturation");
        }
    };

    // The picture's colours are premultiplied by its alpha (resampling and blending).
    bool premul = false;
    // 1 leaves the colours, 0 makes them grey; applied when the picture is resampled.
    float saturation = 1;

    bool contains(int, int) override { return false; }
    void onDrawRaw(mivra::ImageRef<mivra::RGBA> rawMap, std::span<const mivra::box2i> dirtyRects) override;

    const mivra::OwnedImage<mivra::RGBA>& resizedPicture() const { return resized_; }
    // Times the copy was rebuilt at a new size (resampled or copied).
    uint32_t preparations() const { return preparations_.load(); }

private:
    const mivra::OwnedImage<mivra::RGBA>& source_;
    mivra::OwnedImage<mivra::RGBA> resized_;
    std::atomic<uint32_t> preparations_{0};
    mivra::Vec<mivra::box2i> bands_;
};

class UIDiffuseLayer : public mivra::UIElement {
public:
    UIDiffuseLayer(mivra::UIContext* context, const mivra::OwnedImage<mivra::RGBA>& source);

    bool contains(int, int) override { return false; }
    void onDrawPBR(mivra::ImageRef<mivra::RGBA> diffuseMap, mivra::ImageRef<mivra::L16> depthMap,
                   mivra::ImageRef<mivra::RGBA> materialMap, std::span<const mivra::box2i> dirtyRects) override;

    const mivra::OwnedImage<mivra::RGBA>& resizedPicture() const { return resized_; }
    uint32_t preparations() const { return preparations_.load(); }

private:
    const mivra::OwnedImage<mivra::RGBA>& source_;
    mivra::OwnedImage<mivra::RGBA> resized_;
    std::atomic<uint32_t> preparations_{0};
};

// The saturation change of the raw layer, on every pixel: L = 0.2126 R + 0.7152 G + 0.0722 B in
// single precision, each of R, G, B becomes (c - L) x saturation + L rounded half up and clamped
// to 0..255 (a saturation that is not a number gives 0); alpha is kept.
void applySaturation(mivra::ImageRef<mivra::RGBA> picture, float saturation);

// One pixel of the raw layer's blends, every channel alpha included: premultiplied
// s + d (255 - s.A) / 255, saturating at 255 (a resampled premultiplied edge can carry more colour
// than alpha); straight (s s.A + d (255 - s.A)) / 255.
mivra::RGBA blendPremultiplied(mivra::RGBA s, mivra::RGBA d);
mivra::RGBA blendStraight(mivra::RGBA s, mivra::RGBA d);

} // namespace velmor
