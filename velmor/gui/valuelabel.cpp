/*
 * Shows a parameter's formatted value and unit as centred text and, when draggable, turns presses
 * and drags into slider edits of that parameter. Parameter notices rebuild the text under
 * textMutex_ or set the hovered and editing flags, and each one then asks for a redraw. onDrawPBR
 * copies the text out under the same lock and paints it in the colour currentColor picks. A press
 * opens a gesture that onStopDrag closes, and drags only act while one is open.
 */
#include "velmor/gui/valuelabel.h"

#include <cstring>
#include <string>

#include "mivra/pbrwidgets/pbrlayers.h"
#include "mivra/pbrwidgets/valuetext.h"

namespace velmor {

using namespace mivra;

UIValueLabel::UIValueLabel(UIContext* context, Parameter* param, Font* font, RGBA textColor, RGBA textColorHovered,
                           RGBA textColorEditing)
    : UIElement(context, drawsPBR), textColor(textColor), textColorHovered(textColorHovered),
      textColorEditing(textColorEditing), param_(param), sliderLogic_{this, param, {}}, font_(font) {
    // The text is built before the listener is added, so the first draw has text even if no change
    // notice ever arrives.
    rebuildText();
    param_->addListener(this);
}

UIValueLabel::~UIValueLabel() { param_->removeListener(this); }

void UIValueLabel::rebuildText() {
    // Read and formatted under the lock: of two threads changing the parameter at once, the one
    // that stores its text last also read the value last, so the newest value is what stays.
    std::lock_guard<std::mutex> lock(textMutex_);
    char value[kTextCapacity];
    param_->toDisplayN(value, sizeof value);
    // A null label counts as no unit; the separator is passed empty unless a unit exists, is shown
    // and spaceBeforeUnit is set.
    const std::string_view unit = param_->label() ? param_->label() : "";
    const bool withUnit = !unit.empty() && showUnit;
    // strnlen keeps the value inside its buffer even when no terminator was written; the stored
    // length is the size of the text composeValueText returned.
    textLength_ = composeValueText(text_, sizeof text_, std::string_view(value, strnlen(value, sizeof value)),
                                   withUnit && spaceBeforeUnit ? " " : "", withUnit ? unit : "")
                      .size();
}

std::string UIValueLabel::text() const {
    std::lock_guard<std::mutex> lock(textMutex_);
    return std::string(text_, textLength_);
}

RGBA UIValueLabel::currentColor() const {
    // Editing is checked before hovering, so a parameter that is hovered and dragged at once shows
    // the editing colour.
    if (editing_.load()) return textColorEditing;
    if (hovered_.load()) return textColorHovered;
    return textColor;
}

void UIValueLabel::onParameterChanged(Parameter*) {
    rebuildText();
    // Each notice only updates state and asks for a redraw; the pixels change at the next draw.
    setDirtyWhole(UILayer::byFlags);
}

void UIValueLabel::onBeginParameterEdit(Parameter*) {
    editing_.store(true);
    setDirtyWhole(UILayer::byFlags);
}

void UIValueLabel::onEndParameterEdit(Parameter*) {
    editing_.store(false);
    setDirtyWhole(UILayer::byFlags);
}

void UIValueLabel::onBeginParameterHover(Parameter*) {
    hovered_.store(true);
    setDirtyWhole(UILayer::byFlags);
}

void UIValueLabel::onEndParameterHover(Parameter*) {
    hovered_.store(false);
    setDirtyWhole(UILayer::byFlags);
}

void UIValueLabel::onMouseEnter() {
    // Hover goes through the parameter, whose begin-hover notice then sets hovered_ here and in
    // every other listener of that parameter.
    if (draggable) param_->beginParamHover();
}

void UIValueLabel::onMouseExit() {
    if (!draggable) return;
    param_->endParamHover();
    setDirtyWhole(UILayer::byFlags);
}

Click UIValueLabel::onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) {
    if (!draggable) return Click::unhandled;
    // Set before the press reaches sliderLogic_, so that onStopDrag later ends the parameter edit
    // with endParamEdit.
    gestureOpen_ = true;
    return sliderLogic_.mouseClick(x, y, button, isDoubleClick, state);
}

void UIValueLabel::onMouseDrag(int x, int y, int dx, int dy, MouseState state) {
    // Drags without an open gesture, or after draggable was cleared, are ignored.
    if (draggable && gestureOpen_) sliderLogic_.mouseDrag(x, y, dx, dy, state, sensivity);
}

void UIValueLabel::onStopDrag() {
    // Closes the gesture the press opened, also if `draggable` was cleared meanwhile.
    if (!gestureOpen_) return;
    gestureOpen_ = false;
    param_->endParamEdit();
}

void UIValueLabel::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                             std::span<const box2i> dirtyRects) {
    if (!font_) return;
    char shown[kTextCapacity];
    size_t length;
    {
        std::lock_guard<std::mutex> lock(textMutex_);
        length = textLength_;
        std::memcpy(shown, text_, length);
    }
    const RGBA colour = currentColor();
    const PBRLayers layers = PBRLayers::forElement(*this, diffuseMap, depthMap, materialMap);
    const box2i p = position();
    // The element's centre in its own coordinates; subtracting each crop's origin puts the text at
    // the same place in every dirty rectangle.
    const float centerX = float(p.width()) / 2, centerY = float(p.height()) / 2;
    for (const box2i& rect : dirtyRects) {
        const PBRLayers part = layers.crop(layers.toLocal(rect));
        fillText(part.diffuse, *font_, std::string_view(shown, length), textSize, letterSpacing, colour,
                 centerX - float(part.originX), centerY - float(part.originY), HorizontalAlignment::center,
                 VerticalAlignment::center);
    }
}

} // namespace velmor
