// The editor's view class: registered anew for every window, with 24 methods that find their
// window through the instance variable "this" and hand the work to it.
//
// Every method but the three that answer a constant runs in the editor's floating-point state
// (FPStateGuard). A view whose window has gone ("this" cleared) ignores every message.

#include <iterator>

#include "mivra/core/fpcontrol.h"
#include "mivra/core/random.h"
#include "mivra/window/cocoawindow.h"
#include "platform/cocoa/cocoa.h"

namespace mivra {
namespace {

using platform::msgSend;
using platform::msgSendSuper;

constexpr char kThisIvar[] = "this";
// 1/60 s.
constexpr NSTimeInterval kTimerInterval = 0.016666666666666666;
constexpr char16_t kRunLoopMode[] = u"kCFRunLoopCommonModes";

char customClassName_[MivraCustomView::kClassNameSize] = {};
Class clazz_ = nullptr;

// The window of a view object, or null when it has none (any more).
CocoaWindow* windowOf(id self) {
    void* record = nullptr;
    platform::object_getInstanceVariable(self, kThisIvar, &record);
    return record != nullptr ? static_cast<MivraCustomView*>(record)->window : nullptr;
}

Class viewSuperclass() { return platform::objc_getClass("NSView"); }

// A method body that runs in the editor's floating-point state, when the view has a window.
template <typename Body>
void withWindow(id self, Body body) {
    FPStateGuard fpState;
    if (CocoaWindow* window = windowOf(self)) body(*window);
}

// ---- The methods ---------------------------------------------------------------------------

void keyDown(id self, SEL, id event) {
    withWindow(self, [&](CocoaWindow& w) {
        // A key the editor ignores goes on to the host.
        if (!w.handleKeyEvent(event, false)) msgSendSuper(self, viewSuperclass(), "keyDown:", event);
    });
}

void keyUp(id self, SEL, id event) {
    withWindow(self, [&](CocoaWindow& w) { w.handleKeyEvent(event, true); });
}

template <MouseButton button, bool released>
void mouseButton(id self, SEL, id event) {
    withWindow(self, [&](CocoaWindow& w) { w.handleMouseClicks(event, button, released); });
}

// Buttons beyond the third are ignored.
template <bool released>
void otherMouseButton(id self, SEL, id event) {
    constexpr NSInteger kMiddleButtonNumber = 2;
    withWindow(self, [&](CocoaWindow& w) {
        if (msgSend<NSInteger>(event, "buttonNumber") == kMiddleButtonNumber)
            w.handleMouseClicks(event, MouseButton::middle, released);
    });
}

void mouseMoved(id self, SEL, id event) {
    withWindow(self, [&](CocoaWindow& w) { w.handleMouseMove(event); });
}

BOOL acceptsFirstResponder(id, SEL) { return YES; }
BOOL isOpaque(id, SEL) { return NO; }
BOOL acceptsFirstMouse(id, SEL, id) { return YES; }

void viewDidMoveToWindow(id self, SEL) {
    withWindow(self, [&](CocoaWindow& w) { w.viewDidMoveToWindow(); });
}

void layout(id self, SEL) {
    withWindow(self, [&](CocoaWindow& w) {
        w.sizeCheck();
        msgSendSuper(self, viewSuperclass(), "layout");
    });
}

void drawRect(id self, SEL, NSRect rect) {
    withWindow(self, [&](CocoaWindow& w) { w.drawRect(rect); });
}

void onTimer(id self, SEL, id timer) {
    withWindow(self, [&](CocoaWindow& w) { w.onTimer(); });
}

void viewWillDraw(id self, SEL) {
    withWindow(self, [&](CocoaWindow& w) {
        w.viewWillDraw();
        msgSendSuper(self, viewSuperclass(), "viewWillDraw");
    });
}

void mouseEntered(id self, SEL, id event) {
    withWindow(self, [&](CocoaWindow& w) { w.mouseEntered(); });
}

void mouseExited(id self, SEL, id event) {
    withWindow(self, [&](CocoaWindow& w) { w.mouseExited(); });
}

void updateTrackingAreas(id self, SEL) {
    withWindow(self, [&](CocoaWindow& w) {
        msgSendSuper(self, viewSuperclass(), "updateTrackingAreas");
        w.updateTrackingAreas();
    });
}

void scrollWheel(id self, SEL, id event) {
    withWindow(self, [&](CocoaWindow& w) { w.handleMouseWheel(event); });
}

constexpr char kEventMethodTypes[] = "v@:@";
constexpr char kPlainMethodTypes[] = "v@:";

// The methods in the order they are added, with their type strings.
struct Method {
    const char* selector;
    IMP function;
    const char* types;
};

template <typename Function>
IMP imp(Function function) {
    return reinterpret_cast<IMP>(function);
}

// Function pointers converted to the platform's method type cannot be constants: the table is
// made when the class is registered, so that nothing runs when the library loads.
void addMethods(Class cls) {
    const Method methods[] = {
        {"keyDown:", imp(keyDown), kEventMethodTypes},
        {"keyUp:", imp(keyUp), kEventMethodTypes},
        {"mouseDown:", imp(mouseButton<MouseButton::left, false>), kEventMethodTypes},
        {"mouseUp:", imp(mouseButton<MouseButton::left, true>), kEventMethodTypes},
        {"rightMouseDown:", imp(mouseButton<MouseButton::right, false>), kEventMethodTypes},
        {"rightMouseUp:", imp(mouseButton<MouseButton::right, true>), kEventMethodTypes},
        {"otherMouseDown:", imp(otherMouseButton<false>), kEventMethodTypes},
        {"otherMouseUp:", imp(otherMouseButton<true>), kEventMethodTypes},
        {"mouseMoved:", imp(mouseMoved), kEventMethodTypes},
        {"mouseDragged:", imp(mouseMoved), kEventMethodTypes},
        {"rightMouseDragged:", imp(mouseMoved), kEventMethodTypes},
        {"otherMouseDragged:", imp(mouseMoved), kEventMethodTypes},
        {"acceptsFirstResponder", imp(acceptsFirstResponder), "b@:"},
        {"isOpaque", imp(isOpaque), "b@:"},
        {"acceptsFirstMouse:", imp(acceptsFirstMouse), "b@:@"},
        {"viewDidMoveToWindow", imp(viewDidMoveToWindow), kPlainMethodTypes},
        {"layout", imp(layout), kPlainMethodTypes},
        {"drawRect:", imp(drawRect), "v@:{_NSRect={_NSPoint=dd}{_NSSize=dd}}"},
        {"onTimer:", imp(onTimer), kEventMethodTypes},
        {"viewWillDraw", imp(viewWillDraw), kPlainMethodTypes},
        {"mouseEntered:", imp(mouseEntered), kEventMethodTypes},
        {"mouseExited:", imp(mouseExited), kEventMethodTypes},
        {"updateTrackingAreas", imp(updateTrackingAreas), kPlainMethodTypes},
        {"scrollWheel:", imp(scrollWheel), kEventMethodTypes},
    };
    static_assert(std::size(methods) == 24);
    for (const Method& m : methods)
        platform::class_addMethod(cls, platform::sel_registerName(m.selector), m.function, m.types);
}

} // namespace

void MivraCustomView::registerSubclass() {
    generateNullTerminatedRandomUUID(customClassName_, kClassNamePrefix);
    Class cls = platform::objc_allocateClassPair(viewSuperclass(), customClassName_, 0);
    addMethods(cls);
    platform::class_addIvar(cls, kThisIvar, sizeof(void*), 3, "^v");
    platform::objc_registerClassPair(cls);
    clazz_ = cls;
}

const char* MivraCustomView::customClassName() { return customClassName_; }

Class MivraCustomView::clazz() { return clazz_; }

void MivraCustomView::initialize(CocoaWindow* owner, int width, int height) {
    platform::object_setInstanceVariable(viewObject, kThisIvar, this);
    window = owner;
    msgSend<id>(viewObject, "initWithFrame:", NSRect{{0, 0}, {double(width), double(height)}});
    timer = msgSend<id>(msgSend<id>(platform::objc_getClass("NSTimer"),
                                    "timerWithTimeInterval:target:selector:userInfo:repeats:", kTimerInterval,
                                    viewObject, platform::sel_registerName("onTimer:"), id(nullptr), YES),
                        "retain");
    runLoopMode = msgSend<id>(platform::makeNSString(kRunLoopMode, std::size(kRunLoopMode) - 1), "retain");
    // Common modes: the timer also fires while the host tracks a menu or a resize.
    msgSend(msgSend<id>(platform::objc_getClass("NSRunLoop"), "currentRunLoop"), "addTimer:forMode:", timer,
            runLoopMode);
}

} // namespace mivra
