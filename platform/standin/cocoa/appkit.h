#pragma once
// What the stand-in's AppKit classes share: the state of views, windows and tracking areas,
// geometry helpers, and the display cycle.
//
// Geometry is AppKit's: a view's frame is in its superview's coordinates, its bounds start at
// (0, 0), the y axis points up, and the content view of a window sits at the window's origin.
// A window draws into its own bitmap (a CoreGraphics bitmap context as large as its content);
// each view draws with the context translated to the view and clipped to its dirty rectangle.

#include "platform/standin/cocoa/objects.h"

namespace standin {

struct ViewState : objc_object {
    NSRect frame{};
    id superview = nullptr; // not retained: the superview retains this view
    id window = nullptr;    // not retained
    std::vector<id> subviews;      // retained, back to front
    std::vector<id> trackingAreas; // retained
    id layer = nullptr;            // retained
    bool wantsLayer = false;
    bool hidden = false;
    bool needsLayout = true;
    bool trackingAreasNeedUpdate = false;
    bool needsDisplay = false;
    NSRect dirty{}; // in bounds coordinates, valid while needsDisplay
    ~ViewState();
};

struct TrackingAreaState : objc_object {
    NSRect rect{};
    NSUInteger options = 0;
    id owner = nullptr;    // not retained, as on the platform (the owner usually holds the area)
    id userInfo = nullptr; // retained
    bool mouseInside = false;
    ~TrackingAreaState() { release(userInfo); }
};

struct WindowState : objc_object {
    NSRect frame{};
    id contentView = nullptr;     // retained
    CGContextRef bitmap = nullptr; // owned; null for an empty window
    id graphicsContext = nullptr; // retained
    id firstResponder = nullptr;  // not retained; nil means the window itself
    id mouseDownView = nullptr;   // not retained; the view that receives drags and the release
    bool acceptsMouseMovedEvents = false;
    bool visible = false;
    long unhandledKeys = 0;
    ~WindowState();
};

// ---- Geometry -------------------------------------------------------------------------------

bool rectIsEmpty(const NSRect& r);
NSRect rectIntersection(const NSRect& a, const NSRect& b);
NSRect rectUnion(const NSRect& a, const NSRect& b);
bool rectContains(const NSRect& r, NSPoint p);
// The view's origin in its window's coordinates (the sum of the frame origins above it).
NSPoint originInWindow(id view);

// ---- Views and windows (view.cpp, window.cpp) ---------------------------------------------

Class viewClass();
Class windowClass();
bool isView(id object);
// Sets the window of a view and of every view below it, telling each that moved.
void setWindowOfTree(id view, id window);
// The deepest visible view under a point in window coordinates; nil for none.
id hitTest(id window, NSPoint locationInWindow);
// The windows made on the calling thread and still alive.
std::vector<id> threadWindows();
void addThreadWindow(id window);
void removeThreadWindow(id window);
// Forgets a view that leaves its window (first responder, mouse-down view).
void forgetViewInWindow(id window, id view);

// ---- Events (event.cpp) ----------------------------------------------------------------------

// Sends mouse-entered and mouse-exited to the owners of the window's tracking areas that the
// pointer entered or left.
void updateMouseTracking(id window, id event);
// A new autoreleased event of `type` for the window at a location.
id makeEvent(NSUInteger type, id window, NSPoint locationInWindow);

// ---- Drawing (graphics.cpp) -----------------------------------------------------------------

// A new NSGraphicsContext (owned by the caller) drawing into `context`.
id makeGraphicsContext(CGContextRef context);
// Makes `context` the calling thread's current graphics context and returns the previous one.
id exchangeCurrentGraphicsContext(id context);
// The colour space of every window bitmap.
CGColorSpaceRef sRGBColorSpace();

// ---- The run loop (runloop.cpp) -------------------------------------------------------------

// The next posted event whose type is in `mask`, autoreleased; until one comes, the calling
// thread's timers fire and its windows are displayed.
id waitForEvent(NSUInteger mask);

} // namespace standin
