#pragma once
// `UIFilmstripSlider`: a slider shown by one frame of a filmstrip on the raw layer, bound to a
// float or integer parameter. Dragging follows the lit slider's rules (end locks, Control or
// Shift for fine moves, Alt for the default), vertically or, with `horizontal` set, to the right.
// Alt-click or double click resets the parameter, also once `disable` has stopped the drags.

#include <cstdint>

#include "mivra/client/params.h"
#include "mivra/flatwidgets/filmstrip.h"
#include "mivra/pbrwidgets/draglocks.h"
#include "mivra/pbrwidgets/parambinding.h"

namespace mivra {

class UIFilmstripSlider : public UIElement, public ParameterListenerBase {
public:
    // Takes a FloatParameter or an IntegerParameter (any other kind stops). The filmstrip (straight
    // alpha, `frameCount` frames, at least 1) is not owned.
    UIFilmstripSlider(UIContext* context, Parameter* param, OwnedImage<RGBA>* filmstrip, int frameCount,
                      float sensivity = 1.0f);
    ~UIFilmstripSlider() override;

    int32_t horizontal = 0; // non-zero: dragging right raises the value

    virtual float sensivity() const { return sensivity_; }
    virtual void sensivity(float s) { sensivity_ = s; }
    // Drags are ignored from now on; clicks still reset.
    virtual void disable() { disabled_ = true; }
    virtual void clearCrosspoints() { locks_.clear(); }
    virtual void cacheImage(int frame);

    const FilmstripCache& strip() const { return strip_; }
    float stepRemainder() const { return stepRemainder_; }

    void reflow() override;
    void onMouseEnter() override;
    void onMouseExit() override;
    Click onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) override;
    void onBeginDrag() override;
    void onStopDrag() override;
    void onMouseDrag(int x, int y, int dx, int dy, MouseState state) override;
    void onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) override;
    void onParameterChanged(Parameter*) override;

private:
    Parameter* param_; // not owned
    FilmstripCache strip_;
    float sensivity_;
    DragEndLocks locks_;
    float stepRemainder_ = 0;
    bool disabled_ = false;
};

} // namespace mivra
