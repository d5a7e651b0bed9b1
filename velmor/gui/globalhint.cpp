/*
 * Shows one line naming a parameter being edited or pointed at, or a timed error, in place of it.
 * Listener callbacks run on whatever thread changed a parameter: they find its position in
 * positions_, keep one atomic gesture flag per parameter and build the text under mutex_ into
 * fixed buffers through TextWriter. onAnimate advances the hold and error timers and marks the
 * element dirty only when what is shown changes. onDrawRaw takes a copy through copyShownText and
 * draws it into each dirty rectangle.
 */
#include "velmor/gui/globalhint.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace velmor {

using namespace mivra;

namespace {

// Between the two halves of a pair.
constexpr const char* kPairGap = "   ";

// The length of the longest prefix of the first `n` bytes of `s` that does not end inside a
// UTF-8 sequence: a cut text loses its last, incomplete character rather than showing half of it.
size_t utf8CutLength(const char* s, size_t n) {
    // Steps back over at most four continuation bytes to the byte that starts the last sequence.
    size_t lead = n;
    for (int back = 0; back < 4 && lead > 0; ++back) {
        --lead;
        if ((uint8_t(s[lead]) & 0xC0) != 0x80) break;
    }
    // Only when n is 0: otherwise the loop has moved lead back at least once.
    if (lead == n) return n;
    const uint8_t b = uint8_t(s[lead]);
    // A byte that starts no sequence counts as length 1, so it is never cut. E.g. "a" then é (C3
    // A9) cut at n = 2: lead = 1, C3 means 2 bytes, 1 + 2 > 2, so 1 is returned; at n = 3 the
    // whole 3 is kept.
    const size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    return lead + length > n ? lead : n;
}

// Appends texts into a fixed buffer, keeping room for the terminating zero; what does not fit
// is cut, on a character boundary.
class TextWriter {
public:
    TextWriter(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

    void add(const char* text) {
        if (cut_) return;
        // Leaves one byte for the zero; length_ never exceeds capacity - 1, so room cannot wrap.
        const size_t room = capacity_ - 1 - length_;
        // Scans at most room + 1 bytes; a longer result means the text does not fit.
        const size_t n = strnlen(text, room + 1);
        if (n > room) {
            std::memcpy(buffer_ + length_, text, room);
            // Once a cut happens, later pieces are dropped, so nothing is appended after a cut
            // character.
            length_ = utf8CutLength(buffer_, capacity_ - 1);
            cut_ = true;
            return;
        }
        std::memcpy(buffer_ + length_, text, n);
        length_ += n;
    }
    // Terminates the text and returns its length.
    size_t finish() {
        buffer_[length_] = 0;
        return length_;
    }

private:
    char* buffer_;
    size_t capacity_;
    size_t length_ = 0;
    bool cut_ = false;
};

// "Name = value", the separator and the unit.
void addParameter(TextWriter& w, Parameter* p, char* valueBuffer, const char* separator) {
    p->toDisplayN(valueBuffer, UIGlobalHint::kTextBytes);
    // Terminates the value text even if the parameter filled the whole buffer.
    valueBuffer[UIGlobalHint::kTextBytes - 1] = 0;
    w.add(p->name());
    w.add(" = ");
    w.add(valueBuffer);
    w.add(separator);
    w.add(p->label());
}

} // namespace

UIGlobalHint::UIGlobalHint(UIContext* context, std::span<Parameter* const> params, Font& font)
    : UIElement(context, drawsRaw | animated),
      font_(font),
      editing_(new std::atomic<bool>[params.size()]),
      timeSinceChange_(std::numeric_limits<double>::infinity()),
      timeSinceHover_(std::numeric_limits<double>::infinity()) {
    mutex_.lazyThreadSafeInitialization();
    params_.append(params.data(), params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        editing_[i].store(false, std::memory_order_relaxed);
        positions_.insert(params[i], int32_t(i));
    }
    // The destructor removes exactly this set, as isAutomatable is asked again there.
    for (Parameter* p : params_)
        if (p->isAutomatable()) p->addListener(this);
}

UIGlobalHint::~UIGlobalHint() {
    for (Parameter* p : params_)
        if (p->isAutomatable()) p->removeListener(this);
}

int UIGlobalHint::positionOf(Parameter* param) const {
    const auto* found = positions_.findKeyValue(positions_.root, param);
    return found ? found->value : -1;
}

void UIGlobalHint::onBeginParameterEdit(Parameter* param) {
    if (!showDragged) return;
    const int i = positionOf(param);
    if (i >= 0) editing_[size_t(i)].exchange(true, std::memory_order_acq_rel);
}

void UIGlobalHint::onEndParameterEdit(Parameter* param) {
    if (!showDragged) return;
    const int i = positionOf(param);
    if (i >= 0) editing_[size_t(i)].exchange(false, std::memory_order_acq_rel);
}

void UIGlobalHint::onParameterChanged(Parameter* param) {
    if (!showDragged) return;
    const int i = positionOf(param);
    // A change outside a gesture shows nothing.
    if (i >= 0 && editing_[size_t(i)].load(std::memory_order_acquire)) setLastParameterChanged(i);
}

void UIGlobalHint::onBeginParameterHover(Parameter* param) {
    if (!showHovered) return;
    const int i = positionOf(param);
    if (i >= 0) setLastParameterHovered(i);
}

void UIGlobalHint::buildTextLocked(int position, int other) {
    Parameter* p = params_[size_t(position)];
    // Both halves take the separator chosen by the first one's unit.
    const char* separator = spaceSeparator && p->label()[0] != 0 ? " " : "";
    TextWriter w(text_, kTextBytes);
    addParameter(w, p, values_[0], separator);
    if (other >= 0) {
        w.add(kPairGap);
        addParameter(w, params_[size_t(other)], values_[1], separator);
    }
    textLength_ = w.finish();
}

void UIGlobalHint::setLastParameterHovered(int position) {
    if (position < 0 || size_t(position) >= params_.length()) return;
    MutexLocker lock(mutex_);
    changed_ = true;
    timeSinceHover_ = 0;
    buildTextLocked(position, -1);
}

void UIGlobalHint::setLastParameterChanged(int position) {
    if (position < 0 || size_t(position) >= params_.length()) return;
    MutexLocker lock(mutex_);
    changed_ = true;
    timeSinceChange_ = 0;
    int other;
    // E.g. changes to A, then B, then A: the pair is B with A first; further changes to A keep B
    // as the other half.
    if (position == lastChanged_) {
        other = previousChanged_;
    } else {
        previousChanged_ = lastChanged_;
        lastChanged_ = position;
        other = previousChanged_;
    }
    // The other half shows only while its own gesture is still open.
    const bool pair = other >= 0 && editing_[size_t(other)].load(std::memory_order_acquire);
    buildTextLocked(position, pair ? other : -1);
}

void UIGlobalHint::displayErrorMessage(std::string_view text, int milliseconds) {
    {
        MutexLocker lock(mutex_);
        const size_t n = std::min(text.size(), kTextBytes);
        std::memcpy(error_, text.data(), n);
        // error_ holds no zero; errorLength_ marks the end, cut back to a character boundary only
        // when the text was too long.
        errorLength_ = n < text.size() ? utf8CutLength(error_, n) : n;
    }
    // Milliseconds become seconds, e.g. 1500 gives 1.5; both are stored outside the lock and read
    // by onAnimate.
    errorTimeLeft_.store(milliseconds * 0.001, std::memory_order_release);
    errorShown_.store(milliseconds > 0, std::memory_order_release);
    setDirtyWhole(UILayer::byFlags);
}

void UIGlobalHint::onAnimate(double dt, double) {
    bool changed, visible;
    {
        MutexLocker lock(mutex_);
        changed = changed_;
        changed_ = false;
        // Judged before the timers advance; both start at infinity, so nothing shows before the
        // first change or hover.
        visible = holdDuration > timeSinceChange_ || holdDuration > timeSinceHover_;
        timeSinceChange_ += dt;
        timeSinceHover_ += dt;
    }
    // Repaints only when visibility flips, not on every frame.
    const bool visibilityChanged = visible_.exchange(visible, std::memory_order_acq_rel) != visible;

    bool errorEnded = false;
    const double errorLeft = errorTimeLeft_.load(std::memory_order_acquire);
    if (float(errorLeft) > 0) {
        const float left = float(errorLeft - dt);
        const double stored = left > 0 ? double(left) : 0.0;
        errorTimeLeft_.exchange(stored, std::memory_order_acq_rel);
        errorShown_.exchange(stored > 0, std::memory_order_acq_rel);
        // Also when the time runs out exactly: the error must go from the screen.
        errorEnded = !(left > 0);
    }
    if (errorEnded || changed || visibilityChanged) setDirtyWhole(UILayer::byFlags);
}

size_t UIGlobalHint::copyShownText(char (&out)[kTextBytes], bool* isError) const {
    const bool error = errorShown_.load(std::memory_order_acquire);
    *isError = error;
    // An error takes the place of the parameter text, and nothing shown returns 0 without taking
    // the lock.
    if (!error && !visible_.load(std::memory_order_acquire)) return 0;
    MutexLocker lock(mutex_);
    const size_t n = error ? errorLength_ : textLength_;
    std::memcpy(out, error ? error_ : text_, n);
    return n;
}

void UIGlobalHint::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    char text[kTextBytes];
    bool error;
    const size_t length = copyShownText(text, &error);
    if (length == 0) return;
    const RGBA colour = error ? textColorError : textColor;
    const box2i p = position();
    // Element coordinates of the map's first pixel (past the UI's left or top edge, it starts inside).
    const int originX = p.minX < 0 ? -p.minX : 0, originY = p.minY < 0 ? -p.minY : 0;
    // Anchored at the element's centre, moved by the script offsets.
    const float anchorX = float(p.width()) / 2 + textOffsetX, anchorY = float(p.height()) / 2 + textOffsetY;
    const HorizontalAlignment align = leftAlign ? HorizontalAlignment::left : HorizontalAlignment::center;
    for (const box2i& r : dirtyRects) {
        // Each dirty rectangle is drawn on its own crop, so the anchor is moved into that crop's
        // coordinates.
        fillText(rawMap.crop(r), font_, std::string_view(text, length), textSizePx, letterSpacingPx, colour,
                 anchorX - float(r.minX + originX), anchorY - float(r.minY + originY), align,
                 VerticalAlignment::baseline);
    }
}

} // namespace velmor
