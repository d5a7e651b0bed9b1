#pragma once
// The looks the editor's layout script gives the input widgets, for the tests and the gallery
// that show them as the editor does.

#include "velmor/gui/rawslider.h"
#include "velmor/gui/xycontroller.h"

namespace velmor::testutil {

// The two sliders ("Wet", "Out Gain"); their sensitivity is 0.35.
inline void editorSliderStyle(UIRawSlider* s) {
    s->type = UIRawSlider::rectangular;
    s->vertical = true;
    s->colorOff = mivra::RGBA{29, 30, 37, 255};
    s->colorTrail = mivra::RGBA{190, 156, 169, 255};
    s->colorDragged = mivra::RGBA{246, 243, 244, 255};
    s->colorHovered = mivra::RGBA{241, 156, 169, 255};
    s->colorDisabled = mivra::RGBA{108, 110, 119, 255};
    s->colorPotentialHandle = mivra::RGBA{0, 0, 0, 0};
    s->handleMarkWidth = 0.13f;
    s->colorHandleMark = s->colorHandleMarkDragged = mivra::RGBA{13, 14, 18, 100};
    s->trailWidth = 0.14f;
    s->handleRectRatio = 0.62f;
    s->marginPotentialHandle = 0.6f;
    s->handleRadius = s->handleRadiusHighlighted = 0.32f;
    s->animationSpeed = 30;
}

// The delay's pad, at `scale` times the editor's default size.
inline void editorPadStyle(UIXYController* p, float scale) {
    p->pointColor = mivra::RGBA{221, 183, 191, 255};
    p->pointAlpha = 1;
    p->showHighlight = true;
    p->singleAxisDrag = true;
    p->singleAxisLineColor = mivra::RGBA{242, 166, 177, 10};
    p->singleAxisLineAlpha = 1;
    p->singleAxisLineWidth = 0.015f;
    p->singleAxisLineMargin = 0.13f;
    p->pointRadiusPx = 2.7f * scale;
    p->marginPx = 11 * scale;
}

} // namespace velmor::testutil
