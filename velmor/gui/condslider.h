#pragma once
// `UICondSlider`: the lit slider made dependent on enabling conditions (a `CondLogic` it owns).
// While the conditions fail it draws with disabled colours; it still takes clicks and drags, and
// any click forces its conditions true (after the slider's own click), so using a disabled slider
// switches its section on.
//
// Disabled colours are used only for the drawing and never written to the fields: with `legacy`
// set the slider's own track, lit and handle colours turn grey (disabledlook.h), otherwise the
// fields ending in Disabled are drawn.

#include "mivra/pbrwidgets/slider.h"
#include "velmor/gui/condlogic.h"

namespace velmor {

class UICondSlider : public mivra::UISlider {
public:
    UICondSlider(mivra::UIContext* context, Parameter* param);
    ~UICondSlider() override;

    bool legacy = true;
    mivra::RGBA handleDiffuseDisabled{128, 128, 128, 0};
    mivra::RGBA litTrailDiffuseDisabled{128, 128, 128, 0};
    mivra::RGBA unlitTrailDiffuseDisabled{128, 128, 128, 0};
    mivra::RGBA litTrailDiffuseAltDisabled{128, 128, 128, 0};

    // The owner adds the conditions here (`add`, `combine`); the slider is redrawn when the
    // result changes.
    CondLogic& condLogic() { return condLogic_; }
    bool isEnabled() const { return condLogic_.isTrue(); }
    // The colours drawn while disabled.
    Colours disabledColours() const;

    mivra::Click onMouseClick(int x, int y, mivra::MouseButton button, bool isDoubleClick,
                              mivra::MouseState state) override;
    void onDrawBufferedPBR(mivra::ImageRef<mivra::RGBA> diffuseMap, mivra::ImageRef<mivra::L16> depthMap,
                           mivra::ImageRef<mivra::RGBA> materialMap, mivra::ImageRef<mivra::L8> diffuseOpacity,
                           mivra::ImageRef<mivra::L8> depthOpacity, mivra::ImageRef<mivra::L8> materialOpacity) override;

private:
    CondLogic condLogic_{this};
};

} // namespace velmor
