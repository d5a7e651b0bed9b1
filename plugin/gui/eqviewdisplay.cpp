// The equaliser view's spectrum and drawing: the received spectrum is smoothed into a peak curve
// (jumps up, falls with `peakDecayTime`) and an average curve (follows with `rmsDecayTime`); both
// fall toward a floor below the view when no spectrum is current, and the animation stops
// redrawing once every peak is below the bottom edge.

#include <algorithm>
#include <cmath>

#include "mivra/gui/context.h"
#include "plugin/gui/eqview.h"
#include "plugin/gui/sectionswitch.h"
#include "plugin/gui/strokes.h"

namespace plugin {

using namespace mivra;

namespace {

// The spectrum's level axis: -90 dB on the bottom edge, +20 dB on the top edge.
constexpr double kSpectrumBottomDb = -90, kSpectrumRangeDb = 110;
// Where the curves settle without current data, below the bottom edge.
constexpr double kFloorDb = -110;
// Received levels are held within this many dB of 0 (a broken record must not stick).
constexpr float kLevelLimitDb = 140;
// Below this the lowest bins lie far apart on the note axis and are all drawn; above it every
// other bin is.
constexpr int kDenseBins = 22;

// The share of the old value left after `elapsed` seconds of a time constant `tau`. A constant
// that is not positive (a script's slip) follows at once instead of growing without bound.
double keptShare(double elapsed, float tau) { return tau > 0 ? std::exp(-elapsed / double(tau)) : 0.0; }

} // namespace

void UIEQView::receiveSpectrum(std::span<const float, kNumBins> levelsDb) {
    for (size_t i = 0; i < levelsDb.size(); ++i) {
        const float level = levelsDb[i];
        // A not-a-number or infinite level would stay in the smoothed curves for good.
        targetLevels_[i] =
            std::isnan(level) ? FeedbackData::kSilenceDb : std::clamp(level, -kLevelLimitDb, kLevelLimitDb);
    }
    timeSinceData_.exchange(0);
}

void UIEQView::onAnimate(double dt, double) {
    float since = timeSinceData_.load();
    while (!timeSinceData_.compare_exchange_weak(since, since + float(dt))) {}
    since = timeSinceData_.load();
    animationTime_ += dt;
    if (!(animationTime_ > double(minimumAnimationDelta))) return;
    if (rateLimiteAnimation(animationTime_, since < dataValidity)) setDirtyAll();
    animationTime_ = 0;
}

bool UIEQView::rateLimiteAnimation(double elapsed, bool dataValid) {
    const double e = std::max(0.0001, elapsed);
    const double aR = keptShare(e, rmsDecayTime);
    const double aP = keptShare(e, peakDecayTime);
    bool silentNow = true;
    for (size_t i = 0; i < size_t(kNumBins); ++i) {
        const double target = dataValid ? double(targetLevels_[i]) : kFloorDb;
        rmsLevels_[i] = float(double(rmsLevels_[i]) * aR + (1 - aR) * target);
        const double fallen = double(peakLevels_[i]) * aP + (1 - aP) * target;
        peakLevels_[i] = float(dataValid ? std::max(target, fallen) : fallen);
        silentNow = silentNow && peakLevels_[i] <= kSpectrumBottomDb;
    }
    // One more redraw when the last peak goes under, then none while silent.
    const bool redraw = !silentNow || !allSilent_;
    allSilent_ = silentNow;
    return redraw;
}

void UIEQView::fillSpectrum(const std::array<float, kNumBins>& levels, float w, float h) {
    auto point = [&](size_t i) {
        canvas_.lineTo(binX_[i], float(h - (double(levels[i]) - kSpectrumBottomDb) * h / kSpectrumRangeDb));
    };
    canvas_.beginPath();
    canvas_.moveTo(0, h);
    for (size_t i = 0; i < size_t(kDenseBins); ++i) point(i);
    for (size_t i = kDenseBins + 1; i < size_t(kNumBins); i += 2) point(i);
    canvas_.lineTo(w, h);
    canvas_.fill();
}

void UIEQView::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    const bool on = readLocked(spectrumSwitch_);
    const bool veil = !on && context()->hovered == this;
    const std::array<float, 3> gains{float(paramLow_.value()), float(paramMid_.value()), float(paramHigh_.value())};
    const std::array<float, 2> crossovers{float(paramCross1_.value()), float(paramCross2_.value())};
    const HandlePositions h = computePointPositions(crossovers, gains);
    const box2i pos = position();
    const float w = float(pos.width()), ht = float(pos.height());
    const float lw = eqLineWidth * height_;
    const float r = eqPointRadius * height_;
    const float xl = std::min(h[3].x, h[4].x), xr = std::max(h[3].x, h[4].x);

    // Hover colours show only while on and nothing is dragged; a drag under way keeps its colours
    // even when the switch goes off.
    struct Colours {
        RGBA line, point;
    };
    auto coloursOf = [&](int k) -> Colours {
        if (draggedPoint_ == k) return {colorEQLineDragged, colorEQPointDragged};
        if (!on) return {colorEQLineDisabled, colorEQPointDisabled};
        if (draggedPoint_ == kNoHandle && hoveredPoint_ == k) return {colorEQLineHovered, colorEQPointHovered};
        return {colorEQLine, colorEQPoint};
    };
    auto segment = [&](int k, float x1, float x2) {
        const Colours c = coloursOf(k);
        const vec2f handle = h[size_t(k - 1)];
        if (x2 > x1) {
            canvas_.fillStyle(c.line);
            fillHorizontalLine(canvas_, x1, x2, handle.y, lw);
        }
        canvas_.fillStyle(c.point);
        fillLosange(canvas_, handle.x, handle.y, r);
    };
    auto crossover = [&](int k) {
        const Colours c = coloursOf(k);
        const vec2f handle = h[size_t(k - 1)];
        canvas_.fillStyle(c.line);
        fillVerticalLine(canvas_, handle.x, 0, height_ - 1, lw);
        canvas_.fillStyle(c.point);
        fillLosange(canvas_, handle.x, handle.y, r);
    };

    for (const box2i& rect : dirtyRects) {
        canvas_.initialize(rawMap.crop(rect));
        canvas_.translate(-float(rect.minX), -float(rect.minY));
        canvas_.fillStyle(colorSpectrumPeaks);
        fillSpectrum(peakLevels_, w, ht);
        canvas_.fillStyle(colorSpectrumRMS);
        fillSpectrum(rmsLevels_, w, ht);
        segment(kLowGain, xOfFrequency(FeedbackData::kMinHz), xl - lw / 2);
        segment(kMidGain, xl + lw / 2, xr - lw / 2);
        segment(kHighGain, xr + lw / 2, xOfFrequency(FeedbackData::kMaxHz));
        crossover(kCross1);
        crossover(kCross2);
        if (veil) {
            canvas_.fillStyle(disabledAreaColor);
            canvas_.beginPath();
            canvas_.rect(0, 0, w, ht);
            canvas_.fill();
        }
    }
}

} // namespace plugin
