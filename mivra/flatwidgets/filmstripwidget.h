#pragma once
// `UIFilmstripWidget`: what the filmstrip slider and the filmstrip knob share. Each is bound to a
// float or integer parameter (listening to it, hover notices from the mouse), shows one frame of
// a filmstrip resampled lazily to its size (`FilmstripCache`), and is dragged with end locks
// (draglocks.h: the slider's outlive a drag, the knob's do not) and a sensitivity; `disable` stops the drags for good, clicks still reset.

#include "mivra/client/params.h"
#include "mivra/flatwidgets/filmstrip.h"
#include "mivra/pbrwidgets/draglocks.h"
#include "mivra/pbrwidgets/parambinding.h"

namespace mivra {

class UIFilmstripWidget : public UIElement, public ParameterListenerBase {
public:
    virtual float sensivity() const { return sensivity_; }
    virtual void sensivity(float s) { sensivity_ = s; }
    // Drags are ignored from now on; clicks still reset.
    virtual void disable() { disabled_ = true; }
    virtual void clearCrosspoints() { locks_.clear(); }
    // Resamples frame `frame` unless it is cached for the current size.
    virtual void cacheImage(int frame);

    const FilmstripCache& strip() const { return strip_; }

    void reflow() override;
    void onMouseEnter() override;
    void onMouseExit() override;
    void onParameterChanged(Parameter*) override;

protected:
    // Takes a FloatParameter or an IntegerParameter (`who` names the widget when another kind
    // stops). The filmstrip is not owned; `frameCount` below 1 counts as 1.
    UIFilmstripWidget(UIContext* context, Parameter* param, OwnedImage<RGBA>* filmstrip, int frameCount,
                      PictureKind kind, float sensivity, LockSpan lockSpan, const char* who);
    ~UIFilmstripWidget() override;

    Parameter* param_; // not owned
    FilmstripCache strip_;
    float sensivity_;
    DragEndLocks locks_;
    bool disabled_ = false;
};

} // namespace mivra
