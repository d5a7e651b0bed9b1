// NSWindow with its display cycle and event routing, NSApplication, and NSApplicationLoad.

#include <algorithm>

#include "platform/standin/cocoa/appkit.h"

namespace standin {
namespace {

// Set by registerWindowClasses.
Class windowClass_ = nullptr;
Class applicationClass_ = nullptr;

// Windows of this thread, not retained (a window leaves the list when it is deallocated).
std::vector<id>& windowsOfThread() {
    // Each thread sees only the windows whose init ran on it. The entries are not retained;
    // ~WindowState removes them.
    thread_local std::vector<id> windows;
    return windows;
}

// ---- The display cycle -------------------------------------------------------------------------

template <typename Visit>
void forEachView(id view, Visit visit) {
    // Pre-order: the parent is visited before its children. The view is retained across its visit,
    // and children are taken from a copy, skipping any that an earlier visit moved to another
    // superview.
    if (view == nullptr) return;
    retain(view); // a visit may remove the view from its superview
    visit(view);
    for (id subview : std::vector<id>(stateOf<ViewState>(view).subviews))
        if (stateOf<ViewState>(subview).superview == view) forEachView(subview, visit);
    release(view);
}

void drawView(id view, WindowState& w) {
    ViewState& v = stateOf<ViewState>(view);
    if (!v.needsDisplay) return;
    // Cleared before drawing, so a drawRect: that marks the view again keeps it for the next
    // cycle, with a fresh dirty rect.
    v.needsDisplay = false;
    // The dirty rect is clipped to the current size in case the frame shrank after it was marked.
    // A view that is hidden, has nothing left to draw, or belongs to a window without a bitmap is
    // still unmarked here but is not drawn.
    NSRect rect = rectIntersection(v.dirty, NSRect{{0, 0}, v.frame.size});
    if (rectIsEmpty(rect) || v.hidden || w.bitmap == nullptr) return;
    NSPoint origin = originInWindow(view);
    CGContextSaveGState(w.bitmap);
    // Translating to the view's origin in the window lets drawRect: draw in the view's own
    // coordinates, clipped to the dirty rect.
    CGContextTranslateCTM(w.bitmap, origin.x, origin.y);
    CGContextClipToRect(w.bitmap, rect);
    // The window's graphics context is current only while drawRect: runs; the previous one is
    // restored afterwards.
    id previous = exchangeCurrentGraphicsContext(w.graphicsContext);
    send(view, "drawRect:", rect);
    exchangeCurrentGraphicsContext(previous);
    CGContextRestoreGState(w.bitmap);
}

// Lays out the views that need it, updates tracking areas, then draws the dirty views, parents
// before children, each in an autorelease pool of its own.
void windowDisplayIfNeeded(id self, SEL) {
    WindowState& w = stateOf<WindowState>(self);
    // Retained so that a hook releasing the window cannot free its state during the cycle.
    retain(self);
    // Each of the four passes walks the whole tree, so flags that layout sets on moved or resized
    // views are seen by the later passes in the same cycle.
    forEachView(w.contentView, [](id view) {
        ViewState& v = stateOf<ViewState>(view);
        if (!v.needsLayout) return;
        // Cleared before layout runs, so a layout that asks for another keeps the request for the
        // next cycle.
        v.needsLayout = false;
        AutoreleaseScope pool;
        send(view, "layout");
    });
    forEachView(w.contentView, [](id view) {
        ViewState& v = stateOf<ViewState>(view);
        if (!v.trackingAreasNeedUpdate) return;
        v.trackingAreasNeedUpdate = false;
        AutoreleaseScope pool;
        send(view, "updateTrackingAreas");
    });
    forEachView(w.contentView, [](id view) {
        if (!stateOf<ViewState>(view).needsDisplay) return;
        AutoreleaseScope pool;
        send(view, "viewWillDraw");
    });
    forEachView(w.contentView, [&w](id view) {
        AutoreleaseScope pool;
        drawView(view, w);
    });
    release(self);
}

// ---- NSWindow ----------------------------------------------------------------------------------

id windowInitWithContentRect(id self, SEL, NSRect rect, NSUInteger styleMask, NSUInteger backing, BOOL defer) {
    WindowState& w = stateOf<WindowState>(self);
    w.frame = rect;
    // Sizes are truncated and negative sizes clamped to 0: 100.7 by 50 gives a 100 by 50 bitmap of
    // 8-bit RGBA with 400 bytes per row. A zero side gives no bitmap at all.
    auto width = size_t(std::max(rect.size.width, 0.0)), height = size_t(std::max(rect.size.height, 0.0));
    if (width > 0 && height > 0)
        w.bitmap = CGBitmapContextCreate(nullptr, width, height, 8, width * 4, sRGBColorSpace(),
                                         kCGImageAlphaPremultipliedLast);
    w.graphicsContext = makeGraphicsContext(w.bitmap);
    id content = send<id>(send<id>(viewClass(), "alloc"), "initWithFrame:", NSRect{{0, 0}, rect.size});
    send(self, "setContentView:", content);
    // setContentView: holds its own reference, so the one from alloc is dropped here.
    release(content);
    addThreadWindow(self);
    return self;
}

// A new content size: a new bitmap (cleared), the content view resized to fill it.
void windowSetContentSize(id self, SEL, NSSize size) {
    WindowState& w = stateOf<WindowState>(self);
    w.frame.size = size;
    // The old pixels are discarded; the content view's resize through setFrame: marks layout and
    // redraw when the size differs.
    CGContextRelease(w.bitmap);
    w.bitmap = nullptr;
    auto width = size_t(std::max(size.width, 0.0)), height = size_t(std::max(size.height, 0.0));
    if (width > 0 && height > 0)
        w.bitmap = CGBitmapContextCreate(nullptr, width, height, 8, width * 4, sRGBColorSpace(),
                                         kCGImageAlphaPremultipliedLast);
    release(w.graphicsContext);
    w.graphicsContext = makeGraphicsContext(w.bitmap);
    if (w.contentView != nullptr) send(w.contentView, "setFrame:", NSRect{{0, 0}, size});
}

id windowContentView(id self, SEL) {
    return stateOf<WindowState>(self).contentView;
}

void windowSetContentView(id self, SEL, id view) {
    WindowState& w = stateOf<WindowState>(self);
    if (view == w.contentView) return;
    // This retain becomes the window's reference to the content view.
    retain(view);
    send(view, "removeFromSuperview");
    if (id old = w.contentView) {
        // Cleared before the old tree is detached, so its viewDidMoveToWindow hooks no longer find
        // it as the content view.
        w.contentView = nullptr;
        setWindowOfTree(old, nullptr);
        release(old);
    }
    w.contentView = view;
    if (view != nullptr) {
        // The frame is set before the tree joins the window, so its hooks already see the final
        // size.
        send(view, "setFrame:", NSRect{{0, 0}, w.frame.size});
        setWindowOfTree(view, self);
    }
}

NSRect windowFrame(id self, SEL) {
    return stateOf<WindowState>(self).frame;
}

void windowOrderFront(id self, SEL, id sender) {
    stateOf<WindowState>(self).visible = true;
}

void windowOrderOut(id self, SEL, id sender) {
    stateOf<WindowState>(self).visible = false;
}

BOOL windowIsVisible(id self, SEL) {
    return stateOf<WindowState>(self).visible ? YES : NO;
}

BOOL windowMakeFirstResponder(id self, SEL, id responder) {
    WindowState& w = stateOf<WindowState>(self);
    if (responder == self) responder = nullptr;
    // A responder that is not a view, belongs to another window or declines is refused, and the
    // current first responder stays unchanged.
    if (responder != nullptr && (!isView(responder) || stateOf<ViewState>(responder).window != self ||
                                 send<BOOL>(responder, "acceptsFirstResponder") == NO))
        return NO;
    w.firstResponder = responder;
    return YES;
}

id windowFirstResponder(id self, SEL) {
    id responder = stateOf<WindowState>(self).firstResponder;
    // With no first responder the window answers itself, so keys then reach windowKeyDown.
    return responder != nullptr ? responder : self;
}

void windowSetAcceptsMouseMovedEvents(id self, SEL, BOOL accepts) {
    stateOf<WindowState>(self).acceptsMouseMovedEvents = accepts != NO;
}

BOOL windowAcceptsMouseMovedEvents(id self, SEL) {
    return stateOf<WindowState>(self).acceptsMouseMovedEvents ? YES : NO;
}

// The end of the responder chain: a key nobody handled.
void windowKeyDown(id self, SEL, id event) {
    // Reached when a key climbs the chain to the window or nothing else is first responder. keyUp:
    // is forwarded by NSResponder to the window's nil next responder and dropped.
    ++stateOf<WindowState>(self).unhandledKeys;
}

void sendEventTo(id target, const char* selector, id event) {
    if (target != nullptr) send(target, selector, event);
}

// Routes an event as AppKit does: clicks and wheel to the view under the pointer (a click also
// makes it first responder when it accepts), drags and releases to the view that got the
// press, moves to the first responder when the window accepts them, keys to the first
// responder. Every pointer event crosses the tracking areas on its way to where it happens.
void windowSendEvent(id self, SEL, id event) {
    if (event == nullptr) return;
    WindowState& w = stateOf<WindowState>(self);
    // Retained so that a handler releasing the window cannot free its state mid-dispatch.
    retain(self);
    NSUInteger type = send<NSUInteger>(event, "type");
    NSPoint location = send<NSPoint>(event, "locationInWindow");
    // Read once before dispatch; a click that changes the first responder affects only later
    // events.
    id firstResponder = send<id>(self, "firstResponder");
    switch (type) {
    case NSEventTypeLeftMouseDown:
    case NSEventTypeRightMouseDown:
    case NSEventTypeOtherMouseDown: {
        // A press happens where the pointer is: it may have come there unseen (no move between).
        updateMouseTracking(self, event);
        id view = hitTest(self, location);
        w.mouseDownView = view;
        // Called as a function, not sent, so a subclass override of makeFirstResponder: is not
        // consulted.
        if (view != nullptr && view != w.firstResponder) windowMakeFirstResponder(self, nullptr, view);
        sendEventTo(view,
                    type == NSEventTypeLeftMouseDown    ? "mouseDown:"
                    : type == NSEventTypeRightMouseDown ? "rightMouseDown:"
                                                        : "otherMouseDown:",
                    event);
        break;
    }
    case NSEventTypeLeftMouseUp:
    case NSEventTypeRightMouseUp:
    case NSEventTypeOtherMouseUp: {
        updateMouseTracking(self, event);
        id view = w.mouseDownView != nullptr ? w.mouseDownView : hitTest(self, location);
        // The pressed view is kept until no button is down, so releasing one of two held buttons
        // still reaches the view that got the press.
        if (send<NSUInteger>(objc_getClass("NSEvent"), "pressedMouseButtons") == 0) w.mouseDownView = nullptr;
        sendEventTo(view,
                    type == NSEventTypeLeftMouseUp    ? "mouseUp:"
                    : type == NSEventTypeRightMouseUp ? "rightMouseUp:"
                                                      : "otherMouseUp:",
                    event);
        break;
    }
    case NSEventTypeLeftMouseDragged:
    case NSEventTypeRightMouseDragged:
    case NSEventTypeOtherMouseDragged:
        updateMouseTracking(self, event);
        sendEventTo(w.mouseDownView != nullptr ? w.mouseDownView : hitTest(self, location),
                    type == NSEventTypeLeftMouseDragged    ? "mouseDragged:"
                    : type == NSEventTypeRightMouseDragged ? "rightMouseDragged:"
                                                           : "otherMouseDragged:",
                    event);
        break;
    case NSEventTypeMouseMoved:
        updateMouseTracking(self, event);
        // Moves go to the first responder only, never to the window itself or to the view under
        // the pointer.
        if (w.acceptsMouseMovedEvents && firstResponder != self) sendEventTo(firstResponder, "mouseMoved:", event);
        break;
    case NSEventTypeKeyDown:
        sendEventTo(firstResponder, "keyDown:", event);
        break;
    case NSEventTypeKeyUp:
        sendEventTo(firstResponder, "keyUp:", event);
        break;
    case NSEventTypeScrollWheel:
        updateMouseTracking(self, event);
        sendEventTo(hitTest(self, location), "scrollWheel:", event);
        break;
    default: // entering and leaving come from the tracking areas, not from outside
        break;
    }
    release(self);
}

id windowNextEventMatchingMask(id self, SEL, NSUInteger mask) {
    // Only the mask is passed on.
    return waitForEvent(mask);
}

// ---- NSApplication ----------------------------------------------------------------------------

struct ApplicationState : objc_object {
    NSInteger activationPolicy = NSApplicationActivationPolicyRegular;
    bool active = false;
};

id applicationShared(Class cls, SEL) {
    // Made once, on the first call, from whichever class received it; every later call returns
    // that object.
    static id shared = allocateImmortal(cls);
    return shared;
}

BOOL applicationSetActivationPolicy(id self, SEL, NSInteger policy) {
    stateOf<ApplicationState>(self).activationPolicy = policy;
    return YES;
}

NSInteger applicationActivationPolicy(id self, SEL) {
    return stateOf<ApplicationState>(self).activationPolicy;
}

void applicationActivate(id self, SEL, BOOL ignoringOtherApps) {
    stateOf<ApplicationState>(self).active = true;
}

BOOL applicationIsActive(id self, SEL) {
    return stateOf<ApplicationState>(self).active ? YES : NO;
}

void applicationSendEvent(id self, SEL, id event) {
    if (event == nullptr) return;
    // Events without a window are dropped.
    id window = send<id>(event, "window");
    if (window != nullptr) send(window, "sendEvent:", event);
}

} // namespace

WindowState::~WindowState() {
    // Removed first, so StandinDisplayWindows skips a window that is being freed.
    removeThreadWindow(this);
    if (id content = contentView) {
        contentView = nullptr;
        // The content tree is detached so views that outlive the window do not point at it.
        setWindowOfTree(content, nullptr);
        release(content);
    }
    release(graphicsContext);
    CGContextRelease(bitmap);
}

Class windowClass() {
    return windowClass_;
}

std::vector<id> threadWindows() {
    // A copy, so callers can iterate while windows are created or freed.
    return windowsOfThread();
}

void addThreadWindow(id window) {
    windowsOfThread().push_back(window);
}

void removeThreadWindow(id window) {
    std::vector<id>& windows = windowsOfThread();
    // Removes every entry for the window.
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

void forgetViewInWindow(id window, id view) {
    WindowState& w = stateOf<WindowState>(window);
    if (w.firstResponder == view) w.firstResponder = nullptr;
    if (w.mouseDownView == view) w.mouseDownView = nullptr;
}

void registerWindowClasses() {
    // NSResponder is looked up by name, so registerViewClasses must already have run.
    windowClass_ = defineClass<WindowState>("NSWindow", objc_getClass("NSResponder"));
    addMethod(windowClass_, "initWithContentRect:styleMask:backing:defer:", windowInitWithContentRect,
              "@@:{CGRect={CGPoint=dd}{CGSize=dd}}QQc");
    addMethod(windowClass_, "contentView", windowContentView, "@@:");
    addMethod(windowClass_, "setContentSize:", windowSetContentSize, "v@:{CGSize=dd}");
    addMethod(windowClass_, "setContentView:", windowSetContentView, "v@:@");
    addMethod(windowClass_, "frame", windowFrame, "{CGRect={CGPoint=dd}{CGSize=dd}}@:");
    addMethod(windowClass_, "makeKeyAndOrderFront:", windowOrderFront, "v@:@");
    addMethod(windowClass_, "orderFront:", windowOrderFront, "v@:@");
    addMethod(windowClass_, "orderOut:", windowOrderOut, "v@:@");
    addMethod(windowClass_, "isVisible", windowIsVisible, "c@:");
    addMethod(windowClass_, "makeFirstResponder:", windowMakeFirstResponder, "c@:@");
    addMethod(windowClass_, "firstResponder", windowFirstResponder, "@@:");
    addMethod(windowClass_, "setAcceptsMouseMovedEvents:", windowSetAcceptsMouseMovedEvents, "v@:c");
    addMethod(windowClass_, "acceptsMouseMovedEvents", windowAcceptsMouseMovedEvents, "c@:");
    addMethod(windowClass_, "keyDown:", windowKeyDown, "v@:@");
    addMethod(windowClass_, "sendEvent:", windowSendEvent, "v@:@");
    addMethod(windowClass_, "nextEventMatchingMask:", windowNextEventMatchingMask, "@@:Q");
    addMethod(windowClass_, "displayIfNeeded", windowDisplayIfNeeded, "v@:");

    applicationClass_ = defineClass<ApplicationState>("NSApplication", objc_getClass("NSResponder"));
    addClassMethod(applicationClass_, "sharedApplication", applicationShared, "@#:");
    addMethod(applicationClass_, "setActivationPolicy:", applicationSetActivationPolicy, "c@:q");
    addMethod(applicationClass_, "activationPolicy", applicationActivationPolicy, "q@:");
    addMethod(applicationClass_, "activateIgnoringOtherApps:", applicationActivate, "v@:c");
    addMethod(applicationClass_, "isActive", applicationIsActive, "c@:");
    addMethod(applicationClass_, "sendEvent:", applicationSendEvent, "v@:@");
}

} // namespace standin

using namespace standin;

// No loading is done; it reports success.
BOOL NSApplicationLoad(void) {
    return YES;
}

void StandinDisplayWindows(void) {
    // Iterates a snapshot but checks the live list before each window, since drawing one window
    // can free another. Windows opened during the loop wait for the next call.
    for (id window : threadWindows()) {
        if (std::find(windowsOfThread().begin(), windowsOfThread().end(), window) == windowsOfThread().end())
            continue; // closed by an earlier window's drawing
        send(window, "displayIfNeeded");
    }
}

CGContextRef StandinWindowBitmap(id window) {
    // Nil for objects that are not windows, and also for windows whose size left them without a
    // bitmap.
    return window != nullptr && isKindOf(window, windowClass()) ? stateOf<WindowState>(window).bitmap : nullptr;
}

long StandinWindowUnhandledKeyCount(id window) {
    // Anything that is not a window counts 0.
    return window != nullptr && isKindOf(window, windowClass()) ? stateOf<WindowState>(window).unhandledKeys : 0;
}
