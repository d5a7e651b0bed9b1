/*
 * Shows the editor's view in a host window and drives it with synthetic events. open asks the unit
 * for its Cocoa view, takes the view's frame as the default size, embeds it and scales it if
 * asked. Every input method builds an event record aimed at the window and dispatches it inside an
 * autorelease pool, then calls followView. hostFrame_ holds the size the host last gave the view,
 * so followView can tell the editor's own resizes from the host's and carry only those to the
 * window.
 */
#include "tools/host/editorsession.h"

#include <cmath>
#include <cstring>

#include "platform/standin/cocoa.h"
#include "tools/host/cocoaview.h"

namespace host {
namespace {

// Registers the selector by name on every call and hands both message-send entry points to
// platform::sendThrough, with R as the result type (void by default, NSRect when reading a frame).
template <typename R = void, typename Receiver, typename... Args>
R send(Receiver receiver, const char* selector, Args... args) {
    return platform::sendThrough<R>(objc_msgSend, objc_msgSend_stret, receiver, sel_registerName(selector), args...);
}

// The editor's timer period.
constexpr double kTickSeconds = 1.0 / 60.0;

// Each bit is tested on its own: shift|alt (5) gives the Shift and Option flags, with no Control
// flag.
NSUInteger modifierFlags(unsigned modifiers) {
    return (modifiers & EditorSession::shift ? NSEventModifierFlagShift : 0) |
           (modifiers & EditorSession::ctrl ? NSEventModifierFlagControl : 0) |
           (modifiers & EditorSession::alt ? NSEventModifierFlagOption : 0);
}

// Every call the system makes into a view runs inside an autorelease pool of the event loop.
void dispatch(const StandinEventRecord& record) {
    AutoreleasePool pool;
    StandinEventDispatch(StandinEventCreate(&record));
}

} // namespace

EditorSession::EditorSession(AudioUnitInstance& unit) : unit_(unit) {
    StandinClockSetManual(kSessionClockStart);
}

EditorSession::~EditorSession() {
    close();
    StandinAutoreleaseDrain();
}

// Closing first means a second open drops the earlier window; openedAt_ is read before the view is
// requested.
bool EditorSession::open(double scale, std::string& error) {
    close();
    openedAt_ = StandinClockNow();
    CocoaView cocoaView;
    if (!requestCocoaView(unit_, CGSize{0, 0}, cocoaView, error)) return false;
    if (cocoaView.view == nullptr) {
        error = kEditorOutOfMemory;
        return false;
    }
    view_ = cocoaView.view;
    const NSRect frame = send<NSRect>(view_, "frame");
    defaultWidth_ = int(frame.size.width);
    defaultHeight_ = int(frame.size.height);
    window_ = embedInWindow(view_);
    width_ = defaultWidth_;
    height_ = defaultHeight_;
    hostFrame_ = frame.size;
    StandinDisplayWindows();
    // Cleared so an unscaled open reports a kept size of false; a scaled open sets it through
    // resize. For example, scale 1.5 on a 400×300 view asks for 600×450.
    sizeKept_ = false;
    if (scale != 1.0)
        resize(int(std::lround(scale * defaultWidth_)), int(std::lround(scale * defaultHeight_)));
    return true;
}

void EditorSession::close() {
    // With no window this does nothing, so the destructor and open may call it either way; a held
    // button is dropped without an up event.
    if (window_ == nullptr) return;
    heldButton_ = -1;
    heldModifiers_ = 0;
    {
        AutoreleasePool pool;
        send(view_, "removeFromSuperview");
        send(window_, "release");
    }
    window_ = view_ = nullptr;
    width_ = height_ = 0;
}

bool EditorSession::resize(int width, int height) {
    {
        AutoreleasePool pool;
        send(view_, "setFrameSize:", NSSize{double(width), double(height)});
        send(window_, "setContentSize:", NSSize{double(width), double(height)});
    }
    width_ = width;
    height_ = height;
    hostFrame_ = NSSize{double(width), double(height)};
    StandinDisplayWindows();
    // An editor without the memory for this size sets its view back to the size it keeps.
    const NSSize kept = send<NSRect>(view_, "frame").size;
    // Reads the frame back after asking for the new size: asking for 800×600 and finding 400×300
    // sets sizeKept_, and followView then shrinks the window to 400×300.
    sizeKept_ = kept.width != double(width) || kept.height != double(height);
    if (sizeKept_) followView();
    return !sizeKept_;
}

void EditorSession::setViewFrame(double width, double height) {
    {
        AutoreleasePool pool;
        send(view_, "setFrameSize:", NSSize{width, height});
    }
    // The frame is stored exactly as given, NaN included, so followView does not push it into the
    // window.
    hostFrame_ = NSSize{width, height};
    StandinDisplayWindows();
}

void EditorSession::followView() {
    if (window_ == nullptr) return;
    const NSSize size = send<NSRect>(view_, "frame").size;
    if (size.width == hostFrame_.width && size.height == hostFrame_.height) return;
    // Updated even when the size is rejected below, so a rejected size is not tried again until
    // the view changes.
    hostFrame_ = size;
    // Only sizes a window can take; the editor keeps within its own limits anyway.
    constexpr double kMaxSide = 16384;
    const bool whole = size.width == std::floor(size.width) && size.height == std::floor(size.height);
    // Fractional, zero, negative or oversized sizes stay off the window; NaN fails every
    // comparison, so the negated range test rejects it too.
    if (!whole || !(size.width >= 1 && size.width <= kMaxSide && size.height >= 1 && size.height <= kMaxSide)) return;
    {
        AutoreleasePool pool;
        send(window_, "setContentSize:", size);
    }
    width_ = int(size.width);
    height_ = int(size.height);
    StandinDisplayWindows();
}

void EditorSession::dispatchMouse(NSUInteger type, int x, int y, NSInteger button, NSInteger clicks,
                                  unsigned modifiers) {
    StandinEventRecord record{};
    record.type = type;
    record.window = window_;
    // Flips y and aims at the pixel centre: with height 300, pixel (10, 0) becomes (10.5, 299.5).
    record.locationInWindow = NSPoint{double(x) + 0.5, double(height_) - double(y) - 0.5};
    record.modifierFlags = modifierFlags(modifiers);
    record.clickCount = clicks;
    record.buttonNumber = button;
    dispatch(record);
    followView();
}

void EditorSession::move(int x, int y) {
    dispatchMouse(NSEventTypeMouseMoved, x, y, 0, 0, 0);
}

void EditorSession::leave() {
    dispatchMouse(NSEventTypeMouseMoved, -1, -1, 0, 0, 0);
}

void EditorSession::down(int x, int y, int button, unsigned modifiers, bool doubleClick) {
    // A new press while a button is held releases that button first, at the new point, so the view
    // never gets two downs without an up.
    if (heldButton_ >= 0) up(x, y);
    static constexpr NSUInteger kDown[] = {NSEventTypeLeftMouseDown, NSEventTypeRightMouseDown,
                                           NSEventTypeOtherMouseDown};
    heldButton_ = button;
    heldModifiers_ = modifiers;
    // A double click is the second press of two; the first went by unseen.
    dispatchMouse(kDown[button], x, y, button, doubleClick ? 2 : 1, modifiers);
}

void EditorSession::drag(int x, int y) {
    static constexpr NSUInteger kDragged[] = {NSEventTypeLeftMouseDragged, NSEventTypeRightMouseDragged,
                                              NSEventTypeOtherMouseDragged};
    // A drag with no button held goes out as a left drag with a click count of 0.
    const int button = heldButton_ >= 0 ? heldButton_ : 0;
    dispatchMouse(kDragged[button], x, y, button, 0, heldModifiers_);
}

void EditorSession::up(int x, int y) {
    static constexpr NSUInteger kUp[] = {NSEventTypeLeftMouseUp, NSEventTypeRightMouseUp, NSEventTypeOtherMouseUp};
    const int button = heldButton_ >= 0 ? heldButton_ : 0;
    dispatchMouse(kUp[button], x, y, button, 1, heldModifiers_);
    // The held state is cleared only after dispatch, so the release still carries the modifiers
    // held during the drag.
    heldButton_ = -1;
    heldModifiers_ = 0;
}

void EditorSession::wheel(double dx, double dy, int x, int y) {
    StandinEventRecord record{};
    record.type = NSEventTypeScrollWheel;
    record.window = window_;
    record.locationInWindow = NSPoint{double(x) + 0.5, double(height_) - double(y) - 0.5};
    record.deltaX = dx;
    record.deltaY = dy;
    dispatch(record);
    followView();
}

void EditorSession::key(uint16_t keyCode, const std::string& characters, unsigned modifiers) {
    // Down and then up, each dispatched in its own pool; characters outlives both records.
    for (NSUInteger type : {NSEventTypeKeyDown, NSEventTypeKeyUp}) {
        StandinEventRecord record{};
        record.type = type;
        record.window = window_;
        record.modifierFlags = modifierFlags(modifiers);
        record.keyCode = keyCode;
        record.characters = characters.c_str();
        dispatch(record);
    }
    followView();
}

void EditorSession::tick(int count) {
    for (int i = 0; i < count; ++i) {
        StandinRunLoopRun(kTickSeconds);
        followView();
    }
}

Picture EditorSession::picture() const {
    Picture p;
    CGContextRef bitmap = window_ != nullptr ? StandinWindowBitmap(window_) : nullptr;
    if (bitmap == nullptr) return p;
    p.width = int(CGBitmapContextGetWidth(bitmap));
    p.height = int(CGBitmapContextGetHeight(bitmap));
    // Copies width×4 bytes of each row and skips any padding the bitmap's row pitch adds past
    // them.
    const size_t row = size_t(p.width) * 4, pitch = CGBitmapContextGetBytesPerRow(bitmap);
    const auto* data = static_cast<const uint8_t*>(CGBitmapContextGetData(bitmap));
    p.rgba.resize(row * size_t(p.height));
    for (int y = 0; y < p.height; ++y) std::memcpy(p.rgba.data() + row * size_t(y), data + pitch * size_t(y), row);
    return p;
}

} // namespace host
