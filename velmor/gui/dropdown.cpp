/*
 * Lets the user pick one value of an integer parameter from a list of rows drawn into the
 * element's raw buffer. Every change of state (opening, closing, a mouse move, a parameter change)
 * only marks the whole element dirty, and onDrawBufferedRaw repaints from open_, lastMouseY_ and
 * the parameter's current value. contains and onMouseClick both map y to rows through rowAt, so
 * what can be hit follows the open state. setImage swaps the labels for a picture that reflow
 * resamples to the element's width and count × row height.
 */
#include "velmor/gui/dropdown.h"

#include <algorithm>

#include "mivra/core/nogc.h"
#include "mivra/flatwidgets/filmstrip.h"
#include "mivra/graphics/draw.h"
#include "mivra/gui/context.h"
#include "mivra/pbrwidgets/fillbox.h"

namespace velmor {

using namespace mivra;

namespace {

// (picture a + buffer (255 - a) + 127) / 255 on every channel, alpha included.
void blendBandRow(RGBA* buffer, const RGBA* picture, int width) {
    for (int x = 0; x < width; ++x) {
        const uint32_t a = picture[x].a;
        uint8_t* d = &buffer[x].r;
        const uint8_t* s = &picture[x].r;
        // A source alpha of 255 gives the picture and 0 keeps the buffer; e.g. s = 200, d = 0, a =
        // 128 gives (25600 + 127) / 255 = 100.
        for (int c = 0; c < 4; ++c) d[c] = uint8_t((s[c] * a + d[c] * (255 - a) + 127) / 255);
    }
}

} // namespace

UIDropdown::UIDropdown(UIContext* context, Parameter* param, Font* font)
    : UIBufferedElementRaw(context, drawsRaw), font_(font) {
    // The downcast below relies on this check having passed.
    requireParamKind(param, ParamKind::integer, ParamKind::integer, "UIDropdown");
    param_ = static_cast<IntegerParameter*>(param);
    char text[128];
    // Item k stands for the value min + k, and its first label is the parameter's own text for
    // that value, found through its normalized position.
    for (int k = 0; k < count(); ++k) {
        param_->stringFromNormalizedValue(param_->toNormalized(param_->min() + k), text, sizeof text);
        labels_.emplace_back(text);
    }
    // Value changes, host automation included, repaint the shown item through onParameterChanged.
    param_->addListener(this);
}

UIDropdown::~UIDropdown() {
    param_->removeListener(this);
    destroyFree(picture_);
    destroyFree(resampled_);
}

void UIDropdown::setLabels(std::vector<std::string> labels) {
    labels_ = std::move(labels);
    setDirtyWhole(UILayer::byFlags);
}

void UIDropdown::setImage(OwnedImage<RGBA>* picture) {
    destroyFree(picture_);
    destroyFree(resampled_);
    picture_ = picture;
    drawLabels = false;
    // Starts empty; reflow gives it its size and pixels.
    resampled_ = mallocNew<OwnedImage<RGBA>>();
    reflow();
    setDirtyWhole(UILayer::byFlags);
}

// E.g. H = 100 and count = 3 give rows of int(33.3) = 33, so pixel 99 falls in row 3 and contains
// rejects it even while the list is open.
int UIDropdown::rowHeight() const { return int(float(position().height()) / float(count())); }

int UIDropdown::rowAt(int y) const {
    const int rh = rowHeight();
    // Guards the division when the item count exceeds the height.
    if (rh <= 0) return -1;
    return int(float(y) / float(rh));
}

int UIDropdown::currentIndex() const { return int(readPlainParamValue(param_)) - param_->min(); }

void UIDropdown::close() {
    open_ = false;
    setDirtyWhole(UILayer::byFlags);
}

void UIDropdown::reflow() {
    if (!resampled_ || !picture_) return;
    const int w = position().width();
    const int64_t h = int64_t(count()) * rowHeight();
    // The product is taken in 64 bits and clamped, so a tall element cannot overflow the height.
    resampled_->size(w, int(std::min<int64_t>(h, INT32_MAX)));
    if (!resamplePicture(*context()->globalImageResizer(), PictureKind::straightAlphaSRGB, picture_->toRef(),
                         resampled_->toRef()))
        fillBox(resampled_->toRef(), box2i(0, 0, resampled_->width(), resampled_->height()), RGBA{});
}

bool UIDropdown::contains(int x, int y) {
    const box2i p = position();
    if (x < 0 || y < 0 || x >= p.width() || y >= p.height()) return false;
    const int r = rowAt(y);
    if (r < 0) return false;
    // Open, any row of an item takes the mouse; closed, only the first one.
    return open_ ? r < count() : r == 0;
}

void UIDropdown::onParameterChanged(Parameter*) { setDirtyWhole(UILayer::byFlags); }

// Hover is reported to the parameter's other listeners.
void UIDropdown::onMouseEnter() { param_->beginParamHover(); }

void UIDropdown::onMouseExit() {
    param_->endParamHover();
    setDirtyWhole(UILayer::byFlags);
}

void UIDropdown::onMouseMove(int, int y, int, int, MouseState) {
    lastMouseY_ = y;
    setDirtyWhole(UILayer::byFlags);
}

void UIDropdown::onFocusExit() {
    if (open_) close();
}

Click UIDropdown::onMouseClick(int, int y, MouseButton, bool, MouseState state) {
    // contains has already limited an open list's clicks to rows below count, so k is a valid item
    // there.
    const int k = open_ ? rowAt(y) : currentIndex();
    // Alt-click resets whether or not the list is open, and closes it.
    if (state.altPressed) {
        resetParamFromGUI(param_);
        if (open_) close();
        return Click::handledStartDrag;
    }
    if (!open_) {
        open_ = true;
        setDirtyWhole(UILayer::byFlags);
        return Click::handledStartDrag;
    }
    // Done as an edit gesture, so listeners see begin and end of an edit around the new value.
    paramEditGesture(param_, [&] { param_->assignFromGUI(param_->min() + k); });
    close();
    return Click::handledStartDrag;
}

void UIDropdown::onDrawBufferedRaw(ImageRef<RGBA> rawMap, ImageRef<L8> opacity) {
    const int rh = rowHeight();
    if (rh <= 0) return;
    const int W = rawMap.w, n = count();
    const int g = currentIndex();
    const int mouseRow = rowAt(lastMouseY_);
    // f is the highlighted item. Open, it is the row under the mouse when that row is an item;
    // closed, it is the current item, but only while the mouse is on the first row.
    const int f = open_ ? (mouseRow >= 0 && mouseRow < n ? mouseRow : -1) : (mouseRow == 0 ? g : -1);
    // lastMouseY_ keeps its last value after the mouse leaves, so highlights also need the element
    // to be hovered.
    const bool underMouse = context()->hovered == this;
    const int rows = open_ ? n : 1;
    for (int i = 0; i < rows; ++i) {
        const int k = open_ ? i : g;
        RGBA background;
        if (open_)
            background = underMouse && i == f ? colorHovered : i == g ? colorSelected : color;
        else
            background = underMouse && f == g ? colorSelected : color;
        const int top = i * rh;
        aaFillRectFloat(rawMap, 0, float(top), float(W), float(top + rh), background, 1);
        // Band k of the picture is rows k × rh to k × rh + rh - 1 of the resampled image; the copy
        // stops at the bottom of either image.
        if (resampled_ && k >= 0 && k < n) {
            for (int y = 0; y < rh && top + y < rawMap.h; ++y) {
                const int source = k * rh + y;
                if (source >= resampled_->height()) break;
                blendBandRow(rawMap.scanline(top + y), resampled_->scanline(source), std::min(W, resampled_->width()));
            }
        }
        if (drawLabels && font_ && k >= 0 && size_t(k) < labels_.size())
            fillText(rawMap, *font_, labels_[size_t(k)], textSize, 0, textColor, float(W) / 2,
                     float(top) + float(rh) / 2, HorizontalAlignment::center, VerticalAlignment::center);
        // The whole row, picture and text included, takes the background's alpha as its opacity.
        fillBox(opacity, box2i(0, top, W, top + rh), L8{background.a});
    }
    // Closed, the area below the first row gets zero opacity, so only that row shows although the
    // element spans the whole list.
    if (!open_) fillBox(opacity, box2i(0, rh, W, int(std::min<int64_t>(int64_t(n) * rh, INT32_MAX))), L8{0});
}

} // namespace velmor
