// AppKit as the editor's window uses it: a view class registered at run time inside a window,
// a repeating timer on the run loop, the display cycle drawing through CoreGraphics into the
// window's bitmap, events routed to the view, tracking areas, cursors, and nothing leaked.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/standin/cocoa.h"
#include "tests/platform/standin/cocoa/messaging.h"

namespace {

using cocoatest::send;

template <typename R = void, typename... Args>
R sendSuper(id receiver, Class superclass, const char* selector, Args... args) {
    // objc_super pairs the receiver with the class at which method lookup starts, so the
    // superclass's implementation runs on this object.
    objc_super super{receiver, superclass};
    return platform::sendThrough<R>(objc_msgSendSuper, objc_msgSendSuper, &super, sel_registerName(selector), args...);
}

Class cls(const char* name) {
    return objc_getClass(name);
}

// What the test view records; its instance variable "this" points here.
struct Record {
    id window = nullptr;
    int moves = 0;
    int layouts = 0;
    NSSize laidOutSize{};
    int ticks = 0;
    // The rectangle each timer tick marks dirty; a zero width means that ticks mark nothing.
    NSRect tickDirty{};
    std::vector<NSRect> drawn;
    std::vector<uint8_t> pixels; // 4 x 2, ARGB, drawn in drawRect:
    std::vector<std::string> events;
    NSPoint lastLocal{};
    NSUInteger buttonsAtLastEvent = 0;
    bool passKeysOn = false;
    // The area the view installed last; the view holds one reference to it, released when the area
    // is replaced or in TearDown.
    id trackingArea = nullptr;
};

// Reads the pointer stored in the "this" instance variable; SetUp stores it before initWithFrame:,
// so every method called during init finds it.
Record& recordOf(id self) {
    void* record = nullptr;
    object_getInstanceVariable(self, "this", &record);
    return *static_cast<Record*>(record);
}

// Runs when the view is added to a window and when it is removed from one. On removal window is
// nil, so the responder and mouse-moved setup is skipped, while moves counts both calls.
void viewDidMoveToWindow(id self, SEL) {
    Record& r = recordOf(self);
    r.window = send<id>(self, "window");
    ++r.moves;
    if (r.window != nullptr) {
        send<BOOL>(r.window, "makeFirstResponder:", self);
        send(r.window, "setAcceptsMouseMovedEvents:", YES);
    }
}

// Records the size first and then forwards to NSView's layout, so that the base behaviour still
// runs.
void layout(id self, SEL) {
    Record& r = recordOf(self);
    ++r.layouts;
    r.laidOutSize = send<NSRect>(self, "frame").size;
    sendSuper(self, cls("NSView"), "layout");
}

void onTimer(id self, SEL, id timer) {
    Record& r = recordOf(self);
    ++r.ticks;
    // Only a nonzero width marks anything, so the test that checks drawing turns dirtying on by
    // setting tickDirty.
    if (r.tickDirty.size.width > 0) send(self, "setNeedsDisplayInRect:", r.tickDirty);
}

// Draws the record's 4 x 2 picture with its bottom-left corner at (1, 1) of the view.
void drawRect(id self, SEL, NSRect rect) {
    Record& r = recordOf(self);
    r.drawn.push_back(rect);
    id context = send<id>(cls("NSGraphicsContext"), "currentContext");
    CGContextRef cg = send<CGContextRef>(context, "CGContext");
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, r.pixels.data(), r.pixels.size(), nullptr);
    CGColorSpaceRef space = send<CGColorSpaceRef>(send<id>(cls("NSColorSpace"), "sRGBColorSpace"), "CGColorSpace");
    // A 4 x 2 image with 8 bits per component and 32 per pixel, 16 bytes per row; NoneSkipFirst
    // ignores the first byte of each pixel.
    CGImageRef image =
        CGImageCreate(4, 2, 8, 32, 16, space, kCGImageAlphaNoneSkipFirst, provider, nullptr, true, kCGRenderingIntentDefault);
    // Provider and image are released before returning, so TearDown finds the CoreGraphics
    // live-object count unchanged.
    CGDataProviderRelease(provider);
    CGContextDrawImage(cg, NSRect{{1, 1}, {4, 2}}, image);
    CGImageRelease(image);
}

void recordEvent(id self, const char* name, id event) {
    Record& r = recordOf(self);
    // A nil fromView converts from window coordinates, so the view's origin is subtracted from the
    // event's location.
    NSPoint p = send<NSPoint>(self, "convertPoint:fromView:", send<NSPoint>(event, "locationInWindow"), id(nullptr));
    r.lastLocal = p;
    r.buttonsAtLastEvent = send<NSUInteger>(cls("NSEvent"), "pressedMouseButtons");
    r.events.push_back(name);
}

// Each name pointer gives each event selector a function of its own, which records that constant
// name.
template <const char* Name>
void eventMethod(id self, SEL, id event) {
    recordEvent(self, Name, event);
}

// Named arrays rather than literals, because a string literal cannot be a template argument.
constexpr char kMouseDown[] = "mouseDown", kMouseUp[] = "mouseUp", kRightMouseDown[] = "rightMouseDown",
               kOtherMouseDown[] = "otherMouseDown", kMouseMoved[] = "mouseMoved", kMouseDragged[] = "mouseDragged",
               kMouseEntered[] = "mouseEntered", kMouseExited[] = "mouseExited", kScrollWheel[] = "scrollWheel";

// Records the key code and the unmodified characters. It forwards to NSView only when passKeysOn
// is set, which is what lets a key reach the end of the responder chain.
void keyDown(id self, SEL cmd, id event) {
    Record& r = recordOf(self);
    id characters = send<id>(event, "charactersIgnoringModifiers");
    r.events.push_back("keyDown " + std::to_string(send<unsigned short>(event, "keyCode")) + " " +
                       send<const char*>(characters, "UTF8String"));
    if (r.passKeysOn) sendSuper(self, cls("NSView"), "keyDown:", event);
}

// Lets the view take first responder when viewDidMoveToWindow asks the window for it.
BOOL acceptsFirstResponder(id, SEL) {
    return YES;
}

// The old area is removed and released before the new one is added, so the view never holds more
// than one; the moves test checks this after three resizes.
void updateTrackingAreas(id self, SEL) {
    Record& r = recordOf(self);
    sendSuper(self, cls("NSView"), "updateTrackingAreas");
    if (r.trackingArea != nullptr) {
        send(self, "removeTrackingArea:", r.trackingArea);
        send(r.trackingArea, "release");
    }
    r.trackingArea = send<id>(send<id>(cls("NSTrackingArea"), "alloc"), "initWithRect:options:owner:userInfo:",
                              send<NSRect>(self, "bounds"), NSUInteger(0x81), self, id(nullptr));
    send(self, "addTrackingArea:", r.trackingArea);
}

Class testViewClass() {
    // The lambda in the static's initializer runs only on the first call, so every test shares one
    // registered TestEditorView class.
    static Class c = [] {
        Class v = objc_allocateClassPair(cls("NSView"), "TestEditorView", 0);
        class_addMethod(v, sel_registerName("viewDidMoveToWindow"), IMP(viewDidMoveToWindow), "v@:");
        class_addMethod(v, sel_registerName("layout"), IMP(layout), "v@:");
        class_addMethod(v, sel_registerName("onTimer:"), IMP(onTimer), "v@:@");
        // The type string spells NSRect out as nested point and size structs of doubles, matching
        // the C function's argument.
        class_addMethod(v, sel_registerName("drawRect:"), IMP(drawRect), "v@:{_NSRect={_NSPoint=dd}{_NSSize=dd}}");
        class_addMethod(v, sel_registerName("mouseDown:"), IMP(eventMethod<kMouseDown>), "v@:@");
        class_addMethod(v, sel_registerName("mouseUp:"), IMP(eventMethod<kMouseUp>), "v@:@");
        class_addMethod(v, sel_registerName("rightMouseDown:"), IMP(eventMethod<kRightMouseDown>), "v@:@");
        class_addMethod(v, sel_registerName("otherMouseDown:"), IMP(eventMethod<kOtherMouseDown>), "v@:@");
        class_addMethod(v, sel_registerName("mouseMoved:"), IMP(eventMethod<kMouseMoved>), "v@:@");
        class_addMethod(v, sel_registerName("mouseDragged:"), IMP(eventMethod<kMouseDragged>), "v@:@");
        class_addMethod(v, sel_registerName("mouseEntered:"), IMP(eventMethod<kMouseEntered>), "v@:@");
        class_addMethod(v, sel_registerName("mouseExited:"), IMP(eventMethod<kMouseExited>), "v@:@");
        class_addMethod(v, sel_registerName("scrollWheel:"), IMP(eventMethod<kScrollWheel>), "v@:@");
        class_addMethod(v, sel_registerName("keyDown:"), IMP(keyDown), "v@:@");
        class_addMethod(v, sel_registerName("acceptsFirstResponder"), IMP(acceptsFirstResponder), "b@:");
        class_addMethod(v, sel_registerName("updateTrackingAreas"), IMP(updateTrackingAreas), "v@:");
        // An 8-byte variable with alignment 2^3, holding the Record pointer that recordOf reads.
        class_addIvar(v, "this", 8, 3, "^v");
        // Registered only after every method and instance variable is added, since the runtime
        // accepts no new instance variables once a class is registered.
        objc_registerClassPair(v);
        return v;
    }();
    return c;
}

id makeEvent(NSUInteger type, id window, NSPoint location, NSInteger button = 0, const char* characters = nullptr,
             unsigned short keyCode = 0) {
    // Click count 1 and deltaY -4 are the same for every event this makes; only type, window,
    // location, button and key fields vary.
    StandinEventRecord record{};
    record.type = type;
    record.window = window;
    record.locationInWindow = location;
    record.clickCount = 1;
    record.buttonNumber = button;
    record.characters = characters;
    record.keyCode = keyCode;
    record.deltaY = -4;
    return StandinEventCreate(&record);
}

// A 200 x 100 window holding the test view at (10, 20), 40 x 30 big.
class Editor : public testing::Test {
protected:
    void SetUp() override {
        send<id>(cls("NSColorSpace"), "sRGBColorSpace"); // made once for the process
        // Drains pending autoreleases, so that the live counts taken next do not include objects
        // about to go.
        StandinAutoreleaseDrain();
        liveObjects = StandinObjcLiveObjectCount();
        liveCG = StandinCGLiveObjectCount();
        // A manual clock starting at 1000 seconds makes run-loop timing exact; the timer test
        // expects 1000.105 after running for 0.105.
        StandinClockSetManual(1000.0);
        record.pixels = {0xFF, 10, 20, 30, 0xFF, 11, 21, 31, 0xFF, 12, 22, 32, 0xFF, 13, 23, 33,
                         0xFF, 40, 50, 60, 0xFF, 41, 51, 61, 0xFF, 42, 52, 62, 0xFF, 43, 53, 63};
        window = send<id>(send<id>(cls("NSWindow"), "alloc"), "initWithContentRect:styleMask:backing:defer:",
                          NSRect{{0, 0}, {200, 100}}, NSUInteger(0), NSUInteger(2), NO);
        view = send<id>(testViewClass(), "alloc");
        // Set between alloc and initWithFrame:, so that any overridden method called during init
        // already finds the Record.
        object_setInstanceVariable(view, "this", &record);
        view = send<id>(view, "initWithFrame:", NSRect{{10, 20}, {40, 30}});
        // Adding the view to the content view calls viewDidMoveToWindow, which is why moves is
        // already 1 when a test starts.
        send(send<id>(window, "contentView"), "addSubview:", view);
    }

    void TearDown() override {
        // Teardown undoes SetUp in reverse, then drains and compares both live counts, so any
        // object a test leaked fails here; the real clock is restored last.
        send(view, "removeFromSuperview");
        if (record.trackingArea != nullptr) send(record.trackingArea, "release");
        send(view, "release");
        send(window, "release");
        StandinAutoreleaseDrain();
        EXPECT_EQ(StandinObjcLiveObjectCount(), liveObjects);
        EXPECT_EQ(StandinCGLiveObjectCount(), liveCG);
        StandinClockSetReal();
    }

    void dispatch(NSUInteger type, NSPoint location, NSInteger button = 0, const char* characters = nullptr,
                  unsigned short keyCode = 0) {
        StandinEventDispatch(makeEvent(type, window, location, button, characters, keyCode));
    }

    // The RGBA of the window bitmap's pixel at (x, y), y counted from the bottom.
    std::vector<int> pixel(int x, int y) {
        CGContextRef bitmap = StandinWindowBitmap(window);
        auto* data = static_cast<uint8_t*>(CGBitmapContextGetData(bitmap));
        // Bitmap rows are stored top row first, so a y counted from the bottom becomes row height
        // - 1 - y; in the 100-high window, y 22 is row 77.
        size_t row = CGBitmapContextGetHeight(bitmap) - 1 - size_t(y);
        uint8_t* p = data + row * CGBitmapContextGetBytesPerRow(bitmap) + size_t(x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    long liveObjects = 0, liveCG = 0;
    Record record;
    id window = nullptr;
    id view = nullptr;
};

TEST_F(Editor, TheViewLearnsItsWindowAndBecomesFirstResponder) {
    EXPECT_EQ(record.window, window);
    EXPECT_EQ(record.moves, 1);
    EXPECT_EQ(send<id>(window, "firstResponder"), view);
    EXPECT_EQ(send<BOOL>(window, "acceptsMouseMovedEvents"), YES);
    EXPECT_EQ(send<id>(view, "superview"), send<id>(window, "contentView"));
    // Retained first, so that removal from the superview cannot free the view; the release after
    // re-adding balances it.
    send(view, "retain");
    send(view, "removeFromSuperview");
    EXPECT_EQ(record.window, nullptr);
    EXPECT_EQ(record.moves, 2);
    // With the view gone, the window itself becomes first responder.
    EXPECT_EQ(send<id>(window, "firstResponder"), window);
    send(send<id>(window, "contentView"), "addSubview:", view);
    send(view, "release");
}

TEST_F(Editor, ARepeatingTimerFiresEverySixtiethOfASecondUntilInvalidated) {
    long viewReferences = StandinObjcRetainCount(view);
    id timer = send<id>(cls("NSTimer"), "timerWithTimeInterval:target:selector:userInfo:repeats:", 1.0 / 60, view,
                        sel_registerName("onTimer:"), id(nullptr), YES);
    EXPECT_EQ(StandinObjcRetainCount(view), viewReferences + 1); // the timer holds its target
    send(send<id>(cls("NSRunLoop"), "currentRunLoop"), "addTimer:forMode:", timer,
         send<id>(cls("NSString"), "stringWithUTF8String:", "kCFRunLoopCommonModes"));
    StandinAutoreleaseDrain(); // the run loop keeps the timer alive
    // At 1/60 s apart, fires land at 1/60 through 6/60 = 0.1 s; the seventh would come at about
    // 0.117 s, past 0.105.
    EXPECT_EQ(StandinRunLoopRun(0.105), 6);
    EXPECT_EQ(record.ticks, 6);
    EXPECT_DOUBLE_EQ(send<double>(cls("NSDate"), "timeIntervalSinceReferenceDate"), 1000.105);
    send(timer, "invalidate");
    // After invalidation nothing fires, and the timer has let go of its target, as the retain
    // count shows.
    EXPECT_EQ(StandinRunLoopRun(0.1), 0);
    EXPECT_EQ(StandinObjcRetainCount(view), viewReferences);
}

TEST_F(Editor, AMarkedRectangleIsDrawnIntoTheWindowBitmapAtTheViewsPlace) {
    record.tickDirty = {{0, 0}, {8, 5}};
    StandinDisplayWindows(); // the first display draws the whole view
    ASSERT_EQ(record.drawn.size(), 1u);
    EXPECT_EQ(record.drawn[0].size.width, 40);
    EXPECT_EQ(record.drawn[0].size.height, 30);

    // A one-shot scheduled timer fires once at 0.5 s and marks tickDirty; the display that follows
    // in the run draws only that 8 x 5 rectangle.
    send<id>(cls("NSTimer"), "scheduledTimerWithTimeInterval:target:selector:userInfo:repeats:", 0.5, view,
             sel_registerName("onTimer:"), id(nullptr), NO);
    StandinAutoreleaseDrain();
    EXPECT_EQ(StandinRunLoopRun(1.0), 1);
    ASSERT_EQ(record.drawn.size(), 2u);
    EXPECT_EQ(record.drawn[1].size.width, 8);
    EXPECT_EQ(record.drawn[1].size.height, 5);
    // The picture's top row lands above its bottom row; the view sits at (10, 20).
    EXPECT_EQ(pixel(11, 22), (std::vector<int>{10, 20, 30, 255}));
    EXPECT_EQ(pixel(14, 22), (std::vector<int>{13, 23, 33, 255}));
    EXPECT_EQ(pixel(11, 21), (std::vector<int>{40, 50, 60, 255}));
    // x 10 is view column 0, left of the picture, so it keeps the bitmap's transparent zero; y 23
    // lies above the picture.
    EXPECT_EQ(pixel(10, 21), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(11, 23), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(Editor, DrawingIsClippedToTheDirtyRectangle) {
    StandinDisplayWindows();
    // Zeroes the whole 200 x 100 bitmap, so only what the next display draws shows up.
    std::fill(static_cast<uint8_t*>(CGBitmapContextGetData(StandinWindowBitmap(window))),
              static_cast<uint8_t*>(CGBitmapContextGetData(StandinWindowBitmap(window))) + 200 * 100 * 4, 0);
    send(view, "setNeedsDisplayInRect:", NSRect{{2, 0}, {2, 30}}); // view columns 2 and 3
    StandinDisplayWindows();
    // x 11 is view column 1, outside the dirty columns 2 and 3, so it stays zero although the
    // picture covers it.
    EXPECT_EQ(pixel(11, 22), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(12, 22), (std::vector<int>{11, 21, 31, 255}));
    EXPECT_EQ(pixel(13, 22), (std::vector<int>{12, 22, 32, 255}));
    EXPECT_EQ(pixel(14, 22), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(Editor, AResizedViewIsLaidOutAtTheNextDisplay) {
    StandinDisplayWindows();
    int before = record.layouts;
    // Resizing only marks the view; layout waits for the next display.
    send(view, "setFrameSize:", NSSize{300, 150});
    EXPECT_EQ(record.layouts, before);
    StandinDisplayWindows();
    EXPECT_EQ(record.layouts, before + 1);
    EXPECT_EQ(record.laidOutSize.width, 300);
    EXPECT_EQ(send<NSRect>(view, "bounds").size.height, 150);
}

TEST_F(Editor, ClicksAndDragsReachTheViewWithButtonsAndLocalCoordinates) {
    StandinDisplayWindows(); // installs the tracking area
    dispatch(NSEventTypeLeftMouseDown, {15.5, 25.25});
    // Window (15.5, 25.25) minus the view's origin (10, 20) gives view-local (5.5, 5.25).
    EXPECT_EQ(record.lastLocal.x, 5.5);
    EXPECT_EQ(record.lastLocal.y, 5.25);
    // pressedMouseButtons sets bit n for button n: left gives 1, right 2, and button 2 gives 4.
    EXPECT_EQ(record.buttonsAtLastEvent, 1u);
    dispatch(NSEventTypeLeftMouseDragged, {150, 90}); // outside the view: still the view's drag
    // 150 - 10 = 140: the drag keeps view-local coordinates outside the view.
    EXPECT_EQ(record.lastLocal.x, 140);
    dispatch(NSEventTypeLeftMouseUp, {150, 90});
    EXPECT_EQ(record.buttonsAtLastEvent, 0u);
    dispatch(NSEventTypeRightMouseDown, {12, 22});
    EXPECT_EQ(record.buttonsAtLastEvent, 2u);
    dispatch(NSEventTypeRightMouseUp, {12, 22});
    dispatch(NSEventTypeOtherMouseDown, {12, 22}, 2);
    EXPECT_EQ(record.buttonsAtLastEvent, 4u);
    dispatch(NSEventTypeOtherMouseUp, {12, 22}, 2);
    dispatch(NSEventTypeLeftMouseDown, {5, 5}); // outside the view
    dispatch(NSEventTypeLeftMouseUp, {5, 5});
    dispatch(NSEventTypeScrollWheel, {12, 22});
    // Presses, releases and the wheel cross the tracking area where they happen, with no move
    // before them: the pointer went there unseen.
    EXPECT_EQ((std::vector<std::string>{"mouseEntered", "mouseDown", "mouseExited", "mouseDragged", "mouseUp",
                                        "mouseEntered", "rightMouseDown", "otherMouseDown", "mouseExited",
                                        "mouseEntered", "scrollWheel"}),
              record.events);
}

TEST_F(Editor, MovesReachTheFirstResponderAndCrossTheTrackingArea) {
    StandinDisplayWindows(); // installs the tracking area
    for (int i = 0; i < 3; ++i) {
        // Each resize and display reinstalls the tracking area, and the count stays 1 because the
        // old one is removed each time.
        send(view, "setFrameSize:", NSSize{40, 30 + double(i)});
        StandinDisplayWindows();
    }
    EXPECT_EQ(send<NSUInteger>(send<id>(view, "trackingAreas"), "count"), 1u);
    dispatch(NSEventTypeMouseMoved, {5, 5});
    dispatch(NSEventTypeMouseMoved, {12, 22});
    dispatch(NSEventTypeMouseMoved, {13, 22});
    dispatch(NSEventTypeMouseMoved, {100, 90});
    EXPECT_EQ((std::vector<std::string>{"mouseMoved", "mouseEntered", "mouseMoved", "mouseMoved", "mouseExited",
                                        "mouseMoved"}),
              record.events);
    // With mouse-moved events off, a move into the view still crosses the tracking area and yields
    // mouseEntered, but no mouseMoved follows it.
    send(window, "setAcceptsMouseMovedEvents:", NO);
    dispatch(NSEventTypeMouseMoved, {12, 22});
    EXPECT_EQ(record.events.back(), "mouseEntered");
}

TEST_F(Editor, KeysTheViewPassesOnReachTheEndOfTheResponderChain) {
    // The view consumes this key without passing it on, so the window counts no unhandled key.
    dispatch(NSEventTypeKeyDown, {0, 0}, 0, "a", 0);
    EXPECT_EQ(StandinWindowUnhandledKeyCount(window), 0);
    record.passKeysOn = true;
    // Passed on through NSView's keyDown:, the key reaches the end of the chain, where the window
    // counts it.
    dispatch(NSEventTypeKeyDown, {0, 0}, 0, "\xC3\xA9", 14);
    EXPECT_EQ(StandinWindowUnhandledKeyCount(window), 1);
    EXPECT_EQ((std::vector<std::string>{"keyDown 0 a", "keyDown 14 \xC3\xA9"}), record.events);
}

TEST_F(Editor, PostedEventsComeBackFromTheEventQueueAndTheApplicationRoutesThem) {
    id event = makeEvent(NSEventTypeLeftMouseDown, window, {12, 22});
    StandinEventPost(event);
    id next = send<id>(window, "nextEventMatchingMask:", NSEventMaskAny);
    EXPECT_EQ(next, event);
    id application = send<id>(cls("NSApplication"), "sharedApplication");
    // The application returns YES when asked to set activation policy 0.
    EXPECT_EQ(send<BOOL>(application, "setActivationPolicy:", NSInteger(0)), YES);
    send(application, "sendEvent:", next);
    EXPECT_EQ(record.events.back(), "mouseDown");
    EXPECT_EQ(NSApplicationLoad(), YES);
}

TEST(Cursors, AStackWithHiding) {
    Class cursor = objc_getClass("NSCursor");
    EXPECT_STREQ(StandinCursorName(), "arrow");
    // Pop on a stack of depth 1 keeps the arrow at the bottom.
    send(cursor, "pop"); // the bottom cursor stays
    EXPECT_EQ(StandinCursorStackDepth(), 1);
    send(send<id>(cursor, "crosshairCursor"), "push");
    EXPECT_STREQ(StandinCursorName(), "crosshair");
    send(cursor, "pop");
    send(send<id>(cursor, "pointingHandCursor"), "push");
    EXPECT_STREQ(StandinCursorName(), "pointingHand");
    EXPECT_EQ(StandinCursorStackDepth(), 2);
    send(cursor, "hide");
    EXPECT_EQ(StandinCursorHideLevel(), 1);
    send(cursor, "unhide");
    // The extra unhide leaves the hide level at 0 rather than below it.
    send(cursor, "unhide");
    EXPECT_EQ(StandinCursorHideLevel(), 0);
    send(cursor, "pop");
    // Popping the last pushed cursor leaves the bottom arrow current again.
    EXPECT_EQ(send<id>(cursor, "currentCursor"), send<id>(cursor, "arrowCursor"));
}

TEST(Layers, AViewThatWantsALayerHasOneWithAContentsFormat) {
    id view = send<id>(send<id>(cls("NSView"), "alloc"), "initWithFrame:", NSRect{{0, 0}, {1, 1}});
    // A plain view has no layer until setWantsLayer: YES asks for one.
    EXPECT_EQ(send<id>(view, "layer"), nullptr);
    send(view, "setWantsLayer:", YES);
    id layer = send<id>(view, "layer");
    ASSERT_NE(layer, nullptr);
    id format = send<id>(cls("NSString"), "stringWithUTF8String:", "RGBA8");
    send(layer, "setContentsFormat:", format);
    EXPECT_EQ(send<id>(layer, "contentsFormat"), format);
    send(view, "release");
    // Drains the autoreleased format string, so no object outlives the test.
    StandinAutoreleaseDrain();
}

} // namespace
