#pragma once
// `UIRawSlider`: a flat linear slider bound to one float parameter, drawn with vector shapes on
// the raw layer over the lit picture: a track, a trail from a base value to the value, a round or
// rectangular handle (with an optional mark), and, while the mouse hovers away from the handle, a
// "potential" handle where a click would put the value.
//
// A click far from the handle makes the value jump under the pointer; a click near it grabs the
// handle where it is. Dragging then moves the value relatively (a tenth as fast with Ctrl or
// Shift, to the default with Alt). A drag that pushes the value to an end remembers the pointer
// coordinate where it happened (a cross point): moving further beyond does nothing, and the value
// follows again once the pointer comes back across it. A cross point outlives its drag while the
// value stays at its end; a drag that starts with the value elsewhere (after a jump, a reset or a
// host change) drops it, as it would otherwise hold a mid-range value against every move.
//
// An optional enabler (the section's on switch) greys the slider while off; a click switches it
// on in a gesture of its own before the click's own gesture begins.
//
// Input and animation run on the window's thread, drawing on a pool worker; the fields both touch
// are atomics. Parameter listeners (any thread) only mark the slider dirty.

#include <atomic>
#include <cstdint>
#include <span>

#include "mivra/canvas/canvas.h"
#include "mivra/client/params.h"
#include "mivra/graphics/pixels.h"
#include "mivra/gui/context.h"
#include "mivra/gui/element.h"
#include "mivra/math/vector.h"
#include "mivra/pbrwidgets/draglocks.h"
#include "mivra/pbrwidgets/parambinding.h"
#include "mivra/wren/scriptexport.h"

namespace velmor {

class UIRawSlider : public mivra::UIElement, public mivra::ParameterListenerBase {
public:
    enum HandleType : int32_t { circular = 0, rectangular = 1 }; // other values: no handle

    // `param` must be a float parameter (another kind stops); `enabler` may be null.
    UIRawSlider(mivra::UIContext* context, mivra::Parameter* param, mivra::BoolParameter* enabler);
    ~UIRawSlider() override;

    // Script-visible fields, in the order scripts list them.
    struct ScriptExports {
        using Class = UIRawSlider;
        using Base = mivra::UIElement;
        static constexpr std::string_view fullName = "velmor.gui.rawslider.UIRawSlider";
        static void declare(mivra::ScriptPropertyList<UIRawSlider>& list) {
            list.add<&UIRawSlider::type>("type");
            list.add<&UIRawSlider::vertical>("vertical");
            list.add<&UIRawSlider::colorOff>("colorOff");
            list.add<&UIRawSlider::colorTrail>("colorTrail");
            list.add<&UIRawSlider::colorDragged>("colorDragged");
            list.add<&UIRawSlider::colorHovered>("colorHovered");
            list.add<&UIRawSlider::colorDisabled>("colorDisabled");
            list.add<&UIRawSlider::colorPotentialHandle>("colorPotentialHandle");
            list.add<&UIRawSlider::trailBase>("trailBase");
            list.add<&UIRawSlider::sensivity>("sensivity");
            list.add<&UIRawSlider::trailWidth>("trailWidth");
            list.add<&UIRawSlider::handleRadius>("handleRadius");
            list.add<&UIRawSlider::handleRectRatio>("handleRectRatio");
            list.add<&UIRawSlider::handleMarkWidth>("handleMarkWidth");
            list.add<&UIRawSlider::colorHandleMark>("colorHandleMark");
            list.add<&UIRawSlider::colorHandleMarkDragged>("colorHandleMarkDragged");
            list.add<&UIRawSlider::marginPotentialHandle>("marginPotentialHandle");
            list.add<&UIRawSlider::handleRadiusHighlighted>("handleRadiusHighlighted");
            list.add<&UIRawSlider::animationSpeed>("animationSpeed");
        }
    };

    // Script-visible properties, in declaration order. Lengths are fractions of the thickness
    // (the width of a vertical slider, the height of a horizontal one).
    int32_t type = circular;
    bool vertical = true; // value 0 at the bottom; else 0 at the left
    mivra::RGBA colorOff{90, 90, 90, 255}; // the whole track
    mivra::RGBA colorTrail{90, 90, 120, 255};
    mivra::RGBA colorDragged{255, 255, 0, 255};
    mivra::RGBA colorHovered{255, 255, 255, 255};
    mivra::RGBA colorDisabled{65, 65, 65, 255};
    mivra::RGBA colorPotentialHandle{65, 65, 65, 255};
    float trailBase = 0;      // value where the trail starts
    float sensivity = 1;      // value change for a drag as long as the slider
    float trailWidth = 0.1f;  // thickness of track and trail
    float handleRadius = 0.3f;
    float handleRectRatio = 1.7f; // rectangular handle: half-length / radius
    float handleMarkWidth = 0;    // mark height / handle height
    mivra::RGBA colorHandleMark{255, 255, 255, 255};
    mivra::RGBA colorHandleMarkDragged{255, 255, 255, 255};
    float marginPotentialHandle = 0.6f; // clicks this close to the handle grab it
    float handleRadiusHighlighted = 0.3f;
    float animationSpeed = 8; // 1/s

    // The geometry of the slider's current rectangle and properties, in slider coordinates.
    struct Geometry {
        float thickness;   // T
        float endMargin;   // m
        mivra::vec2f start, end; // points of the values 0 and 1
        mivra::vec2f halfTrail;  // half-thickness vector of track and trail
        bool vertical;
        float width, height;
        // The point of normalised value v (in double, then single precision).
        mivra::vec2f pointOf(double v) const;
        // The value under the pointer, clamped to [0, 1] (0 when the slider has no length).
        float valueAt(float x, float y) const;
    };
    Geometry geometry() const;

    mivra::FloatParameter* param() const { return param_; }
    mivra::BoolParameter* enabler() const { return enabler_; }
    float highlight() const { return highlight_.load(std::memory_order_relaxed); }
    float lowCrossPoint() const { return locks_.zeroLock; }
    float highCrossPoint() const { return locks_.oneLock; }
    // The last pointer position, (1000, 1000) while the mouse is away.
    mivra::vec2i mousePosition() const;
    // The colour of trail and handle now: disabled, else dragged, else hovered, else at rest.
    mivra::RGBA stateColor() const;

    // Draws one handle centred at (x, y) of radius r; `ratio` stretches a rectangular handle
    // along the track; the mark is left out when `noMark`.
    void drawHandle(mivra::Canvas& canvas, float x, float y, float radius, float ratio, mivra::RGBA colour,
                    bool noMark);
    // Switches the enabler on, in a gesture of its own, when it is present and off.
    void enableSectionIfDisabled();

    void onMouseEnter() override;
    void onMouseExit() override;
    mivra::Click onMouseClick(int x, int y, mivra::MouseButton button, bool isDoubleClick,
                              mivra::MouseState state) override;
    void onMouseMove(int x, int y, int dx, int dy, mivra::MouseState state) override;
    void onBeginDrag() override;
    void onStopDrag() override;
    void onMouseDrag(int x, int y, int dx, int dy, mivra::MouseState state) override;
    void onDrawRaw(mivra::ImageRef<mivra::RGBA> rawMap, std::span<const mivra::box2i> dirtyRects) override;
    void onAnimate(double dt, double time) override;

    void onParameterChanged(mivra::Parameter*) override;
    void onBeginParameterEdit(mivra::Parameter*) override;
    void onEndParameterEdit(mivra::Parameter*) override;

private:
    static constexpr int kMouseAway = 1000;

    bool enablerOff() const { return enabler_ && !enabler_->value(); }
    void storeMouse(int x, int y);

    mivra::FloatParameter* param_;   // not owned
    mivra::BoolParameter* enabler_;  // not owned, may be null
    mivra::Canvas canvas_;
    // Drag coordinates at which a drag pushed the value to 0 and to 1 (window's thread only).
    mivra::DragEndLocks locks_;
    std::atomic<int32_t> mouseX_{kMouseAway}, mouseY_{kMouseAway};
    std::atomic<float> highlight_{0};
};

} // namespace velmor
