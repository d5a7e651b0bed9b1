#pragma once
// What a platform window and the editor say to each other, independent of any platform: the
// window (`IWindow`), the listener through which it delivers input, ticks and draw requests
// (`IWindowListener`), and the input records and key codes that reach the element tree and the
// widgets unchanged. Coordinates are pixels of the window buffer, origin top-left, y downwards.
// Every listener call comes on the window's event thread and none may throw.

#include <cstdint>

#include "mivra/graphics/image.h"
#include "mivra/math/box.h"

namespace mivra {

enum class WindowUsage : uint32_t {
    host = 0,       // child view inside a window the host owns (the editor's mode)
    standalone = 1, // the window is its own application window
};

// Byte order of one pixel of the buffer a window displays.
enum class WindowPixelFormat : uint32_t {
    BGRA8 = 0,
    ARGB8 = 1, // what the macOS window asks for
    RGBA8 = 2,
};

enum class MouseButton : uint32_t {
    left = 0,
    right = 1,
    middle = 2,
};

// The pointer shape an element asks for.
enum class MouseCursor : uint32_t {
    arrow = 0,
    pointingHand = 1,
    openHand = 2,
    crosshair = 3,
    resizeUpDown = 4,
    resizeLeftRight = 5,
    crosshairAlt = 6, // shown as the crosshair
    hidden = 7,
};

// Platform-neutral key codes. The values are fixed: getCharFromKey derives characters from them.
enum class Key : uint32_t {
    space = 0,
    upArrow, downArrow, leftArrow, rightArrow,
    digit0, digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9,
    a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    backspace, enter, escape, forwardDelete,
    unsupported,
};
static_assert(uint32_t(Key::digit0) == 5 && uint32_t(Key::a) == 15 && uint32_t(Key::A) == 41 &&
              uint32_t(Key::backspace) == 67 && uint32_t(Key::unsupported) == 71);

// The buttons and modifiers held at the moment of a mouse event (not the button that caused it:
// a press of the left button arrives with leftButtonDown true, its release with it false).
struct MouseState {
    bool leftButtonDown = false;
    bool rightButtonDown = false;
    bool middleButtonDown = false;
    bool spare1 = false;
    bool spare2 = false;
    bool ctrlPressed = false;
    bool shiftPressed = false;
    bool altPressed = false;
};
static_assert(sizeof(MouseState) == 8, "eight one-byte flags");

// The character a key types: 0 for keys that type none. Backspace types 9, which the text box
// treats as an erase of the last character; forward delete types 127.
uint32_t getCharFromKey(Key key);

class IWindow {
public:
    virtual ~IWindow() = default;
    // Waits for the next system event and dispatches it (stand-alone mode only).
    virtual void waitEventAndDispatch() = 0;
    virtual bool terminated() = 0;
    // Milliseconds, unsigned 32-bit, wrapping.
    virtual uint32_t getTimeMs() = 0;
    // The native view to give to the host.
    virtual void* systemHandle() = 0;
    // Makes the view this size in logical pixels; true when done.
    virtual bool requestResize(int width, int height, bool alsoResizeParentWindow) = 0;
};

class IWindowListener {
public:
    virtual ~IWindowListener() = default;
    virtual bool onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) = 0;
    virtual bool onMouseRelease(int x, int y, MouseButton button, MouseState state) = 0;
    // Deltas are -1, 0 or +1.
    virtual bool onMouseWheel(int x, int y, int wheelDeltaX, int wheelDeltaY, MouseState state) = 0;
    // Also while dragging; dx, dy since the previous move.
    virtual void onMouseMove(int x, int y, int dx, int dy, MouseState state) = 0;
    virtual bool onKeyDown(Key key) = 0;
    virtual bool onKeyUp(Key key) = 0;
    // Brings the pixel buffer up to date in this byte order before the window displays it.
    virtual void onDraw(WindowPixelFormat pixelFormat) = 0;
    // The view got a new size: returns the buffer (four bytes a pixel, rows top-down) the window
    // displays from now on. A listener that cannot get the memory for that size returns a buffer
    // of the size it keeps (and asks the window for that size back); none at all for a first size.
    virtual ImageRef<RGBA> onResized(int width, int height) = 0;
    // At every tick before getDirtyRectangle, and before a first draw that no tick preceded.
    virtual void recomputeDirtyAreas() = 0;
    // Bounding rectangle (buffer coordinates) of what must be shown again.
    virtual box2i getDirtyRectangle() = 0;
    virtual void onMouseCaptureCancelled() = 0;
    virtual void onMouseExitedWindow() = 0;
    // Every timer tick: seconds since the previous tick and since the window was created.
    virtual void onAnimate(double dt, double time) = 0;
    virtual MouseCursor getMouseCursor() = 0;
};

} // namespace mivra
