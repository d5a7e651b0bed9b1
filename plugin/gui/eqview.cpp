// The equaliser view's model and mouse handling: axes, handle positions, hit test, hover and the
// drag with its bound locks.

#include "plugin/gui/eqview.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plugin/gui/sectionswitch.h"

namespace plugin {

using namespace mivra;

namespace {

// An unbounded lock pair (lockAbove_ at +infinity, lockBelow_ at -infinity) lets every drag
// position through the test in onMouseDrag.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr double kMinHz = FeedbackData::kMinHz;
constexpr double kMaxHz = FeedbackData::kMaxHz;
// The gain axis: the range of the three gain parameters.
constexpr float kBottomDb = -24, kGainRangeDb = 36;
// Reach of the hit test in units of width / 256.
constexpr float kReachUnits = 40;
// Drag speed with Shift held.
constexpr float kFineFactor = 0.1f;

} // namespace

void UIEQView::ScriptExports::declare(ScriptPropertyList<UIEQView>& list) {
    list.add<&UIEQView::colorSpectrumPeaks>("colorSpectrumPeaks");
    list.add<&UIEQView::colorSpectrumRMS>("colorSpectrumRMS");
    list.add<&UIEQView::rmsDecayTime>("rmsDecayTime");
    list.add<&UIEQView::peakDecayTime>("peakDecayTime");
    list.add<&UIEQView::dataValidity>("dataValidity");
    list.add<&UIEQView::minimumAnimationDelta>("minimumAnimationDelta");
    list.add<&UIEQView::colorEQPoint>("colorEQPoint");
    list.add<&UIEQView::colorEQPointHovered>("colorEQPointHovered");
    list.add<&UIEQView::colorEQPointDragged>("colorEQPointDragged");
    list.add<&UIEQView::colorEQPointDisabled>("colorEQPointDisabled");
    list.add<&UIEQView::colorEQLine>("colorEQLine");
    list.add<&UIEQView::colorEQLineHovered>("colorEQLineHovered");
    list.add<&UIEQView::colorEQLineDragged>("colorEQLineDragged");
    list.add<&UIEQView::colorEQLineDisabled>("colorEQLineDisabled");
    list.add<&UIEQView::eqLineWidth>("eqLineWidth");
    list.add<&UIEQView::eqPointRadius>("eqPointRadius");
    list.add<&UIEQView::sensivity>("sensivity");
    list.add<&UIEQView::disabledAreaColor>("disabledAreaColor");
}

// Listens to "Spectrum", then the crossovers, then the gains.
UIEQView::UIEQView(UIContext* context, BoolParameter* spectrum, FloatParameter* low, FloatParameter* mid,
                   FloatParameter* high, FloatParameter* cross1, FloatParameter* cross2)
    : BoundElement(context, drawsRaw | animated, {spectrum, cross1, cross2, low, mid, high}),
      spectrumSwitch_(*spectrum), lockAbove_(kInfinity), lockBelow_(-kInfinity), paramLow_(*low), paramMid_(*mid),
      paramHigh_(*high), paramCross1_(*cross1), paramCross2_(*cross2), maxNote_(note(kMaxHz)), minNote_(note(kMinHz)) {
    // Until receiveSpectrum supplies data, the target holds the record's silence level and the
    // shown curves start at -150 dB.
    targetLevels_.fill(FeedbackData::kSilenceDb);
    peakLevels_.fill(-150);
    rmsLevels_.fill(-150);
}

// Frequencies below a millionth of a hertz, including zero and negatives, are taken as 1 Hz so
// that log2 stays finite. For example, 880 Hz gives 69 + 12 x 1 = 81, and 220 Hz gives 57.
float UIEQView::note(double hz) {
    const long double f = hz < 0.000001 ? 1.0L : (long double)hz;
    return float(69.0L + 12.0L * std::log2(f / 440.0L));
}

float UIEQView::xOfFrequency(double hz) const {
    // The note is clamped to the axis first, so anything at or below kMinHz lands at x = 0 and
    // anything at or above kMaxHz lands at x = width_.
    const float n = std::min(maxNote_, std::max(minNote_, note(hz)));
    return (n - minNote_) * width_ / (maxNote_ - minNote_);
}

// The gain maps linearly from -24 dB at y = height_ to +12 dB at y = 0. With a height of 90, 0 dB
// lands at 90 - 24 x 90 / 36 = 30.
float UIEQView::yOfGain(float db) const { return height_ - (db - kBottomDb) * height_ / kGainRangeDb; }

UIEQView::HandlePositions UIEQView::computePointPositions(const std::array<float, 2>& crossovers,
                                                          const std::array<float, 3>& gains) const {
    // The crossovers may be stored in either order. Sorting them gives the band edges, and each
    // gain handle sits at the geometric mean of its band's edges, the band's midpoint on the note
    // axis: 200 and 2000 Hz put the mid handle at about 632 Hz. The crossover handles use the
    // unsorted values, so handle 4 stays with the first crossover parameter wherever it is
    // dragged.
    const double lo = std::min(crossovers[0], crossovers[1]);
    const double hi = std::max(crossovers[0], crossovers[1]);
    const float middle = height_ / 2;
    return {{
        {xOfFrequency(std::sqrt(kMinHz * lo)), yOfGain(gains[0])},
        {xOfFrequency(std::sqrt(lo * hi)), yOfGain(gains[1])},
        {xOfFrequency(std::sqrt(hi * kMaxHz)), yOfGain(gains[2])},
        {xOfFrequency(crossovers[0]), middle},
        {xOfFrequency(crossovers[1]), middle},
    }};
}

FloatParameter& UIEQView::handleParam(int handle) const {
    // Every caller here passes 1 to 5, so the default branch serves only the second crossover.
    switch (handle) {
    case kLowGain:
        return paramLow_;
    case kMidGain:
        return paramMid_;
    case kHighGain:
        return paramHigh_;
    case kCross1:
        return paramCross1_;
    default:
        return paramCross2_;
    }
}

// Without the locks: the values are atomics, and a change requests its own redraw.
void UIEQView::readValues() {
    gains_ = {float(paramLow_.value()), float(paramMid_.value()), float(paramHigh_.value())};
    crossovers_ = {float(paramCross1_.value()), float(paramCross2_.value())};
}

// Positions come from gains_ and crossovers_, so readValues must run first; updateHoveredPoint
// does this, and onMouseClick relies on the read made by its own hover update. The reach is 40 x
// width / 256, which is 40 pixels in a 256-wide view.
int UIEQView::findHandle(float x, float y) const {
    const HandlePositions handles = computePointPositions(crossovers_, gains_);
    float best = kReachUnits * unit_;
    int candidate = kNoHandle;
    for (int k = 1; k <= kNumHandles; ++k) {
        const float dx = x - handles[size_t(k - 1)].x, dy = y - handles[size_t(k - 1)].y;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d < best) {
            candidate = k;
            best = d;
        }
    }
    return candidate;
}

bool UIEQView::updateHoveredPoint() {
    // Values are read again on each mouse event because the parameters can change from elsewhere
    // and move the handles.
    readValues();
    int candidate = findHandle(float(mouseX_), float(mouseY_));
    // With Spectrum off nothing is hovered, which also ends any hover in progress.
    if (!readLocked(spectrumSwitch_)) candidate = kNoHandle;
    if (candidate == hoveredPoint_) return false;
    // The old parameter's hover ends before the new one begins, so each beginParamHover is matched
    // by one endParamHover.
    if (hoveredPoint_ != kNoHandle) handleParam(hoveredPoint_).endParamHover();
    hoveredPoint_ = candidate;
    if (hoveredPoint_ != kNoHandle) handleParam(hoveredPoint_).beginParamHover();
    return true;
}

void UIEQView::reflow() {
    const box2i pos = position();
    width_ = float(pos.width());
    height_ = float(pos.height());
    unit_ = width_ / 256;
    // Bins are spaced linearly in frequency from 20 Hz to 20 kHz.
    binX_[0] = 0;
    // Bin i sits at kMinHz + i x (kMaxHz - kMinHz) / (kNumBins - 1), so the last bin lands on
    // kMaxHz. On the note axis the bins crowd toward the right edge.
    for (int i = 1; i < kNumBins; ++i) binX_[size_t(i)] = xOfFrequency(kMinHz + i * (kMaxHz - kMinHz) / (kNumBins - 1));
}

void UIEQView::onMouseEnter() { setDirtyAll(); }

// Leaving also redraws, so that the veil shown over a disabled view goes with the mouse.
void UIEQView::onMouseExit() {
    mouseX_ = kMouseAway;
    mouseY_ = kMouseAway;
    // The return value is not needed, because the view is dirtied below either way.
    updateHoveredPoint();
    setDirtyAll();
}

void UIEQView::onMouseMove(int x, int y, int, int, MouseState) {
    mouseX_ = x;
    mouseY_ = y;
    if (updateHoveredPoint()) setDirtyAll();
}

Click UIEQView::onMouseClick(int x, int y, MouseButton, bool isDoubleClick, MouseState state) {
    mouseX_ = x;
    mouseY_ = y;
    if (updateHoveredPoint()) setDirtyAll();
    // While Spectrum is off, a click only turns the section on; a handle can be grabbed only by a
    // later click.
    if (!readLocked(spectrumSwitch_)) {
        switchSectionOn(spectrumSwitch_);
        return Click::handledTakeFocus;
    }
    if (draggedPoint_ != kNoHandle) return Click::unhandled;
    const int handle = findHandle(float(x), float(y));
    if (handle == kNoHandle) return Click::unhandled;
    draggedPoint_ = handle;
    FloatParameter& param = handleParam(handle);
    param.beginParamEdit();
    // Alt-click or double-click resets the value to its default inside the edit just begun, and
    // onStopDrag later closes that edit.
    if (state.altPressed || isDoubleClick) param.setFromGUINormalized(param.getNormalizedDefault());
    return Click::handledStartDrag;
}

// Remembers whose edit was begun, so that onStopDrag ends that edit even though it clears
// draggedPoint_.
void UIEQView::onBeginDrag() { dragStartPoint_ = draggedPoint_; }

void UIEQView::onStopDrag() {
    if (dragStartPoint_ != kNoHandle) handleParam(dragStartPoint_).endParamEdit();
    draggedPoint_ = kNoHandle;
    dragStartPoint_ = kNoHandle;
    lockAbove_ = kInfinity;
    lockBelow_ = -kInfinity;
}

void UIEQView::onMouseDrag(int x, int y, int dx, int dy, MouseState state) {
    mouseX_ = x;
    mouseY_ = y;
    updateHoveredPoint();
    if (draggedPoint_ == kNoHandle) return;

    // Up raises a gain, right raises a crossover: c grows as the value falls.
    const bool gain = draggedPoint_ <= kHighGain;
    const box2i pos = position();
    // c is the mouse position along the handle's axis and m is its movement. Both are signed so
    // that they grow as the value falls.
    const float c = gain ? float(y) : -float(x);
    const float m = gain ? float(dy) : -float(dx);
    const float extent = float(gain ? pos.height() : pos.width());
    // A view of zero height or width would divide by zero below.
    if (!(extent > 0)) return;

    FloatParameter& param = handleParam(draggedPoint_);
    const double v = param.getNormalized();
    double n;
    if (state.altPressed) {
        n = param.getNormalizedDefault();
    } else {
        // The step stays single; only the subtraction is double.
        const float factor = state.shiftPressed ? kFineFactor : 1.0f;
        // For example, a height of 200, dy = 10 and a sensitivity of 1 give a step of 0.05, or
        // 0.005 with Shift held.
        n = v - double(m / extent * factor * sensivity);
    }

    // A worked lock: a gain at 0.02 in a 100-pixel view, dragged down 5 pixels to y = 60, gives n
    // = -0.03. That sets lockAbove_ = 60 and stores 0. Moves below y = 60 are then ignored, so the
    // handle waits at the bottom. Once the mouse is back above 60, an upward move yields n > 0 and
    // releases the lock. An Alt-drag passes through the same test.
    if (c > lockAbove_ || c < lockBelow_) return;
    if (v > 0 && n <= 0) lockAbove_ = c;
    if (v < 1 && n >= 1) lockBelow_ = c;
    n = std::clamp(n, 0.0, 1.0);
    // Any value left inside the range clears the lock on that side.
    if (n > 0) lockAbove_ = kInfinity;
    if (n < 1) lockBelow_ = -kInfinity;
    // An unchanged value is not written again, but the view is redrawn either way.
    if (n != v) param.setFromGUINormalized(n);
    setDirtyAll();
}

} // namespace plugin
