#pragma once
// `UIWindowResizer`: the corner handle that resizes the editor. A drag accumulates the pointer's
// movement from where it began and asks the editor for the allowed size nearest to start size
// plus movement, so a refused step loses nothing; a refused request shows a warning colour for
// a while. It draws three diagonal stripes on the raw layer, blended over what lies below.

#include "mivra/canvas/canvas.h"
#include "mivra/gui/element.h"
#include "mivra/math/vector.h"
#include "mivra/wren/scriptexport.h"

namespace mivra {

class UIWindowResizer : public UIElement {
public:
    explicit UIWindowResizer(UIContext* context);

    struct ScriptExports {
        using Class = UIWindowResizer;
        using Base = UIElement;
        static constexpr std::string_view fullName = "mivra.flatwidgets.windowresizer.UIWindowResizer";
        static void declare(ScriptPropertyList<UIWindowResizer>& list) {
            list.add<&UIWindowResizer::color>("color");
            list.add<&UIWindowResizer::colorHovered>("colorHovered");
            list.add<&UIWindowResizer::colorDragged>("colorDragged");
            list.add<&UIWindowResizer::colorCannotResize>("colorCannotResize");
            list.add<&UIWindowResizer::failureDisplayTime>("failureDisplayTime");
        }
    };

    // Script-visible properties, in this order.
    RGBA color{255, 255, 255, 96};
    RGBA colorHovered{255, 255, 255, 150};
    RGBA colorDragged{255, 255, 128, 200};
    RGBA colorCannotResize{255, 96, 96, 200};
    float failureDisplayTime = 1.2f;

    bool contains(int x, int y) override;
    Click onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) override;
    void onMouseDrag(int x, int y, int dx, int dy, MouseState state) override;
    void onAnimate(double dt, double time) override;
    void onBeginDrag() override { setDirtyWhole(UILayer::byFlags); }
    void onStopDrag() override { setDirtyWhole(UILayer::byFlags); }
    void onMouseEnter() override { setDirtyWhole(UILayer::byFlags); }
    void onMouseExit() override { setDirtyWhole(UILayer::byFlags); }
    void onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) override;

    // The stripe colour now: refused, else dragged, else hovered, else at rest.
    RGBA currentColor() const;
    float failureTimeLeft() const { return failureTimeLeft_; }

private:
    Canvas canvas_;
    vec2i dragStartSize_{0, 0};
    vec2i dragDisplacement_{0, 0};
    float failureTimeLeft_ = 0;
};

} // namespace mivra
