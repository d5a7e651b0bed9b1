/*
 * Implements SliderLogic's press and drag with the shared helpers: a press opens an edit gesture
 * and arms the end locks, and each drag maps vertical pointer travel over the element's height to
 * a new value.
 */
#include "velmor/gui/sliderlogic.h"

#include "mivra/pbrwidgets/parambinding.h"

namespace velmor {

using namespace mivra;

Click SliderLogic::mouseClick(int, int, MouseButton, bool isDoubleClick, MouseState state) {
    param->beginParamEdit();
    if (state.altPressed || isDoubleClick) assignParamDefaultFromGUI(floatParamOrStop(param, "SliderLogic: a reset"));
    // Reads the value after any reset, so an earlier lock survives only if the value still sits at
    // its end.
    locks.beginDrag(param->getNormalized()); // after the reset
    return Click::handledStartDrag;
}

void SliderLogic::mouseDrag(int, int y, int, int dy, MouseState state, float sensitivity) {
    // No step remainder: an integer parameter would only move on whole steps of travel.
    FloatParameter* p = floatParamOrStop(param, "SliderLogic: a drag");
    const double before = p->getNormalized();
    double target = dragTarget(before, param->getNormalizedDefault(), float(dy), float(element->position().height()),
                               sensitivity, state.altPressed, state.ctrlPressed || state.shiftPressed);
    if (!locks.apply(float(y), before, target)) return;
    if (target == before) return;
    p->setFromGUINormalized(target);
}

} // namespace velmor
