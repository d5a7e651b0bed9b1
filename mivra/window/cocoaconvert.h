#pragma once
// The arithmetic of the Cocoa window, apart from any platform call: how AppKit's values become
// the editor's (points, buttons and modifiers, wheel steps, key codes, the clock) and which part
// of the buffer a draw request shows. The view's y axis points up and its points are doubles;
// the buffer's rows run down and its coordinates are ints.
//
// Hosts can hand over anything a double holds: every conversion here is defined for NaN,
// infinities and values beyond the int range (saturating, or refused where a value cannot mean
// anything), so nonsense never reaches int arithmetic that could overflow.

#include <cstdint>

#include "mivra/math/box.h"
#include "mivra/window/window.h"

namespace mivra {

// Views larger than this on a side are refused: their buffer would not be worth allocating, and
// every size product stays far inside 64 bits.
constexpr int kMaxViewSide = 16384;

// Points and rectangles are kept within this of zero, so later sums and differences of a few of
// them cannot overflow an int.
constexpr int kCoordinateLimit = 1 << 30;

// Truncation toward zero, saturated to [-kCoordinateLimit, kCoordinateLimit]; NaN gives 0.
int truncateCoordinate(double value);

// A view point (y up, bottom-left origin) as a buffer point: x = trunc(px) - 2 and
// y = viewHeight - trunc(py) - 3 (the offsets are the platform view's, not a rounding). False for
// a point with a coordinate that is not a number.
bool viewPointToBuffer(double px, double py, int viewHeight, int* x, int* y);

// The buttons held (bits 0, 1 and 2 of the system's pressed-button mask) and the Control, Shift
// and Option bits (0x40000, 0x20000, 0x80000) of an event's modifier flags.
MouseState mouseStateFrom(uint64_t pressedButtons, uint64_t modifierFlags);

// -1, 0 or +1; 0 for NaN.
int wheelStep(double delta);

// The editor's key for a key code, with the first UTF-16 unit of the characters typed without
// modifiers when the code is none of the fixed ones (`hasCharacter` false for an empty string).
Key keyFromKeyCode(uint16_t keyCode, bool hasCharacter, char16_t character);

// A view's side in pixels, or 0 when the host's value is refused (not a number, below one
// pixel after truncation, or above kMaxViewSide).
int viewSide(double value);

// The part of a draw request (view coordinates, y up) that the buffer of a view of
// width x height covers, after truncating the request to ints; empty when nothing is to be
// drawn (an empty request, an empty view, or no overlap).
box2i clipDrawRectangle(double x, double y, double width, double height, int viewWidth, int viewHeight);

// Seconds as a wrapping millisecond clock: seconds x 1000, truncated to 64 bits, then its low 32
// bits (a clock of 7.6e8 s is 7.6e11 ms, past 2^32, and must wrap rather than be undefined).
// NaN gives 0.
uint32_t millisecondsFromSeconds(double seconds);

} // namespace mivra
