#pragma once
// `UIOnOffSwitch`: the toggle of the lit editor, bound to a bool parameter (or an integer one,
// 0 being off). A rectangular face inset by a border moves smoothly between an off and an on
// look: base colour, emission and a depth slope that turns over.
//
// A click toggles the parameter (Alt-click restores the default) and opens an edit gesture that
// stays open until the button is released: the click starts a drag, and the drag's end closes
// the gesture. Until then the switch is disarmed, so a second click before the release is not
// taken and each toggle is exactly one begin/end pair. The look follows the parameter through
// the animation, so a change from the host animates like a click.

#include <cstdint>
#include <span>

#include "mivra/client/params.h"
#include "mivra/graphics/pixels.h"
#include "mivra/gui/context.h"
#include "mivra/gui/element.h"
#include "mivra/pbrwidgets/parambinding.h"
#include "mivra/pbrwidgets/pbrlayers.h"
#include "mivra/wren/scriptexport.h"

namespace mivra {

class UIOnOffSwitch : public UIElement, public ParameterListenerBase {
public:
    // Takes a BoolParameter or an IntegerParameter (any other kind stops).
    UIOnOffSwitch(UIContext* context, Parameter* param);
    ~UIOnOffSwitch() override;

    // Script-visible fields, in the order scripts list them.
    struct ScriptExports {
        using Class = UIOnOffSwitch;
        using Base = UIElement;
        static constexpr std::string_view fullName = "mivra.pbrwidgets.onoffswitch.UIOnOffSwitch";
        static void declare(ScriptPropertyList<UIOnOffSwitch>& list) {
            list.add<&UIOnOffSwitch::diffuseOff>("diffuseOff");
            list.add<&UIOnOffSwitch::diffuseOn>("diffuseOn");
            list.add<&UIOnOffSwitch::material>("material");
            list.add<&UIOnOffSwitch::animationTimeConstant>("animationTimeConstant");
            list.add<&UIOnOffSwitch::depthLow>("depthLow");
            list.add<&UIOnOffSwitch::depthHigh>("depthHigh");
            list.add<&UIOnOffSwitch::holeDepth>("holeDepth");
            list.add<&UIOnOffSwitch::orientation>("orientation");
            list.add<&UIOnOffSwitch::drawDepth>("drawDepth");
            list.add<&UIOnOffSwitch::drawDiffuse>("drawDiffuse");
            list.add<&UIOnOffSwitch::drawMaterial>("drawMaterial");
            list.add<&UIOnOffSwitch::drawHole>("drawHole");
            list.add<&UIOnOffSwitch::drawEmissive>("drawEmissive");
            list.add<&UIOnOffSwitch::borderHorz>("borderHorz");
            list.add<&UIOnOffSwitch::borderVert>("borderVert");
        }
    };

    // Script-visible properties, in declaration order.
    RGBA diffuseOff{230, 80, 43, 0}; // base colour, and the emission in alpha
    RGBA diffuseOn{230, 80, 43, 200};
    RGBA material{192, 10, 128, 255};
    float animationTimeConstant = 10; // 1/s
    uint16_t depthLow = 0;
    uint16_t depthHigh = 30000;
    uint16_t holeDepth = 0;
    int32_t orientation = 0; // 0: the slope runs down; otherwise left to right
    bool drawDepth = true;
    bool drawDiffuse = true;
    bool drawMaterial = true;
    bool drawHole = true;
    bool drawEmissive = true; // with drawDiffuse off, still write the face's emission
    float borderHorz = 0.1f;  // fractions of the width and height
    float borderVert = 0.1f;

    Parameter* param() const { return param_; }
    // Whether the parameter is on (read without its lock).
    bool isOn() const;
    float onAnimation() const { return onAnimation_; }

    void onParameterChanged(Parameter*) override;
    void onMouseEnter() override;
    void onMouseExit() override;
    Click onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) override;
    void onStopDrag() override;
    void onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                   std::span<const box2i> dirtyRects) override;
    void onAnimate(double dt, double time) override;

protected:
    // For a subclass whose change handling uses its own members: it registers itself with the
    // parameter once it is whole, since a host thread may call in at once.
    struct DeferListening {};
    UIOnOffSwitch(UIContext* context, Parameter* param, DeferListening);

    // The drawing with the given off and on colours in place of the properties.
    void drawWith(RGBA off, RGBA on, const PBRLayers& layers, std::span<const box2i> dirtyRects);

private:
    Parameter* param_; // not owned
    bool clickArmed_ = true;
    float onAnimation_ = 0;
};

} // namespace mivra
