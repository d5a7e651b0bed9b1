#pragma once
// `UILabel`: one line of text centred in its rectangle, drawn into the diffuse layer (the text
// colour's alpha is its emission). A clickable label is a link: it brightens while hovered or
// pressed and opens its address in the browser on a click; a plain label lets clicks through.
// The font and the text belong to the caller and must outlive the label.

#include <string>
#include <string_view>

#include "mivra/graphics/font.h"
#include "mivra/gui/element.h"

namespace mivra {

class UILabel : public UIElement {
public:
    UILabel(UIContext* context, Font& font, std::string_view text);

    bool clickable = false;
    std::string link = "https://example.invalid/";

    virtual Font& font() const { return *font_; }
    virtual void setFont(Font& font);
    virtual std::string_view text() const { return text_; }
    virtual void setText(std::string_view text);
    virtual float textSize() const { return textSize_; }
    virtual void setTextSize(float size);
    virtual float letterSpacing() const { return letterSpacing_; }
    virtual void setLetterSpacing(float spacing);
    virtual RGBA textColor() const { return textColor_; }
    virtual void setTextColor(RGBA color);

    void onMouseEnter() override { dirtyIfClickable(); }
    void onMouseExit() override { dirtyIfClickable(); }
    void onBeginDrag() override { dirtyIfClickable(); }
    void onStopDrag() override { dirtyIfClickable(); }
    Click onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) override;
    void onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                   std::span<const box2i> dirtyRects) override;

    // The colour the text is drawn with now: the hover or press highlight added to the alpha.
    RGBA drawnColor() const;

private:
    void dirtyIfClickable();

    Font* font_;
    std::string_view text_;
    float textSize_ = 16;
    float letterSpacing_ = 0;
    RGBA textColor_{0, 0, 0, 0};
};

} // namespace mivra
