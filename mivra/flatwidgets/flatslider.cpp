/*
 * Drives the filmstrip slider: any click starts a drag. Each drag step maps travel along one axis
 * to a new normalised value through the end locks, and drawing blends the frame of the current
 * value.
 */
#include "mivra/flatwidgets/flatslider.h"

namespace mivra {

UIFilmstripSlider::UIFilmstripSlider(UIContext* context, Parameter* param, OwnedImage<RGBA>* filmstrip, int frameCount,
                                     float sensivity)
    : UIFilmstripWidget(context, param, filmstrip, frameCount, PictureKind::straightAlphaSRGB, sensivity,
                        LockSpan::whileAtEnd, "UIFilmstripSlider") {}

Click UIFilmstripSlider::onMouseClick(int, int, MouseButton, bool isDoubleClick, MouseState state) {
    // Unlike the knob, there is no hit test here: every click in the element starts a drag.
    if (state.altPressed || isDoubleClick) resetParamFromGUI(param_);
    return Click::handledStartDrag;
}

void UIFilmstripSlider::onBeginDrag() {
    locks_.beginDrag(param_->getNormalized());
    param_->beginParamEdit();
    setDirtyWhole(UILayer::byFlags);
}

void UIFilmstripSlider::onStopDrag() {
    param_->endParamEdit();
    locks_.endDrag();
    setDirtyWhole(UILayer::byFlags);
    // Cleared at the end of each drag, so the next drag starts from the parameter alone.
    stepRemainder_ = 0;
}

void UIFilmstripSlider::onMouseDrag(int x, int y, int dx, int dy, MouseState state) {
    if (disabled_) return;
    // Without a step remainder an integer parameter would only move on whole steps of travel.
    FloatParameter* param = floatParamOrStop(param_, "UIFilmstripSlider: a drag");
    const box2i p = position();
    // Horizontal: moving right raises the value, and the lock coordinate is -x.
    const float move = horizontal ? float(-dx) : float(dy);
    const float extent = float(horizontal ? p.width() : p.height());
    const float lockCoord = horizontal ? -float(x) : float(y);
    // This step's starting point: the parameter's normalised value plus any remainder.
    const double before = param_->getNormalized() + double(stepRemainder_);
    double target = dragTarget(before, param_->getNormalizedDefault(), move, extent, sensivity_, state.altPressed,
                               state.ctrlPressed || state.shiftPressed);
    if (!locks_.apply(lockCoord, before, target)) return;
    // Written only when the target moved, so a step with no effect sends the parameter nothing;
    // the repaint below runs either way.
    if (target != before) param->setFromGUINormalized(target);
    setDirtyWhole(UILayer::byFlags);
}

void UIFilmstripSlider::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    const int frame = filmstripFrameIndex(strip_.frameCount(), param_->getNormalized());
    cacheImage(frame);
    blendPictureOverRaw(*this, strip_.frame(frame), rawMap, dirtyRects);
}

} // namespace mivra
