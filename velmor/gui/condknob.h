#pragma once
// `UICondKnob`: the knob made dependent on a `CondLogic` of its own (`allOf`, conditions
// "parameter equals value"). While the conditions fail it draws with disabled colours, refuses
// clicks when asked to, and with `enableSectionOnUse` a click that starts a drag also forces its
// conditions true.
//
// Disabled colours, used only for the drawing and never written to the properties: with
// `legacy` set they are computed from the normal ones (the body's red, green and blue times the
// single-precision 0.9, truncated, so 200 gives 180; LED, LED material and trail colours grey,
// each channel (r + g + b + 1) / 4, alpha kept); otherwise the properties ending in Disabled
// (the LED material stays as it is).

#include "mivra/pbrwidgets/knob.h"
#include "mivra/wren/scriptexport.h"
#include "velmor/gui/condlogic.h"

namespace velmor {

class UICondKnob : public mivra::UIKnob {
public:
    UICondKnob(mivra::UIContext* context, Parameter* param);
    ~UICondKnob() override;

    // Script-visible fields, in the order scripts list them.
    struct ScriptExports {
        using Class = UICondKnob;
        using Base = mivra::UIKnob;
        static constexpr std::string_view fullName = "velmor.gui.condknob.UICondKnob";
        static void declare(mivra::ScriptPropertyList<UICondKnob>& list) {
            list.add<&UICondKnob::legacy>("legacy");
            list.add<&UICondKnob::enableSectionOnUse>("enableSectionOnUse");
            list.add<&UICondKnob::trailDisabled>("trailDisabled");
            list.add<&UICondKnob::LEDDiffuseDisabled>("LEDDiffuseDisabled");
            list.add<&UICondKnob::litTrailDiffuseDisabled>("litTrailDiffuseDisabled");
            list.add<&UICondKnob::unlitTrailDiffuseDisabled>("unlitTrailDiffuseDisabled");
            list.add<&UICondKnob::litTrailDiffuseAltDisabled>("litTrailDiffuseAltDisabled");
            list.add<&UICondKnob::knobDiffuseDisabled>("knobDiffuseDisabled");
        }
    };

    // Script-visible properties of its own, in declaration order.
    bool legacy = true;
    bool enableSectionOnUse = false;
    mivra::RGBA trailDisabled{128, 128, 128, 0}; // accepted from scripts, not drawn
    mivra::RGBA LEDDiffuseDisabled{128, 128, 128, 0};
    mivra::RGBA litTrailDiffuseDisabled{128, 128, 128, 0};
    mivra::RGBA unlitTrailDiffuseDisabled{128, 128, 128, 0};
    mivra::RGBA litTrailDiffuseAltDisabled{128, 128, 128, 0};
    mivra::RGBA knobDiffuseDisabled{128, 128, 128, 0};

    bool isEnabled() const { return condLogic_.isTrue(); }
    CondLogic& condLogic() { return condLogic_; }
    // The colours drawn while disabled.
    Colours disabledColours() const;

    bool contains(int x, int y) override;
    mivra::Click onMouseClick(int x, int y, mivra::MouseButton button, bool isDoubleClick,
                              mivra::MouseState state) override;
    void drawTrail(const mivra::PBRLayers& layers, std::span<const mivra::box2i> dirtyRects) override;
    void drawKnob(const mivra::PBRLayers& layers, std::span<const mivra::box2i> dirtyRects) override;
    // Adds the condition "param equals value".
    virtual void addCondition(Parameter* param, int value);
    virtual void blockClicksUnlessEnabled() { blockClicks_.store(true, std::memory_order_relaxed); }

private:
    CondLogic condLogic_{this};
    std::atomic<bool> blockClicks_{false};
};

} // namespace velmor
