// The Cocoa window through the stand-in frameworks, as a host shows it: embedded in a host
// window, ticking on a manual clock, receiving events the way AppKit routes them, drawing into
// the host window's bitmap; and leaving nothing behind.

#include "mivra/window/cocoawindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "platform/cocoa/cocoa.h"
#include "platform/standin/cocoa.h"
#include "platform/system/sysctl.h"
#include "tests/mivra/window/recordinglistener.h"

namespace mivra {
namespace {

using testutil::RecordingListener;

// Hands the selector, registered from its name on every call, to platform::sendThrough together
// with both the plain and the struct-returning Objective-C entry points; R defaults to void, so
// sends whose answer is not read need no type argument.
template <typename R = void, typename Receiver, typename... Args>
R send(Receiver receiver, const char* selector, Args... args) {
    return platform::sendThrough<R>(objc_msgSend, objc_msgSend_stret, receiver, sel_registerName(selector), args...);
}

// A quiet NaN, fed in as a frame size, a wheel delta or an event location to check that the window
// refuses such values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Milliseconds past 2^32: the clock wraps while the window runs.
constexpr double kClockStart = 7.6e8;
// One sixtieth of a second of run-loop time, so ticks(n) runs the loop for n*kTick seconds.
constexpr double kTick = 1.0 / 60.0;

// Makes what lives as long as the process (the loader's strings, the colour space), so that the
// counts of live objects see only what a window makes.
void makeLastingObjects() {
    // Both run before SetUp takes its counts; made for the first time inside a test, they would be
    // counted as objects the window left behind.
    platform::acquireCocoaFunctions();
    send<id>(objc_getClass("NSColorSpace"), "sRGBColorSpace");
}

// Each test runs on a manual clock and inside an autorelease pool, and TearDown checks that the
// Objective-C and CoreGraphics live-object counts are back to what SetUp saw.
class CocoaWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With a manual clock, time moves only while StandinRunLoopRun runs, so every test sees
        // the same tick lengths.
        StandinClockSetManual(kClockStart);
        makeLastingObjects();
        // The counts are taken after the lasting objects exist and before the pool opens, so they
        // are the baseline TearDown compares against.
        objectsBefore_ = StandinObjcLiveObjectCount();
        cgBefore_ = StandinCGLiveObjectCount();
        // Objects autoreleased during the test are freed when this pool pops in TearDown, before
        // the counts are compared.
        pool_ = StandinAutoreleasePoolPush();
    }

    void TearDown() override {
        // The window is destroyed while the host window it was embedded in still exists.
        window.reset();
        // host stays null in tests that never call open.
        if (host != nullptr) send(host, "release");
        StandinAutoreleasePoolPop(pool_);
        // Whatever is still waiting for an autorelease is freed here, so the counts below see only
        // objects that really stayed alive.
        StandinAutoreleaseDrain();
        // Undoes any kern.osrelease override a layer test set, so later tests see the default
        // release.
        standin_sysctl_restore();
        EXPECT_EQ(StandinObjcLiveObjectCount(), objectsBefore_) << "Objective-C objects left";
        EXPECT_EQ(StandinCGLiveObjectCount(), cgBefore_) << "CoreGraphics objects left";
    }

    // A host window of the given size holding the editor's view at its origin.
    void open(int width, int height, int hostWidth = 0, int hostHeight = 0) {
        // A zero host size means the host matches the view; for example, open(40, 30, 50, 40) puts
        // a 40x30 view in a 50x40 borderless window.
        host = send<id>(send<id>(objc_getClass("NSWindow"), "alloc"), "initWithContentRect:styleMask:backing:defer:",
                        NSRect{{0, 0}, {double(hostWidth ? hostWidth : width), double(hostHeight ? hostHeight : height)}},
                        NSWindowStyleMaskBorderless, NSBackingStoreBuffered, NO);
        // The editor's view goes into the host's content view; the constructor already delivers
        // the first onResized, as a test below checks.
        window = std::make_unique<CocoaWindow>(WindowUsage::host, send<id>(host, "contentView"), &listener, width,
                                               height);
        // The handle is the view object the window made; the tests message it directly.
        view = static_cast<id>(window->systemHandle());
        // The first display draws the whole view, so the bitmap is cleared only afterwards.
        StandinDisplayWindows(); // the first display shows all of the view
        CGContextRef bitmap = StandinWindowBitmap(host);
        // After this every byte is zero, so an alpha of 0 marks a pixel no later draw has touched.
        std::memset(CGBitmapContextGetData(bitmap), 0, CGBitmapContextGetBytesPerRow(bitmap) * CGBitmapContextGetHeight(bitmap));
        // The draw from the first display is not counted, so tests see only the draws they cause.
        listener.draws = 0;
    }

    // Every event is aimed at the host window, and each dispatch has its own pool, so the event's
    // autoreleased objects go away at once.
    void dispatch(StandinEventRecord record) {
        record.window = host;
        void* pool = StandinAutoreleasePoolPush();
        StandinEventDispatch(StandinEventCreate(&record));
        StandinAutoreleasePoolPop(pool);
    }
    void mouse(NSUInteger type, double x, double y, NSInteger button = 0, NSInteger clicks = 1,
               NSUInteger modifiers = 0) {
        // The record fields are, in order: type, window, location, modifiers, click count, button,
        // wheel dx, wheel dy, key code and characters; the location is in window coordinates.
        dispatch({type, nullptr, {x, y}, modifiers, clicks, button, 0, 0, 0, nullptr});
    }
    void key(NSUInteger type, unsigned short code, const char* characters) {
        // Key events use a fixed location; characters may be empty or null.
        dispatch({type, nullptr, {1, 1}, 0, 0, 0, 0, 0, code, characters});
    }
    void wheel(double dx, double dy, double x = 5, double y = 5) {
        dispatch({NSEventTypeScrollWheel, nullptr, {x, y}, 0, 0, 0, dx, dy, 0, nullptr});
    }

    // The tests read the result as the number of timer firings, for example 60 for ticks(60).
    long ticks(int count) { return StandinRunLoopRun(count * kTick); }

    // The host bitmap's pixel (x, y) from the top, RGBA.
    const uint8_t* hostPixel(int x, int y) {
        CGContextRef bitmap = StandinWindowBitmap(host);
        return static_cast<const uint8_t*>(CGBitmapContextGetData(bitmap)) +
               size_t(y) * CGBitmapContextGetBytesPerRow(bitmap) + size_t(x) * 4;
    }

    RecordingListener listener;
    id host = nullptr;
    std::unique_ptr<CocoaWindow> window;
    id view = nullptr;

private:
    long objectsBefore_ = 0;
    long cgBefore_ = 0;
    void* pool_ = nullptr;
};

// Each CocoaWindow registers a view class whose name is "MivraCustomView_" (16 characters)
// followed by 36 more, and no two windows share a class.
TEST_F(CocoaWindowTest, EveryWindowRegistersAViewClassOfItsOwn) {
    open(40, 30);
    const std::string first = object_getClassName(view);
    EXPECT_EQ(first.rfind("MivraCustomView_", 0), 0u) << first;
    EXPECT_EQ(first.size(), 16u + 36u);
    EXPECT_EQ(first, MivraCustomView::customClassName());

    RecordingListener other;
    // A second window, made with no parent, must still get a class name different from the first
    // window's.
    CocoaWindow second(WindowUsage::host, nullptr, &other, 10, 10);
    EXPECT_NE(std::string(object_getClassName(static_cast<id>(second.systemHandle()))), first);

    // These are all the selectors the view class must answer for events, layout, drawing, the
    // timer and mouse tracking.
    for (const char* selector :
         {"keyDown:", "keyUp:", "mouseDown:", "mouseUp:", "rightMouseDown:", "rightMouseUp:", "otherMouseDown:",
          "otherMouseUp:", "mouseMoved:", "mouseDragged:", "rightMouseDragged:", "otherMouseDragged:",
          "acceptsFirstResponder", "isOpaque", "acceptsFirstMouse:", "viewDidMoveToWindow", "layout", "drawRect:",
          "onTimer:", "viewWillDraw", "mouseEntered:", "mouseExited:", "updateTrackingAreas", "scrollWheel:"})
        EXPECT_NE(class_getInstanceMethod(MivraCustomView::clazz(), sel_registerName(selector)), nullptr) << selector;
    void* record = nullptr;
    // The instance variable "this" links the Objective-C view back to the window's C++ view
    // object.
    object_getInstanceVariable(view, "this", &record);
    EXPECT_EQ(record, &window->view());
    EXPECT_EQ(send<BOOL>(view, "acceptsFirstResponder"), YES);
    EXPECT_EQ(send<BOOL>(view, "isOpaque"), NO);
    // Answering YES to acceptsFirstMouse: lets the click that activates the window also reach the
    // view.
    EXPECT_EQ(send<BOOL>(view, "acceptsFirstMouse:", id(nullptr)), YES);
}

TEST_F(CocoaWindowTest, TheFirstSizeComesAtConstructionAndTheViewBecomesFirstResponder) {
    open(40, 30);
    ASSERT_FALSE(listener.calls.empty());
    // The constructor asks the listener for its first buffer before anything else happens.
    EXPECT_EQ(listener.calls.front(), "resized 40,30");
    EXPECT_EQ(listener.starting("resized").size(), 1u) << "laying out the same size asks for no new buffer";
    EXPECT_EQ(send<id>(host, "firstResponder"), view);
    EXPECT_EQ(send<BOOL>(host, "acceptsMouseMovedEvents"), YES);
}

// A tick is about 16.67 ms and dt comes in whole milliseconds, so each dt is 0.016 or 0.017; the
// sixty of them add up exactly to the reported time, which is within 1.5 ms of one second.
TEST_F(CocoaWindowTest, TicksAtSixtyHertzOnTheRunLoopWithWrappingMilliseconds) {
    open(40, 30);
    EXPECT_EQ(ticks(60), 60);
    ASSERT_EQ(listener.dts.size(), 60u);
    double sum = 0;
    for (double dt : listener.dts) {
        EXPECT_TRUE(dt == 0.016 || dt == 0.017) << dt;
        sum += dt;
    }
    EXPECT_NEAR(listener.times.back(), 1.0, 0.0015);
    EXPECT_NEAR(sum, listener.times.back(), 1e-9);
    // Inside onAnimate, the SSE control register must hold the value FPStateGuard sets.
    EXPECT_EQ(listener.mxcsrInAnimate, FPStateGuard::kMXCSR);
    // Each tick: animate, then recompute; nothing dirty, nothing marked or drawn.
    EXPECT_EQ(listener.draws, 0);
}

TEST_F(CocoaWindowTest, ADirtyRectangleIsShownOneToOneAndFlippedIntoTheView) {
    open(40, 30, 50, 40);
    // The dirty box covers x 5 to 24 and y 4 to 19, the ranges the loop below treats as shown.
    listener.dirty = box2i(5, 4, 25, 20);
    const long scaledBefore = StandinCGImagesDrawnScaled();
    const long drawnBefore = StandinCGImagesDrawn();
    ticks(1);
    EXPECT_EQ(listener.draws, 1);
    EXPECT_EQ(StandinCGImagesDrawn(), drawnBefore + 1);
    EXPECT_EQ(StandinCGImagesDrawnScaled(), scaledBefore) << "the blit is 1:1";
    // The view sits at the bottom of the 40-high host window: its buffer row y is host row y + 10.
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const uint8_t* p = hostPixel(x, y + 10);
            const bool shown = x >= 5 && x < 25 && y >= 4 && y < 20;
            uint8_t argb[4];
            RecordingListener::pixelAt(x, y, argb);
            if (shown) {
                // The buffer is ARGB and its alpha is skipped, so the host's RGB must equal
                // argb[1..3] and its alpha must be 255.
                ASSERT_TRUE(p[0] == argb[1] && p[1] == argb[2] && p[2] == argb[3] && p[3] == 255)
                    << "pixel " << x << "," << y;
            } else {
                // An alpha of 0 is left over from the clearing in open, so this pixel was never
                // drawn.
                ASSERT_EQ(p[3], 0) << "pixel " << x << "," << y << " was not to be drawn";
            }
        }
    }
}

// A request reaching far past the view on every side still causes exactly one draw, and the view's
// far corner (39, 29) shows the buffer's pixel.
TEST_F(CocoaWindowTest, ADrawRequestPastTheViewIsClipped) {
    open(40, 30);
    void* pool = StandinAutoreleasePoolPush();
    send(view, "setNeedsDisplayInRect:", NSRect{{-100, -100}, {1000, 1000}});
    StandinDisplayWindows();
    StandinAutoreleasePoolPop(pool);
    EXPECT_EQ(listener.draws, 1);
    const uint8_t* p = hostPixel(39, 29);
    uint8_t argb[4];
    RecordingListener::pixelAt(39, 29, argb);
    EXPECT_TRUE(p[0] == argb[1] && p[1] == argb[2] && p[2] == argb[3]);
}

// Locations go in as window coordinates with y pointing up; the expected lines are the integer
// buffer coordinates the listener receives, with y pointing down.
TEST_F(CocoaWindowTest, MouseEventsArriveInBufferCoordinatesWithTheirButtons) {
    open(300, 300);
    listener.calls.clear();
    mouse(NSEventTypeMouseMoved, 10.7, 20.2);
    mouse(NSEventTypeLeftMouseDown, 10.7, 20.2, 0, 1, NSEventModifierFlagShift);
    mouse(NSEventTypeLeftMouseDragged, 14.7, 10.2);
    mouse(NSEventTypeLeftMouseDragged, 20.7, 9.2);
    mouse(NSEventTypeLeftMouseUp, 20.7, 9.2);
    mouse(NSEventTypeLeftMouseDown, 20.7, 9.2, 0, 2);
    mouse(NSEventTypeLeftMouseUp, 20.7, 9.2);
    mouse(NSEventTypeRightMouseDown, 1, 299, 1);
    mouse(NSEventTypeRightMouseUp, 1, 299, 1);
    mouse(NSEventTypeOtherMouseDown, 50, 50, 3);
    mouse(NSEventTypeOtherMouseUp, 50, 50, 3);
    mouse(NSEventTypeOtherMouseDown, 50, 50, 2, 1, NSEventModifierFlagControl | NSEventModifierFlagOption);
    mouse(NSEventTypeOtherMouseUp, 50, 50, 2);
    // dx and dy are the differences between successive buffer positions, for example 18-12=6 and
    // 288-287=1; button numbers 0, 1 and 2 give left, right and middle.
    const std::vector<std::string> expected = {
        "move 8,277 0 0",
        "click 8,277 left L shift",
        "move 12,287 0 0 L",      // the first move after a press is rebased
        "move 18,288 6 1 L",
        "release 18,288 left",    // the button is up at its release
        "click 18,288 left double L",
        "release 18,288 left",
        "click -1,-2 right R",
        "release -1,-2 right",
        "click 48,247 middle M ctrl alt", // button 3 above was ignored
        "release 48,247 middle",
    };
    std::vector<std::string> got;
    for (const std::string& c : listener.calls)
        if (c.rfind("draw", 0) != 0 && c != "recompute") got.push_back(c);
    EXPECT_EQ(got, expected);
}

// Only the sign of each wheel axis reaches the listener: (0.3, -4) gives 1 -1; a NaN axis counts
// as 0, so (NaN, 2) gives 0 1; (0, 0) and (NaN, NaN) give no call.
TEST_F(CocoaWindowTest, TheWheelGivesSignsAndNothingForNoMovement) {
    open(100, 100);
    listener.calls.clear();
    wheel(0.3, -4);
    wheel(0, 0);
    wheel(kNaN, kNaN);
    wheel(kNaN, 2);
    EXPECT_EQ(listener.starting("wheel"), (std::vector<std::string>{"wheel 3,92 1 -1", "wheel 3,92 0 1"}));
}

TEST_F(CocoaWindowTest, KeysMapThroughTheTableAndUnhandledOnesReachTheHost) {
    open(100, 100);
    listener.calls.clear();
    // The test expects key code 83 to map to Key::digit1; codes the table does not know still
    // arrive, as Key::unsupported, whether their characters are set, empty or null.
    key(NSEventTypeKeyDown, 83, "1");
    key(NSEventTypeKeyUp, 83, "1");
    key(NSEventTypeKeyDown, 14, "\xc3\xa9"); // e acute
    key(NSEventTypeKeyDown, 0, "");          // no character: no character 0 is asked for
    key(NSEventTypeKeyDown, 4, nullptr);
    EXPECT_EQ(listener.starting("key"),
              (std::vector<std::string>{"keyDown " + std::to_string(uint32_t(Key::digit1)),
                                        "keyUp " + std::to_string(uint32_t(Key::digit1)),
                                        "keyDown " + std::to_string(uint32_t(Key::unsupported)),
                                        "keyDown " + std::to_string(uint32_t(Key::unsupported)),
                                        "keyDown " + std::to_string(uint32_t(Key::unsupported))}));
    EXPECT_EQ(StandinWindowUnhandledKeyCount(host), 0);
    // From here the listener declines keys, so unhandled presses should be passed on to the host
    // window.
    listener.handlesKeys = false;
    key(NSEventTypeKeyDown, 53, nullptr);
    key(NSEventTypeKeyUp, 53, nullptr);
    EXPECT_EQ(StandinWindowUnhandledKeyCount(host), 1) << "a press the editor ignores goes on; a release does not";
}

TEST_F(CocoaWindowTest, LeavingTheViewAndEnteringIt) {
    // The view is 100 wide inside a 200-wide host, so x 150 is outside the view but still inside
    // the window.
    open(100, 100, 200, 100);
    mouse(NSEventTypeMouseMoved, 50, 50);
    // Entering the view sets the cursor the listener asks for, which is always the arrow.
    EXPECT_STREQ(StandinCursorName(), "arrow");
    const int depth = StandinCursorStackDepth();
    listener.calls.clear();
    mouse(NSEventTypeMouseMoved, 150, 50);
    EXPECT_TRUE(listener.has("exited"));
    mouse(NSEventTypeMouseMoved, 50, 50);
    EXPECT_EQ(StandinCursorStackDepth(), depth) << "entering pops before it pushes";
}

// However often tracking is updated, the view keeps exactly one tracking area, with options 0x81,
// and the view itself as owner.
TEST_F(CocoaWindowTest, AnyNumberOfTrackingUpdatesLeavesOneArea) {
    open(100, 100);
    for (int i = 0; i < 5; ++i) send(view, "updateTrackingAreas");
    EXPECT_EQ(send<NSUInteger>(send<id>(view, "trackingAreas"), "count"), 1u);
    id area = send<id>(send<id>(view, "trackingAreas"), "objectAtIndex:", NSUInteger(0));
    EXPECT_EQ(send<NSUInteger>(area, "options"), 0x81u);
    EXPECT_EQ(send<id>(area, "owner"), view);
}

TEST_F(CocoaWindowTest, RequestedSizesReachTheListenerAtTheNextLayout) {
    open(100, 80, 300, 300);
    // requestResize answers true but only changes the view's size; the listener is told at the
    // next layout, which StandinDisplayWindows runs.
    EXPECT_TRUE(window->requestResize(120, 90, false));
    EXPECT_FALSE(listener.has("resized 120,90"));
    StandinDisplayWindows();
    EXPECT_TRUE(listener.has("resized 120,90"));
    EXPECT_EQ(window->width(), 120);
}

TEST_F(CocoaWindowTest, NonsenseFramesAreRefusedOnceAndThePictureKept) {
    open(40, 30);
    listener.dirty = box2i(0, 0, 40, 30);
    ticks(1);
    ::testing::internal::CaptureStdout();
    // Of these five sizes, the second NaN repeats the first, so four lines are printed; none of
    // them changes the buffer or the width.
    for (NSSize size : {NSSize{kNaN, 30}, NSSize{kNaN, 30}, NSSize{-5, 30}, NSSize{1e9, 1e9}, NSSize{0, 0}}) {
        send(view, "setFrameSize:", size);
        StandinDisplayWindows();
    }
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << "one line per refused frame, not per layout:\n" << log;
    EXPECT_EQ(listener.starting("resized").size(), 1u);
    EXPECT_EQ(window->width(), 40);
    // Back to its size, the view shows the same buffer again.
    send(view, "setFrameSize:", NSSize{40, 30});
    StandinDisplayWindows();
    EXPECT_EQ(listener.starting("resized").size(), 1u);
    uint8_t argb[4];
    RecordingListener::pixelAt(3, 2, argb);
    EXPECT_EQ(hostPixel(3, 2)[0], argb[1]);
}

// Four events at NaN locations reach no listener call and print a single line between them.
TEST_F(CocoaWindowTest, EventsAtLocationsThatAreNotNumbersAreDropped) {
    open(40, 30);
    listener.calls.clear();
    ::testing::internal::CaptureStdout();
    mouse(NSEventTypeMouseMoved, kNaN, 3);
    mouse(NSEventTypeLeftMouseDown, 3, kNaN);
    mouse(NSEventTypeLeftMouseUp, kNaN, kNaN);
    wheel(1, 1, kNaN, 1);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_TRUE(listener.starting("move").empty() && listener.starting("click").empty() &&
                listener.starting("release").empty() && listener.starting("wheel").empty());
}

// Removing the view from its window tells the listener that any mouse capture is cancelled.
TEST_F(CocoaWindowTest, AViewTakenOutOfItsWindowLosesTheMouse) {
    open(40, 30);
    listener.calls.clear();
    send(view, "removeFromSuperview");
    EXPECT_TRUE(listener.has("captureCancelled"));
}

// The host keeps the view after the window is gone: "this" is null, the timer fires no more, and
// events, redraws and resizes reach no listener.
TEST_F(CocoaWindowTest, AViewKeptByTheHostIgnoresEverythingOnceItsWindowIsGone) {
    open(40, 30);
    send(view, "retain");
    window.reset();
    listener.calls.clear();
    void* record = nullptr;
    object_getInstanceVariable(view, "this", &record);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(ticks(10), 0) << "the timer is gone";
    send(host, "setContentView:", view); // the host shows it again
    mouse(NSEventTypeLeftMouseDown, 5, 5);
    key(NSEventTypeKeyDown, 0, "a");
    send(view, "setNeedsDisplayInRect:", NSRect{{0, 0}, {40, 30}});
    send(view, "setFrameSize:", NSSize{20, 20});
    StandinDisplayWindows();
    EXPECT_TRUE(listener.calls.empty());
    // This release balances the retain above, so TearDown finds no object left.
    send(view, "release");
}

// Three windows made and destroyed on the same content view leave no timer firing and, as TearDown
// checks, no object behind.
TEST_F(CocoaWindowTest, ClosedWindowsLeaveNoTimerAndNoObject) {
    open(40, 30);
    window.reset();
    for (int i = 0; i < 3; ++i) {
        window = std::make_unique<CocoaWindow>(WindowUsage::host, send<id>(host, "contentView"), &listener, 40, 30);
        ticks(2);
        window.reset();
    }
    listener.calls.clear();
    EXPECT_EQ(ticks(5), 0);
    EXPECT_TRUE(listener.calls.empty());
    // TearDown checks that every object made is gone.
}

// A kern.osrelease string, and whether the view is expected to have a layer under that release.
struct ReleaseCase {
    const char* release;
    bool layer;
};

class CocoaWindowLayer : public CocoaWindowTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(CocoaWindowLayer, OnlyMacOS11AsksForALayerInRGBA8) {
    const char* release = GetParam().release;
    // The length includes the terminating NUL, as a string sysctl value carries one.
    standin_sysctl_override("kern.osrelease", release, std::strlen(release) + 1);
    open(40, 30);
    listener.dirty = box2i(0, 0, 10, 10);
    ticks(1);
    id layer = send<id>(view, "layer");
    ASSERT_EQ(layer != nullptr, GetParam().layer);
    if (layer == nullptr) return;
    // When there is a layer, its contents format must be RGBA8.
    EXPECT_STREQ(send<const char*>(send<id>(layer, "contentsFormat"), "UTF8String"), "RGBA8");
}

// The cases are named Darwin0, Darwin1 and Darwin2, after their index.
INSTANTIATE_TEST_SUITE_P(Releases, CocoaWindowLayer,
                         ::testing::Values(ReleaseCase{"20.6.0", true}, ReleaseCase{"21.6.0", false},
                                           ReleaseCase{"19.6.0", false}),
                         [](const auto& info) { return std::string("Darwin") + char('0' + info.index); });

TEST(CocoaWindowStandalone, AnApplicationWindowOfItsOwnDispatchesPostedEvents) {
    StandinClockSetManual(kClockStart);
    makeLastingObjects();
    const long before = StandinObjcLiveObjectCount();
    void* pool = StandinAutoreleasePoolPush();
    {
        RecordingListener listener;
        CocoaWindow window(WindowUsage::standalone, nullptr, &listener, 64, 48);
        id content = static_cast<id>(window.systemHandle());
        ASSERT_NE(content, nullptr);
        id nsWindow = send<id>(content, "window");
        EXPECT_EQ(send<BOOL>(nsWindow, "isVisible"), YES);
        StandinEventRecord record{NSEventTypeKeyDown, nsWindow, {1, 1}, 0, 0, 0, 0, 0, 0, "a"};
        StandinEventPost(StandinEventCreate(&record));
        window.waitEventAndDispatch();
        EXPECT_EQ(StandinWindowUnhandledKeyCount(nsWindow), 1);
        EXPECT_FALSE(window.terminated());
    }
    StandinAutoreleasePoolPop(pool);
    StandinAutoreleaseDrain();
    EXPECT_EQ(StandinObjcLiveObjectCount(), before);
}

TEST(CocoaWindowDeath, WaitingForEventsIsForStandaloneWindowsOnly) {
    // The threadsafe style runs the death statement in a fresh run of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            RecordingListener listener;
            CocoaWindow window(WindowUsage::host, nullptr, &listener, 8, 8);
            window.waitEventAndDispatch();
        },
        "stand-alone");
}

} // namespace
} // namespace mivra
