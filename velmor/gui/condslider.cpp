#include "velmor/gui/condslider.h"

#include "velmor/gui/disabledlook.h"

namespace velmor {

using namespace mivra;

UICondSlider::UICondSlider(UIContext* context, Parameter* param) : UISlider(context, param) {}

// The CondLogic unregisters from its parameters as the member goes, before UISlider's destructor.
UICondSlider::~UICondSlider() = default;

UISlider::Colours UICondSlider::disabledColours() const {
    if (legacy) {
        const Colours c = colours();
        return Colours{legacyGrey(c.unlitTrail), legacyGrey(c.litTrail), legacyGrey(c.litTrailAlt), legacyGrey(c.handle)};
    }
    return Colours{unlitTrailDiffuseDisabled, litTrailDiffuseDisabled, litTrailDiffuseAltDisabled, handleDiffuseDisabled};
}

Click UICondSlider::onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) {
    UISlider::onMouseClick(x, y, button, isDoubleClick, state);
    // Also when the click only starts a drag: using the slider switches its section on.
    condLogic_.forceEnable();
    return Click::handledStartDrag;
}

void UICondSlider::onDrawBufferedPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                                     ImageRef<L8> diffuseOpacity, ImageRef<L8> depthOpacity,
                                     ImageRef<L8> materialOpacity) {
    drawWith(isEnabled() ? colours() : disabledColours(), diffuseMap, depthMap, materialMap, diffuseOpacity,
             depthOpacity, materialOpacity);
}

} // namespace velmor
