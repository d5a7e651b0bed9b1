#pragma once
// The Cocoa stand-in as a host program sees it: the Objective-C runtime, Foundation and AppKit
// calls (linked directly; the plug-in reaches the same library through its loader), plus the
// stand-in's own controls for hosts and tests, in place of what the system does on its own
// (delivering events, running the main run loop, the clock, showing windows).
//
// Classes of the stand-in: NSObject, NSString, NSArray, NSDate, NSRunLoop, NSTimer,
// NSAutoreleasePool, NSApplication, NSResponder, NSView, NSWindow, NSEvent, NSCursor,
// NSTrackingArea, NSGraphicsContext, NSColorSpace, CALayer, Protocol.

#include "platform/cocoa/cocoaapi.h"
#include "platform/standin/coregraphics.h"
#include "platform/standin/export.h"

PLATFORM_OBJC_FUNCTIONS(STANDIN_DECLARE_FUNCTION)
PLATFORM_FOUNDATION_FUNCTIONS(STANDIN_DECLARE_FUNCTION)
PLATFORM_APPKIT_FUNCTIONS(STANDIN_DECLARE_FUNCTION)

// ---- Objects --------------------------------------------------------------------------------

// Instances allocated and not yet deallocated, of every class or of exactly `cls`. Objects that
// live for the whole process (the shared application, run loops, cursors, colour spaces) are
// not counted.
STANDIN_EXPORT long StandinObjcLiveObjectCount(void);
STANDIN_EXPORT long StandinObjcLiveInstanceCount(Class cls);
// The retain count of an object, as `retainCount` answers.
STANDIN_EXPORT long StandinObjcRetainCount(id object);

// Autorelease pools of the calling thread. A push returns a token for the matching pop, which
// releases what was autoreleased since. Objects autoreleased outside any pushed pool wait in
// the thread's outermost pool, which `StandinAutoreleaseDrain` empties (and thread exit too).
STANDIN_EXPORT void* StandinAutoreleasePoolPush(void);
STANDIN_EXPORT void StandinAutoreleasePoolPop(void* token);
STANDIN_EXPORT void StandinAutoreleaseDrain(void);

// ---- The clock and the run loop ----------------------------------------------------------

// The clock behind NSDate: the real time by default; a manual clock stands still at the given
// time (seconds since 1 January 2001) until set again or advanced by the run loop.
STANDIN_EXPORT void StandinClockSetManual(double secondsSinceReferenceDate);
STANDIN_EXPORT void StandinClockSetReal(void);
STANDIN_EXPORT double StandinClockNow(void);

// Runs the calling thread's run loop for `seconds` as the main run loop does: due timers fire
// in order, each inside its own autorelease pool, and after each the windows of this thread
// that need it are laid out and displayed. A manual clock jumps from one timer to the next and
// ends `seconds` later; a real clock sleeps in between. Returns the number of timer firings.
STANDIN_EXPORT long StandinRunLoopRun(double seconds);

// Lays out and displays the calling thread's windows that need it (what the run loop does after
// each event and timer).
STANDIN_EXPORT void StandinDisplayWindows(void);

// ---- Events ---------------------------------------------------------------------------------

struct StandinEventRecord {
    NSUInteger type;         // NSEventType...
    id window;               // the window the event belongs to; nil for none
    NSPoint locationInWindow;
    NSUInteger modifierFlags;
    NSInteger clickCount;
    NSInteger buttonNumber;  // 0 left, 1 right, 2 middle, ...
    CGFloat deltaX;
    CGFloat deltaY;
    unsigned short keyCode;
    const char* characters;  // UTF-8 text of a key event (also without modifiers); null for none
};

// A new autoreleased NSEvent from the record.
STANDIN_EXPORT id StandinEventCreate(const StandinEventRecord* record);
// Delivers an event as the system's event loop does: the mouse-button state of NSEvent is
// updated, the event goes to its window with `sendEvent:` inside an autorelease pool, and the
// windows are displayed.
STANDIN_EXPORT void StandinEventDispatch(id event);
// Queues an event for `nextEventMatchingMask:` (from any thread).
STANDIN_EXPORT void StandinEventPost(id event);

// ---- Windows and cursors -------------------------------------------------------------------

// The bitmap behind a window's content: RGBA bytes, premultiplied, the top row first, as wide
// and high as the content rectangle. Valid while the window lives.
STANDIN_EXPORT CGContextRef StandinWindowBitmap(id window);
// Key presses that went up the responder chain without being handled.
STANDIN_EXPORT long StandinWindowUnhandledKeyCount(id window);

// The cursor shown now ("arrow", "pointingHand", "openHand", "crosshair", "resizeUpDown",
// "resizeLeftRight"), how many `hide` calls are not yet matched by `unhide`, and the depth of
// the cursor stack.
STANDIN_EXPORT const char* StandinCursorName(void);
STANDIN_EXPORT int StandinCursorHideLevel(void);
STANDIN_EXPORT int StandinCursorStackDepth(void);
