#include "velmor/gui/condswitch.h"

namespace velmor {

using namespace mivra;

UICondSwitch::UICondSwitch(UIContext* context, Parameter* param) : UIOnOffSwitch(context, param, DeferListening{}) {
    param->addListener(this);
}

// Listens only while whole: a host thread's change reaching onParameterChanged before the
// conditions member exists, or after it has gone, would lock a mutex that is not there. The
// base's second removal finds nothing.
UICondSwitch::~UICondSwitch() { param()->removeListener(this); }

bool UICondSwitch::contains(int x, int y) {
    if (conditions_.blocksClicks()) return false;
    return UIOnOffSwitch::contains(x, y);
}

Click UICondSwitch::onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) {
    const Click click = UIOnOffSwitch::onMouseClick(x, y, button, isDoubleClick, state);
    if (click == Click::handledStartDrag && enableSectionOnUse) conditions_.enableAll();
    return click;
}

void UICondSwitch::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                             std::span<const box2i> dirtyRects) {
    if (isEnabled()) {
        UIOnOffSwitch::onDrawPBR(diffuseMap, depthMap, materialMap, dirtyRects);
        return;
    }
    drawWith(diffuseDisabledOff, diffuseDisabledOn, PBRLayers::forElement(*this, diffuseMap, depthMap, materialMap),
             dirtyRects);
}

void UICondSwitch::onParameterChanged(Parameter* param) {
    if (!conditions_.onParameterChanged(param)) UIOnOffSwitch::onParameterChanged(param);
}

} // namespace velmor
