#pragma once
// `UIXYController`: a pad that edits two float parameters at once. The point's x is the
// horizontal parameter's normalised value, its height (upwards) the vertical one's. It draws on
// the raw layer only: a soft glow and an anti-aliased disc for the point, a fainter preview point
// under the hovering mouse, a guide line while a single-axis drag runs, and a faint white veil
// whose strength tells whether the pad is enabled.
//
// A click puts the point under the pointer and opens one edit gesture on each parameter, which
// the drag's end closes (horizontal first both times); a drag follows the pointer, or moves the
// values relatively with Shift. With "singleAxisDrag" a right-button drag changes only the
// vertical value and a Ctrl + right-button drag only the horizontal one. The vertical value is
// always set before the horizontal one. An enabler (the section's on switch, may be null) is
// switched on in a gesture of its own by the first click.
//
// A pad too small for its margin (no usable width or height) draws no point and takes no value
// from the pointer. Blend weights are clamped to 0..255, so a "pointAlpha" above 1 is opaque.
//
// Input runs on the window's thread, drawing on a pool worker: the state both touch is atomic.
// Parameter listeners (any thread) only mark the pad dirty.

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

#include "mivra/client/params.h"
#include "mivra/graphics/pixels.h"
#include "mivra/gui/context.h"
#include "mivra/gui/element.h"
#include "mivra/math/vector.h"
#include "mivra/pbrwidgets/parambinding.h"
#include "mivra/wren/scriptexport.h"

namespace velmor {

class UIXYController : public mivra::UIElement, public mivra::ParameterListenerBase {
public:
    // `enabler` may be null (the pad then counts as enabled).
    UIXYController(mivra::UIContext* context, mivra::FloatParameter* paramX, mivra::FloatParameter* paramY,
                   mivra::BoolParameter* enabler);
    ~UIXYController() override;

    // Script-visible fields, in the order scripts list them.
    struct ScriptExports {
        using Class = UIXYController;
        using Base = mivra::UIElement;
        static constexpr std::string_view fullName = "velmor.gui.xycontroller.UIXYController";
        static void declare(mivra::ScriptPropertyList<UIXYController>& list) {
            list.add<&UIXYController::marginPx>("marginPx");
            list.add<&UIXYController::pointColor>("pointColor");
            list.add<&UIXYController::pointRadiusPx>("pointRadiusPx");
            list.add<&UIXYController::pointAlpha>("pointAlpha");
            list.add<&UIXYController::showHighlight>("showHighlight");
            list.add<&UIXYController::singleAxisDrag>("singleAxisDrag");
            list.add<&UIXYController::singleAxisLineColor>("singleAxisLineColor");
            list.add<&UIXYController::singleAxisLineAlpha>("singleAxisLineAlpha");
            list.add<&UIXYController::singleAxisLineWidth>("singleAxisLineWidth");
            list.add<&UIXYController::singleAxisLineMargin>("singleAxisLineMargin");
        }
    };

    // Script-visible properties, in declaration order.
    float marginPx = 4; // the point's centre keeps this far from the edges
    mivra::RGBA pointColor{220, 220, 255, 0};
    float pointRadiusPx = 3; // the glow reaches 5 times as far
    float pointAlpha = 0.75f; // the glow is 0.2 times as strong, the preview half of both
    bool showHighlight = true; // the glows
    bool singleAxisDrag = false;
    mivra::RGBA singleAxisLineColor{220, 220, 255, 0};
    float singleAxisLineAlpha = 1;
    float singleAxisLineWidth = 0.01f; // fractions of the pad's height
    float singleAxisLineMargin = 0.1f;

    // Positions and values of the pad's current rectangle and margin.
    struct Geometry {
        float margin;
        float usableWidth, usableHeight; // Wu and Hu
        bool usable() const { return usableWidth > 0 && usableHeight > 0; }
        // The values under the pointer, each clamped to [0, 1] (horizontal, vertical).
        mivra::vec2f valuesAt(float x, float y) const;
        // The point of the values, clamped to the usable area.
        mivra::vec2f pointOf(double vx, double vy) const;
    };
    Geometry geometry() const;

    mivra::FloatParameter* paramX() const { return paramX_; }
    mivra::FloatParameter* paramY() const { return paramY_; }
    bool xFrozen() const { return xFrozen_.load(std::memory_order_relaxed); }
    bool yFrozen() const { return yFrozen_.load(std::memory_order_relaxed); }
    mivra::vec2i mousePosition() const;
    bool isEnabled() const { return !enabler_ || enabler_->value(); }

    // Both ends included; the float argument does not change the result.
    virtual bool containsPoint(int x, int y, float unused);

    void onMouseEnter() override;
    void onMouseExit() override;
    mivra::Click onMouseClick(int x, int y, mivra::MouseButton button, bool isDoubleClick,
                              mivra::MouseState state) override;
    void onMouseMove(int x, int y, int dx, int dy, mivra::MouseState state) override;
    void onStopDrag() override;
    void onMouseDrag(int x, int y, int dx, int dy, mivra::MouseState state) override;
    void onDrawRaw(mivra::ImageRef<mivra::RGBA> rawMap, std::span<const mivra::box2i> dirtyRects) override;

    void onParameterChanged(mivra::Parameter*) override;

private:
    void storeMouse(int x, int y);
    // Sets the targets that are not frozen: the vertical first, then the horizontal.
    void setValues(double vx, double vy);

    mivra::FloatParameter* paramX_;  // not owned
    mivra::FloatParameter* paramY_;  // not owned
    mivra::BoolParameter* enabler_;  // not owned, may be null
    std::atomic<int32_t> mouseX_{0}, mouseY_{0};
    std::atomic<bool> xFrozen_{false}, yFrozen_{false};
};

} // namespace velmor
