#pragma once
// `UIImageSwitch`: one of two prepared pictures on the raw layer, for a bool parameter. Both
// pictures are resampled to the element's size at every layout. A press toggles the parameter
// (Alt: its default) and opens an edit gesture that the release closes; until then the switch is
// disarmed, so a second press before the release changes nothing.

#include "mivra/client/params.h"
#include "mivra/flatwidgets/filmstrip.h"
#include "mivra/pbrwidgets/parambinding.h"

namespace mivra {

class UIImageSwitch : public UIElement, public ParameterListenerBase {
public:
    // Takes a BoolParameter (any other kind stops). The pictures (straight alpha) are not owned.
    UIImageSwitch(UIContext* context, Parameter* param, OwnedImage<RGBA>* onImage, OwnedImage<RGBA>* offImage);
    ~UIImageSwitch() override;

    virtual bool getState() const;

    void reflow() override;
    void onMouseEnter() override;
    void onMouseExit() override;
    Click onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) override;
    void onStopDrag() override;
    void onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) override;
    void onParameterChanged(Parameter*) override;

private:
    BoolParameter* param_; // not owned
    OwnedImage<RGBA>* onImage_;
    OwnedImage<RGBA>* offImage_;
    OwnedImage<RGBA> resampledOn_;
    OwnedImage<RGBA> resampledOff_;
    bool clickArmed_ = true;
};

} // namespace mivra
