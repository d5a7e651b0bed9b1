// The Cocoa window: construction and teardown, the tick, the blit, and event translation.
//
// The tracking area is released with the window, one per window; a view that outlives its window
// does not reach it; frames and points from the host are converted without undefined arithmetic,
// and absurd frames refused; and a view taken out of its window tells the listener that the
// mouse is lost.

#include "mivra/window/cocoawindow.h"

#include <cmath>

#include "mivra/core/fatal.h"
#include "mivra/core/log.h"
#include "mivra/core/thread.h"
#include "mivra/window/cocoaconvert.h"
#include "platform/cocoa/cocoa.h"
#include "platform/cocoa/coregraphics.h"

namespace mivra {
namespace {

using platform::msgSend;

// Looks up an Objective-C class by name through the runtime functions loaded in create.
Class cocoaClass(const char* name) { return platform::objc_getClass(name); }

// Tracking options: entered and exited, whatever the window's state.
constexpr NSUInteger kTrackingOptions = NSTrackingMouseEnteredAndExited | NSTrackingActiveAlways;
// Bitmap information of the blit: no alpha, the first byte of each pixel skipped.
constexpr CGBitmapInfo kBlitBitmapInfo = kCGImageAlphaNoneSkipFirst;

// Treats two NaNs as equal, so sizeCheck logs a repeated NaN frame once; with plain ==, every NaN
// frame would look new.
bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

} // namespace

CocoaWindow::CocoaWindow(WindowUsage usage, void* parentWindow, IWindowListener* listener, int width, int height)
    : listener_(listener), standalone_(usage == WindowUsage::standalone) {
    // A destructor does not run for an object whose constructor throws, so tearDown here undoes
    // whatever create made before the exception propagates.
    try {
        create(parentWindow, width, height);
    } catch (...) { // out of memory inside a ReportOutOfMemory scope: nothing is left behind
        tearDown();
        throw;
    }
}

void CocoaWindow::create(void* parentWindow, int width, int height) {
    // The function pointers must be loaded before the first msgSend or Core Graphics call below.
    platform::acquireCocoaFunctions();
    platform::acquireCoreGraphicsFunctions();
    platform::NSApplicationLoad();

    colorSpace_ = msgSend<id>(cocoaClass("NSColorSpace"), "sRGBColorSpace");
    cgColorSpace_ = msgSend<CGColorSpaceRef>(colorSpace_, "CGColorSpace");
    // Both clocks start at the same reading, so the first tick's dt and time are counted from
    // creation.
    creationTimeMs_ = lastTickTimeMs_ = getTimeMs();
    // This is read once here. It decides whether the view is made layer-backed below and whether
    // viewWillDraw sets the layer's contents format.
    onMacOS11_ = getMacOSVersion().major == 11;

    if (standalone_) {
        nsApplication_ = msgSend<id>(cocoaClass("NSApplication"), "sharedApplication");
        msgSend<BOOL>(nsApplication_, "setActivationPolicy:", NSApplicationActivationPolicyRegular);
        nsWindow_ = msgSend<id>(msgSend<id>(cocoaClass("NSWindow"), "alloc"),
                                "initWithContentRect:styleMask:backing:defer:",
                                NSRect{{0, 0}, {double(width), double(height)}}, NSWindowStyleMaskBorderless,
                                NSBackingStoreBuffered, NO);
        msgSend(nsWindow_, "makeKeyAndOrderFront:", id(nullptr));
        msgSend(nsApplication_, "activateIgnoringOtherApps:", YES);
        return;
    }

    // Each window registers a class of its own under a fresh name; clazz() returns that class from
    // now on.
    MivraCustomView::registerSubclass();
    // Resets the record, so initialize starts with empty timer, mode and tracking-area fields.
    view_ = MivraCustomView{};
    view_.viewObject = msgSend<id>(MivraCustomView::clazz(), "alloc");
    // initialize stores this record's address in the view's "this" variable. view_ is a member of
    // a window that cannot be copied, so the address stays valid as long as the window exists.
    view_.initialize(this, width, height);
    if (onMacOS11_) msgSend(view_.viewObject, "setWantsLayer:", YES);
    if (parentWindow != nullptr) msgSend(static_cast<id>(parentWindow), "addSubview:", view_.viewObject);
    // Reads the frame that initialize set and gives the first accepted size to the listener, which
    // returns the buffer that drawRect blits.
    sizeCheck();
}

CocoaWindow::~CocoaWindow() { tearDown(); }

// Runs from the destructor and from a failed constructor, so the timer and the tracking area are
// checked before they are stopped.
void CocoaWindow::tearDown() {
    if (standalone_) {
        msgSend(nsWindow_, "release"); // forgetting it alone would leak the window
        nsWindow_ = nullptr;
        return;
    }
    terminated_ = true;
    if (view_.timer != nullptr) {
        // invalidate takes the timer off the run loop, which would otherwise keep firing onTimer:
        // at the view. release then drops the window's own reference to it.
        msgSend(view_.timer, "invalidate");
        msgSend(view_.timer, "release");
    }
    if (view_.trackingArea != nullptr) {
        msgSend(view_.viewObject, "removeTrackingArea:", view_.trackingArea);
        msgSend(view_.trackingArea, "release");
    }
    // A host may keep the view: from now on its methods find no window.
    if (view_.viewObject != nullptr) platform::object_setInstanceVariable(view_.viewObject, "this", nullptr);
    // Detaching drops the superview's hold on the view, and release drops the reference from
    // alloc.
    msgSend(view_.viewObject, "removeFromSuperview");
    msgSend(view_.viewObject, "release");
    msgSend(view_.runLoopMode, "release");
    view_ = MivraCustomView{};
}

void CocoaWindow::waitEventAndDispatch() {
    fatalUnless(standalone_, "CocoaWindow: waitEventAndDispatch is for stand-alone windows");
    // Waits for the next event of any kind on the stand-alone window, then hands it to the
    // application to dispatch as usual.
    id event = msgSend<id>(nsWindow_, "nextEventMatchingMask:", NSEventMaskAny);
    msgSend(nsApplication_, "sendEvent:", event);
}

uint32_t CocoaWindow::getTimeMs() {
    // Readings wrap at 2^32 ms. onTimer only subtracts one reading from another, so the wrap does
    // no harm.
    return millisecondsFromSeconds(msgSend<double>(cocoaClass("NSDate"), "timeIntervalSinceReferenceDate"));
}

void* CocoaWindow::systemHandle() {
    // A stand-alone window hands out its content view; in host mode the handle is the editor's own
    // view.
    return standalone_ ? msgSend<id>(nsWindow_, "contentView") : view_.viewObject;
}

// The new size reaches the listener at the view's next layout.
bool CocoaWindow::requestResize(int width, int height, bool alsoResizeParentWindow) {
    // The stand-alone window's size is left as it is.
    if (standalone_) return true;
    msgSend(view_.viewObject, "setFrameSize:", NSSize{double(width), double(height)});
    return true;
}

// Called at creation and from every layout of the view; each side passes through viewSide before
// it is used.
void CocoaWindow::sizeCheck() {
    const NSRect frame = msgSend<NSRect>(view_.viewObject, "frame");
    const int w = viewSide(frame.size.width), h = viewSide(frame.size.height);
    if (w == 0 || h == 0) {
        // Logs only when refusal starts or when the refused frame differs from the last one, so a
        // host that lays out 0 x 0 again and again produces one line.
        if (!refusing_ || !sameValue(frame.size.width, refusedWidth_) || !sameValue(frame.size.height, refusedHeight_))
            debugLogf("CocoaWindow: refused a view of %g x %g pixels (1 to %d a side); keeping %d x %d",
                      frame.size.width, frame.size.height, kMaxViewSide, width_, height_);
        refusing_ = true;
        refusedWidth_ = frame.size.width;
        refusedHeight_ = frame.size.height;
        return;
    }
    refusing_ = false;
    // An unchanged size asks the listener for nothing, so a layout without a resize costs only one
    // frame read.
    if (w == width_ && h == height_) return;
    // The returned buffer replaces the old one; drawRect reads its pixels, pitch and size
    // directly.
    displayBuffer_ = listener_->onResized(w, h);
    // A listener without the memory for that size keeps its old one and asks for it back: the
    // buffer's size is the one shown.
    width_ = displayBuffer_.w;
    height_ = displayBuffer_.h;
}

// Each tick advances the listener's animation, collects what changed, and marks only that part of
// the view for the system's next draw.
void CocoaWindow::onTimer() {
    const uint32_t now = getTimeMs();
    // Unsigned 32-bit subtraction survives the clock's wrap: a last reading of 4294967000 and a
    // current one of 296 give 592 ms, so dt is 0.592.
    const double dt = double(uint32_t(now - lastTickTimeMs_)) * 0.001;
    const double time = double(uint32_t(now - creationTimeMs_)) * 0.001;
    lastTickTimeMs_ = now;
    listener_->onAnimate(dt, time);
    listener_->recomputeDirtyAreas();
    // The areas were just recomputed, so a draw after this tick does not repeat the work.
    dirtyAreasPending_ = false;
    const box2i r = listener_->getDirtyRectangle();
    // Nothing changed, so no redisplay is requested.
    if (r.width() <= 0 || r.height() <= 0) return;
    const NSRect bounds = msgSend<NSRect>(view_.viewObject, "bounds");
    const int boundsHeight = truncateCoordinate(bounds.size.height);
    // Buffer rows run down from the top while the view's y axis runs up from the bottom, so the
    // top edge maxY becomes the view's origin: in a view 600 high, rows 100 to 150 start at y 450.
    msgSend(view_.viewObject, "setNeedsDisplayInRect:",
            NSRect{{double(r.minX), double(boundsHeight) - double(r.maxY)}, {double(r.width()), double(r.height())}});
}

void CocoaWindow::drawRect(NSRect dirtyRect) {
    id context = msgSend<id>(cocoaClass("NSGraphicsContext"), "currentContext");
    // dirtyAreasPending_ is true from construction, so a draw that comes before the first tick
    // computes the dirty areas first.
    if (dirtyAreasPending_) {
        dirtyAreasPending_ = false;
        listener_->recomputeDirtyAreas();
    }
    // The listener renders into displayBuffer_ before the blit below reads it.
    listener_->onDraw(WindowPixelFormat::ARGB8);
    CGContextRef cg = msgSend<CGContextRef>(context, "CGContext");
    const box2i r = clipDrawRectangle(dirtyRect.origin.x, dirtyRect.origin.y, dirtyRect.size.width,
                                      dirtyRect.size.height, width_, height_);
    // There is nothing to blit when the request misses the buffer, there is no Core Graphics
    // context, or the listener has not supplied pixels.
    if (r.empty() || cg == nullptr || displayBuffer_.pixels == nullptr) return;
    // The view's y axis points up while the buffer's rows run down.
    const ptrdiff_t pitch = displayBuffer_.pitch;
    // Points at the clipped area's top-left pixel, at four bytes per pixel. r is in view
    // coordinates, so its top row in the buffer is height_ - maxY: with height_ 600 and r spanning
    // y 450 to 600, the blit starts at buffer row 0.
    const uint8_t* first = reinterpret_cast<const uint8_t*>(displayBuffer_.pixels) +
                           ptrdiff_t(height_ - r.maxY) * pitch + ptrdiff_t(r.minX) * 4;
    CGDataProviderRef provider =
        platform::CGDataProviderCreateWithData(nullptr, first, size_t(pitch) * size_t(r.height()), nullptr);
    // 8 bits per channel and 32 per pixel, with the buffer's pitch as bytes per row, the sRGB
    // color space and kBlitBitmapInfo.
    CGImageRef image = platform::CGImageCreate(size_t(r.width()), size_t(r.height()), 8, 32, size_t(pitch),
                                               cgColorSpace_, kBlitBitmapInfo, provider, nullptr, true,
                                               kCGRenderingIntentDefault);
    // The image holds its own reference to the provider, so the provider can be released before
    // drawing.
    platform::CGDataProviderRelease(provider);
    platform::CGContextDrawImage(
        cg, CGRect{{double(r.minX), double(r.minY)}, {double(r.width()), double(r.height())}}, image);
    platform::CGImageRelease(image);
}

bool CocoaWindow::eventPosition(id event, int* x, int* y) {
    const NSPoint inWindow = msgSend<NSPoint>(event, "locationInWindow");
    // A nil view converts from the window's coordinates; the result then becomes a buffer point
    // using the last accepted height.
    const NSPoint p = msgSend<NSPoint>(view_.viewObject, "convertPoint:fromView:", inWindow, id(nullptr));
    if (viewPointToBuffer(p.x, p.y, height_, x, y)) return true;
    if (!loggedBadLocation_) debugLogf("CocoaWindow: ignored events at a location that is not a number");
    // Set after the check, so only the first bad location in the window's life is logged.
    loggedBadLocation_ = true;
    return false;
}

MouseState CocoaWindow::eventState(id event) {
    return mouseStateFrom(msgSend<NSUInteger>(cocoaClass("NSEvent"), "pressedMouseButtons"),
                          msgSend<NSUInteger>(event, "modifierFlags"));
}

void CocoaWindow::handleMouseClicks(id event, MouseButton button, bool released) {
    int x, y;
    if (!eventPosition(event, &x, &y)) return;
    const MouseState state = eventState(event);
    if (released) {
        listener_->onMouseRelease(x, y, button, state);
        return;
    }
    // A press makes the next move start from its own point, so that move reports deltas of 0
    // instead of a jump from the last position seen.
    rebaseNextMouseMove_ = true;
    // A clickCount above 1 marks a double or later click.
    listener_->onMouseClick(x, y, button, msgSend<NSInteger>(event, "clickCount") > 1, state);
}

void CocoaWindow::handleMouseMove(id event) {
    int x, y;
    if (!eventPosition(event, &x, &y)) return;
    // Also true from construction, so the very first move reports deltas of 0.
    if (rebaseNextMouseMove_) {
        rebaseNextMouseMove_ = false;
        previousMouseX_ = x;
        previousMouseY_ = y;
    }
    // Points are within 2^30 of zero, so the differences fit.
    listener_->onMouseMove(x, y, x - previousMouseX_, y - previousMouseY_, eventState(event));
    // Stored after the call, so each delta is measured from the last move the listener was given.
    previousMouseX_ = x;
    previousMouseY_ = y;
}

void CocoaWindow::handleMouseWheel(id event) {
    const int dx = wheelStep(msgSend<CGFloat>(event, "deltaX"));
    const int dy = wheelStep(msgSend<CGFloat>(event, "deltaY"));
    // Only the sign of each delta counts: 0.3 and 5.0 both give 1. A movement that is zero or NaN
    // on both axes is dropped before the location is read.
    if (dx == 0 && dy == 0) return;
    int x, y;
    if (!eventPosition(event, &x, &y)) return;
    listener_->onMouseWheel(x, y, dx, dy, eventState(event));
}

bool CocoaWindow::handleKeyEvent(id event, bool released) {
    const uint16_t code = msgSend<unsigned short>(event, "keyCode");
    id characters = msgSend<id>(event, "charactersIgnoringModifiers");
    // An empty string has no character 0: asking for it would raise.
    const bool hasCharacter = characters != nullptr && msgSend<NSUInteger>(characters, "length") > 0;
    const char16_t c = hasCharacter ? char16_t(msgSend<unichar>(characters, "characterAtIndex:", NSUInteger(0))) : 0;
    // The key code and the first unmodified character decide the key together. The result tells
    // the view whether to pass a key-down on to its superclass.
    const Key key = keyFromKeyCode(code, hasCharacter, c);
    return released ? listener_->onKeyUp(key) : listener_->onKeyDown(key);
}

void CocoaWindow::setMouseCursor(MouseCursor cursor) {
    // shownCursor_ records the last shape set, so a repeated request sends nothing.
    if (int(cursor) == shownCursor_) return;
    Class cursors = cocoaClass("NSCursor");
    if (cursor == MouseCursor::hidden) {
        msgSend(cursors, "hide");
    } else {
        // Hiding leaves the previous shape pushed; leaving the hidden state unhides the cursor and
        // pops that shape like any other.
        if (shownCursor_ == int(MouseCursor::hidden)) msgSend(cursors, "unhide");
        // Each change pops the last shape before pushing the next one, so changes do not pile up
        // on the cursor stack.
        msgSend(cursors, "pop");
        const char* shape = "arrowCursor";
        switch (cursor) {
        case MouseCursor::pointingHand: shape = "pointingHandCursor"; break;
        case MouseCursor::openHand: shape = "openHandCursor"; break;
        case MouseCursor::crosshair:
        case MouseCursor::crosshairAlt: shape = "crosshairCursor"; break;
        case MouseCursor::resizeUpDown: shape = "resizeUpDownCursor"; break;
        case MouseCursor::resizeLeftRight: shape = "resizeLeftRightCursor"; break;
        default: break; // the arrow, also for values outside the enumeration
        }
        msgSend(msgSend<id>(cursors, shape), "push");
    }
    shownCursor_ = int(cursor);
}

void CocoaWindow::mouseEntered() {
    // -1 matches no cursor value, so setMouseCursor goes on to set the arrow instead of returning
    // early.
    shownCursor_ = -1;
    setMouseCursor(MouseCursor::arrow);
}

void CocoaWindow::mouseExited() { listener_->onMouseExitedWindow(); }

void CocoaWindow::viewDidMoveToWindow() {
    id window = msgSend<id>(view_.viewObject, "window");
    if (window == nullptr) {
        // Out of its window the view gets no release of a button held now.
        listener_->onMouseCaptureCancelled();
        return;
    }
    // On joining a window, the view takes keyboard focus and the window starts sending mouse-moved
    // events, which are off by default.
    msgSend<BOOL>(window, "makeFirstResponder:", view_.viewObject);
    msgSend(window, "setAcceptsMouseMovedEvents:", YES);
}

void CocoaWindow::viewWillDraw() {
    // Only on macOS 11, where create made the view layer-backed, is the layer's contents format
    // set before each draw.
    if (!onMacOS11_) return;
    id layer = msgSend<id>(view_.viewObject, "layer");
    if (layer != nullptr) msgSend(layer, "setContentsFormat:", platform::kCAContentsFormatRGBA8Uint);
}

void CocoaWindow::updateTrackingAreas() {
    id view = view_.viewObject;
    // AppKit calls this when the view's geometry changes. The old area is removed and released
    // first, so the view keeps one area covering its current bounds.
    if (view_.trackingArea != nullptr) {
        msgSend(view, "removeTrackingArea:", view_.trackingArea);
        msgSend(view_.trackingArea, "release");
        view_.trackingArea = nullptr;
    }
    const NSRect bounds = msgSend<NSRect>(view, "bounds");
    view_.trackingArea = msgSend<id>(msgSend<id>(cocoaClass("NSTrackingArea"), "alloc"),
                                     "initWithRect:options:owner:userInfo:", bounds, kTrackingOptions, view,
                                     id(nullptr));
    // The reference from alloc stays in view_.trackingArea until the next update or tearDown
    // releases it.
    msgSend(view, "addTrackingArea:", view_.trackingArea);
}

} // namespace mivra
