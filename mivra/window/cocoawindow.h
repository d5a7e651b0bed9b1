#pragma once
// `CocoaWindow`: the editor's window on macOS, an `NSView` subclass registered at run time that the
// host embeds. The window runs a repeating 1/60 s timer on the run loop of the thread that makes
// it (the host's main thread), turns the view's AppKit events into `IWindowListener` calls, and
// shows the listener's pixel buffer through CoreGraphics by wrapping it, copying nothing: each
// tick asks the listener what changed and marks only that part of the view, and the system's
// draw request then wraps exactly those rows of the buffer in an image.
//
// Every window registers a view class of its own ("MivraCustomView_" and a UUID); the class's
// instance variable "this" points at the window's `MivraCustomView` record, through which every
// view method finds its window. A view can outlive its window (the host may hold it): the window
// clears "this" when it goes, and every method of a view without a window returns at once.
//
// All platform calls go through the framework loaders; the arithmetic (points, keys, the blit
// rectangle, the clock) is in cocoaconvert.h. Nonsense from the host (a frame of NaN or of a
// billion pixels, an event at a location that is not a number) is refused with one log line, and
// the editor keeps its last buffer and picture.

#include <cstddef>
#include <cstdint>

#include "mivra/window/window.h"
#include "platform/cocoa/cocoaapi.h"

namespace mivra {

class CocoaWindow;

// The run-time view class and what ties one view object to its window.
struct MivraCustomView {
    static constexpr char kClassNamePrefix[] = "MivraCustomView_";
    // The prefix, 36 characters of UUID and a terminating zero.
    static constexpr size_t kClassNameSize = sizeof kClassNamePrefix - 1 + 36 + 1;

    id viewObject = nullptr;   // the view, allocated and held by the window
    CocoaWindow* window = nullptr;
    id timer = nullptr;        // the repeating timer, held until invalidated
    id runLoopMode = nullptr;  // "kCFRunLoopCommonModes", held
    id trackingArea = nullptr; // the area installed on the view, held

    // Registers a new view class under a fresh name; the class is never disposed of.
    static void registerSubclass();
    // The name and the class registered last.
    static const char* customClassName();
    static Class clazz();

    // Points the view's "this" at this record, sizes the view and starts the timer.
    void initialize(CocoaWindow* owner, int width, int height);
};

class CocoaWindow final : public IWindow {
public:
    // `usage` host: a child view of `parentWindow` (an NSView, or none); standalone: a borderless
    // application window of its own. The size is the view's in pixels.
    CocoaWindow(WindowUsage usage, void* parentWindow, IWindowListener* listener, int width, int height);
    CocoaWindow(const CocoaWindow&) = delete;
    CocoaWindow& operator=(const CocoaWindow&) = delete;
    // Stops the timer, takes the tracking area off the view, detaches and releases the view.
    ~CocoaWindow() override;

    void waitEventAndDispatch() override;
    bool terminated() override { return terminated_; }
    uint32_t getTimeMs() override;
    void* systemHandle() override;
    bool requestResize(int width, int height, bool alsoResizeParentWindow) override;

    // What the view methods do, on the window's thread.
    void onTimer();
    void drawRect(NSRect dirtyRect);
    // Reads the view's frame; a new acceptable size goes to the listener for a new buffer.
    void sizeCheck();
    void handleMouseClicks(id event, MouseButton button, bool released);
    void handleMouseMove(id event);
    void handleMouseWheel(id event);
    // True when the listener handled the key.
    bool handleKeyEvent(id event, bool released);
    void setMouseCursor(MouseCursor cursor);
    void mouseEntered();
    void mouseExited();
    // The view joined a window, or left it (then any mouse capture is lost).
    void viewDidMoveToWindow();
    void viewWillDraw();
    void updateTrackingAreas();

    // For tests: the view's record and the size last reported to the listener.
    const MivraCustomView& view() const { return view_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void create(void* parentWindow, int width, int height);
    // Stops the timer, takes the tracking area off the view, detaches and releases the view (or
    // the stand-alone window), as far as they were made.
    void tearDown();
    // The event's location in buffer coordinates; false (and one log line per window) for a
    // location that is not a number.
    bool eventPosition(id event, int* x, int* y);
    MouseState eventState(id event);

    IWindowListener* listener_;
    id colorSpace_ = nullptr;
    CGColorSpaceRef cgColorSpace_ = nullptr;
    id nsWindow_ = nullptr;      // stand-alone mode
    id nsApplication_ = nullptr; // stand-alone mode
    MivraCustomView view_;
    bool terminated_ = false;
    int previousMouseX_ = 0;
    int previousMouseY_ = 0;
    bool rebaseNextMouseMove_ = true;
    int width_ = 0;
    int height_ = 0;
    ImageRef<RGBA> displayBuffer_;
    uint32_t creationTimeMs_ = 0;
    uint32_t lastTickTimeMs_ = 0;
    bool dirtyAreasPending_ = true;
    bool standalone_ = false;
    bool onMacOS11_ = false;
    int shownCursor_ = int(MouseCursor::arrow); // -1: none known
    // The frame last refused (so a host repeating it logs once) and whether a location that is
    // not a number was logged.
    bool refusing_ = false;
    double refusedWidth_ = 0, refusedHeight_ = 0;
    bool loggedBadLocation_ = false;
};

} // namespace mivra
