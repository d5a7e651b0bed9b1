#pragma once
// `UICondLED`: a rectangular lamp in the diffuse layer showing whether its enabling conditions
// hold: lit (emission 215) while they do, dim (40) otherwise. Its `CondLogic` redraws it when the
// result changes. It takes no clicks: they reach the elements below.

#include "mivra/gui/element.h"
#include "velmor/gui/condlogic.h"

namespace velmor {

class UICondLED : public mivra::UIElement {
public:
    explicit UICondLED(mivra::UIContext* context);

    // The owner adds the conditions here (`add`, `combine`).
    CondLogic& condLogic() { return condLogic_; }

    mivra::RGBA LEDDiffuseLit{255, 140, 220, 215};
    mivra::RGBA LEDDiffuseUnlit{255, 140, 220, 40};

    mivra::Click onMouseClick(int x, int y, mivra::MouseButton button, bool isDoubleClick,
                              mivra::MouseState state) override;
    void onDrawPBR(mivra::ImageRef<mivra::RGBA> diffuseMap, mivra::ImageRef<mivra::L16> depthMap,
                   mivra::ImageRef<mivra::RGBA> materialMap, std::span<const mivra::box2i> dirtyRects) override;

private:
    CondLogic condLogic_{this};
};

} // namespace velmor
