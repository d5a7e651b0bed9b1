#pragma once
// `UIRadioButtonSet`: a column of round LEDs, one row per value of an integer parameter. A click
// in a row selects its value (one edit gesture); the selected LED glows, its glow easing in and
// out with a time constant of 1/15 s, and the row under the mouse is lit faintly unless it is the
// selected one. Only the LEDs and the row glow are drawn; labels belong to the picture behind.
//
// Rows are H / count pixels high (integer division); an element shorter than its item count has
// rows of 0 pixels and then no row is hit, hovered or drawn.

#include "mivra/client/params.h"
#include "mivra/core/vec.h"
#include "mivra/graphics/pixels.h"
#include "mivra/gui/element.h"
#include "mivra/pbrwidgets/parambinding.h"

namespace velmor {

class UIRadioButtonSet : public mivra::UIElement, public mivra::ParameterListenerBase {
public:
    // Takes an IntegerParameter (enumerations included; any other kind stops): one item per value.
    UIRadioButtonSet(mivra::UIContext* context, mivra::Parameter* param);
    ~UIRadioButtonSet() override;

    mivra::RGBA LEDDiffuseLit{200, 230, 255, 0}; // its alpha is replaced by the animated glow
    float LEDRadius = 5;
    mivra::RGBA LEDDiffuseBody{120, 135, 148, 0};

    int count() const { return param_->numValues(); }
    // The row height, H / count.
    virtual int getHeightByItem() const;
    float glow(int item) const { return glow_[size_t(item)]; }

    void onMouseExit() override;
    mivra::Click onMouseClick(int x, int y, mivra::MouseButton button, bool isDoubleClick,
                              mivra::MouseState state) override;
    void onMouseMove(int x, int y, int dx, int dy, mivra::MouseState state) override;
    void onDrawPBR(mivra::ImageRef<mivra::RGBA> diffuseMap, mivra::ImageRef<mivra::L16> depthMap,
                   mivra::ImageRef<mivra::RGBA> materialMap, std::span<const mivra::box2i> dirtyRects) override;
    void onAnimate(double dt, double time) override;
    void onParameterChanged(mivra::Parameter*) override;

private:
    int selectedItem() const { return param_->value() - param_->min(); }

    mivra::IntegerParameter* param_; // not owned
    int lastMouseY_ = 0;
    mivra::Vec<float> glow_; // one per item, 0 to 1
};

} // namespace velmor
