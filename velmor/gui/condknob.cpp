/*
 * Makes a knob's look and clicks depend on its own CondLogic. Each draw picks the normal or
 * disabled colour set from the stored result, contains can hide the knob from the mouse while
 * disabled, and a click that starts a drag can force the conditions true. Conditions added here
 * are equality tests with no enable value, so forcing one sets its parameter to the compared
 * value.
 */
#include "velmor/gui/condknob.h"

#include <cmath>

#include "velmor/gui/disabledlook.h"

namespace velmor {

using namespace mivra;

namespace {

// The legacy disabled body: each colour channel times the single-precision 0.9, truncated.
uint8_t darken(uint8_t c) { return uint8_t(float(c) * 0.9f); }

} // namespace

// The CondLogic starts with `allOf`.
UICondKnob::UICondKnob(UIContext* context, Parameter* param) : UIKnob(context, param) {}

// The CondLogic unregisters from its parameters as the member goes, before UIKnob's destructor.
UICondKnob::~UICondKnob() = default;

void UICondKnob::addCondition(Parameter* param, int value) {
    // The NaN enable value makes Condition::forceEnable derive its target from the comparison,
    // which for equal is the value itself.
    condLogic_.add(Condition{ConditionType::equal, param, double(value), __builtin_nan("")});
}

UIKnob::Colours UICondKnob::disabledColours() const {
    Colours c = colours();
    if (legacy) {
        c.knobDiffuse = RGBA{darken(c.knobDiffuse.r), darken(c.knobDiffuse.g), darken(c.knobDiffuse.b), c.knobDiffuse.a};
        c.LEDDiffuseLit = legacyGrey(c.LEDDiffuseLit);
        c.LEDDiffuseUnlit = legacyGrey(c.LEDDiffuseUnlit);
        c.LEDMaterial = legacyGrey(c.LEDMaterial);
        c.litTrailDiffuse = legacyGrey(c.litTrailDiffuse);
        c.unlitTrailDiffuse = legacyGrey(c.unlitTrailDiffuse);
        c.litTrailDiffuseAlt = legacyGrey(c.litTrailDiffuseAlt);
    } else {
        c.knobDiffuse = knobDiffuseDisabled;
        c.LEDDiffuseLit = LEDDiffuseDisabled;
        c.LEDDiffuseUnlit = LEDDiffuseDisabled;
        c.litTrailDiffuse = litTrailDiffuseDisabled;
        c.unlitTrailDiffuse = unlitTrailDiffuseDisabled;
        c.litTrailDiffuseAlt = litTrailDiffuseAltDisabled;
    }
    return c;
}

bool UICondKnob::contains(int x, int y) {
    // The flag matters only while the conditions fail; once set by blockClicksUnlessEnabled it is
    // never cleared here.
    if (blockClicks_.load(std::memory_order_relaxed) && !isEnabled()) return false;
    return UIKnob::contains(x, y);
}

Click UICondKnob::onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) {
    const Click click = UIKnob::onMouseClick(x, y, button, isDoubleClick, state);
    // Forcing only after the base knob accepted the click as a drag start leaves the section alone
    // on clicks it does not take. The forced parameters notify their listeners, this knob's
    // CondLogic among them, which recompute and mark the knob dirty.
    if (click == Click::handledStartDrag && enableSectionOnUse) condLogic_.forceEnable();
    return click;
}

void UICondKnob::drawTrail(const PBRLayers& layers, std::span<const box2i> dirtyRects) {
    // The result is read without a lock at each draw; a change marks the knob dirty, so a later
    // draw picks up the new colour set.
    drawTrailWith(isEnabled() ? colours() : disabledColours(), layers, dirtyRects);
}

void UICondKnob::drawKnob(const PBRLayers& layers, std::span<const box2i> dirtyRects) {
    drawKnobWith(isEnabled() ? colours() : disabledColours(), layers, dirtyRects);
}

} // namespace velmor
