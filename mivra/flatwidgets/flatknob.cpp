/*
 * Drives the filmstrip knob: a click inside the inscribed disc starts a drag. Each drag step turns
 * vertical travel into a new normalised value, and drawing picks, caches and blends the frame of
 * the parameter's current value.
 */
#include "mivra/flatwidgets/flatknob.h"

#include <cmath>

namespace mivra {

UIFilmstripKnob::UIFilmstripKnob(UIContext* context, Parameter* param, OwnedImage<RGBA>* filmstrip, int frameCount,
                                 float sensivity)
    : UIFilmstripWidget(context, param, filmstrip, frameCount, PictureKind::independentLinear, sensivity,
                        LockSpan::oneDrag, "UIFilmstripKnob") {}

float UIFilmstripKnob::distance(float x1, float x2, float y1, float y2) const {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

void UIFilmstripKnob::setCurrentImage() {
    currentFrame_ = filmstripFrameIndex(strip_.frameCount(), param_->getNormalized());
    currentRow_ = currentFrame_ * position().height();
}

Click UIFilmstripKnob::onMouseClick(int x, int y, MouseButton, bool isDoubleClick, MouseState state) {
    const box2i p = position();
    if (!insideInscribedDisc(p.width(), p.height(), x, y)) return Click::unhandled;
    // The reset comes before `dragValue_` is read, so a drag that follows starts from the default.
    if (state.altPressed || isDoubleClick) resetParamFromGUI(param_);
    dragValue_ = float(param_->getNormalized());
    return Click::handledStartDrag;
}

void UIFilmstripKnob::onBeginDrag() {
    locks_.beginDrag(param_->getNormalized());
    param_->beginParamEdit();
    setDirtyWhole(UILayer::byFlags);
}

void UIFilmstripKnob::onStopDrag() {
    param_->endParamEdit();
    setDirtyWhole(UILayer::byFlags);
    locks_.endDrag();
}

void UIFilmstripKnob::onMouseDrag(int, int y, int, int dy, MouseState state) {
    if (disabled_) return;
    double target = dragTarget(dragValue_, param_->getNormalizedDefault(), float(dy), float(position().height()),
                               sensivity_, state.altPressed, state.ctrlPressed || state.shiftPressed);
    // When `apply` returns false, the step is dropped without touching the parameter.
    if (!locks_.apply(float(y), dragValue_, target)) return;
    // Comparing with `dragValue_` rather than with the parameter skips only the steps that change
    // nothing.
    if (float(target) == dragValue_) return;
    setParamFromGUINormalized(param_, target);
    dragValue_ = float(target);
}

void UIFilmstripKnob::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    // The frame is chosen at each draw, so it follows the parameter even when the value changed
    // outside a drag.
    setCurrentImage();
    cacheImage(currentFrame_);
    blendPictureOverRaw(*this, strip_.frame(currentFrame_), rawMap, dirtyRects);
}

} // namespace mivra
