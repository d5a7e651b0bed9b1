/*
 * Draws a text label centred in its rectangle into the diffuse map, and raises the text colour's
 * alpha while a clickable label is hovered or pressed. Every setter marks the whole element dirty
 * before it stores the new value. The hover and drag callbacks dirty the element only when it is
 * clickable, so onDrawPBR repaints with the colour that drawnColor gives at that moment.
 */
#include "mivra/pbrwidgets/label.h"

#include <algorithm>

#include "mivra/core/nogc.h"
#include "mivra/gui/context.h"

namespace mivra {

namespace {

// Alpha added to the text colour while the label is hovered or pressed, capped at 255 in
// drawnColor: an alpha of 200 plus 80 gives 255.
constexpr int kHoverHighlight = 40;
constexpr int kPressHighlight = 80;

} // namespace

UILabel::UILabel(UIContext* context, Font& font, std::string_view text)
    : UIElement(context, drawsPBR | animated), font_(&font), text_(text) {
    setCursorWhenMouseOver(MouseCursor::pointingHand);
}

void UILabel::setFont(Font& font) {
    setDirtyWhole(UILayer::byFlags);
    font_ = &font;
}

void UILabel::setText(std::string_view text) {
    setDirtyWhole(UILayer::byFlags);
    text_ = text;
}

void UILabel::setTextSize(float size) {
    setDirtyWhole(UILayer::byFlags);
    textSize_ = size;
}

void UILabel::setLetterSpacing(float spacing) {
    setDirtyWhole(UILayer::byFlags);
    letterSpacing_ = spacing;
}

void UILabel::setTextColor(RGBA color) {
    setDirtyWhole(UILayer::byFlags);
    textColor_ = color;
}

void UILabel::dirtyIfClickable() {
    if (clickable) setDirtyWhole(UILayer::byFlags);
}

// Only a clickable label takes the click: it opens link and asks for a drag, whose begin and end
// dirty the label through dirtyIfClickable.
Click UILabel::onMouseClick(int, int, MouseButton, bool, MouseState) {
    if (!clickable) return Click::unhandled;
    browseNoGC(link);
    return Click::handledStartDrag;
}

RGBA UILabel::drawnColor() const {
    int alpha = textColor_.a;
    if (clickable) {
        // Hover wins over press when both hold.
        if (context()->hovered == this)
            alpha += kHoverHighlight;
        else if (context()->dragged == this)
            alpha += kPressHighlight;
    }
    RGBA color = textColor_;
    color.a = uint8_t(std::min(alpha, 255));
    return color;
}

void UILabel::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16>, ImageRef<RGBA>,
                        std::span<const box2i> dirtyRects) {
    const RGBA color = drawnColor();
    const box2i rect = position();
    // The centre is given relative to each dirty rectangle's corner because fillText draws into
    // the cropped map: for a label 100 wide and a dirty rectangle starting at x 30, the text
    // centres at x 20 in the crop.
    const float centerX = float(rect.width()) * 0.5f;
    const float centerY = float(rect.height()) * 0.5f;
    for (const box2i& dirty : dirtyRects) {
        fillText(diffuseMap.crop(dirty), *font_, text_, textSize_, letterSpacing_, color,
                 centerX - float(dirty.minX), centerY - float(dirty.minY), HorizontalAlignment::center,
                 VerticalAlignment::center);
    }
}

} // namespace mivra
