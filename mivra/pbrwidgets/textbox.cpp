/*
 * Implements an entry box that a click arms and the pointer's leaving disarms. onKeyDown edits
 * text_ only while the box is armed, and every change marks the whole element dirty. onDrawPBR
 * then repaints each dirty rectangle on its own, in element-local coordinates, so it draws
 * correctly whatever part of the box is visible.
 */
#include "mivra/pbrwidgets/textbox.h"

#include <algorithm>

#include "mivra/pbrwidgets/pbrlayers.h"

namespace mivra {

namespace {

constexpr float kLetterSpacing = 0.5f;
constexpr uint32_t kEraseCharacter = 9; // what the backspace key types

// Characters that may enter the text: forward delete types 127, which would be an invisible
// character in the text.
bool isPrintable(uint32_t c) { return c >= 32 && c < 127; }

} // namespace

UITextBox::UITextBox(UIContext* context, Font* font, int textSize, RGBA textColor, RGBA backgroundColor)
    : UIElement(context, drawsPBR), font(font), textSize(textSize), textColor(textColor),
      backgroundColor(backgroundColor) {}

void UITextBox::onMouseEnter() { setDirtyWhole(UILayer::byFlags); }

void UITextBox::onMouseExit() {
    armed_ = false;
    setDirtyWhole(UILayer::byFlags);
}

Click UITextBox::onMouseClick(int, int, MouseButton, bool, MouseState) {
    armed_ = true;
    setDirtyWhole(UILayer::byFlags);
    return Click::handledStartDrag;
}

bool UITextBox::onKeyDown(Key key) {
    // An unarmed box reports the key as not handled.
    if (!armed_) return false;
    const uint32_t c = getCharFromKey(key);
    if (c == kEraseCharacter) {
        // Removes the last byte; an empty text stays empty.
        if (!text_.empty()) text_.resize(text_.length() - 1);
    } else if (isPrintable(c)) {
        text_.pushBack(char(c));
    }
    // An armed box consumes every key, also those that change nothing.
    setDirtyWhole(UILayer::byFlags);
    return true;
}

void UITextBox::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                          std::span<const box2i> dirtyRects) {
    const PBRLayers layers = PBRLayers::forElement(*this, diffuseMap, depthMap, materialMap);
    const box2i p = position();
    const float centerX = float(p.width()) / 2, centerY = float(p.height()) / 2;
    for (const box2i& rect : dirtyRects) {
        const PBRLayers part = layers.crop(layers.toLocal(rect));
        for (int y = 0; y < part.diffuse.h; ++y) std::fill_n(part.diffuse.scanline(y), part.diffuse.w, backgroundColor);
        // The centre is element-local, so subtracting the piece's origin places it in the crop:
        // for a box 100 pixels wide and a dirty rectangle starting at local x 50, the text is
        // centred at the crop's x 0, and only its right half falls inside.
        if (font)
            fillText(part.diffuse, *font, getText(), float(textSize), kLetterSpacing, textColor,
                     centerX - float(part.originX), centerY - float(part.originY), HorizontalAlignment::center,
                     VerticalAlignment::center);
    }
}

} // namespace mivra
