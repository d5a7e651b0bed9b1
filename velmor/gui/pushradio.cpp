/*
 * Lights and presses a row of painted buttons bound to an integer or bool parameter, or to a plain
 * item count without a parameter. Layout gives the button rectangles once, which sizes the
 * rectangle, cut-copy and press arrays. Mouse input tracks the hovered item and dirties only the
 * affected buttons. A click edits the parameter and stores the clicked item. Each animation step
 * eases every press amount toward 1 for the current item and 0 for the others. Drawing reads the
 * current value, the enabled state and the hovered item, then offsets depth by the press and
 * writes emission, clipped to each dirty rectangle.
 */
#include "velmor/gui/pushradio.h"

#include <algorithm>
#include <cmath>

#include "mivra/core/fatal.h"
#include "mivra/pbrwidgets/pbrlayers.h"

namespace velmor {

using namespace mivra;

namespace {

// The item index of an integer parameter's value, saturated to the int range.
int32_t itemOfValue(int64_t offset) {
    // Saturates rather than wrapping. An offset of 2^32, from a full int32 range of values,
    // becomes INT32_MAX.
    return int32_t(std::clamp<int64_t>(offset, INT32_MIN, INT32_MAX));
}

// Every pixel of `r` moved by `offset` depth units in 16-bit arithmetic: a sum below 0 comes back
// at the top of the range, one above 65535 at the bottom.
void addDepth(const ImageRef<L16>& depth, box2i r, int64_t offset) {
    // Two's-complement truncation: -40000 becomes 25536, and adding 25536 modulo 65536 is the same
    // as subtracting 40000.
    const auto step = uint16_t(uint64_t(offset)); // the offset modulo 65536
    for (int y = r.minY; y < r.maxY; ++y) {
        L16* row = depth.scanline(y);
        for (int x = r.minX; x < r.maxX; ++x) row[x].l = uint16_t(row[x].l + step);
    }
}

// Only the alpha byte, which holds the emission, is written; colour channels stay as painted.
void writeEmission(const ImageRef<RGBA>& diffuse, box2i r, uint8_t emission) {
    for (int y = r.minY; y < r.maxY; ++y) {
        RGBA* row = diffuse.scanline(y);
        for (int x = r.minX; x < r.maxX; ++x) row[x].a = emission;
    }
}

} // namespace

UIPushRadio::UIPushRadio(UIContext* context, Parameter* param, BoolParameter* enabler)
    : UIElement(context, drawsPBR | animated), param_(param), enabler_(enabler), numItems_(0) {
    requireParamKind(param, ParamKind::integer, ParamKind::boolean, "UIPushRadio");
    if (paramKindOf(param) == ParamKind::integer) {
        const auto* p = static_cast<IntegerParameter*>(param);
        // Computed in 64 bits so that max - min + 1 cannot overflow. For min 0 and max 3 this
        // gives 4 items.
        numItems_ = itemOfValue(int64_t(p->max()) - p->min() + 1);
    } else {
        // Item 0 stands for false and item 1 for true.
        numItems_ = 2;
    }
    // Matched by removeListener in the destructor; the parameter must outlive the widget.
    param_->addListener(this);
    if (enabler_) enabler_->addListener(this);
}

UIPushRadio::UIPushRadio(UIContext* context, int numItems)
    : UIElement(context, drawsPBR | animated), numItems_(numItems) {
    // Without a parameter, currentValue returns the stored selected item, so only clicks change
    // the selection.
    fatalUnless(numItems > 0, "UIPushRadio: a radio without items");
}

// The conditions unregister as their member goes.
UIPushRadio::~UIPushRadio() {
    if (param_) param_->removeListener(this);
    if (enabler_) enabler_->removeListener(this);
}

bool UIPushRadio::setButtonsPositions(std::span<const box2i> boxes) {
    if (hasButtons_) {
        // A later call with another count is refused and leaves the arrays as they are.
        if (boxes.size() != buttons_.length()) return false;
        // Identical rectangles return success without recutting or dirtying anything.
        if (std::equal(boxes.begin(), boxes.end(), buttons_.begin())) return true;
    } else {
        // The first call fixes all three arrays at the given count, with every button starting
        // released.
        buttons_.resize(boxes.size());
        clamped_.resize(boxes.size());
        press_.resize(boxes.size());
        std::fill(press_.begin(), press_.end(), 0.0f);
        hasButtons_ = true;
    }
    std::copy(boxes.begin(), boxes.end(), buttons_.begin());
    // Keeps the cut copies in step with the new rectangles before the redraw is requested.
    updateButtonsPositionClamped();
    setDirtyWhole(UILayer::byFlags);
    return true;
}

void UIPushRadio::updateButtonsPositionClamped() {
    std::copy(buttons_.begin(), buttons_.end(), clamped_.begin());
    const box2i p = position();
    const int w = p.width(), h = p.height();
    // A widget of zero width or height keeps uncut copies.
    if (w == 0 || h == 0) return;
    for (box2i& b : clamped_) {
        // Only the upper bounds are limited. With w = 100, a box from 90 to 120 becomes 90 to 100,
        // and one starting at 110 becomes 100 to 100, which is empty.
        b.minX = std::min(b.minX, w);
        b.maxX = std::min(b.maxX, w);
        b.minY = std::min(b.minY, h);
        b.maxY = std::min(b.maxY, h);
    }
}

void UIPushRadio::reflow() { updateButtonsPositionClamped(); }

int UIPushRadio::itemAt(int x, int y) const {
    // The uncut rectangles are tested in order, so among overlapping buttons the lowest index
    // wins.
    for (size_t k = 0; k < buttons_.length(); ++k)
        if (buttons_[k].contains(x, y)) return int(k);
    return -1;
}

void UIPushRadio::setDirtyButton(int item) {
    if (item < 0 || size_t(item) >= clamped_.length()) return;
    const box2i b = clamped_[size_t(item)];
    if (b.empty()) return;
    setDirty(b, UILayer::byFlags);
}

void UIPushRadio::updateMouse(int x, int y) {
    const int item = itemAt(x, y);
    const int old = hovered_.load(std::memory_order_relaxed);
    // Staying over the same item, or over no button, costs nothing.
    if (item == old) return;
    setDirtyButton(item);
    setDirtyButton(old);
    // The store comes after both dirty calls, so both the newly hovered and the previously hovered
    // buttons are redrawn.
    hovered_.store(item, std::memory_order_relaxed);
}

int UIPushRadio::currentValue() {
    if (!param_) return selected_.load(std::memory_order_relaxed);
    int32_t value;
    if (paramKindOf(param_) == ParamKind::integer) {
        const auto* p = static_cast<IntegerParameter*>(param_);
        // The item is the value's distance from the minimum: with min -2 and value 1, the item is
        // 3.
        value = itemOfValue(int64_t(p->value()) - p->min());
    } else {
        value = static_cast<BoolParameter*>(param_)->value() ? 1 : 0;
    }
    // Refreshes the stored item so that selectedItem() follows changes made outside the widget.
    selected_.store(value, std::memory_order_relaxed);
    return value;
}

bool UIPushRadio::isEnabled() const {
    // An empty first slot counts as no conditions, which are then met.
    const bool conditionsHold = conditions_.param(0) == nullptr || conditions_.isEnabled();
    return conditionsHold && (enabler_ == nullptr || enabler_->value());
}

void UIPushRadio::onParameterChanged(Parameter* param) {
    // Only a false return from the conditions' handler dirties the whole widget here.
    if (!conditions_.onParameterChanged(param)) setDirtyWhole(UILayer::byFlags);
}

void UIPushRadio::onMouseEnter() {
    // Paired with endParamHover in onMouseExit.
    if (param_) param_->beginParamHover();
}

void UIPushRadio::onMouseExit() {
    if (param_) param_->endParamHover();
    setDirtyWhole(UILayer::byFlags);
    // Reset after dirtying, so the redraw shows no hover glow.
    hovered_.store(-1, std::memory_order_relaxed);
}

void UIPushRadio::onMouseMove(int x, int y, int, int, MouseState) { updateMouse(x, y); }

Click UIPushRadio::onMouseClick(int x, int y, MouseButton, bool, MouseState state) {
    int item = itemAt(x, y);
    const int current = currentValue();
    // With two items and toggling on, clicking the selected item flips it: item 1 becomes 0.
    if (item == current && numItems_ == 2 && toggleIfTwoItems) item = 1 - item;
    // A click outside every button, or before the buttons are given, is left to other elements.
    if (item == -1) return Click::unhandled;

    // The section is switched on first, as a gesture of its own.
    if (enabler_ && !enabler_->value() && enableSectionOnUse)
        paramEditGesture(enabler_, [&] { enabler_->assignFromGUI(true); });

    if (param_) {
        paramEditGesture(param_, [&] {
            if (state.altPressed) {
                // Alt-click restores the parameter's default instead of the clicked value.
                assignParamDefaultFromGUI(param_);
            } else if (paramKindOf(param_) == ParamKind::integer) {
                auto* p = static_cast<IntegerParameter*>(param_);
                // min + item is held within [min, max], so a surplus button selects the maximum.
                p->assignFromGUI(itemOfValue(std::clamp<int64_t>(int64_t(p->min()) + item, p->min(), p->max())));
            } else {
                // Any item other than 0 sets true.
                static_cast<BoolParameter*>(param_)->assignFromGUI(item != 0);
            }
        });
    }
    // The clicked item, even where Alt set the default, until the next reading of the parameter.
    selected_.store(item, std::memory_order_relaxed);
    onSelect(item);
    if (enableSectionOnUse) conditions_.enableAll();
    // The click is handled and starts a drag.
    return Click::handledStartDrag;
}

void UIPushRadio::onAnimate(double dt, double) {
    if (!hasButtons_) return;
    const int current = currentValue();
    // With a time constant of 30 /s and dt = 1/60 s, e = exp(-0.5) ≈ 0.61, so each frame covers
    // about 39% of the remaining distance.
    const double e = std::exp(-dt * animationTimeConstant);
    for (size_t k = 0; k < press_.length(); ++k) {
        const double target = int(k) == current ? 1.0 : 0.0;
        // Held in [0, 1], so that a negative time constant from a script cannot run away.
        const float next = std::clamp(float(target * (1 - e) + press_[k] * e), 0.0f, 1.0f);
        // Changes below 0.001 are neither stored nor dirtied, so a settled button stops causing
        // redraws.
        if (std::fabs(next - press_[k]) > 0.001f) {
            press_[k] = next;
            setDirtyButton(int(k));
        }
    }
}

void UIPushRadio::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                            std::span<const box2i> dirtyRects) {
    if (!hasButtons_) return;
    const int current = currentValue();
    const bool enabled = isEnabled();
    const bool interactive = enabled || enableSectionOnUse;
    // The hover glow shows only while the context reports this widget as hovered.
    const int hovered = context()->hovered == this ? hovered_.load(std::memory_order_relaxed) : -1;
    const PBRLayers layers = PBRLayers::forElement(*this, diffuseMap, depthMap, materialMap);

    for (const box2i& dirty : dirtyRects) {
        const PBRLayers part = layers.crop(layers.toLocal(dirty));
        for (size_t i = 0; i < buttons_.length(); ++i) {
            const int k = int(i);
            const box2i button = buttons_[i];
            // Degenerate rectangles are skipped before any clipping.
            if (!(button.maxX > button.minX && button.maxY > button.minY)) continue;
            // Clipped to the dirty crop and moved into the crop's own coordinates for the pixel
            // writes.
            const box2i r = button.intersection(part.bounds()).translate(-part.originX, -part.originY);
            if (r.empty()) continue;

            // Float product as the other lit widgets compute it, truncated toward zero; with the
            // press held in [0, 1] it stays within the offset's own range.
            const float d = float(depthOffset) * press_[i];
            // `d == d` is false only for NaN, which gives no offset. For example, -40000 at a
            // press of 0.5 gives -20000.
            const int64_t offset = d == d ? int64_t(d) : 0;
            if (offset != 0) addDepth(part.depth, r, offset);

            // One emission per button, by priority: selected and enabled, then selected while
            // disabled if that value is non-zero, then hovered. Otherwise the painted emission
            // stays.
            if (k == current && enabled)
                writeEmission(part.diffuse, r, emissiveSelected);
            else if (k == current && emissiveSelectedDisabled != 0)
                writeEmission(part.diffuse, r, emissiveSelectedDisabled);
            else if (k == hovered && k != current && interactive)
                writeEmission(part.diffuse, r, emissiveMouseOver);
        }
    }
}

} // namespace velmor
