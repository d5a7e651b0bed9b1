// The editor root: construction and teardown, the host's size questions, opening and sizing the
// window, and the window's input routed into the element tree.
//
// A resize of the window alone keeps the UI's pictures, so the window never shows undefined
// pixels; every new window starts with a first resize, which clears its margins; the widget tree
// goes before the context that its listeners dirty from host threads; a closing window ends the
// drag it takes the mouse from; and a resize request without a window asks nothing of the host.
//
// Out of memory: the window buffer is made last and only when its size changed, the new block
// before the old one goes, so that it always has the window size the editor keeps; a resize that
// runs out goes back to the old size the same way, and when even that cannot get its memory the
// next frames try again before they draw.

#include "mivra/gui/graphics.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "mivra/client/client.h"
#include "mivra/core/fatal.h"
#include "mivra/core/largeblock.h"
#include "mivra/core/log.h"
#include "mivra/core/nogc.h"
#include "mivra/core/outofmemory.h"
#include "mivra/core/thread.h"
#include "mivra/gui/legacypbr.h"
#include "mivra/window/cocoawindow.h"

namespace mivra {

namespace {

// The pool: one worker per processor core, at most three.
constexpr int kMaxWorkers = 3;
// What the window buffer needs; malloc, and so checkedLargeBlock, gives it.
constexpr size_t kWindowBufferAlignment = 16;
static_assert(kWindowBufferAlignment <= alignof(std::max_align_t));

// Plug-in formats whose hosts resize the view themselves, or only after the editor did.
constexpr int32_t kFormatResizedAfterTheEditor = 0;
constexpr int32_t kFormatResizedByTheHost = 1;

// a - b with two's complement wrap-around, as the element tree's local coordinates.
int wrappingSub(int a, int b) { return int(uint32_t(a) - uint32_t(b)); }

// Lays out `element`, then each of its children, whether their positions changed or not.
void reflowTree(UIElement& element) {
    element.reflow();
    for (UIElement* child : element.children()) reflowTree(*child);
}

} // namespace

GUIGraphics::GUIGraphics(SizeConstraints constraints, uint32_t flags)
    : UIElement(nullptr, flags), constraints_(constraints) {
    windowWidth_ = desiredWidth_ = uiWidth_ = constraints_.defaultWidth;
    windowHeight_ = desiredHeight_ = uiHeight_ = constraints_.defaultHeight;
    try {
        context_ = mallocNew<UIContext>(this);
        setContext(context_);
        windowListener_ = mallocNew<WindowListener>(*this);
        threadPool_ = mallocNew<ThreadPool>(0, kMaxWorkers, 0);
        CompositorCreationContext creation{threadPool_};
        compositor_ = GUIGraphics::buildCompositor(&creation);
    } catch (...) { // out of memory: no destructor runs for a construction cut short
        release();
        throw;
    }
}

GUIGraphics::~GUIGraphics() { release(); }

void GUIGraphics::release() {
    GUIGraphics::closeUI();
    destroyChildren();
    destroyFree(context_);
    context_ = nullptr;
    setContext(nullptr);
    destroyFree(threadPool_); // joins the workers
    threadPool_ = nullptr;
    destroyFree(compositor_);
    compositor_ = nullptr;
    destroyFree(windowListener_);
    windowListener_ = nullptr;
    std::free(windowBuffer_);
    windowBuffer_ = nullptr;
}

ICompositor* GUIGraphics::buildCompositor(CompositorCreationContext* context) {
    return mallocNew<PBRCompositor>(context);
}

// ---- IGraphics ------------------------------------------------------------------------------------

void* GUIGraphics::openUI(void* parentInfo, void* controlInfo, IClient* client, GraphicsBackend backend) {
    client_ = client;
    fatalUnless(int32_t(backend) >= 0 && int32_t(backend) <= 3, "GUIGraphics: graphics backend out of range");
    const box2i whole(0, 0, uiWidth_, uiHeight_);
    if (position() != whole) setPosition(whole);
    setDirtyWhole(UILayer::pbrAndRaw);
    if (backend != GraphicsBackend::autodetect && backend != GraphicsBackend::cocoa) {
        debugLogf("GUIGraphics: no window for graphics backend %d", int(backend));
        return nullptr;
    }
    if (window_ != nullptr) destroyFree(window_); // a second open without a close
    window_ = nullptr;
    firstResize_ = true;
    firstSizeRefused_ = false;
    window_ = mallocNew<CocoaWindow>(WindowUsage::host, parentInfo, windowListener_, windowWidth_, windowHeight_);
    if (firstSizeRefused_) { // the window's first resize found no memory for its buffers
        closeUI();
        outOfMemory();
    }
    return window_->systemHandle();
}

void GUIGraphics::closeUI() {
    if (window_ != nullptr) {
        endDrag();
        if (UIElement* hovered = context_->hovered) {
            context_->hovered = nullptr;
            hovered->onMouseExit();
        }
        destroyFree(window_);
        window_ = nullptr;
    }
    client_ = nullptr;
}

void GUIGraphics::endDrag() {
    if (UIElement* dragged = context_->dragged) {
        dragged->onStopDrag();
        context_->dragged = nullptr;
    }
}

void GUIGraphics::getGUISize(int* width, int* height) {
    *width = windowWidth_;
    *height = windowHeight_;
}

void GUIGraphics::getDesiredGUISize(int* width, int* height) {
    *width = desiredWidth_;
    *height = desiredHeight_;
}

bool GUIGraphics::isResizeable() { return constraints_.isResizable(); }

bool GUIGraphics::isAspectRatioPreserved() { return constraints_.isAspectRatioPreserved(); }

std::array<int, 2> GUIGraphics::getPreservedAspectRatio() {
    return {constraints_.defaultWidth, constraints_.defaultHeight};
}

bool GUIGraphics::isResizeableHorizontally() { return constraints_.isResizableHorizontally(); }

bool GUIGraphics::isResizeableVertically() { return constraints_.isResizableVertically(); }

void GUIGraphics::getMaxSmallerValidSize(int* width, int* height) { constraints_.getMaxSmallerValidSize(width, height); }

void GUIGraphics::getNearestValidSize(int* width, int* height) { constraints_.getNearestValidSize(width, height); }

bool GUIGraphics::nativeWindowResize(int width, int height) {
    if (width == windowWidth_ && height == windowHeight_) return true;
    return window_ != nullptr && window_->requestResize(width, height, false);
}

bool GUIGraphics::requestUIResize(int width, int height) {
    if (window_ == nullptr) return false; // nothing to resize, and nothing to ask the host
    desiredWidth_ = width;
    desiredHeight_ = height;
    if (width == windowWidth_ && height == windowHeight_) return true;
    const int32_t format = client_ != nullptr ? int32_t(client_->getPluginFormat()) : -1;
    const bool late = client_ != nullptr && format == kFormatResizedAfterTheEditor && client_->getDAW() == DAW::flStudio;
    if (!late) {
        // While the host handles the request, getDesiredGUISize answers the requested size.
        const bool accepted = client_ != nullptr && client_->requestResize(width, height);
        desiredWidth_ = windowWidth_;
        desiredHeight_ = windowHeight_;
        if (accepted && format == kFormatResizedByTheHost) return true;
    } else {
        desiredWidth_ = windowWidth_;
        desiredHeight_ = windowHeight_;
    }
    const bool resized = window_->requestResize(width, height, false);
    bool result = resized;
    if (resized && format == int32_t(PluginFormat::flStudio)) result = client_->notifyResized();
    if (late) return client_->requestResize(width, height);
    return result;
}

// ---- Sizing -------------------------------------------------------------------------------------

ImageRef<RGBA> GUIGraphics::doResize(int width, int height) {
    const int oldWidth = windowWidth_, oldHeight = windowHeight_, oldUIWidth = uiWidth_, oldUIHeight = uiHeight_;
    const bool first = firstResize_;
    if (tryResize(width, height)) return windowBuffer();
    debugLogf("GUIGraphics: no memory for a window of %d x %d; keeping %d x %d", width, height, oldWidth, oldHeight);
    // Back to the size the editor had (the window buffer still has it).
    windowWidth_ = oldWidth;
    windowHeight_ = oldHeight;
    uiWidth_ = oldUIWidth;
    uiHeight_ = oldUIHeight;
    if (first) { // a window without its first size is no window: openUI gives up
        firstSizeRefused_ = true;
        redrawWhole_ = true;
        return windowBuffer();
    }
    recover();
    if (window_ != nullptr) window_->requestResize(oldWidth, oldHeight, false);
    return windowBuffer();
}

bool GUIGraphics::tryResize(int width, int height) {
    try {
        ReportOutOfMemory reported;
        resizeTo(width, height);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void GUIGraphics::resizeTo(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    bool windowChanged = width != windowWidth_ || height != windowHeight_;
    windowWidth_ = width;
    windowHeight_ = height;
    int uiWidth = width, uiHeight = height;
    constraints_.getMaxSmallerValidSize(&uiWidth, &uiHeight);
    bool uiChanged = uiWidth != uiWidth_ || uiHeight != uiHeight_;
    uiWidth_ = uiWidth;
    uiHeight_ = uiHeight;
    if (firstResize_) {
        firstResize_ = false;
        windowChanged = uiChanged = true;
    }
    if (windowChanged) {
        // Centred; an odd difference leaves the extra pixel right or below.
        const int ox = width >= uiWidth ? (width - uiWidth) / 2 : 0;
        const int oy = height >= uiHeight ? (height - uiHeight) / 2 : 0;
        uiArea_ = box2i(ox, oy, ox + std::min(width, uiWidth), oy + std::min(height, uiHeight));
        wholeWindowDirty_ = true;
        // New UI buffers hold nothing: all of the UI is redrawn, not only the part the window shows
        // now, since a larger window may show the rest without a UI change.
        if (uiChanged) pbrDirty_.pushBack(box2i(0, 0, uiWidth, uiHeight));
        recomputePurelyDerivedRectangles();
    }
    const box2i whole(0, 0, uiWidth, uiHeight);
    if (position() != whole) setPosition(whole); // the editor lays its widgets out here
    if (uiChanged) resizeUIBuffers();
    if (windowChanged) resizeWindowBuffer();
}

void GUIGraphics::resizeUIBuffers() {
    constexpr int kTile = 64;
    constexpr int kRowAlignment = 16;
    compositor_->resizeBuffers(uiWidth_, uiHeight_, kTile, kTile);
    diffuse_.size(5, uiWidth_, uiHeight_);
    depth_.size(4, uiWidth_, uiHeight_);
    // The normal pass reads one pixel outside on the left, top and bottom, two on the right.
    if (depth_.numLevels() > 0) depth_.level(0).size(uiWidth_, uiHeight_, 1, 2);
    material_.size(0, uiWidth_, uiHeight_);
    composited_.size(uiWidth_, uiHeight_, 0, 0, kRowAlignment);
    // Three spare pixels a row let the byte shuffle run four pixels at a time to a row's end.
    final_.size(uiWidth_, uiHeight_, 0, 3, kRowAlignment);
}

void GUIGraphics::resizeWindowBuffer() {
    if (windowBuffer_ != nullptr && bufferWidth_ == windowWidth_ && bufferHeight_ == windowHeight_) return;
    // One spare row; sized in 64 bits (a view is at most 16384 pixels a side). The old block goes
    // only once the new one is there.
    const size_t bytes = (size_t(windowHeight_) + 1) * size_t(windowWidth_) * 4;
    void* buffer = checkedLargeBlock(bytes);
    std::free(windowBuffer_);
    windowBuffer_ = static_cast<uint8_t*>(buffer);
    bufferWidth_ = windowWidth_;
    bufferHeight_ = windowHeight_;
}

ImageRef<RGBA> GUIGraphics::windowBuffer() const {
    return ImageRef<RGBA>{windowWidth_, windowHeight_, ptrdiff_t(windowWidth_) * 4,
                          reinterpret_cast<RGBA*>(windowBuffer_)};
}

void GUIGraphics::setUpdateMargin(int margin) { updateMargin_ = margin; }

IProfiler* GUIGraphics::profiler() { return context_->profiler(); }

// ---- Out of memory in the window's calls -----------------------------------------------------------

template <typename Call>
bool GUIGraphics::unlessOutOfMemory(Call&& call) {
    try {
        ReportOutOfMemory reported;
        call();
        return true;
    } catch (const std::bad_alloc&) {
        redrawWhole_ = true; // whatever it left half done is drawn again
        wholeWindowDirty_ = true;
        return false;
    }
}

// Every element is laid out again too: what an element makes for its size (a resampled picture)
// may have been left half made, and only a changed position would lay it out otherwise.
bool GUIGraphics::recover() {
    firstResize_ = true;
    redrawWhole_ = !unlessOutOfMemory([&] {
        resizeTo(windowWidth_, windowHeight_);
        reflowTree(*this);
    });
    return !redrawWhole_;
}

void GUIGraphics::drawOrSkip(WindowPixelFormat pixelFormat) {
    if (redrawWhole_ && !recover()) return; // still short: the window keeps its picture
    unlessOutOfMemory([&] { doDraw(pixelFormat); });
}

// ---- The window's listener ------------------------------------------------------------------------

bool GUIGraphics::WindowListener::onMouseClick(int x, int y, MouseButton button, bool isDoubleClick,
                                               MouseState state) {
    bool handled = false;
    owner_.unlessOutOfMemory([&] {
        const box2i area = owner_.uiArea_;
        handled = owner_.mouseClick(wrappingSub(x, area.minX), wrappingSub(y, area.minY), button, isDoubleClick,
                                    state);
        UIContext& context = *owner_.context_;
        if (!handled && context.focused != nullptr) {
            UIElement* focused = context.focused;
            context.focused = nullptr;
            focused->onFocusExit();
        }
    });
    return handled;
}

bool GUIGraphics::WindowListener::onMouseRelease(int x, int y, MouseButton button, MouseState state) {
    UIContext& context = *owner_.context_;
    if (context.dragged == nullptr) return true;
    owner_.unlessOutOfMemory([&] {
        owner_.endDrag();
        const box2i area = owner_.uiArea_;
        if (!owner_.mouseMove(wrappingSub(x, area.minX), wrappingSub(y, area.minY), 0, 0, state, false) &&
            context.hovered != nullptr) {
            UIElement* hovered = context.hovered;
            hovered->onMouseExit();
            context.hovered = nullptr;
        }
    });
    return true;
}

bool GUIGraphics::WindowListener::onMouseWheel(int x, int y, int wheelDeltaX, int wheelDeltaY, MouseState state) {
    bool handled = false;
    owner_.unlessOutOfMemory([&] {
        const box2i area = owner_.uiArea_;
        const int ux = wrappingSub(x, area.minX), uy = wrappingSub(y, area.minY);
        // The dragged element gets the wheel first, wherever the pointer is.
        if (UIElement* dragged = owner_.context_->dragged) {
            const box2i p = dragged->position();
            handled = dragged->onMouseWheel(wrappingSub(ux, p.minX), wrappingSub(uy, p.minY), wheelDeltaX, wheelDeltaY,
                                            state);
        }
        if (!handled) handled = owner_.mouseWheel(ux, uy, wheelDeltaX, wheelDeltaY, state);
    });
    return handled;
}

void GUIGraphics::WindowListener::onMouseMove(int x, int y, int dx, int dy, MouseState state) {
    owner_.unlessOutOfMemory([&] {
        const box2i area = owner_.uiArea_;
        owner_.mouseMove(wrappingSub(x, area.minX), wrappingSub(y, area.minY), dx, dy, state, false);
    });
}

void GUIGraphics::WindowListener::recomputeDirtyAreas() {
    owner_.unlessOutOfMemory([&] { owner_.recomputeDirtyAreas(); });
}

bool GUIGraphics::WindowListener::onKeyDown(Key key) {
    bool handled = false;
    owner_.unlessOutOfMemory([&] {
        UIElement* focused = owner_.context_->focused;
        handled = (focused != nullptr && focused->onKeyDown(key)) || owner_.keyDown(key);
    });
    return handled;
}

bool GUIGraphics::WindowListener::onKeyUp(Key key) {
    bool handled = false;
    owner_.unlessOutOfMemory([&] {
        UIElement* focused = owner_.context_->focused;
        handled = (focused != nullptr && focused->onKeyUp(key)) || owner_.keyUp(key);
    });
    return handled;
}

box2i GUIGraphics::WindowListener::getDirtyRectangle() { return owner_.getDirtyRectangle(); }

ImageRef<RGBA> GUIGraphics::WindowListener::onResized(int width, int height) { return owner_.doResize(width, height); }

void GUIGraphics::WindowListener::onDraw(WindowPixelFormat pixelFormat) { owner_.drawOrSkip(pixelFormat); }

void GUIGraphics::WindowListener::onMouseCaptureCancelled() {
    owner_.unlessOutOfMemory([&] { owner_.endDrag(); });
}

void GUIGraphics::WindowListener::onMouseExitedWindow() {
    UIContext& context = *owner_.context_;
    if (context.dragged != nullptr || context.hovered == nullptr) return;
    UIElement* hovered = context.hovered;
    owner_.unlessOutOfMemory([&] { hovered->onMouseExit(); });
    context.hovered = nullptr;
}

void GUIGraphics::WindowListener::onAnimate(double dt, double time) {
    owner_.unlessOutOfMemory([&] { owner_.animate(dt, time); });
}

MouseCursor GUIGraphics::WindowListener::getMouseCursor() {
    const UIContext& context = *owner_.context_;
    if (context.dragged != nullptr) return context.dragged->cursorWhenDragged();
    if (context.hovered != nullptr) return context.hovered->cursorWhenMouseOver();
    return MouseCursor::arrow;
}

} // namespace mivra
