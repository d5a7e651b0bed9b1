#pragma once
// `UITextBox`: a one-line text entry drawn into the diffuse layer. A click arms it; while armed
// it takes every key (letters, digits and space are appended, backspace removes the last
// character) until the pointer leaves it. Only printable characters enter the text: forward
// delete (character 127) and keys that type nothing change nothing.

#include <cstdint>
#include <string_view>

#include "mivra/core/vec.h"
#include "mivra/graphics/font.h"
#include "mivra/graphics/pixels.h"
#include "mivra/gui/element.h"

namespace mivra {

class UITextBox : public UIElement {
public:
    // The font is not owned and must outlive the box.
    UITextBox(UIContext* context, Font* font, int textSize, RGBA textColor, RGBA backgroundColor);

    Font* font;
    int32_t textSize;
    RGBA textColor;       // its alpha becomes the emission under the glyphs
    RGBA backgroundColor; // written over the whole box

    bool armed() const { return armed_; }

    void onMouseEnter() override;
    void onMouseExit() override;
    Click onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) override;
    bool onKeyDown(Key key) override;
    void onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                   std::span<const box2i> dirtyRects) override;
    virtual std::string_view getText() const { return std::string_view(text_.data(), text_.length()); }

private:
    bool armed_ = false;
    Vec<char> text_;
};

} // namespace mivra
