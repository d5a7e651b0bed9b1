#pragma once
// `UIElement`: a node of the editor's element tree, the base of every widget and of the tree's
// root. An element owns its children, knows its rectangle in UI coordinates (the root's
// coordinates, not relative to the parent), the layers it draws (raw, PBR or both), its z-order
// and visibility, and receives input, animation and drawing through the virtual operations.
//
// The dispatch operations walk the tree on the window's thread and decide which element gets an
// event; hover, drag and focus live in the UI context. Drawing handlers run on pool workers, each
// element in one task at a time. `setDirty` and `setDirtyWhole` may come from any thread (a
// parameter listener on a host thread): they read the rectangle through a snapshot that the
// window's thread publishes whenever it moves the element, and touch only the locked dirty lists.
//
// Handlers get local coordinates (UI coordinate minus the rectangle's min corner); drawing
// handlers get sub-images cut at the element's visible part and rectangles relative to them.
// Local coordinates wrap instead of overflowing, so a script's far-away rectangle is merely
// never hit. Children are made with mallocNew and destroyed with their parent.

#include <atomic>
#include <cstdint>
#include <span>

#include "mivra/core/vec.h"
#include "mivra/graphics/image.h"
#include "mivra/math/box.h"
#include "mivra/window/window.h"

namespace mivra {

class UIContext;
class DirtyRectList;

// Which dirty list a dirtying goes to. Any other value is a broken precondition and stops.
enum class UILayer : uint32_t {
    byFlags = 0,   // the PBR list if the element draws PBR, else the raw list if it draws raw, else none
    raw = 1,       // the raw list
    pbrAndRaw = 2, // the PBR list (a PBR-dirty area is redrawn on the raw layer too)
};

// What an element answers to a click. Any other value is a broken precondition and stops.
enum class Click : uint32_t {
    handledTakeFocus = 0, // handled; the element takes the keyboard focus
    handledKeepFocus = 1, // handled; focus, hover and drag unchanged
    handledStartDrag = 2, // handled; the element becomes hovered and dragged, then takes the focus
    unhandled = 3,        // not handled: the children below it do not get the click either
};

class UIElement {
public:
    enum Flags : uint32_t {
        drawsRaw = 0x01,        // onDrawRaw
        drawsPBR = 0x02,        // onDrawPBR
        animated = 0x04,        // onAnimate on every tick
        aloneInRawBatch = 0x08, // drawn in a raw batch of its own
        aloneInPBRBatch = 0x10, // drawn in a PBR batch of its own
    };
    static constexpr int kMaxIdLength = 63;
    static constexpr int kUserPointerCount = 8;

    // `context` is null only for the root, which makes its context afterwards (setContext).
    UIElement(UIContext* context, uint32_t flags);
    UIElement(const UIElement&) = delete;
    UIElement& operator=(const UIElement&) = delete;
    // Destroys the children.
    virtual ~UIElement();

    // The virtual operations, in slot order.
    // Adds the whole rectangle to the list chosen by `layer`.
    virtual void setDirtyWhole(UILayer layer);
    // Adds `rect` (local coordinates, not clipped) to the list chosen by `layer`.
    virtual void setDirty(box2i rect, UILayer layer);
    // Lays out the children after the rectangle changed.
    virtual void reflow() {}
    virtual MouseCursor cursorWhenDragged() const { return cursorWhenDragged_; }
    virtual void setCursorWhenDragged(MouseCursor cursor) { cursorWhenDragged_ = cursor; }
    virtual MouseCursor cursorWhenMouseOver() const { return cursorWhenMouseOver_; }
    virtual void setCursorWhenMouseOver(MouseCursor cursor) { cursorWhenMouseOver_ = cursor; }
    // True for local points of the rectangle.
    virtual bool contains(int x, int y);
    virtual void onMouseEnter() {}
    virtual void onMouseExit() {}
    virtual Click onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) {
        return Click::unhandled;
    }
    virtual bool onMouseWheel(int x, int y, int wheelDeltaX, int wheelDeltaY, MouseState state) { return false; }
    virtual void onMouseMove(int x, int y, int dx, int dy, MouseState state) {}
    virtual void onBeginDrag() {}
    virtual void onStopDrag() {}
    virtual void onMouseDrag(int x, int y, int dx, int dy, MouseState state) {}
    virtual void onFocusEnter() {}
    virtual void onFocusExit() {}
    virtual bool onKeyDown(Key key) { return false; }
    virtual bool onKeyUp(Key key) { return false; }
    virtual void onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {}
    // By default a checkerboard of 8-pixel squares.
    virtual void onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                           std::span<const box2i> dirtyRects);
    // Seconds since the previous tick and since the window was created.
    virtual void onAnimate(double dt, double time) {}
    // onAnimate if animated, then every child's animate (visible or not).
    virtual void animate(double dt, double time);

    // The tree.
    // Takes ownership of `child` (made with mallocNew) and appends it; a child that cannot be
    // appended (out of memory) is destroyed.
    void attachChild(UIElement* child);
    UIElement* parent() const { return parent_; }
    const Vec<UIElement*>& children() const { return children_; }
    UIContext* context() const { return context_; }
    uint32_t flags() const { return flags_; }
    // Depth-first pre-order search by id (byte comparison).
    UIElement* getElementById(const char* id);

    // Rectangle in UI coordinates. Setting a different one dirties the old and the new area and
    // reflows; a rectangle with max below min on an axis is stored with that max raised to the
    // min (it covers nothing).
    box2i position() const { return position_.load(); }
    void setPosition(box2i position);
    int zOrder() const { return zOrder_; }
    void setZOrder(int zOrder);
    bool visibility() const { return visible_; }
    void setVisibility(bool visible);
    // Own visibility and that of every ancestor.
    bool isEffectivelyVisible() const { return effectivelyVisible_; }
    void recomputeVisibilityStatus(bool parentVisible);

    // At most kMaxIdLength characters; a longer id is a broken precondition and stops.
    const char* id() const { return id_; }
    void setId(const char* id);

    // Free slots for other subsystems, 0 to kUserPointerCount - 1.
    void* userPointer(int index) const;
    void setUserPointer(int index, void* pointer);
    // The scripting bridge's cache of this element's script class (user pointer 0) and the VM
    // generation it was found in (user pointer 1).
    void* scriptClassCache() const { return userPointer(kScriptClassSlot); }
    void setScriptClassCache(void* scriptClass) { setUserPointer(kScriptClassSlot, scriptClass); }
    uint32_t scriptClassGeneration() const { return uint32_t(uintptr_t(userPointer(kScriptGenerationSlot))); }
    void setScriptClassGeneration(uint32_t generation) {
        setUserPointer(kScriptGenerationSlot, reinterpret_cast<void*>(uintptr_t(generation)));
    }

    // Input dispatch in UI coordinates; each returns whether the event was taken.
    bool mouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state);
    bool mouseWheel(int x, int y, int wheelDeltaX, int wheelDeltaY, MouseState state);
    // Returns whether this subtree, or an element before it, claimed the hover.
    bool mouseMove(int x, int y, int dx, int dy, MouseState state, bool alreadyFoundMouseOver);
    bool keyDown(Key key);
    bool keyUp(Key key);

    // Appends the effectively visible drawing elements in pre-order.
    void getDrawLists(Vec<UIElement*>& rawList, Vec<UIElement*>& pbrList);
    // Clip `areas` (UI coordinates) to the element's visible part and call the drawing handler
    // with the sub-images there, when something is left.
    void renderRaw(ImageRef<RGBA> rawMap, std::span<const box2i> areas);
    void renderPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                   std::span<const box2i> areas);
    // The pixels renderRaw or renderPBR on maps of this size would hand the drawing handler
    // (0: it would not be called), for pairwise disjoint areas.
    int64_t pixelsDrawnIn(int mapWidth, int mapHeight, std::span<const box2i> areas) const;

protected:
    // For the root, which creates its context after this base.
    void setContext(UIContext* context) { context_ = context; }
    // For the root, which destroys the tree before the context its widgets use.
    void destroyChildren();
    // The list `layer` selects for this element, or null.
    DirtyRectList* dirtyListFor(UILayer layer) const;

private:
    // The rectangle published for other threads: a sequence lock with one writer (the window's
    // thread). All parts are atomics, so a reader never sees a torn rectangle.
    class PublishedBox {
    public:
        box2i load() const;
        void store(box2i box);

    private:
        std::atomic<uint32_t> sequence_{0};
        std::atomic<int32_t> minX_{0}, minY_{0}, maxX_{0}, maxY_{0};
    };

    static constexpr int kScriptClassSlot = 0;
    static constexpr int kScriptGenerationSlot = 1;

    // Rebuilds the z-ordered children scratch (largest zOrder first, among equals the one added
    // last first) and returns how many come before this element (zOrder at least its own).
    size_t sortChildrenByZOrder();
    // The point in local coordinates (wrapping), and whether the element takes input there.
    bool hitTest(int x, int y, int* localX, int* localY);
    void applyClick(Click click);

    UIElement* parent_ = nullptr;
    PublishedBox position_;
    Vec<UIElement*> children_;
    uint32_t flags_;
    int32_t zOrder_ = 0;
    UIContext* context_;
    bool visible_ = true;
    bool effectivelyVisible_ = true;
    Vec<box2i> localRectangles_;       // renderRaw and renderPBR
    Vec<UIElement*> zOrderedChildren_; // mouse dispatch
    MouseCursor cursorWhenDragged_ = MouseCursor::arrow;
    MouseCursor cursorWhenMouseOver_ = MouseCursor::arrow;
    char id_[kMaxIdLength + 1] = {};
    void* userPointers_[kUserPointerCount] = {};
};

} // namespace mivra
