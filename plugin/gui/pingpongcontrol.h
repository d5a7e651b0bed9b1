#pragma once
// `UIPingPongPictoControl`, the on/off control of the delay's ping-pong mode: a pictogram of two
// crossing arrows on the raw layer. A click toggles "Ping-Pong" (Alt: its default, off) as one
// edit gesture, after switching "Delay" on when it was off. The "on" colour shows only while
// both are on.

#include "mivra/canvas/canvas.h"
#include "mivra/client/params.h"
#include "mivra/wren/scriptexport.h"
#include "plugin/gui/boundelement.h"

namespace plugin {

class UIPingPongPictoControl : public BoundElement {
public:
    struct ScriptExports {
        using Class = UIPingPongPictoControl;
        using Base = mivra::UIElement;
        static constexpr std::string_view fullName = "pingpongcontrol.UIPingPongPictoControl";
        static void declare(mivra::ScriptPropertyList<UIPingPongPictoControl>& list);
    };

    // The pictogram's design box; it is stretched to the control's box.
    static constexpr float kDesignWidth = 960, kDesignHeight = 600;

    UIPingPongPictoControl(mivra::UIContext* context, mivra::BoolParameter* pingPong, mivra::BoolParameter* delay);

    void onMouseEnter() override;
    void onMouseExit() override;
    mivra::Click onMouseClick(int x, int y, mivra::MouseButton button, bool isDoubleClick,
                              mivra::MouseState state) override;
    void onBeginDrag() override {}
    void onStopDrag() override;
    void onDrawRaw(mivra::ImageRef<mivra::RGBA> rawMap, std::span<const mivra::box2i> dirtyRects) override;

    // Styling, set by the layout script.
    mivra::RGBA colorOn{90, 90, 90, 200};
    mivra::RGBA colorOff{65, 65, 65, 200};
    mivra::RGBA colorDragged{255, 255, 0, 255};
    mivra::RGBA colorHovered{255, 255, 255, 255};
    float animationDuration = 0.8f; // visible to scripts, read by nothing

private:
    mivra::Canvas canvas_;
    mivra::BoolParameter& paramPingPong_;
    mivra::BoolParameter& paramDelay_;
};

} // namespace plugin
