/*
 * Drives the hint from the parameter's edit callbacks and draws it into the buffered PBR layers.
 * The callbacks only set editing_ and changed_. onAnimate consumes changed_, rebuilds shown_
 * through paramString while an edit is open, and moves visibility_ toward 1 or 0 at the fade
 * rates, marking the element dirty whenever either changes. onDrawBufferedPBR derives everything
 * from visibility_: the first half raises the panel, and the second shifts the display's depth and
 * colours from their off to their on values.
 */
#include "mivra/pbrwidgets/paramhint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mivra/graphics/coords.h"
#include "mivra/graphics/draw.h"
#include "mivra/pbrwidgets/fillbox.h"
#include "mivra/pbrwidgets/valuetext.h"

namespace mivra {

namespace {

// Per channel int(off (1 - q) + on q + 0.5).
RGBA mixColour(RGBA off, RGBA on, float q) {
    auto mix = [q](uint8_t a, uint8_t b) { return uint8_t(saturatingTrunc(float(a) * (1 - q) + float(b) * q + 0.5f)); };
    return RGBA{mix(off.r, on.r), mix(off.g, on.g), mix(off.b, on.b), mix(off.a, on.a)};
}

} // namespace

UIParamHint::UIParamHint(UIContext* context, Parameter* param, Font* font)
    : UIBufferedElementPBR(context, drawsPBR | animated), param_(param), font_(font) {
    param_->addListener(this);
}

UIParamHint::~UIParamHint() { param_->removeListener(this); }

void UIParamHint::onParameterChanged(Parameter*) { changed_.store(true); }

void UIParamHint::onBeginParameterEdit(Parameter*) {
    editing_.store(true);
    // Setting changed_ as well makes the next tick build the text even before the value moves.
    changed_.store(true);
}

// Only editing_ is cleared, so the tick stops resetting timeSinceEdit_ and the hint fades once
// holdDuration has passed.
void UIParamHint::onEndParameterEdit(Parameter*) { editing_.store(false); }

std::string_view UIParamHint::paramString() {
    char value[kValueCapacity];
    param_->toDisplayN(value, sizeof value);
    const char* unit = param_->label();
    // strnlen keeps the value inside its buffer even without a terminator; a null label gives an
    // empty unit after the space.
    return composeValueText(text_, sizeof text_, std::string_view(value, strnlen(value, sizeof value)), " ",
                            unit ? unit : "");
}

void UIParamHint::onAnimate(double dt, double) {
    // Consumed every tick, so a change made while no edit is open is dropped, not shown later.
    const bool wasChanged = changed_.exchange(false);
    bool rebuilt = false;
    if (editing_.load()) {
        timeSinceEdit_ = 0;
        if (wasChanged) {
            shown_ = paramString();
            rebuilt = true;
        }
    }
    // timeSinceEdit_ starts at infinity, so nothing shows before the first edit.
    const bool show = timeSinceEdit_ < holdDuration;
    bool dirty = rebuilt;
    if (show && visibility_ < 1) {
        // At 60 ticks a second, 0.15 s of fade-in takes about 9 ticks from 0 to 1.
        visibility_ = float(std::min(1.0, visibility_ + dt / fadeInDuration));
        dirty = true;
    } else if (!show && visibility_ > 0) {
        visibility_ = float(std::max(0.0, visibility_ - dt / fadeOutDuration));
        dirty = true;
    }
    if (dirty) setDirtyWhole(UILayer::byFlags);
    timeSinceEdit_ += dt;
}

void UIParamHint::onDrawBufferedPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                                    ImageRef<L8> diffuseOpacity, ImageRef<L8> depthOpacity, ImageRef<L8> materialOpacity) {
    const float W = float(diffuseMap.w), H = float(diffuseMap.h);
    const float v = visibility_;
    const float e = std::clamp(2 * v, 0.0f, 1.0f); // the panel's phase
    const float q = 2 * v - 1;                      // the display's phase
    const float s = 0.8f + 0.2f * q;                // the display's scale
    // Worked values: v 0.25 gives e 0.5, q -0.5, s 0.7 and qc 0; v 1 gives e 1, s 1 and qc 1.
    const float qc = std::clamp(q, 0.0f, 1.0f);
    const float panelTop = H * (1 - e);

    // Above the panel: a touch of the back material. The buffers' cleared colour and depth stay,
    // and fade in with the whole element's opacity.
    aaFillRectFloat(materialMap, 0, 0, W, panelTop, backMaterial, backMaterialAlpha);
    // A zero-width buffer or v 0 leaves only the faint back material.
    if (diffuseMap.w == 0 || e == 0) return;

    aaFillRectFloat(depthMap, 0, panelTop, W, H, L16{0}, 1);
    aaFillRectFloat(diffuseMap, 0, panelTop, W, H, panelDiffuse, 1);

    // The display: s W × s H centred, inside the panel.
    const float x1 = (W - s * W) / 2, x2 = x1 + s * W;
    // The display's top is clipped at the rising panel: with H 40 and v 0.25, panelTop is 20, so
    // rows 6 to 34 become 20 to 34.
    const float y1 = std::max((H - s * H) / 2, panelTop), y2 = std::min((H - s * H) / 2 + s * H, H);
    const box2i display(saturatingTrunc(x1 + 0.5f), saturatingTrunc(y1 + 0.5f), saturatingTrunc(x2 + 0.5f),
                        saturatingTrunc(y2 + 0.5f));
    // Until the display exists nothing of the hint shows: the opacities stay 0.
    if (display.minX >= display.maxX || display.minY >= display.maxY) return;
    // The whole element's opacity follows the panel's phase and reaches 255 at v 0.5.
    const L8 opacity{uint8_t(saturatingTrunc(e * 255 + 0.5f))};
    const box2i whole(0, 0, diffuseMap.w, diffuseMap.h);
    fillBox(diffuseOpacity, whole, opacity);
    fillBox(depthOpacity, whole, opacity);
    fillBox(materialOpacity, whole, opacity);

    fillBox(depthMap, display,
            L16{uint16_t(saturatingTrunc(float(displayDepthOff) + float(displayDepthOn - displayDepthOff) * qc))});
    fillBox(materialMap, display, displayMaterial);
    fillBox(diffuseMap, display, mixColour(displayDiffuseOff, displayDiffuseOn, qc));

    if (!font_) return;
    const float size = textSizePx * s;
    const float dw = float(display.width()), dh = float(display.height());
    // Left of the display's centre by its side margin while it grows, centred once fully shown.
    const float x = dw - (x1 + x2) / 2;
    // Measured from the clipped display's bottom, so the text stays at the unclipped display's
    // centre while the panel cuts its top; half the x-height lowers the baseline so lowercase
    // letters sit centred.
    const float y = dh - s * H / 2 + font_->getHeightOfx(size) / 2;
    fillText(diffuseMap.crop(display), *font_, shown_, size, 0, mixColour(textColorOff, textColorOn, qc), x, y,
             HorizontalAlignment::center, VerticalAlignment::baseline);
}

} // namespace mivra
