/*
 * Elements form an owning tree whose dirtying, input dispatch and drawing share state through the
 * UIContext. Rectangles go out to other threads through a sequence-locked snapshot, so setDirty
 * can read them anywhere. Mouse events visit children with a z-order at least the element's own,
 * then the element, then the rest; keys go in plain pre-order. Drawing clips the dirty areas to
 * the element's visible part and hands local rectangles to the handlers.
 */
#include "mivra/gui/element.h"

#include <cstring>

#include "mivra/core/fatal.h"
#include "mivra/core/nogc.h"
#include "mivra/core/sort.h"
#include "mivra/gui/boxlist.h"
#include "mivra/gui/context.h"

namespace mivra {

namespace {

// a - b and a + b with two's complement wrap-around instead of overflow.
int32_t wrappingSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
// For example, wrappingSub(INT32_MIN, 1) gives INT32_MAX instead of undefined overflow.
int32_t wrappingAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

// The default PBR look: grey squares of 8 pixels, unlit height, a neutral material.
constexpr RGBA kCheckerDark{100, 100, 100, 0};
constexpr RGBA kCheckerLight{150, 150, 150, 0};
constexpr uint16_t kCheckerDepth = 15000;
constexpr RGBA kCheckerMaterial{128, 25, 128, 255};

} // namespace

// The loop retries until the sequence is even before the four reads and unchanged after them, so
// the four parts come from one store.
box2i UIElement::PublishedBox::load() const {
    for (;;) {
        const uint32_t before = sequence_.load(std::memory_order_acquire);
        const box2i box(minX_.load(std::memory_order_acquire), minY_.load(std::memory_order_acquire),
                        maxX_.load(std::memory_order_acquire), maxY_.load(std::memory_order_acquire));
        // A write in progress (odd) or completed in between (changed) makes the parts suspect.
        if ((before & 1) == 0 && sequence_.load(std::memory_order_relaxed) == before) return box;
    }
}

// There is a single writer, so the relaxed read of its own counter is enough. The count is odd
// while the parts change and even once they are done, and this parity holds across 32-bit
// wrap-around.
void UIElement::PublishedBox::store(box2i box) {
    const uint32_t sequence = sequence_.load(std::memory_order_relaxed);
    sequence_.store(sequence + 1, std::memory_order_relaxed);
    minX_.store(box.minX, std::memory_order_release);
    minY_.store(box.minY, std::memory_order_release);
    maxX_.store(box.maxX, std::memory_order_release);
    maxY_.store(box.maxY, std::memory_order_release);
    sequence_.store(sequence + 2, std::memory_order_release);
}

UIElement::UIElement(UIContext* context, uint32_t flags) : flags_(flags), context_(context) {}

UIElement::~UIElement() { destroyChildren(); }

// Clearing after the frees leaves no pointers to destroyed children for a later walk or for the
// destructor.
void UIElement::destroyChildren() {
    for (UIElement* child : children_) destroyFree(child);
    children_.clear();
}

// When an element has both flags, byFlags picks the PBR list, because a PBR-dirty area is redrawn
// on the raw layer too. With no context yet, every layer gives null and dirtying does nothing.
DirtyRectList* UIElement::dirtyListFor(UILayer layer) const {
    switch (layer) {
    case UILayer::byFlags:
        if (context_ == nullptr) return nullptr;
        if (flags_ & drawsPBR) return &context_->dirtyListPBR;
        if (flags_ & drawsRaw) return &context_->dirtyListRaw;
        return nullptr;
    case UILayer::raw: return context_ ? &context_->dirtyListRaw : nullptr;
    case UILayer::pbrAndRaw: return context_ ? &context_->dirtyListPBR : nullptr;
    }
    fatalStop("UIElement: UILayer out of range");
}

void UIElement::setDirtyWhole(UILayer layer) {
    if (DirtyRectList* list = dirtyListFor(layer)) list->addRect(position());
}

// Only the min corner is added, to both corners of the rectangle. For example, rect (2,3,10,12) on
// an element at (100,50,…) becomes (102,53,110,62).
void UIElement::setDirty(box2i rect, UILayer layer) {
    DirtyRectList* list = dirtyListFor(layer);
    if (list == nullptr) return;
    const box2i p = position();
    list->addRect(box2i(wrappingAdd(rect.minX, p.minX), wrappingAdd(rect.minY, p.minY), wrappingAdd(rect.maxX, p.minX),
                        wrappingAdd(rect.maxY, p.minY)));
}

// For a width of 10, x = -1 becomes 4294967295 and fails the test, while 9 passes.
bool UIElement::contains(int x, int y) {
    const box2i p = position();
    // Unsigned: negative points fail, and a width beyond the int range still compares right.
    return uint32_t(x) < uint32_t(p.maxX) - uint32_t(p.minX) && uint32_t(y) < uint32_t(p.maxY) - uint32_t(p.minY);
}

void UIElement::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                          std::span<const box2i> dirtyRects) {
    for (const box2i& r : dirtyRects) {
        for (int y = r.minY; y < r.maxY; ++y) {
            RGBA* diffuse = diffuseMap.scanline(y);
            L16* depth = depthMap.scanline(y);
            RGBA* material = materialMap.scanline(y);
            for (int x = r.minX; x < r.maxX; ++x) {
                // Coordinates are local to the cropped image. For example, (8,0) has bit 8 set and
                // is dark, while (0,0) and (8,8) are light.
                diffuse[x] = ((x ^ y) & 8) ? kCheckerDark : kCheckerLight;
                depth[x].l = kCheckerDepth;
                material[x] = kCheckerMaterial;
            }
        }
    }
}

void UIElement::animate(double dt, double time) {
    if (flags_ & animated) onAnimate(dt, time);
    for (size_t i = 0; i < children_.length(); ++i) children_[i]->animate(dt, time);
}

// The child takes on the parent's effective visibility. A child attached under a hidden parent
// turns invisible and dirties its area.
void UIElement::attachChild(UIElement* child) {
    pushOwned(children_, child);
    child->parent_ = this;
    child->recomputeVisibilityStatus(effectivelyVisible_);
}

UIElement* UIElement::getElementById(const char* id) {
    if (std::strcmp(id_, id) == 0) return this;
    for (UIElement* child : children_)
        if (UIElement* found = child->getElementById(id)) return found;
    return nullptr;
}

// For example, (10,10,5,20) is stored as (10,10,10,20). The old area is dirtied before the store
// and the new one after it, so both get redrawn. An unchanged rectangle skips all of this,
// including reflow.
void UIElement::setPosition(box2i position) {
    position.maxX = std::max(position.maxX, position.minX);
    position.maxY = std::max(position.maxY, position.minY);
    if (position == position_.load()) return;
    setDirtyWhole(UILayer::byFlags);
    position_.store(position);
    setDirtyWhole(UILayer::byFlags);
    reflow();
}

void UIElement::setZOrder(int zOrder) {
    if (zOrder == zOrder_) return;
    // One dirtying is enough, because the rectangle is unchanged and only the stacking of that
    // area differs.
    setDirtyWhole(UILayer::byFlags);
    zOrder_ = zOrder;
}

void UIElement::setVisibility(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    // A parentless element counts its parent as visible.
    recomputeVisibilityStatus(parent_ ? parent_->effectivelyVisible_ : true);
}

void UIElement::recomputeVisibilityStatus(bool parentVisible) {
    const bool now = visible_ && parentVisible;
    // A child's effective visibility depends only on its own flag and this value. If this value is
    // unchanged, the whole subtree is unchanged and the recursion can stop.
    if (now == effectivelyVisible_) return;
    effectivelyVisible_ = now;
    setDirtyWhole(UILayer::byFlags);
    for (UIElement* child : children_) child->recomputeVisibilityStatus(now);
}

void UIElement::setId(const char* id) {
    // Scanning at most 64 bytes bounds the read on an unterminated input. A 64-character id
    // measures 64 and stops.
    const size_t length = strnlen(id, kMaxIdLength + 1);
    fatalUnless(length <= size_t(kMaxIdLength), "UIElement: id longer than 63 characters");
    std::memcpy(id_, id, length);
    id_[length] = 0;
}

void* UIElement::userPointer(int index) const {
    fatalUnless(index >= 0 && index < kUserPointerCount, "UIElement: user pointer index out of range");
    return userPointers_[index];
}

void UIElement::setUserPointer(int index, void* pointer) {
    fatalUnless(index >= 0 && index < kUserPointerCount, "UIElement: user pointer index out of range");
    userPointers_[index] = pointer;
}

size_t UIElement::sortChildrenByZOrder() {
    zOrderedChildren_.clear();
    // Copying in reverse and then stable-sorting by descending zOrder puts the later-added child
    // first among equals. For example, with own zOrder 0 and children added with z 0, 5, -1, the
    // copy is [-1,5,0], the sort gives [5,0,-1], and upper is 2.
    for (size_t i = children_.length(); i-- > 0;) zOrderedChildren_.pushBack(children_[i]);
    timSort(std::span<UIElement*>(zOrderedChildren_.data(), zOrderedChildren_.length()), context_->sortScratch(),
            [](const UIElement* a, const UIElement* b) { return a->zOrder_ > b->zOrder_ ? -1 : a->zOrder_ < b->zOrder_ ? 1 : 0; });
    size_t upper = 0;
    while (upper < zOrderedChildren_.length() && zOrderedChildren_[upper]->zOrder_ >= zOrder_) ++upper;
    return upper;
}

bool UIElement::hitTest(int x, int y, int* localX, int* localY) {
    const box2i p = position();
    *localX = wrappingSub(x, p.minX);
    *localY = wrappingSub(y, p.minY);
    return effectivelyVisible_ && contains(*localX, *localY);
}

void UIElement::applyClick(Click click) {
    UIContext& context = *context_;
    switch (click) {
    case Click::handledStartDrag:
        // An earlier drag is stopped before this one begins, so at most one element receives drag
        // events.
        if (UIElement* previous = context.dragged) {
            previous->onStopDrag();
            context.dragged = nullptr;
        }
        if (context.hovered != this) {
            if (UIElement* previous = context.hovered) previous->onMouseExit();
            context.hovered = this;
            onMouseEnter();
        }
        context.dragged = this;
        onBeginDrag();
        // Starting a drag also takes the focus, so the code falls through.
        [[fallthrough]];
    case Click::handledTakeFocus:
        if (context.focused != this) {
            UIElement* previous = context.focused;
            // The new focus is set before the old element's onFocusExit runs, so that handler
            // already sees the new owner.
            context.focused = this;
            if (previous) previous->onFocusExit();
            onFocusEnter();
        }
        return;
    case Click::handledKeepFocus:
    case Click::unhandled: return;
    }
    fatalStop("UIElement: Click out of range");
}

bool UIElement::mouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) {
    const size_t upper = sortChildrenByZOrder();
    const size_t count = zOrderedChildren_.length();
    // Children stacked at or above this element get the first chance. The element itself comes
    // next, and the children below come last.
    for (size_t i = 0; i < upper; ++i)
        if (zOrderedChildren_[i]->mouseClick(x, y, button, isDoubleClick, state)) return true;
    int lx, ly;
    if (hitTest(x, y, &lx, &ly)) {
        const Click click = onMouseClick(lx, ly, button, isDoubleClick, state);
        applyClick(click);
        // An element that does not take the click hides the children below it.
        return click != Click::unhandled;
    }
    for (size_t i = upper; i < count; ++i)
        if (zOrderedChildren_[i]->mouseClick(x, y, button, isDoubleClick, state)) return true;
    return false;
}

bool UIElement::mouseWheel(int x, int y, int wheelDeltaX, int wheelDeltaY, MouseState state) {
    const size_t upper = sortChildrenByZOrder();
    const size_t count = zOrderedChildren_.length();
    for (size_t i = 0; i < upper; ++i)
        if (zOrderedChildren_[i]->mouseWheel(x, y, wheelDeltaX, wheelDeltaY, state)) return true;
    int lx, ly;
    if (hitTest(x, y, &lx, &ly) && onMouseWheel(lx, ly, wheelDeltaX, wheelDeltaY, state)) return true;
    // Unlike a click, a wheel the element does not take goes on to the children below it.
    for (size_t i = upper; i < count; ++i)
        if (zOrderedChildren_[i]->mouseWheel(x, y, wheelDeltaX, wheelDeltaY, state)) return true;
    return false;
}

bool UIElement::mouseMove(int x, int y, int dx, int dy, MouseState state, bool alreadyFoundMouseOver) {
    const size_t upper = sortChildrenByZOrder();
    const size_t count = zOrderedChildren_.length();
    bool found = alreadyFoundMouseOver;
    // Every child is visited even after the hover is claimed, so a dragged element anywhere
    // receives onMouseDrag. The call comes before `|| found`, so it always runs, and the passed-in
    // flag lets only the first hit claim the hover.
    for (size_t i = 0; i < upper; ++i) found = zOrderedChildren_[i]->mouseMove(x, y, dx, dy, state, found) || found;

    UIContext& context = *context_;
    const box2i p = position();
    const int lx = wrappingSub(x, p.minX), ly = wrappingSub(y, p.minY);
    // Drag events reach the dragged element whether or not the pointer is inside it or the element
    // is visible.
    if (context.dragged == this) onMouseDrag(lx, ly, dx, dy, state);
    // While something is dragged, nobody's hover changes.
    if (effectivelyVisible_ && context.dragged == nullptr && !found && contains(lx, ly)) {
        if (context.hovered != this) {
            if (UIElement* previous = context.hovered) previous->onMouseExit();
            context.hovered = this;
            onMouseEnter();
        }
        onMouseMove(lx, ly, dx, dy, state);
        found = true;
    }

    for (size_t i = upper; i < count; ++i) found = zOrderedChildren_[i]->mouseMove(x, y, dx, dy, state, found) || found;
    return found;
}

bool UIElement::keyDown(Key key) {
    // Keys are not routed by focus or visibility. The element's own handler runs first, then its
    // children in the order they were added, until one takes the key.
    if (onKeyDown(key)) return true;
    for (size_t i = 0; i < children_.length(); ++i)
        if (children_[i]->keyDown(key)) return true;
    return false;
}

bool UIElement::keyUp(Key key) {
    if (onKeyUp(key)) return true;
    for (size_t i = 0; i < children_.length(); ++i)
        if (children_[i]->keyUp(key)) return true;
    return false;
}

void UIElement::getDrawLists(Vec<UIElement*>& rawList, Vec<UIElement*>& pbrList) {
    // A hidden element leaves out its whole subtree, since none of its descendants is effectively
    // visible.
    if (!effectivelyVisible_) return;
    if (flags_ & drawsRaw) rawList.pushBack(this);
    if (flags_ & drawsPBR) pbrList.pushBack(this);
    for (UIElement* child : children_) child->getDrawLists(rawList, pbrList);
}

namespace {

// part(p) for every non-empty piece p of `areas` within the visible part of `position` in a map
// of the given size; returns that visible part. Drawing and the count of pixels it would draw
// both go through here, so that they agree.
template <typename Part>
box2i forEachVisiblePart(box2i position, int mapWidth, int mapHeight, std::span<const box2i> areas, Part part) {
    // The clip and the pieces stay in UI coordinates here; the caller translates them.
    const box2i clip = position.intersection(box2i(0, 0, mapWidth, mapHeight));
    if (coversNothing(clip)) return clip;
    for (const box2i& area : areas) {
        if (coversNothing(area)) continue;
        const box2i piece = area.intersection(clip);
        if (!piece.empty()) part(piece);
    }
    return clip;
}

// The visible part of `position` in a map of the given size, and the areas clipped to it in its
// coordinates (into `local`); false when nothing is left to draw.
bool clipAreas(box2i position, int mapWidth, int mapHeight, std::span<const box2i> areas, Vec<box2i>& local,
               box2i* clip) {
    local.clear();
    *clip = forEachVisiblePart(position, mapWidth, mapHeight, areas, [&local](box2i piece) { local.pushBack(piece); });
    // For example, with the clip at (100,50,…), the piece (110,60,120,70) becomes (10,10,20,20).
    for (box2i& piece : local) piece = piece.translate(-clip->minX, -clip->minY);
    return !local.empty();
}

} // namespace

int64_t UIElement::pixelsDrawnIn(int mapWidth, int mapHeight, std::span<const box2i> areas) const {
    int64_t pixels = 0;
    forEachVisiblePart(position(), mapWidth, mapHeight, areas,
                       [&pixels](box2i piece) { pixels += int64_t(piece.width()) * piece.height(); });
    return pixels;
}

void UIElement::renderRaw(ImageRef<RGBA> rawMap, std::span<const box2i> areas) {
    box2i clip;
    // localRectangles_ is reused on each call. This works because each element is drawn by one
    // task at a time.
    if (!clipAreas(position(), rawMap.w, rawMap.h, areas, localRectangles_, &clip)) return;
    onDrawRaw(rawMap.crop(clip), std::span<const box2i>(localRectangles_.data(), localRectangles_.length()));
}

void UIElement::renderPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                          std::span<const box2i> areas) {
    box2i clip;
    // The depth and material maps are cropped with the clip computed from the diffuse map's size,
    // so they must be at least that large.
    if (!clipAreas(position(), diffuseMap.w, diffuseMap.h, areas, localRectangles_, &clip)) return;
    onDrawPBR(diffuseMap.crop(clip), depthMap.crop(clip), materialMap.crop(clip),
              std::span<const box2i>(localRectangles_.data(), localRectangles_.length()));
}

} // namespace mivra
