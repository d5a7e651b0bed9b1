#pragma once
// `UIPBRTuning`: a set of light settings handed to the PBR compositor each time the widget is
// drawn, so that lighting can be tuned live through its fields. It paints nothing; the compositing
// of the same frame, which follows the widget draws, already uses the new settings (only where
// the frame recomposites). Colours, the ambient light and the sky box scale with
// g = brightness × 1.4; directions are normalised, and a zero or non-finite direction is not
// sent (the compositor keeps its previous one) instead of spoiling every lit pixel with NaN.

#include "mivra/gui/element.h"
#include "mivra/gui/legacypbr.h"
#include "mivra/math/vector.h"

namespace velmor {

class UIPBRTuning : public mivra::UIElement {
public:
    // The compositor is not owned and must outlive the widget.
    UIPBRTuning(mivra::UIContext* context, mivra::PBRCompositor* compositor);

    float brightness = 1;
    float light1Intensity = 1;
    mivra::vec3f light1Color{0.168f, 0.168f, 0.168f};
    float light2Intensity = 1;
    mivra::vec3f light2Dir{-0.5f, 1, 0.23f};
    mivra::vec3f light2Color{0.3116f, 0.3116f, 0.3936f};
    float light3Intensity = 1;
    mivra::vec3f light3Dir{0, 1, 0.1f};
    mivra::vec3f light3Color{0.12f, 0.12f, 0.12f};
    float ambientLight = 0.03f;
    float skyboxAmount = 0.4f;

    // Sends the settings to the compositor, in the compositor's setter order.
    void sendSettings();

    void onDrawPBR(mivra::ImageRef<mivra::RGBA> diffuseMap, mivra::ImageRef<mivra::L16> depthMap,
                   mivra::ImageRef<mivra::RGBA> materialMap, std::span<const mivra::box2i> dirtyRects) override;

private:
    mivra::PBRCompositor* compositor_; // not owned
};

} // namespace velmor
