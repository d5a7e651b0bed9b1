// NSEvent, the delivery of events and tracking-area crossings, and NSCursor.

#include <algorithm>
#include <atomic>

#include "platform/standin/cocoa/appkit.h"

namespace standin {
namespace {

// These stay null until registerEventClasses runs, which every other function here relies on.
Class eventClass_ = nullptr;
Class cursorClass_ = nullptr;

// Buttons held now (bit n for button n), as the system reports them to NSEvent.
std::atomic<NSUInteger> pressedButtons{0};
// This is the last modifier state that StandinEventDispatch saw. It is answered by +modifierFlags
// and copied into every event that makeEvent creates.
std::atomic<NSUInteger> currentModifiers{0};

struct EventState : objc_object {
    NSUInteger type = 0;
    id window = nullptr; // retained
    NSPoint location{};
    NSUInteger modifierFlags = 0;
    NSInteger clickCount = 0;
    NSInteger buttonNumber = 0;
    CGFloat deltaX = 0;
    CGFloat deltaY = 0;
    unsigned short keyCode = 0;
    id characters = nullptr; // retained
    // The window and the characters are retained when they are set, so the event owns one
    // reference to each.
    ~EventState() {
        release(window);
        release(characters);
    }
};

NSUInteger eventType(id self, SEL) {
    return stateOf<EventState>(self).type;
}

id eventWindow(id self, SEL) {
    return stateOf<EventState>(self).window;
}

NSPoint eventLocationInWindow(id self, SEL) {
    return stateOf<EventState>(self).location;
}

NSUInteger eventModifierFlags(id self, SEL) {
    return stateOf<EventState>(self).modifierFlags;
}

NSInteger eventClickCount(id self, SEL) {
    return stateOf<EventState>(self).clickCount;
}

NSInteger eventButtonNumber(id self, SEL) {
    return stateOf<EventState>(self).buttonNumber;
}

CGFloat eventDeltaX(id self, SEL) {
    return stateOf<EventState>(self).deltaX;
}

CGFloat eventDeltaY(id self, SEL) {
    return stateOf<EventState>(self).deltaY;
}

unsigned short eventKeyCode(id self, SEL) {
    return stateOf<EventState>(self).keyCode;
}

id eventCharacters(id self, SEL) {
    return stateOf<EventState>(self).characters;
}

NSUInteger eventPressedMouseButtons(Class, SEL) {
    return pressedButtons.load(std::memory_order_relaxed);
}

NSUInteger eventCurrentModifierFlags(Class, SEL) {
    return currentModifiers.load(std::memory_order_relaxed);
}

// Bit of the button that an event presses or releases; 0 for other events.
NSUInteger buttonBit(NSUInteger type, NSInteger buttonNumber) {
    // Left and right map to fixed bits 1 and 2. Other buttons use their number, so buttonNumber 2
    // gives bit 4, while a number outside 0..63 gives 0 rather than an undefined shift.
    switch (type) {
    case NSEventTypeLeftMouseDown:
    case NSEventTypeLeftMouseUp:
        return 1;
    case NSEventTypeRightMouseDown:
    case NSEventTypeRightMouseUp:
        return 2;
    case NSEventTypeOtherMouseDown:
    case NSEventTypeOtherMouseUp:
        return buttonNumber >= 0 && buttonNumber < 64 ? NSUInteger(1) << buttonNumber : 0;
    default:
        return 0;
    }
}

bool isPress(NSUInteger type) {
    return type == NSEventTypeLeftMouseDown || type == NSEventTypeRightMouseDown ||
           type == NSEventTypeOtherMouseDown;
}

// ---- NSCursor: a stack of cursors whose top is shown, and a hide level --------------------------

struct CursorState : objc_object {
    // This points at one of the static name arrays below and is compared by content, never freed.
    const char* name = "";
};

std::vector<id>& cursorStack() {
    static auto* stack = new std::vector<id>; // lives until the process ends, as its cursors do
    return *stack;
}

int hideLevel = 0;

// The list of cursors is searched linearly and a cursor is made the first time a name is asked
// for. Every later call returns that same object, so cursors can be compared by identity.
id namedCursor(const char* name) {
    static auto* cursors = new std::vector<id>; // immortal, one per name
    for (id cursor : *cursors)
        if (std::string_view(stateOf<CursorState>(cursor).name) == name) return cursor;
    id cursor = allocateImmortal(cursorClass_);
    stateOf<CursorState>(cursor).name = name;
    cursors->push_back(cursor);
    return cursor;
}

// Each name pointer gives its own instantiation, so every class method keeps the plain (Class,
// SEL) signature that the runtime calls.
template <const char* Name>
id cursorNamed(Class, SEL) {
    return namedCursor(Name);
}

constexpr char kArrow[] = "arrow";
constexpr char kPointingHand[] = "pointingHand";
constexpr char kOpenHand[] = "openHand";
constexpr char kCrosshair[] = "crosshair";
constexpr char kResizeUpDown[] = "resizeUpDown";
constexpr char kResizeLeftRight[] = "resizeLeftRight";

// Pushing shows this cursor until the matching pop.
void cursorPush(id self, SEL) {
    cursorStack().push_back(self);
}

// The bottom cursor stays: popping it does nothing.
void cursorPop(id, SEL) {
    if (cursorStack().size() > 1) cursorStack().pop_back();
}

// set replaces the shown cursor without changing the depth of the stack, so a later pop returns to
// whatever was below it.
void cursorSet(id self, SEL) {
    cursorStack().back() = self;
}

// The stack is never empty once registerEventClasses has seeded it, which back() here depends on.
id cursorCurrent(Class, SEL) {
    return cursorStack().back();
}

void cursorHide(Class, SEL) {
    ++hideLevel;
}

// Extra unhide calls are ignored, so the level never drops below zero.
void cursorUnhide(Class, SEL) {
    if (hideLevel > 0) --hideLevel;
}

} // namespace

// The modifier flags are taken from the last dispatched event. StandinEventCreate then overwrites
// them with the flags in its record.
id makeEvent(NSUInteger type, id window, NSPoint locationInWindow) {
    id event = allocateInstance(eventClass_);
    EventState& e = stateOf<EventState>(event);
    e.type = type;
    e.window = retain(window);
    e.location = locationInWindow;
    e.modifierFlags = currentModifiers.load(std::memory_order_relaxed);
    return autorelease(event);
}

void updateMouseTracking(id window, id event) {
    NSPoint location = send<NSPoint>(event, "locationInWindow");
    // Each area is retained when it is queued, so an owner's handler that removes areas or views
    // cannot free an area that is still waiting to be sent.
    std::vector<std::pair<id, bool>> crossings; // (area, entered), sent after the walk
    // The walk uses an explicit stack. Subviews are pushed back to front, so the front-most
    // subview is visited first.
    std::vector<id> views{stateOf<WindowState>(window).contentView};
    while (!views.empty()) {
        id view = views.back();
        views.pop_back();
        if (view == nullptr) continue;
        ViewState& v = stateOf<ViewState>(view);
        NSPoint origin = originInWindow(view);
        NSPoint local{location.x - origin.x, location.y - origin.y};
        for (id area : v.trackingAreas) {
            TrackingAreaState& t = stateOf<TrackingAreaState>(area);
            if ((t.options & NSTrackingMouseEnteredAndExited) == 0) continue;
            // A hidden view counts as outside, so hiding a view under the pointer sends
            // mouseExited: on the next update.
            bool inside = rectContains(t.rect, local) && !v.hidden;
            // Only changes are reported. An area whose state already matches is skipped, so
            // repeated moves inside it send nothing.
            if (inside == t.mouseInside) continue;
            t.mouseInside = inside;
            crossings.emplace_back(retain(area), inside);
        }
        views.insert(views.end(), v.subviews.begin(), v.subviews.end());
    }
    for (auto [area, entered] : crossings) {
        id owner = stateOf<TrackingAreaState>(area).owner;
        // An area without an owner still has its state updated, but no message is sent for it.
        if (owner != nullptr)
            send(owner, entered ? "mouseEntered:" : "mouseExited:",
                 makeEvent(entered ? NSEventTypeMouseEntered : NSEventTypeMouseExited, window, location));
        release(area);
    }
}

void registerEventClasses() {
    eventClass_ = defineClass<EventState>("NSEvent", builtins().object);
    // Both a class method and an instance method modifierFlags are registered. The class method
    // answers the current global state; the instance method answers the flags stored in that
    // event.
    addClassMethod(eventClass_, "pressedMouseButtons", eventPressedMouseButtons, "Q#:");
    addClassMethod(eventClass_, "modifierFlags", eventCurrentModifierFlags, "Q#:");
    addMethod(eventClass_, "type", eventType, "Q@:");
    addMethod(eventClass_, "window", eventWindow, "@@:");
    addMethod(eventClass_, "locationInWindow", eventLocationInWindow, "{CGPoint=dd}@:");
    addMethod(eventClass_, "modifierFlags", eventModifierFlags, "Q@:");
    addMethod(eventClass_, "clickCount", eventClickCount, "q@:");
    addMethod(eventClass_, "buttonNumber", eventButtonNumber, "q@:");
    addMethod(eventClass_, "deltaX", eventDeltaX, "d@:");
    addMethod(eventClass_, "deltaY", eventDeltaY, "d@:");
    // The scrolling deltas are answered from the same fields as deltaX and deltaY.
    addMethod(eventClass_, "scrollingDeltaX", eventDeltaX, "d@:");
    addMethod(eventClass_, "scrollingDeltaY", eventDeltaY, "d@:");
    addMethod(eventClass_, "keyCode", eventKeyCode, "S@:");
    addMethod(eventClass_, "characters", eventCharacters, "@@:");
    addMethod(eventClass_, "charactersIgnoringModifiers", eventCharacters, "@@:");

    cursorClass_ = defineClass<CursorState>("NSCursor", builtins().object);
    addClassMethod(cursorClass_, "arrowCursor", cursorNamed<kArrow>, "@#:");
    addClassMethod(cursorClass_, "pointingHandCursor", cursorNamed<kPointingHand>, "@#:");
    addClassMethod(cursorClass_, "openHandCursor", cursorNamed<kOpenHand>, "@#:");
    addClassMethod(cursorClass_, "crosshairCursor", cursorNamed<kCrosshair>, "@#:");
    addClassMethod(cursorClass_, "resizeUpDownCursor", cursorNamed<kResizeUpDown>, "@#:");
    addClassMethod(cursorClass_, "resizeLeftRightCursor", cursorNamed<kResizeLeftRight>, "@#:");
    addClassMethod(cursorClass_, "currentCursor", cursorCurrent, "@#:");
    addClassMethod(cursorClass_, "pop", cursorPop, "v#:");
    addClassMethod(cursorClass_, "hide", cursorHide, "v#:");
    addClassMethod(cursorClass_, "unhide", cursorUnhide, "v#:");
    addMethod(cursorClass_, "push", cursorPush, "v@:");
    addMethod(cursorClass_, "pop", cursorPop, "v@:");
    addMethod(cursorClass_, "set", cursorSet, "v@:");
    // The arrow cursor is placed at the bottom of the stack so that it can never be popped, which
    // keeps back() valid for currentCursor, set and StandinCursorName.
    cursorStack().push_back(namedCursor(kArrow));
}

} // namespace standin

using namespace standin;

id StandinEventCreate(const StandinEventRecord* record) {
    if (record == nullptr) return nullptr;
    id event = makeEvent(record->type, record->window, record->locationInWindow);
    EventState& e = stateOf<EventState>(event);
    e.modifierFlags = record->modifierFlags;
    e.clickCount = record->clickCount;
    e.buttonNumber = record->buttonNumber;
    e.deltaX = record->deltaX;
    e.deltaY = record->deltaY;
    e.keyCode = record->keyCode;
    // The text is converted to an NSString and retained; when the record has no characters, the
    // characters field stays nil.
    if (record->characters != nullptr) e.characters = retain(makeStringFromUTF8(record->characters));
    return event;
}

void StandinEventDispatch(id event) {
    if (event == nullptr) return;
    EventState& e = stateOf<EventState>(event);
    NSUInteger bit = buttonBit(e.type, e.buttonNumber);
    // For an event that is not a button event the bit is 0, so the fetch_and with ~0 leaves every
    // button bit as it was. A LeftMouseUp clears bit 1.
    if (isPress(e.type)) pressedButtons.fetch_or(bit, std::memory_order_relaxed);
    else pressedButtons.fetch_and(~bit, std::memory_order_relaxed);
    currentModifiers.store(e.modifierFlags, std::memory_order_relaxed);
    // Holding a reference keeps the event alive through sendEvent: even if code it reaches drops
    // the references it holds.
    retain(event);
    {
        AutoreleaseScope pool;
        if (e.window != nullptr) send(e.window, "sendEvent:", event);
    }
    release(event);
    // Windows are displayed after the inner pool has drained, so objects autoreleased while
    // handling the event are already released by then.
    StandinDisplayWindows();
}

const char* StandinCursorName(void) {
    return stateOf<CursorState>(cursorStack().back()).name;
}

int StandinCursorHideLevel(void) {
    return hideLevel;
}

int StandinCursorStackDepth(void) {
    return int(cursorStack().size());
}
