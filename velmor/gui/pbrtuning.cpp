/*
 * Hands a tuning widget's public light fields to the compositor on every PBR draw of the widget.
 * Colours, ambient light and sky box are multiplied by brightness × 1.4, and each colour also by
 * its light's intensity. Directions pass through a unit-length check before they are sent.
 */
#include "velmor/gui/pbrtuning.h"

#include <cmath>

namespace velmor {

using namespace mivra;

namespace {

constexpr float kBrightnessScale = 1.4f;

// The direction scaled to length 1; false for a zero or non-finite one.
bool normalised(vec3f d, vec3f& out) {
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // `!(length > 0)` also rejects a NaN length, since every comparison with NaN is false.
    if (!(length > 0) || !std::isfinite(length)) return false;
    out = vec3f(d.x / length, d.y / length, d.z / length);
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

} // namespace

UIPBRTuning::UIPBRTuning(UIContext* context, PBRCompositor* compositor)
    : UIElement(context, drawsPBR), compositor_(compositor) {}

void UIPBRTuning::sendSettings() {
    // With the default brightness 1, g = 1.4, so light 1's default 0.168 grey goes out as 0.2352
    // per channel.
    const float g = brightness * kBrightnessScale;
    vec3f direction;
    compositor_->light1Color(light1Color * light1Intensity * g);
    // `direction` is reused for light 3, which is safe because each setter call happens only after
    // its own successful normalisation.
    if (normalised(light2Dir, direction)) compositor_->light2Dir(direction);
    compositor_->light2Color(light2Color * light2Intensity * g);
    if (normalised(light3Dir, direction)) compositor_->light3Dir(direction);
    compositor_->light3Color(light3Color * light3Intensity * g);
    compositor_->ambientLight(ambientLight * g);
    compositor_->skyboxAmount(g * skyboxAmount);
}

void UIPBRTuning::onDrawPBR(ImageRef<RGBA>, ImageRef<L16>, ImageRef<RGBA>, std::span<const box2i>) { sendSettings(); }

} // namespace velmor
