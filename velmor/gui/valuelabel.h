#pragma once
// `UIValueLabel`: one parameter's value and unit as text in the diffuse layer, in one of three
// colours: at rest, while the parameter is hovered and while it is edited, wherever that happens
// (the notices come from the parameter, so a knob bound to the same parameter lights the label
// too). With `draggable` set the label is itself dragged like a slider (`SliderLogic`).
//
// The text is rebuilt on whatever thread changed the parameter while a pool worker may be
// drawing it: it is read and formatted under a small lock that the drawing also takes to copy it
// out, so neither ever sees half a text and the newest value is the one that stays.

#include <atomic>
#include <mutex>
#include <string_view>

#include "mivra/client/params.h"
#include "mivra/graphics/font.h"
#include "mivra/graphics/pixels.h"
#include "mivra/gui/element.h"
#include "velmor/gui/sliderlogic.h"

namespace velmor {

class UIValueLabel : public mivra::UIElement, public mivra::IParameterListener {
public:
    static constexpr size_t kTextCapacity = 256;

    // Any parameter kind shows; dragging changes float parameters (others by their nearest step).
    // The font is not owned and must outlive the label. The first text is built at once.
    UIValueLabel(mivra::UIContext* context, mivra::Parameter* param, mivra::Font* font,
                 mivra::RGBA textColor = {}, mivra::RGBA textColorHovered = {}, mivra::RGBA textColorEditing = {});
    ~UIValueLabel() override;

    // Fields, in declaration order.
    float textSize = 16;
    float letterSpacing = 0;
    mivra::RGBA textColor;
    mivra::RGBA textColorHovered;
    mivra::RGBA textColorEditing; // wins over hovered
    bool showUnit = true;
    bool spaceBeforeUnit = true;
    bool draggable = false;
    float sensivity = 1.0f;

    // A copy of the shown text.
    std::string text() const;
    // The colour the next drawing uses.
    mivra::RGBA currentColor() const;

    void onMouseEnter() override;
    void onMouseExit() override;
    mivra::Click onMouseClick(int x, int y, mivra::MouseButton button, bool isDoubleClick,
                              mivra::MouseState state) override;
    void onStopDrag() override;
    void onMouseDrag(int x, int y, int dx, int dy, mivra::MouseState state) override;
    void onDrawPBR(mivra::ImageRef<mivra::RGBA> diffuseMap, mivra::ImageRef<mivra::L16> depthMap,
                   mivra::ImageRef<mivra::RGBA> materialMap, std::span<const mivra::box2i> dirtyRects) override;

    void onParameterChanged(mivra::Parameter*) override;
    void onBeginParameterEdit(mivra::Parameter*) override;
    void onEndParameterEdit(mivra::Parameter*) override;
    void onBeginParameterHover(mivra::Parameter*) override;
    void onEndParameterHover(mivra::Parameter*) override;

private:
    void rebuildText();

    mivra::Parameter* param_; // not owned
    SliderLogic sliderLogic_;
    mivra::Font* font_; // not owned
    std::atomic<bool> hovered_{false};
    std::atomic<bool> editing_{false};
    bool gestureOpen_ = false; // a press of the draggable label opened a gesture
    mutable std::mutex textMutex_;
    size_t textLength_ = 0;
    char text_[kTextCapacity] = {};
};

} // namespace velmor
