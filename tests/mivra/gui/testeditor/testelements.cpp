/*
 * Implements the test editor's widgets. Each widget bound to a parameter registers a
 * `DirtyOnChange` listener in its constructor and removes it in its destructor, so a change only
 * marks it dirty and the next draw reads the parameter again. `LevelDisc`, `ValueLabel`,
 * `PulseBar` and `EventLog` draw each dirty rectangle into a crop, shifting their own coordinates
 * by the rectangle's corner. `TintTile` and `ShapeCanvas` fill whole buffers instead. `LevelDisc`
 * wraps each gesture in `beginParamEdit`/`endParamEdit`. `EventLog` turns every input callback
 * into a text line and keeps the last `kLines`.
 */
#include "tests/mivra/gui/testeditor/testelements.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <utility>
#include <numbers>

#include "mivra/graphics/draw.h"
#include "mivra/gui/context.h"

namespace mivra::testutil {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The knob's travel: from 7 o'clock to 5 o'clock, angles as atan2 of (row, column) offsets.
constexpr float kArcStart = 0.75f * kPi;
constexpr float kArcSpan = 1.5f * kPi;

// The crop of `image` at `r` and the offset that turns element coordinates into the crop's.
template <typename T>
ImageRef<T> cropped(ImageRef<T> image, const box2i& r) {
    return image.crop(r);
}

void rawBand(ImageRef<RGBA> crop, const box2i& r, float x0, float y0, float x1, float y1, RGBA colour, float alpha) {
    // Subtracts the rectangle's corner, so callers pass coordinates in the element's own space
    // while drawing into the crop.
    aaFillRectFloat(crop, x0 - float(r.minX), y0 - float(r.minY), x1 - float(r.minX), y1 - float(r.minY), colour, alpha);
}

} // namespace

// ---- LevelDisc ------------------------------------------------------------------------------------

LevelDisc::LevelDisc(UIContext* context, FloatParameter* parameter)
    : UIElement(context, drawsPBR), parameter_(parameter), listener_(*this, UILayer::byFlags) {
    // Must match the "level" entry of the editor's layout table, which `reflow` looks up by id.
    setId("level");
    setCursorWhenMouseOver(MouseCursor::pointingHand);
    setCursorWhenDragged(MouseCursor::resizeUpDown);
    parameter_->addListener(&listener_);
}

LevelDisc::~LevelDisc() { parameter_->removeListener(&listener_); }

void LevelDisc::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                          std::span<const box2i> dirtyRects) {
    const box2i p = position();
    const float cx = float(p.width()) * 0.5f, cy = float(p.height()) * 0.5f;
    // Leaves a 2 * scale margin: a 120 x 120 element at scale 1 gives cx = cy = 60 and radius 58.
    const float radius = std::min(cx, cy) - 2.0f * scale;
    const float value = float(parameter_->getNormalized());
    // With y pointing down, value 0.5 gives 0.75π + 0.75π = 1.5π, straight up; value 0 and 1 sit
    // at the two ends of the travel.
    const float valueAngle = kArcStart + kArcSpan * value;
    for (const box2i& r : dirtyRects) {
        // The centre in crop coordinates, so the same disc lands correctly in every dirty
        // rectangle.
        const float x = cx - float(r.minX), y = cy - float(r.minY);
        const ImageRef<RGBA> diffuse = cropped(diffuseMap, r), material = cropped(materialMap, r);
        const ImageRef<L16> depth = cropped(depthMap, r);
        aaSoftDisc<12>(depth, x, y, radius * 0.6f, radius, L16{52000}, 1.0f);
        aaSoftDisc(depth, x, y, 0.0f, radius * 0.45f, L16{60000}, 0.5f);
        // A whole turn leaves a seam of partial coverage at -pi: a narrow sector across it covers it.
        for (auto [from, to] : {std::pair{-kPi, kPi}, std::pair{kPi - 0.3f, 0.3f - kPi}}) {
            aaFillSector(diffuse, x, y, 0.0f, radius, from, to, RGBA{70, 78, 92, 0});
            aaFillSector(material, x, y, 0.0f, radius, from, to, RGBA{90, 220, 200, 255});
        }
        // The travel, then the lit part up to the value (alpha is the emission).
        aaFillSector(diffuse, x, y, radius * 0.72f, radius * 0.9f, kArcStart, kArcStart + kArcSpan,
                     RGBA{30, 34, 40, 0});
        // At value 0 the lit arc would span nothing, so it is not drawn.
        if (value > 0)
            aaFillSector(diffuse, x, y, radius * 0.72f, radius * 0.9f, kArcStart, valueAngle,
                         RGBA{255, 170, 60, 200});
        // The pointer: a sector 0.16 radians wide centred on the value's angle, from 0.1 to 0.6 of
        // the radius.
        aaFillSector(diffuse, x, y, radius * 0.1f, radius * 0.6f, valueAngle - 0.08f, valueAngle + 0.08f,
                     RGBA{240, 240, 230, 120});
    }
}

// A double-click resets as one complete edit; any other press starts a drag whose begin and stop
// callbacks bracket the edit.
Click LevelDisc::onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) {
    if (isDoubleClick) {
        parameter_->beginParamEdit();
        // For Level (0..100, default 25) the default is 0.25 normalised.
        parameter_->setFromGUINormalized(parameter_->getNormalizedDefault());
        parameter_->endParamEdit();
        return Click::handledTakeFocus;
    }
    return Click::handledStartDrag;
}

void LevelDisc::onBeginDrag() {
    // The drag accumulates its own value from the one at its start instead of rereading the
    // parameter on each move.
    dragValue_ = parameter_->getNormalized();
    parameter_->beginParamEdit();
}

void LevelDisc::onStopDrag() { parameter_->endParamEdit(); }

// 150 pixels of drag (at scale 1) cover the whole range; up is more.
void LevelDisc::onMouseDrag(int x, int y, int dx, int dy, MouseState state) {
    // Negative `dy` (upward) raises the value: dy = -15 at scale 1 adds 0.1; at scale 2 the full
    // range takes 300 pixels.
    dragValue_ = std::clamp(dragValue_ - double(dy) / (150.0 * scale), 0.0, 1.0);
    parameter_->setFromGUINormalized(dragValue_);
}

bool LevelDisc::onMouseWheel(int x, int y, int wheelDeltaX, int wheelDeltaY, MouseState state) {
    parameter_->beginParamEdit();
    // Each wheel step moves 0.05 normalised (5 % for Level), clamped: +1 at 0.98 gives 1.
    parameter_->setFromGUINormalized(std::clamp(parameter_->getNormalized() + 0.05 * wheelDeltaY, 0.0, 1.0));
    parameter_->endParamEdit();
    return true;
}

// ---- TintTile ------------------------------------------------------------------------------------

TintTile::TintTile(UIContext* context, EnumParameter* parameter)
    : UIBufferedElementPBR(context, drawsPBR), parameter_(parameter), listener_(*this, UILayer::byFlags) {
    setId("tint");
    parameter_->addListener(&listener_);
}

TintTile::~TintTile() { parameter_->removeListener(&listener_); }

void TintTile::onDrawBufferedPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                                 ImageRef<L8> diffuseOpacity, ImageRef<L8> depthOpacity, ImageRef<L8> materialOpacity) {
    static constexpr RGBA kTints[] = {{200, 62, 50, 0}, {60, 170, 84, 0}, {62, 112, 212, 0}};
    // The clamp keeps any out-of-range enum value inside the three-entry table.
    const RGBA tint = kTints[std::clamp(parameter_->value(), 0, 2)];
    const float w = float(diffuseMap.w), h = float(diffuseMap.h);
    const float corner = 16.0f * scale, bevel = 10.0f * scale;
    for (int y = 0; y < diffuseMap.h; ++y) {
        for (int x = 0; x < diffuseMap.w; ++x) {
            // Signed distance to the rounded rectangle's edge (negative inside).
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            // Distance past the inner rectangle on each axis, that rectangle being inset 2 * scale
            // plus the corner radius from each side; 0 inside it.
            const float qx = std::max(std::abs(px - w * 0.5f) - (w * 0.5f - 2.0f * scale - corner), 0.0f);
            const float qy = std::max(std::abs(py - h * 0.5f) - (h * 0.5f - 2.0f * scale - corner), 0.0f);
            // E.g. a 120 x 120 tile at scale 1: the inner half-size is 60 - 2 - 16 = 42, so at the
            // centre q = 0 and distance = -16.
            const float distance = std::sqrt(qx * qx + qy * qy) - corner;
            // One pixel of antialiasing: full coverage at distance ≤ -0.5, none at ≥ 0.5, linear
            // between; on the edge, opacity comes to 128.
            const float coverage = std::clamp(0.5f - distance, 0.0f, 1.0f);
            // The bevel rises over 10 * scale pixels inward; the centre (distance -16) gets height
            // 1 and depth 44000.
            const float height = std::clamp(-distance / bevel, 0.0f, 1.0f);
            const auto opacity = uint8_t(coverage * 255.0f + 0.5f);
            // Colour, depth and material are written everywhere; the three opacity maps decide
            // what shows.
            diffuseMap.pixel(x, y) = tint;
            depthMap.pixel(x, y) = L16{uint16_t(24000 + 20000 * height)};
            materialMap.pixel(x, y) = RGBA{40, 160, 230, 255};
            diffuseOpacity.pixel(x, y) = L8{opacity};
            depthOpacity.pixel(x, y) = L8{opacity};
            materialOpacity.pixel(x, y) = L8{opacity};
        }
    }
}

// ---- ShapeCanvas ---------------------------------------------------------------------------------

ShapeCanvas::ShapeCanvas(UIContext* context, BoolParameter* parameter)
    : UIBufferedElementRaw(context, drawsRaw), parameter_(parameter), listener_(*this, UILayer::byFlags) {
    setId("shape");
    parameter_->addListener(&listener_);
    // The stops are set once; each draw only sets the gradient's geometry.
    gradient_.addColorStop(0.0f, RGBA{255, 214, 90, 255});
    gradient_.addColorStop(1.0f, RGBA{230, 70, 150, 255});
}

ShapeCanvas::~ShapeCanvas() { parameter_->removeListener(&listener_); }

void ShapeCanvas::addShapes(Canvas& canvas, int width, int height, bool ring) {
    const float cx = float(width) * 0.5f, cy = float(height) * 0.5f;
    // Outer points reach 78 % of the smaller half-side and inner ones 45 % of that; the ring's
    // radii of 1.2 and 1.08 times outer stay within about 94 % of the half-side.
    const float outer = std::min(cx, cy) * 0.78f, inner = outer * 0.45f;
    canvas.beginPath();
    for (int i = 0; i < 10; ++i) {
        // Ten vertices 36° apart starting straight up (y down); even ones on the outer radius and
        // odd ones on the inner make a five-pointed star.
        const float angle = -kPi / 2 + float(i) * kPi / 5;
        const float r = i % 2 == 0 ? outer : inner;
        if (i == 0) canvas.moveTo(cx + r * std::cos(angle), cy + r * std::sin(angle));
        else canvas.lineTo(cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    canvas.fill();
    if (!ring) return;
    // An arc lines from the current point to its start: each circle starts a subpath of its own.
    canvas.beginPath();
    for (float radius : {outer * 1.2f, outer * 1.08f}) {
        canvas.moveTo(cx + radius, cy);
        canvas.arc(cx, cy, radius, 0, 2 * kPi);
    }
    // Even-odd fill of the two concentric circles leaves only the band between them; nonZero is
    // set back afterwards, so the next draw's star fill, which sets no rule, uses nonZero.
    canvas.setFillRule(WindingRule::evenOdd);
    canvas.fill();
    canvas.setFillRule(WindingRule::nonZero);
}

void ShapeCanvas::onDrawBufferedRaw(ImageRef<RGBA> rawMap, ImageRef<L8> opacity) {
    const bool ring = parameter_->value();
    // Colour: a gradient over the whole element, cut out by the shapes' coverage below.
    gradient_.setLinear(0, 0, float(rawMap.w), float(rawMap.h));
    // First pass: the gradient fills the whole buffer opaque, and the shapes play no part in the
    // colour.
    canvas_.initialize(rawMap);
    canvas_.fillStyle(gradient_);
    canvas_.beginPath();
    canvas_.rect(0, 0, float(rawMap.w), float(rawMap.h));
    canvas_.fill();
    // Coverage: the shapes in white over nothing.
    coverage_.size(rawMap.w, rawMap.h); // keeps its buffer while the size stays
    // The kept buffer still holds the last draw's shapes, so it is cleared to transparent each
    // time.
    for (int y = 0; y < rawMap.h; ++y) std::fill_n(coverage_.scanline(y), rawMap.w, RGBA{0, 0, 0, 0});
    canvas_.initialize(coverage_.toRef());
    canvas_.fillStyle(RGBA{255, 255, 255, 255});
    addShapes(canvas_, rawMap.w, rawMap.h, ring);
    // The red channel of white-on-transparent coverage is the shapes' coverage, which becomes the
    // element's opacity.
    for (int y = 0; y < rawMap.h; ++y)
        for (int x = 0; x < rawMap.w; ++x) opacity.pixel(x, y) = L8{coverage_.pixel(x, y).r};
}

// ---- ValueLabel ----------------------------------------------------------------------------------

ValueLabel::ValueLabel(UIContext* context, Font& font, Parameter* const* parameters, int count)
    : UIElement(context, drawsRaw), font_(font), count_(std::min(count, kMaxParameters)),
      listener_(*this, UILayer::raw) {
    setId("label");
    // `count_` is capped at `kMaxParameters` (4); pointers beyond that are neither stored nor
    // listened to.
    for (int i = 0; i < count_; ++i) {
        parameters_[i] = parameters[i];
        parameters_[i]->addListener(&listener_);
    }
}

ValueLabel::~ValueLabel() {
    // Removes exactly the `count_` listeners the constructor added.
    for (int i = 0; i < count_; ++i) parameters_[i]->removeListener(&listener_);
}

void ValueLabel::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    // Zero-filled, so with no parameters the text is empty.
    char text[256] = {};
    size_t used = 0;
    for (int i = 0; i < count_; ++i) {
        char value[64];
        parameters_[i]->toDisplayN(value, sizeof value);
        // Skips the leading spaces the display string may carry.
        const char* firstNonSpace = value + std::strspn(value, " ");
        // Each entry is the name, the value, then the label after a space only when the label is
        // non-empty; entries after the first start with three spaces.
        used += size_t(std::snprintf(text + used, sizeof text - used, "%s%s %s%s%s", i ? "   " : "",
                                     parameters_[i]->name(), firstNonSpace, parameters_[i]->label()[0] ? " " : "",
                                     parameters_[i]->label()));
        // `snprintf` returns the untruncated length, so `used` can reach or pass the buffer size;
        // stopping here keeps `sizeof text - used` from going below zero.
        if (used >= sizeof text) break;
    }
    const box2i p = position();
    for (const box2i& r : dirtyRects) {
        const ImageRef<RGBA> crop = rawMap.crop(r);
        // A translucent dark band over the whole element; the crop clips it to `r`.
        rawBand(crop, r, 0, 0, float(p.width()), float(p.height()), RGBA{10, 12, 16, 255}, 0.55f);
        fillText(crop, font_, text, 16.0f * scale, 0.0f, RGBA{235, 238, 242, 255}, 10.0f * scale - float(r.minX),
                 float(p.height()) * 0.5f - float(r.minY), HorizontalAlignment::left, VerticalAlignment::center);
    }
}

// ---- PulseBar ------------------------------------------------------------------------------------

PulseBar::PulseBar(UIContext* context) : UIElement(context, drawsRaw | animated) { setId("pulse"); }

void PulseBar::onAnimate(double dt, double time) {
    constexpr double kStepSeconds = 0.25;
    // E.g. time 2.6 s gives 10.4 steps, `fmod` by 8 gives 2.4, so step 2; a negative time counts
    // as 0.
    const int step = int(std::fmod(std::max(time, 0.0) / kStepSeconds, double(kSteps)));
    // The bar is dirtied only when the step changes, about four times a second rather than on
    // every animation frame.
    if (step == step_) return;
    step_ = step;
    setDirtyWhole(UILayer::raw);
}

void PulseBar::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    const box2i p = position();
    const float w = float(p.width()), h = float(p.height());
    const float block = w / float(kSteps);
    for (const box2i& r : dirtyRects) {
        const ImageRef<RGBA> crop = rawMap.crop(r);
        rawBand(crop, r, 0, h * 0.35f, w, h * 0.65f, RGBA{20, 22, 28, 255}, 0.8f);
        // The lit block is one eighth of the width, inset 2 pixels on each side.
        rawBand(crop, r, block * float(step_) + 2, 0, block * float(step_ + 1) - 2, h, RGBA{90, 220, 255, 255}, 1.0f);
    }
}

// ---- EventLog ------------------------------------------------------------------------------------

EventLog::EventLog(UIContext* context, Font& font) : UIElement(context, drawsRaw), font_(font) {
    setId("events");
    setCursorWhenMouseOver(MouseCursor::crosshair);
    setCursorWhenDragged(MouseCursor::openHand);
}

// Named keys get words; every other key is logged as the single character `getCharFromKey` gives.
std::string keyName(Key key) {
    switch (key) {
    case Key::space: return "space";
    case Key::upArrow: return "up";
    case Key::downArrow: return "down";
    case Key::leftArrow: return "left";
    case Key::rightArrow: return "right";
    case Key::backspace: return "backspace";
    case Key::enter: return "enter";
    case Key::escape: return "escape";
    case Key::forwardDelete: return "delete";
    case Key::unsupported: return "unsupported";
    default: return std::string(1, char(getCharFromKey(key)));
    }
}

void EventLog::add(std::string line) {
    lines_.push_back(std::move(line));
    // The log is bounded at `kLines` lines; the oldest line is dropped first.
    if (lines_.size() > kLines) lines_.pop_front();
    // The whole raw layer is dirtied because every line shifts up when one is dropped.
    setDirtyWhole(UILayer::raw);
}

namespace {

std::string at(int x, int y) { return " " + std::to_string(x) + "," + std::to_string(y); }

std::string buttonName(MouseButton b) {
    // Any button other than left or right is logged as middle.
    return b == MouseButton::left ? " left" : b == MouseButton::right ? " right" : " middle";
}

std::string modifiers(MouseState s) {
    std::string m;
    if (s.shiftPressed) m += " shift";
    if (s.ctrlPressed) m += " ctrl";
    if (s.altPressed) m += " alt";
    return m;
}

} // namespace

void EventLog::onMouseEnter() {
    hovered_ = true;
    add("enter");
}

void EventLog::onMouseExit() {
    hovered_ = false;
    add("exit");
}

Click EventLog::onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) {
    add("click" + at(x, y) + buttonName(button) + (isDoubleClick ? " double" : "") + modifiers(state));
    // Starting a drag means a press also yields the begin-drag, drag and stop-drag entries.
    return Click::handledStartDrag;
}

bool EventLog::onMouseWheel(int x, int y, int wheelDeltaX, int wheelDeltaY, MouseState state) {
    add("wheel" + at(x, y) + " " + std::to_string(wheelDeltaX) + " " + std::to_string(wheelDeltaY));
    return true;
}

void EventLog::onMouseMove(int x, int y, int dx, int dy, MouseState state) { add("move" + at(x, y)); }

void EventLog::onBeginDrag() {
    dragged_ = true;
    add("begin drag");
}

void EventLog::onStopDrag() {
    dragged_ = false;
    add("stop drag");
}

void EventLog::onMouseDrag(int x, int y, int dx, int dy, MouseState state) {
    add("drag" + at(x, y) + " by" + at(dx, dy));
}

void EventLog::onFocusEnter() {
    focused_ = true;
    add("focus");
}

void EventLog::onFocusExit() {
    focused_ = false;
    add("focus lost");
}

bool EventLog::onKeyDown(Key key) {
    // Keys are logged only while focused; returning false leaves the key unhandled.
    if (!focused_) return false;
    add("key down " + keyName(key));
    return true;
}

bool EventLog::onKeyUp(Key key) {
    if (!focused_) return false;
    add("key up " + keyName(key));
    return true;
}

void EventLog::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    const box2i p = position();
    const float w = float(p.width()), h = float(p.height());
    const float border = 2.0f * scale, lineHeight = 19.0f * scale;
    // The dragging colour takes precedence over the hovering colour, which takes precedence over
    // the idle one.
    const RGBA frame = dragged_ ? RGBA{120, 170, 255, 255} : hovered_ ? RGBA{250, 210, 80, 255} : RGBA{90, 96, 110, 255};
    for (const box2i& r : dirtyRects) {
        const ImageRef<RGBA> crop = rawMap.crop(r);
        rawBand(crop, r, 0, 0, w, h, frame, 1.0f);
        rawBand(crop, r, border, border, w - border, h - border,
                dragged_ ? RGBA{24, 34, 58, 255} : RGBA{14, 16, 20, 255}, 0.85f);
        // A thin bar near the bottom edge shows the focus.
        if (focused_) rawBand(crop, r, border * 3, h - border * 4, w - border * 3, h - border * 3, RGBA{80, 240, 230, 255}, 1.0f);
        // The first baseline sits 8 * scale plus three quarters of a line down; at scale 1 the
        // seventh lands at 8 + 14.25 + 6 × 19 = 136.25, inside the 166-pixel-tall log.
        float baseline = 8.0f * scale + lineHeight * 0.75f;
        for (const std::string& line : lines_) {
            fillText(crop, font_, line, 14.0f * scale, 0.0f, RGBA{200, 230, 210, 255}, 10.0f * scale - float(r.minX),
                     baseline - float(r.minY));
            baseline += lineHeight;
        }
    }
}

} // namespace mivra::testutil
