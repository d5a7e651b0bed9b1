/*
 * Pure conversions from the host's doubles and bit fields to the editor's ints, keys and clock
 * values, with no platform call and no shared state. Each function tests for NaN before any
 * conversion to an integer type, because converting NaN or an out-of-range double to an int is
 * undefined. truncateCoordinate is the common first step: viewPointToBuffer and clipDrawRectangle
 * pass every double through it, so the int sums that follow add terms of at most 2^30. The
 * functions can be called in any order.
 */
#include "mivra/window/cocoaconvert.h"

#include <algorithm>
#include <cmath>

namespace mivra {

namespace {

// The platform's flags of interest.
constexpr uint64_t kControlFlag = 0x40000;
constexpr uint64_t kShiftFlag = 0x20000;
constexpr uint64_t kOptionFlag = 0x80000;

// The view offsets of the platform's event locations.
constexpr int kPointOffsetX = 2;
constexpr int kPointOffsetY = 3;

// Key codes with a fixed meaning whatever the keyboard layout types.
struct FixedKey {
    uint16_t code;
    Key key;
};
// keyFromKeyCode searches this table first, so these codes give the same key whatever character
// the layout reports for them.
constexpr FixedKey kFixedKeys[] = {
    {36, Key::enter},         {51, Key::backspace},     {53, Key::escape},      {82, Key::digit0},
    {83, Key::digit1},        {84, Key::digit2},        {85, Key::digit3},      {86, Key::digit4},
    {87, Key::digit5},        {88, Key::digit6},        {89, Key::digit7},      {91, Key::digit8},
    {92, Key::digit9},        {117, Key::forwardDelete}, {123, Key::leftArrow}, {124, Key::rightArrow},
    {125, Key::downArrow},    {126, Key::upArrow},
};

// Steps an enumerator by its underlying value. keyFromKeyCode calls it with the first key of a run
// and a distance inside that run.
Key offset(Key first, int by) { return Key(uint32_t(first) + uint32_t(by)); }

} // namespace

int truncateCoordinate(double value) {
    if (std::isnan(value)) return 0;
    // Truncating before clamping keeps the bounds exact integers, and infinities land on them: 3.9
    // gives 3, -3.9 gives -3, and 1e12 gives 1073741824.
    return int(std::clamp(std::trunc(value), -double(kCoordinateLimit), double(kCoordinateLimit)));
}

bool viewPointToBuffer(double px, double py, int viewHeight, int* x, int* y) {
    if (std::isnan(px) || std::isnan(py)) return false;
    *x = truncateCoordinate(px) - kPointOffsetX;
    *y = viewHeight - truncateCoordinate(py) - kPointOffsetY;
    return true;
}

MouseState mouseStateFrom(uint64_t pressedButtons, uint64_t modifierFlags) {
    MouseState s;
    s.leftButtonDown = (pressedButtons & 1) != 0;
    s.rightButtonDown = (pressedButtons & 2) != 0;
    s.middleButtonDown = (pressedButtons & 4) != 0;
    s.ctrlPressed = (modifierFlags & kControlFlag) != 0;
    s.shiftPressed = (modifierFlags & kShiftFlag) != 0;
    s.altPressed = (modifierFlags & kOptionFlag) != 0;
    return s;
}

int wheelStep(double delta) {
    return delta > 0 ? 1 : delta < 0 ? -1 : 0; // NaN compares false both ways
}

Key keyFromKeyCode(uint16_t keyCode, bool hasCharacter, char16_t character) {
    for (const FixedKey& fixed : kFixedKeys)
        if (fixed.code == keyCode) return fixed.key;
    // A code outside the table with no character is unsupported; nothing is guessed from the code
    // alone.
    if (!hasCharacter) return Key::unsupported;
    // The difference is 0 to 9 here, so the result stays inside the digit run: '7' gives digit0 +
    // 7.
    if (character >= u'0' && character <= u'9') return offset(Key::digit0, character - u'0');
    if (character >= u'A' && character <= u'Z') return offset(Key::A, character - u'A');
    if (character >= u'a' && character <= u'z') return offset(Key::a, character - u'a');
    return Key::unsupported;
}

int viewSide(double value) {
    // 0.5 gives 0, 1.9 gives 1, 16384.9 gives 16384, and 16385 gives 0.
    if (!(value >= 1.0 && value < double(kMaxViewSide) + 1.0)) return 0; // NaN fails too
    return int(value);
}

box2i clipDrawRectangle(double x, double y, double width, double height, int viewWidth, int viewHeight) {
    const int ix = truncateCoordinate(x), iy = truncateCoordinate(y);
    const int iw = truncateCoordinate(width), ih = truncateCoordinate(height);
    // A size that truncates to 0 counts as empty, so a width of 0.9 draws nothing.
    if (iw <= 0 || ih <= 0 || viewWidth <= 0 || viewHeight <= 0) return box2i();
    // All terms are within 2^30, so the sums stay inside int.
    const int minX = std::max(ix, 0), minY = std::max(iy, 0);
    // Flooring at minX keeps a request outside the view empty rather than inverted. With ix -10,
    // iw 50 and viewWidth 30, the span is 0 to 30. With ix 40, both ends are 40.
    const int maxX = std::max(std::min(ix + iw, viewWidth), minX);
    const int maxY = std::max(std::min(iy + ih, viewHeight), minY);
    return box2i(minX, minY, maxX, maxY);
}

uint32_t millisecondsFromSeconds(double seconds) {
    constexpr double kLimit = 9.2e18; // inside int64
    const double ms = seconds * 1000.0;
    if (std::isnan(ms)) return 0;
    // Clamping comes before the int64 cast because converting a double outside int64 is undefined.
    // The casts to uint64 and then uint32 are modular, so negative times wrap as well: -1 s is
    // -1000 ms, which gives 4294966296.
    return uint32_t(uint64_t(int64_t(std::clamp(ms, -kLimit, kLimit))));
}

} // namespace mivra
