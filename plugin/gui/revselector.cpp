/*
 * Holds two elements. The engine selector paints one or two bars into the diffuse layer from the
 * engine value and hover state, and a click writes a new engine value. The mouth takes feedback
 * through receiveFeedback, evaluates it in onAnimate at a fixed period, and onDrawRaw paints a
 * triangle from the last evaluated state. Any change of the robot parameter repaints the mouth.
 */
#include "plugin/gui/revselector.h"

#include <algorithm>

#include "mivra/graphics/draw.h"
#include "mivra/gui/context.h"
#include "plugin/gui/sectionswitch.h"

namespace plugin {

using namespace mivra;

void UIRevSelector::ScriptExports::declare(ScriptPropertyList<UIRevSelector>& list) {
    list.add<&UIRevSelector::diffuse>("diffuse");
    list.add<&UIRevSelector::diffuseHovered>("diffuseHovered");
}

UIRevSelector::UIRevSelector(UIContext* context, IntegerParameter* engine, BoolParameter* enabled)
    : BoundElement(context, drawsPBR, {engine, enabled}), paramEngine_(*engine), paramEnabled_(*enabled) {}

void UIRevSelector::onMouseEnter() {
    paramEngine_.beginParamHover();
    setDirtyAll();
}

void UIRevSelector::onMouseExit() {
    paramEngine_.endParamHover();
    setDirtyAll();
}

void UIRevSelector::onStopDrag() { setDirtyAll(); }

Click UIRevSelector::onMouseClick(int, int, MouseButton, bool, MouseState state) {
    switchSectionOn(paramEnabled_);
    paramEngine_.beginParamEdit();
    // Alt gives the default; otherwise any non-zero engine becomes 0 and 0 becomes 1. So engine 2
    // goes to 0, and the next click sets 1.
    const int value = state.altPressed ? paramEngine_.defaultValue() : readLocked(paramEngine_) != 0 ? 0 : 1;
    paramEngine_.assignFromGUI(value);
    paramEngine_.endParamEdit();
    return Click::handledStartDrag;
}

void UIRevSelector::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16>, ImageRef<RGBA>,
                              std::span<const box2i> dirtyRects) {
    const int engine = readLocked(paramEngine_);
    const UIContext* ctx = context();
    // Hover lights the bars only while no drag by this element is under way.
    const RGBA colour = ctx->hovered == this && ctx->dragged != this ? diffuseHovered : diffuse;
    const box2i pos = position();
    const float w = float(pos.width()), h = float(pos.height());
    const float cx = w / 2, cy = h / 2;
    // Bars as fractions of the width on either side of the centre.
    struct Bar {
        float from, to;
    };
    // For a width of 100, engine 0 draws one bar from 43.5 to 56.5. Any other value draws bars
    // from 27 to 40 and from 60 to 73. Each bar is half the height and vertically centred.
    static constexpr Bar kOne[] = {{-0.065f, 0.065f}};
    static constexpr Bar kTwo[] = {{-0.23f, -0.1f}, {0.1f, 0.23f}};
    const std::span<const Bar> bars = engine == 0 ? std::span<const Bar>(kOne) : std::span<const Bar>(kTwo);

    for (const box2i& r : dirtyRects) {
        const ImageRef<RGBA> part = diffuseMap.crop(r);
        // Bar corners are shifted by the crop's origin, because the crop starts at the rectangle's
        // minimum corner.
        for (const Bar& bar : bars)
            aaFillRect(part, cx + bar.from * w - float(r.minX), cy - h / 4 - float(r.minY),
                       cx + bar.to * w - float(r.minX), cy + h / 4 - float(r.minY), colour);
    }
}

// The destructor removes the listener that is added here.
UIBirdMouth::UIBirdMouth(UIContext* context, BoolParameter* robot)
    : UIElement(context, drawsRaw | animated), paramRobot_(*robot) {
    paramRobot_.addListener(this);
}

UIBirdMouth::~UIBirdMouth() { paramRobot_.removeListener(this); }

void UIBirdMouth::onParameterChanged(Parameter*) { setDirtyWhole(UILayer::byFlags); }

// Resets the clock that closes the mouth after kRecordTimeout seconds without a record.
void UIBirdMouth::receiveFeedback(float level, bool flag) {
    level_ = level;
    flag_ = flag;
    timeSinceRecord_ = 0;
}

void UIBirdMouth::onAnimate(double dt, double) {
    updateTimer_ += dt;
    timeSinceRecord_ += dt;
    // The timer is set back to zero rather than reduced by the period, so leftover time is
    // dropped.
    if (updateTimer_ < kEvaluationPeriod) return;
    updateTimer_ = 0;
    // The mouth opens only with the flag, a level above 0.2 and a recent record. The amount maps
    // levels 0.2 to 1 onto 0 to 1, so a level of 0.6 gives 0.5.
    const bool open = flag_ && level_ > 0.2f && timeSinceRecord_ < kRecordTimeout;
    float amount = open ? float((double(level_) - 0.2) / 0.8) : 0.0f;

    openHistory_ = open;
    amountHistory_ = amount;
    historyIndex_ = 0;
    const bool shownNext = openHistory_;
    amount = std::max(0.0f, amountHistory_);

    // The mouth is repainted only when the open state or the amount changes.
    if (shownNext == shownOpen_ && amount == shownAmount_) return;
    shownOpen_ = shownNext;
    shownAmount_ = amount;
    setDirtyWhole(UILayer::byFlags);
}

void UIBirdMouth::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    // A closed mouth, or one opened by less than 0.001, paints nothing.
    if (!shownOpen_ || shownAmount_ < 0.001f) return;
    const box2i pos = position();
    const double a = shownAmount_;
    // With default fields and an amount of 0.5, s is 0.025, the tip sits at (0.105, 0.225), upperY
    // is 0.075 and lowerY is 0.475.
    const double s = double(offsetY_) + 0.5 * a * double(shiftFactor_);
    const float tipX = float(0.1 + double(tipOpenX_) * a), tipY = float(0.05 + double(tipOpenY_) * a + s);
    const float upperY = float(0.05 + s), lowerY = float(0.45 + s);
    for (const box2i& r : dirtyRects) {
        canvas_.initialize(rawMap.crop(r));
        canvas_.translate(-float(r.minX), -float(r.minY));
        // Shape coordinates are fractions of the element's width and height.
        canvas_.scale(float(pos.width()), float(pos.height()));
        canvas_.fillStyle(color_);
        canvas_.beginPath();
        canvas_.moveTo(tipX, tipY);
        canvas_.lineTo(0.9f, upperY);
        canvas_.lineTo(0.8f, lowerY);
        canvas_.fill();
    }
}

} // namespace plugin
