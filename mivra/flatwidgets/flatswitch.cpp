/*
 * Drives the image switch: a layout resamples both pictures to the element's size, and a press
 * changes the bool parameter inside an edit gesture that the release ends. Drawing blends the
 * picture of the current state.
 */
#include "mivra/flatwidgets/flatswitch.h"

#include "mivra/gui/context.h"

namespace mivra {

namespace {

void resampleInto(UIContext* context, OwnedImage<RGBA>* source, OwnedImage<RGBA>& target, int w, int h) {
    target.size(w, h);
    // A missing picture or a refused size leaves a fully transparent image, so the switch draws
    // nothing.
    if (!source || !resamplePicture(*context->globalImageResizer(), PictureKind::straightAlphaSRGB, source->toRef(),
                                    target.toRef()))
        for (int y = 0; y < h; ++y) std::fill_n(target.scanline(y), w, RGBA{});
}

} // namespace

UIImageSwitch::UIImageSwitch(UIContext* context, Parameter* param, OwnedImage<RGBA>* onImage, OwnedImage<RGBA>* offImage)
    : UIElement(context, drawsRaw), onImage_(onImage), offImage_(offImage) {
    requireParamKind(param, ParamKind::boolean, ParamKind::boolean, "UIImageSwitch");
    // The cast rests on the kind check just above.
    param_ = static_cast<BoolParameter*>(param);
    param_->addListener(this);
}

UIImageSwitch::~UIImageSwitch() { param_->removeListener(this); }

bool UIImageSwitch::getState() const { return param_->value(); }

void UIImageSwitch::reflow() {
    const box2i p = position();
    resampleInto(context(), onImage_, resampledOn_, p.width(), p.height());
    resampleInto(context(), offImage_, resampledOff_, p.width(), p.height());
}

void UIImageSwitch::onParameterChanged(Parameter*) { setDirtyWhole(UILayer::byFlags); }

void UIImageSwitch::onMouseEnter() {
    param_->beginParamHover();
    setDirtyWhole(UILayer::byFlags);
}

void UIImageSwitch::onMouseExit() {
    param_->endParamHover();
    setDirtyWhole(UILayer::byFlags);
}

Click UIImageSwitch::onMouseClick(int, int, MouseButton, bool, MouseState state) {
    if (!clickArmed_) return Click::unhandled;
    // The edit opens before the value changes, so the change falls inside the gesture that
    // `onStopDrag` closes.
    param_->beginParamEdit();
    if (state.altPressed)
        assignParamDefaultFromGUI(param_);
    else
        param_->toggleFromGUI();
    // The gesture stays open until the release.
    clickArmed_ = false;
    return Click::handledStartDrag;
}

void UIImageSwitch::onStopDrag() {
    param_->endParamEdit();
    // Rearming here pairs every `beginParamEdit` from a click with one `endParamEdit`.
    clickArmed_ = true;
}

void UIImageSwitch::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    const OwnedImage<RGBA>& picture = getState() ? resampledOn_ : resampledOff_;
    blendPictureOverRaw(*this, picture.toRef(), rawMap, dirtyRects);
}

} // namespace mivra
