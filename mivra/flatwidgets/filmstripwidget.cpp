/*
 * Binds a filmstrip widget to its parameter: construction checks the kind and then listens, and
 * destruction stops listening. Reflow resizes the frame cache to the element, and any parameter
 * change repaints the whole element.
 */
#include "mivra/flatwidgets/filmstripwidget.h"

#include "mivra/gui/context.h"

namespace mivra {

UIFilmstripWidget::UIFilmstripWidget(UIContext* context, Parameter* param, OwnedImage<RGBA>* filmstrip, int frameCount,
                                     PictureKind kind, float sensivity, LockSpan lockSpan, const char* who)
    : UIElement(context, drawsRaw), param_(param), strip_(filmstrip, frameCount, kind), sensivity_(sensivity),
      locks_{.span = lockSpan} {
    // Checked before `addListener`, so a parameter of another kind stops before it is ever
    // listened to.
    requireParamKind(param, ParamKind::floating, ParamKind::integer, who);
    param_->addListener(this);
}

UIFilmstripWidget::~UIFilmstripWidget() { param_->removeListener(this); }

void UIFilmstripWidget::reflow() {
    const box2i p = position();
    strip_.reflow(p.width(), p.height());
}

void UIFilmstripWidget::cacheImage(int frame) { strip_.cacheImage(*context()->globalImageResizer(), frame); }

void UIFilmstripWidget::onParameterChanged(Parameter*) { setDirtyWhole(UILayer::byFlags); }

void UIFilmstripWidget::onMouseEnter() { param_->beginParamHover(); }

void UIFilmstripWidget::onMouseExit() { param_->endParamHover(); }

} // namespace mivra
