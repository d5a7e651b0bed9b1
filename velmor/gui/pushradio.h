#pragma once
// `UIPushRadio`: a row of push buttons choosing one value of an integer (or enumeration) or bool
// parameter, one button per value. The buttons are painted in the background picture; the widget
// only lights them (it writes the emission, the diffuse map's alpha) and presses them in (it
// offsets the depth map over the button). The selected button sinks in with an animation and
// glows; the button under the mouse glows less.
//
// Button rectangles come from outside (the editor's layout) in widget coordinates; the hit test
// uses them as given, the dirtying uses copies cut to the widget's size. Until they are given the
// widget hit-tests, draws and animates nothing.
//
// A click selects the button's value as a gesture of its own; with `enableSectionOnUse` it first
// switches the enabler on (its own gesture) and afterwards sets the widget's two-slot conditions.
// A disabled widget (enabler off, or conditions not met) still takes clicks; only its look changes.
//
// Threads: input, animation and layout run on the editor's thread, drawing on a worker that the
// editor's thread waits for; listener callbacks run on whatever thread changed a parameter and
// only dirty the widget (conditions recompute there, see twoslotconditions.h).

#include <atomic>
#include <cstdint>
#include <span>

#include "mivra/client/params.h"
#include "mivra/core/vec.h"
#include "mivra/graphics/pixels.h"
#include "mivra/gui/context.h"
#include "mivra/gui/element.h"
#include "mivra/pbrwidgets/parambinding.h"
#include "mivra/wren/scriptexport.h"
#include "velmor/gui/twoslotconditions.h"

namespace velmor {

class UIPushRadio : public mivra::UIElement, public mivra::ParameterListenerBase {
public:
    // `param` is an integer, enumeration or bool parameter (another kind stops); `enabler` may be
    // null. One item per value of the parameter.
    UIPushRadio(mivra::UIContext* context, Parameter* param, mivra::BoolParameter* enabler);
    ~UIPushRadio() override;

    // Script-visible fields, in the order scripts list them.
    struct ScriptExports {
        using Class = UIPushRadio;
        using Base = mivra::UIElement;
        static constexpr std::string_view fullName = "velmor.gui.pushradio.UIPushRadio";
        static void declare(mivra::ScriptPropertyList<UIPushRadio>& list) {
            list.add<&UIPushRadio::emissiveMouseOver>("emissiveMouseOver");
            list.add<&UIPushRadio::emissiveSelected>("emissiveSelected");
            list.add<&UIPushRadio::emissiveSelectedDisabled>("emissiveSelectedDisabled");
            list.add<&UIPushRadio::depthOffset>("depthOffset");
            list.add<&UIPushRadio::animationTimeConstant>("animationTimeConstant");
            list.add<&UIPushRadio::enableSectionOnUse>("enableSectionOnUse");
            list.add<&UIPushRadio::toggleIfTwoItems>("toggleIfTwoItems");
        }
    };

    // Script-visible properties, in declaration order.
    uint8_t emissiveMouseOver = 20;       // over the hovered button
    uint8_t emissiveSelected = 60;        // over the selected button while enabled
    uint8_t emissiveSelectedDisabled = 0; // over the selected button while disabled; 0 writes nothing
    int32_t depthOffset = -40000;         // added to the depth under a fully pressed button
    double animationTimeConstant = 30;    // 1/s
    bool enableSectionOnUse = false;      // a click switches the enabler on and meets the conditions
    bool toggleIfTwoItems = true;         // with two items, a click on the selected one selects the other

    // The virtual operations, in slot order.
    // One rectangle per item, in widget coordinates. The first call fixes the count; a call with
    // another count is refused (returns false, changes nothing). Equal rectangles dirty nothing.
    virtual bool setButtonsPositions(std::span<const mivra::box2i> boxes);
    // The parameter must hold `value` (an integer's own value, a bool's 0 or 1); at most two.
    virtual void addCondition(Parameter* param, int value) { conditions_.add(param, value); }
    // After a click selected `item`.
    virtual void onSelect(int item) {}
    // Follows the button under the local point (x, y), dirtying the new one, then the old.
    virtual void updateMouse(int x, int y);
    // The selected item as the parameter holds it now (stored as the selected item); without a
    // parameter the stored one.
    virtual int currentValue();
    void onParameterChanged(Parameter* param) override;
    // Dirties the button's cut rectangle; nothing for -1, an item without a button or an empty one.
    virtual void setDirtyButton(int item);
    // The button rectangles cut to the widget's size (coordinates not raised to 0).
    virtual void updateButtonsPositionClamped();

    void reflow() override;
    void onMouseEnter() override;
    void onMouseExit() override;
    mivra::Click onMouseClick(int x, int y, mivra::MouseButton button, bool isDoubleClick,
                              mivra::MouseState state) override;
    void onMouseMove(int x, int y, int dx, int dy, mivra::MouseState state) override;
    void onDrawPBR(mivra::ImageRef<mivra::RGBA> diffuseMap, mivra::ImageRef<mivra::L16> depthMap,
                   mivra::ImageRef<mivra::RGBA> materialMap, std::span<const mivra::box2i> dirtyRects) override;
    void onAnimate(double dt, double time) override;

    Parameter* param() const { return param_; }
    mivra::BoolParameter* enabler() const { return enabler_; }
    int numItems() const { return numItems_; }
    int hoveredItem() const { return hovered_.load(std::memory_order_relaxed); }
    int selectedItem() const { return selected_.load(std::memory_order_relaxed); }
    // The first item whose (uncut) button holds the local point, or -1.
    int itemAt(int x, int y) const;
    std::span<const mivra::box2i> buttons() const { return {buttons_.data(), buttons_.length()}; }
    std::span<const mivra::box2i> clampedButtons() const { return {clamped_.data(), clamped_.length()}; }
    // Empty until the buttons are given.
    std::span<const float> pressAmounts() const { return {press_.data(), press_.length()}; }
    const TwoSlotConditions& conditions() const { return conditions_; }
    // Enabler on (or absent) and conditions met (or none).
    bool isEnabled() const;

protected:
    // A radio without parameter or enabler, of `numItems` items (for the tab bar).
    UIPushRadio(mivra::UIContext* context, int numItems);

private:
    Parameter* param_ = nullptr;                // not owned
    mivra::BoolParameter* enabler_ = nullptr;   // not owned
    int numItems_;
    std::atomic<int32_t> hovered_{-1};
    std::atomic<int32_t> selected_{0};
    bool hasButtons_ = false;
    mivra::Vec<mivra::box2i> buttons_;
    mivra::Vec<mivra::box2i> clamped_;
    mivra::Vec<float> press_; // 0 released, 1 pressed
    TwoSlotConditions conditions_{this, this};
};

} // namespace velmor
