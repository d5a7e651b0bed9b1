#pragma once
// `UIEQView`, the view of the three-band equaliser: the live spectrum of the output behind a
// curve of three gain segments split by two crossover lines, with five diamond handles (the
// three gains and the two crossovers) that the mouse hovers and drags. "Spectrum" is the view's
// switch: while it is off the view is drawn disabled, nothing can be hovered or dragged, and a
// click anywhere turns it on.
//
// Frequencies are placed by note number between 20 Hz and 20 kHz, gains linearly from -24 dB
// (bottom) to +12 dB (top), so the axes match the parameters' own normalised mappings and a
// dragged handle follows the mouse. A drag that pushes a value past an end of its range records
// where it did ("bound lock"): the handle waits there until the mouse comes back.
//
// The editor hands the view each newer spectrum (`receiveSpectrum`); the animation smooths it
// into a peak curve and an average curve at most once per `minimumAnimationDelta` of frame time
// and stops redrawing once everything shown is below the bottom of the view. Mouse handling,
// spectra and animation run on the editor's thread, drawing on a pool worker while that thread
// waits; parameter callbacks may come from any thread and only dirty the view.
//
// The model and the mouse are in eqview.cpp, the spectrum and the drawing in eqviewdisplay.cpp.

#include <array>
#include <atomic>
#include <span>

#include "mivra/canvas/canvas.h"
#include "mivra/client/params.h"
#include "mivra/math/vector.h"
#include "mivra/wren/scriptexport.h"
#include "plugin/feedback.h"
#include "plugin/gui/boundelement.h"

namespace plugin {

class UIEQView : public BoundElement {
public:
    struct ScriptExports {
        using Class = UIEQView;
        using Base = mivra::UIElement;
        static constexpr std::string_view fullName = "eqview.UIEQView";
        static void declare(mivra::ScriptPropertyList<UIEQView>& list);
    };

    static constexpr int kNumBins = FeedbackData::kNumLevels;
    // Handles 1 to 5; 0 is none.
    enum Handle : int { kNoHandle = 0, kLowGain = 1, kMidGain = 2, kHighGain = 3, kCross1 = 4, kCross2 = 5 };
    static constexpr int kNumHandles = 5;
    // Mouse coordinates standing for "not over the view", far from every handle.
    static constexpr int kMouseAway = 1000;

    // Handle k's centre at [k - 1], in view pixels.
    using HandlePositions = std::array<mivra::vec2f, kNumHandles>;

    UIEQView(mivra::UIContext* context, mivra::BoolParameter* spectrum, mivra::FloatParameter* low,
             mivra::FloatParameter* mid, mivra::FloatParameter* high, mivra::FloatParameter* cross1,
             mivra::FloatParameter* cross2);

    // Note number of a frequency (69 is 440 Hz).
    static float note(double hz);
    // x of a frequency in the current width, held at the edges outside 20 Hz - 20 kHz.
    float xOfFrequency(double hz) const;
    // y of a gain in dB in the current height (not clamped).
    float yOfGain(float db) const;
    HandlePositions computePointPositions(const std::array<float, 2>& crossovers,
                                          const std::array<float, 3>& gains) const;
    // Recomputes the hovered handle from the mouse position; true when it changed.
    bool updateHoveredPoint();
    // The spectrum (dB per bin) of a newer feedback record.
    void receiveSpectrum(std::span<const float, kNumBins> levelsDb);
    // One smoothing step over `elapsed` seconds; true when the view must be redrawn.
    bool rateLimiteAnimation(double elapsed, bool dataValid);

    void reflow() override;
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

    int hoveredPoint() const { return hoveredPoint_; }
    int draggedPoint() const { return draggedPoint_; }
    float minNote() const { return minNote_; }
    float maxNote() const { return maxNote_; }
    float timeSinceData() const { return timeSinceData_.load(); }
    const std::array<float, kNumBins>& peakLevels() const { return peakLevels_; }
    const std::array<float, kNumBins>& rmsLevels() const { return rmsLevels_; }
    const std::array<float, kNumBins>& binX() const { return binX_; }

    // Styling and timing, set by the layout script.
    mivra::RGBA colorSpectrumPeaks{171, 75, 95, 128};
    mivra::RGBA colorSpectrumRMS{171, 75, 95, 255};
    float rmsDecayTime = 0.3f; // seconds
    float peakDecayTime = 0.3f; // seconds
    float dataValidity = 0.6f; // seconds a spectrum stays current
    float minimumAnimationDelta = 0.02f; // seconds between two smoothing steps at least
    mivra::RGBA colorEQPoint{255, 255, 255, 255};
    mivra::RGBA colorEQPointHovered{255, 0, 255, 255};
    mivra::RGBA colorEQPointDragged{255, 255, 0, 255};
    mivra::RGBA colorEQPointDisabled{128, 128, 128, 255};
    mivra::RGBA colorEQLine{255, 255, 255, 255};
    mivra::RGBA colorEQLineHovered{255, 0, 255, 255};
    mivra::RGBA colorEQLineDragged{255, 255, 0, 255};
    mivra::RGBA colorEQLineDisabled{128, 128, 128, 255};
    float eqLineWidth = 0.01f; // fraction of the height
    float eqPointRadius = 0.05f; // fraction of the height
    float sensivity = 1.0f;
    mivra::RGBA disabledAreaColor{255, 255, 255, 80};

private:
    // The parameter of handle k (1 to 5).
    mivra::FloatParameter& handleParam(int handle) const;
    // Reads the five parameters into gains_ and crossovers_.
    void readValues();
    // The handle nearest to (x, y) within reach, the lower number among equals; 0 for none.
    int findHandle(float x, float y) const;
    // The path of one spectrum curve, filled.
    void fillSpectrum(const std::array<float, kNumBins>& levels, float w, float h);

    mivra::BoolParameter& spectrumSwitch_;
    int hoveredPoint_ = kNoHandle;
    int draggedPoint_ = kNoHandle;
    int dragStartPoint_ = kNoHandle;
    std::array<float, 3> gains_{};
    std::array<float, 2> crossovers_{200, 2000};
    float width_ = 0;
    float height_ = 0;
    float unit_ = 0;
    mivra::Canvas canvas_;
    double animationTime_ = 0;
    bool allSilent_ = true;
    std::array<float, kNumBins> targetLevels_;
    std::array<float, kNumBins> binX_{};
    std::array<float, kNumBins> peakLevels_;
    std::array<float, kNumBins> rmsLevels_;
    float lockAbove_;
    float lockBelow_;
    std::atomic<float> timeSinceData_{1000};
    mivra::FloatParameter& paramLow_;
    mivra::FloatParameter& paramMid_;
    mivra::FloatParameter& paramHigh_;
    mivra::FloatParameter& paramCross1_;
    mivra::FloatParameter& paramCross2_;
    int mouseX_ = kMouseAway;
    int mouseY_ = kMouseAway;
    float maxNote_;
    float minNote_;
};

} // namespace plugin
