#include "velmor/gui/sliderlogic.h"

#include "mivra/pbrwidgets/parambinding.h"

namespace velmor {

using namespace mivra;

Click SliderLogic::mouseClick(int, int, MouseButton, bool isDoubleClick, MouseState state) {
    locks.clear();
    param->beginParamEdit();
    if (state.altPressed || isDoubleClick) assignParamDefaultFromGUI(param);
    return Click::handledStartDrag;
}

void SliderLogic::mouseDrag(int, int y, int, int dy, MouseState state, float sensitivity) {
    const double before = param->getNormalized();
    double target = dragTarget(before, param->getNormalizedDefault(), float(dy), float(element->position().height()),
                               sensitivity, state.altPressed, state.ctrlPressed || state.shiftPressed);
    if (!locks.apply(float(y), before, target)) return;
    if (target == before) return;
    setParamFromGUINormalized(param, target);
}

} // namespace velmor
