#pragma once
// `UITapTempo`, the tap pad beside the delay controls. Taps less than `kSeriesTimeout` seconds
// apart form a series; every tap of a series sets "Time" to a weighted mean of the series' recent
// intervals (the newest weighs 1, the one before 1/2, then 1/4 ..., over at most the 20 newest),
// the first tap of a series sets 200 ms, and a tap switches "Delay" on. Tap times are the
// animation time of the latest frame. The pad draws a frame and a bar that fills in the
// `kSeriesTimeout` seconds after a tap, showing how long the series stays open.
//
// The animation time restarts at 0 with every window, so a series cannot span two windows: when
// the time goes backwards the series ends, and the next tap starts a new one.

#include <array>

#include "mivra/canvas/canvas.h"
#include "mivra/client/params.h"
#include "mivra/wren/scriptexport.h"
#include "plugin/gui/boundelement.h"

namespace plugin {

class UITapTempo : public BoundElement {
public:
    struct ScriptExports {
        using Class = UITapTempo;
        using Base = mivra::UIElement;
        static constexpr std::string_view fullName = "taptempo.UITapTempo";
        static void declare(mivra::ScriptPropertyList<UITapTempo>& list);
    };

    // Seconds after a tap during which the next tap continues the series.
    static constexpr double kSeriesTimeout = 1.51;
    static constexpr int kMaxIntervals = 20;
    static constexpr double kFirstTapMs = 200;

    UITapTempo(mivra::UIContext* context, mivra::FloatParameter* time, mivra::BoolParameter* delay);

    // One tap.
    void click();

    void onMouseEnter() override;
    void onMouseExit() override;
    mivra::Click onMouseClick(int x, int y, mivra::MouseButton button, bool isDoubleClick,
                              mivra::MouseState state) override;
    void onBeginDrag() override;
    void onStopDrag() override;
    void onDrawRaw(mivra::ImageRef<mivra::RGBA> rawMap, std::span<const mivra::box2i> dirtyRects) override;
    void onAnimate(double dt, double time) override;

    double timeSinceTap() const { return timeSinceTap_; }

    // Styling, set by the layout script.
    mivra::RGBA linesColor{255, 255, 255, 255};
    mivra::RGBA linesColorDragged{255, 255, 255, 255};
    mivra::RGBA color{255, 255, 255, 64};
    mivra::RGBA colorDragged{255, 255, 255, 255};
    mivra::RGBA colorDisabled{255, 255, 255, 255};
    mivra::RGBA colorHovered{255, 255, 255, 255};
    float borderWidth = 0.1f; // frame thickness as a fraction of the height

private:
    std::array<double, kMaxIntervals> intervals_;
    bool seriesStarted_ = false;
    mivra::Canvas canvas_;
    mivra::FloatParameter& paramTime_;
    mivra::BoolParameter& paramDelay_;
    double now_;
    double lastTapTime_;
    // Held at kSeriesTimeout while no series is open. Starts half a second short of it, so taps
    // in the first half second after construction only restart the wait.
    double timeSinceTap_ = 1.01;
    int tapCount_ = 1;
};

} // namespace plugin
