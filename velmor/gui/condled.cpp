/*
 * Fills every dirty rectangle of the diffuse map with the lit or unlit colour, chosen from its
 * CondLogic's stored result, and returns unhandled for every click.
 */
#include "velmor/gui/condled.h"

#include "mivra/pbrwidgets/fillbox.h"

namespace velmor {

using namespace mivra;

UICondLED::UICondLED(UIContext* context) : UIElement(context, drawsPBR) {}

Click UICondLED::onMouseClick(int, int, MouseButton, bool, MouseState) { return Click::unhandled; }

void UICondLED::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16>, ImageRef<RGBA>, std::span<const box2i> dirtyRects) {
    const RGBA colour = condLogic_.isTrue() ? LEDDiffuseLit : LEDDiffuseUnlit;
    for (const box2i& rect : dirtyRects) fillBox(diffuseMap, rect, colour);
}

} // namespace velmor
