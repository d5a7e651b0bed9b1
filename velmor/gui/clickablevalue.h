#pragma once
// `UIClickableValue`: a small hot spot that sets a float parameter to one fixed value, placed
// around knobs as a shortcut to particular values. A click, with any button or modifier, is one
// complete edit gesture: begin, the value (clamped to the parameter's range), end.
//
// It draws a small disc or square into the diffuse map only (the map's alpha is the emission):
// one colour at rest, another under the mouse, or nothing at rest when asked to. It does not
// follow the parameter, so it is no listener. The whole rectangle takes clicks, not only the
// drawn shape.

#include <cstdint>
#include <span>

#include "mivra/client/params.h"
#include "mivra/graphics/pixels.h"
#include "mivra/gui/context.h"
#include "mivra/gui/element.h"
#include "mivra/wren/scriptexport.h"

namespace velmor {

class UIClickableValue : public mivra::UIElement {
public:
    enum Style : int32_t { disc = 0, square = 1 };

    // `value` is in the parameter's own units.
    UIClickableValue(mivra::UIContext* context, mivra::FloatParameter* param, float value);

    // Script-visible fields, in the order scripts list them.
    struct ScriptExports {
        using Class = UIClickableValue;
        using Base = mivra::UIElement;
        static constexpr std::string_view fullName = "velmor.gui.clickablevalue.UIClickableValue";
        static void declare(mivra::ScriptPropertyList<UIClickableValue>& list) {
            list.add<&UIClickableValue::diffuseOff>("diffuseOff");
            list.add<&UIClickableValue::diffuseOver>("diffuseOver");
            list.add<&UIClickableValue::pointRadius>("pointRadius");
            list.add<&UIClickableValue::alpha>("alpha");
            list.add<&UIClickableValue::visibleOnlyWhenMouseOver>("visibleOnlyWhenMouseOver");
            list.add<&UIClickableValue::style>("style");
        }
    };

    // Script-visible properties, in declaration order.
    mivra::RGBA diffuseOff{80, 80, 80, 0}; // at rest; alpha is the emission
    mivra::RGBA diffuseOver{80, 255, 80, 100};
    float pointRadius = 3; // disc radius or half the square's side, pixels
    float alpha = 1;
    bool visibleOnlyWhenMouseOver = false;
    int32_t style = disc; // another value draws nothing

    mivra::FloatParameter* param() const { return param_; }
    float value() const { return value_; }

    void onMouseEnter() override;
    void onMouseExit() override;
    mivra::Click onMouseClick(int x, int y, mivra::MouseButton button, bool isDoubleClick,
                              mivra::MouseState state) override;
    void onDrawPBR(mivra::ImageRef<mivra::RGBA> diffuseMap, mivra::ImageRef<mivra::L16> depthMap,
                   mivra::ImageRef<mivra::RGBA> materialMap, std::span<const mivra::box2i> dirtyRects) override;

private:
    mivra::FloatParameter* param_; // not owned
    float value_;
};

} // namespace velmor
