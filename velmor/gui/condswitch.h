#pragma once
// `UICondSwitch`: the on/off switch made dependent on two-slot equality conditions. While they
// fail it draws with `diffuseDisabledOff` / `diffuseDisabledOn` in place of its normal colours
// (animation, hover boost, depth and material unchanged), refuses clicks when asked to, and with
// `enableSectionOnUse` a click that toggles it also sets its conditions' parameters, each as an
// edit gesture of its own (the toggle's gesture stays open until the release).

#include "mivra/pbrwidgets/onoffswitch.h"
#include "mivra/wren/scriptexport.h"
#include "velmor/gui/twoslotconditions.h"

namespace velmor {

class UICondSwitch : public mivra::UIOnOffSwitch {
public:
    UICondSwitch(mivra::UIContext* context, Parameter* param);
    ~UICondSwitch() override;

    // Script-visible fields, in the order scripts list them.
    struct ScriptExports {
        using Class = UICondSwitch;
        using Base = mivra::UIOnOffSwitch;
        static constexpr std::string_view fullName = "velmor.gui.condswitch.UICondSwitch";
        static void declare(mivra::ScriptPropertyList<UICondSwitch>& list) {
            list.add<&UICondSwitch::enableSectionOnUse>("enableSectionOnUse");
            list.add<&UICondSwitch::diffuseDisabledOn>("diffuseDisabledOn");
            list.add<&UICondSwitch::diffuseDisabledOff>("diffuseDisabledOff");
        }
    };

    // Script-visible properties of its own, in declaration order.
    bool enableSectionOnUse = false;
    mivra::RGBA diffuseDisabledOn{128, 128, 128, 0};
    mivra::RGBA diffuseDisabledOff{128, 128, 128, 0};

    bool isEnabled() const { return conditions_.isEnabled(); }
    const TwoSlotConditions& conditions() const { return conditions_; }
    TwoSlotConditions& conditions() { return conditions_; }

    bool contains(int x, int y) override;
    mivra::Click onMouseClick(int x, int y, mivra::MouseButton button, bool isDoubleClick,
                              mivra::MouseState state) override;
    void onDrawPBR(mivra::ImageRef<mivra::RGBA> diffuseMap, mivra::ImageRef<mivra::L16> depthMap,
                   mivra::ImageRef<mivra::RGBA> materialMap, std::span<const mivra::box2i> dirtyRects) override;
    void onParameterChanged(Parameter* param) override;
    virtual void addCondition(Parameter* param, int value) { conditions_.add(param, value); }
    virtual void blockClicksUnlessEnabled() { conditions_.blockClicksUnlessEnabled(); }

private:
    TwoSlotConditions conditions_{this, this};
};

} // namespace velmor
