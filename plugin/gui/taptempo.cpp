/*
 * Runs the tap pad. A click switches the delay section on and calls click(), which stamps the tap
 * with now_ and sets Time inside one edit gesture; now_ is the animation time that onAnimate
 * stores each frame. onAnimate also advances timeSinceTap_, which decides whether the next tap
 * continues a series and sets the width of the bar that onDrawRaw draws inside the frame.
 */
#include "plugin/gui/taptempo.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mivra/gui/context.h"
#include "plugin/gui/sectionswitch.h"
#include "plugin/gui/strokes.h"

namespace plugin {

using namespace mivra;

void UITapTempo::ScriptExports::declare(ScriptPropertyList<UITapTempo>& list) {
    list.add<&UITapTempo::linesColor>("linesColor");
    list.add<&UITapTempo::linesColorDragged>("linesColorDragged");
    list.add<&UITapTempo::color>("color");
    list.add<&UITapTempo::colorDragged>("colorDragged");
    list.add<&UITapTempo::colorDisabled>("colorDisabled");
    list.add<&UITapTempo::colorHovered>("colorHovered");
    list.add<&UITapTempo::borderWidth>("borderWidth");
}

UITapTempo::UITapTempo(UIContext* context, FloatParameter* time, BoolParameter* delay)
    : BoundElement(context, drawsRaw | animated, {time, delay}), paramTime_(*time), paramDelay_(*delay) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    intervals_.fill(nan);
    // NaN until the first frame: comparing against NaN is false, so onAnimate's first frame never
    // counts as the clock going back.
    now_ = nan;
    lastTapTime_ = nan;
}

void UITapTempo::onMouseEnter() { setDirtyAll(); }
void UITapTempo::onMouseExit() { setDirtyAll(); }
void UITapTempo::onBeginDrag() { setDirtyAll(); }
void UITapTempo::onStopDrag() { setDirtyAll(); }

Click UITapTempo::onMouseClick(int, int, MouseButton, bool, MouseState) {
    switchSectionOn(paramDelay_);
    click();
    return Click::handledStartDrag;
}

void UITapTempo::click() {
    double ms;
    // The series is closed, so this tap starts a new one and sets the fixed first value.
    if (timeSinceTap_ >= kSeriesTimeout) {
        lastTapTime_ = now_;
        tapCount_ = 1;
        seriesStarted_ = true;
        timeSinceTap_ = 0;
        ms = kFirstTapMs;
    } else {
        tapCount_ += 1;
        timeSinceTap_ = 0;
        // Taps before any series has started only restart the wait.
        if (!seriesStarted_) return;
        const int n = tapCount_;
        // Interval n goes to slot n % 20, and the loop reads back from that slot, weighting the
        // newest 1, then 1/2. Example: intervals of 0.4 s then 0.6 s give (0.6 + 0.2) / 1.5 =
        // 0.533 s, so 533 ms.
        intervals_[size_t(n % kMaxIntervals)] = now_ - lastTapTime_;
        lastTapTime_ = now_;
        const int count = std::min(n - 1, kMaxIntervals);
        double sum = 0, weights = 0, weight = 1;
        for (int j = 0; j < count; ++j) {
            sum += weight * intervals_[size_t((n - j) % kMaxIntervals)];
            weights += weight;
            weight *= 0.5;
        }
        ms = 1000 * sum / weights;
    }
    paramTime_.beginParamEdit();
    paramTime_.assignFromGUI(ms);
    paramTime_.endParamEdit();
}

void UITapTempo::onAnimate(double dt, double time) {
    // A new window restarts the clock: intervals across it would be meaningless.
    const bool clockWentBack = time < now_;
    now_ = time;
    // An open series is closed at once, and its bar is redrawn full.
    if (clockWentBack && timeSinceTap_ < kSeriesTimeout) {
        timeSinceTap_ = kSeriesTimeout;
        setDirtyAll();
        return;
    }
    // The frame that passes the timeout is not redrawn: the last bar shown is the previous
    // frame's.
    timeSinceTap_ += dt;
    // Once the value is clamped, every later frame returns here, so an idle pad stops redrawing.
    if (timeSinceTap_ > kSeriesTimeout) {
        timeSinceTap_ = kSeriesTimeout;
        return;
    }
    setDirtyAll();
}

void UITapTempo::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    const bool delayOn = readLocked(paramDelay_);
    const box2i pos = position();
    const float w = float(pos.width()), h = float(pos.height());
    const float t = borderWidth * h;
    const UIContext* ctx = context();
    const bool dragged = ctx->dragged == this;
    const bool hovered = ctx->hovered == this;
    const RGBA frame = dragged ? linesColorDragged : linesColor;
    // Dragged wins over hovered, which wins over the delay section's on or off colour.
    const RGBA bar = dragged ? colorDragged : hovered ? colorHovered : delayOn ? color : colorDisabled;
    // Example: 0.755 s into a 1.51 s window on a pad 100 wide gives a bar 50 wide; an idle pad
    // shows a full-width bar.
    const float barWidth = float(timeSinceTap_ / kSeriesTimeout) * w;

    for (const box2i& r : dirtyRects) {
        canvas_.initialize(rawMap.crop(r));
        canvas_.translate(-float(r.minX), -float(r.minY));
        canvas_.fillStyle(frame);
        fillHorizontalLine(canvas_, 0, w, t / 2, t);
        fillHorizontalLine(canvas_, 0, w, h - t / 2, t);
        fillVerticalLine(canvas_, t / 2, 0, h, t);
        fillVerticalLine(canvas_, w - t / 2, 0, h, t);
        canvas_.fillStyle(bar);
        canvas_.beginPath();
        canvas_.rect(0, 0, barWidth, h);
        canvas_.fill();
    }
}

} // namespace plugin
