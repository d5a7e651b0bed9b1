// The background is built in layers, each a pass over the design sheet: the plates and their
// brushed finish, the channels of the light bars, the pitch dial and the knob wells with their
// scales, the plates under the flat widgets, the keys, buttons and lamps that widgets light, the
// bird, and last the lettering and the raw layer.

#include "tools/assets/art/background.h"

#include <cmath>
#include <string_view>

#include "tools/assets/art/paint.h"
#include "tools/assets/art/style.h"
#include "tools/assets/editordesign.h"

namespace art {

namespace {

namespace d = plugin::design;
using d::Look;

const d::Rect& rectOf(std::string_view id) { return d::findWidget(id)->rect; }
Box boxOf(const d::Rect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

// Point at `radius` from (cx, cy) in the direction `angle` (radians from straight up, clockwise).
void polar(float cx, float cy, float angle, float radius, float& x, float& y) {
    x = cx + radius * std::sin(angle);
    y = cy - radius * std::cos(angle);
}

// ---- plates ----

// The upper plate, with the housing of the hint display cut out of it.
float sdUpperPlate(float x, float y) {
    const float plate = sdBox(x, y, {16, 4, 560, 280}, 7);
    const float housing = sdBox(x, y, {215, 224, 391, 300}, 9);
    return std::max(plate, -housing);
}

// The lower deck, rising in the middle into the housing of the hint display.
float sdDeck(float x, float y) {
    const float deck = sdBox(x, y, {16, 284, 560, 410}, 6);
    const float housing = sdBox(x, y, {219, 228, 387, 300}, 6);
    return smoothUnion(deck, housing, 3);
}

// Brushed aluminium: fine horizontal streaks in colour and roughness.
void brushed(Surface& s, Box box, float (*sd)(float, float), RGB colour, RGB material, uint32_t seed) {
    s.forPixels(box, [&](int px, int py, float x, float y) {
        const float c = s.coverage(sd(x, y));
        if (c <= 0) return;
        const float streak = fractalNoise(x * 0.015f, y * 1.7f, seed, 3);
        const float grain = valueNoise(x * 0.6f, y * 6.0f, seed + 17);
        const float light = 0.93f + 0.10f * streak + 0.03f * grain;
        const float sheen = 0.5f + 0.5f * std::sin((x + y * 0.25f) * 0.012f);
        s.base(px, py) = mix(s.base(px, py), colour * (light * (0.97f + 0.05f * sheen)), c);
        RGB m = material;
        m.r += 40 * (streak - 0.5f) + 10 * (grain - 0.5f);
        s.material(px, py) = mix(s.material(px, py), m, c);
    });
}

void plates(Surface& s) {
    s.fill(palette::kChassis, materials::kChassis, heights::kChassis);
    // A soft rise at the window's outer edge, so the frame reads as a rim.
    setLevel(s, {0, 0, d::kWidth, d::kHeight}, [](float x, float y) { return sdBox(x, y, {0, 0, d::kWidth, d::kHeight}); },
             heights::kChassis + 3000, 3, Edge::round);
    setLevel(s, {10, 0, 566, 300}, sdUpperPlate, heights::kPlate, 1.5f);
    brushed(s, {10, 0, 566, 300}, sdUpperPlate, palette::kPlate, materials::kBrushed, 11);
    setLevel(s, {10, 220, 566, d::kHeight}, sdDeck, heights::kDeck, 1.5f);
    brushed(s, {10, 220, 566, d::kHeight}, sdDeck, palette::kDeck, materials::kDeck, 23);
}

// ---- light bars ----

void lightChannels(Surface& s) {
    for (std::string_view id : {d::ids::switchEnabled, d::ids::switchEnabled2}) {
        const d::Rect r = rectOf(id);
        const Box channel{r.x0 - 2, r.y0 - 2.5f, r.x1 + 2, r.y1 + 2.5f};
        auto sd = [channel](float x, float y) { return sdBox(x, y, channel, 2); };
        setLevel(s, channel.grow(1), sd, heights::kChassis - 5000, 0.8f);
        paintBase(s, channel.grow(1), sd, {34, 22, 28});
        paintMaterial(s, channel.grow(1), sd, {110, 0, 200});
        // A thin polished lip around the channel catches the light.
        auto lip = [channel](float x, float y) { return std::abs(sdBox(x, y, channel, 2)) - 0.6f; };
        paintBase(s, channel.grow(2), lip, palette::kBezel, 0.6f);
        paintMaterial(s, channel.grow(2), lip, materials::kPolished);
    }
}

// ---- knob wells and scales ----

// A round well: flat floor of radius `floor`, wall up to the surrounding level over kWellWall.
void well(Surface& s, float cx, float cy, float floorRadius, float floorLevel, RGB colour) {
    const float outer = floorRadius + kWellWall;
    const Box box{cx - outer - 1, cy - outer - 1, cx + outer + 1, cy + outer + 1};
    // The wall: from the surrounding height down to the floor, as the distance from the centre shrinks.
    s.forPixels(box, [&](int px, int py, float x, float y) {
        const float r = std::hypot(x - cx, y - cy);
        if (r >= outer + 0.5f / s.scale()) return;
        const float t = smoothstep(outer, floorRadius, r);
        float& h = s.depth(px, py);
        h = lerp(h, floorLevel, t);
    });
    paintBase(s, box, [&](float x, float y) { return sdCircle(x, y, cx, cy, outer - 0.5f); }, colour);
    paintMaterial(s, box, [&](float x, float y) { return sdCircle(x, y, cx, cy, outer - 0.5f); }, {170, 60, 100});
}

// A radial tick from r0 to r1 at `angle`, engraved and filled.
void tick(Surface& s, float cx, float cy, float angle, float r0, float r1, float halfWidth, RGB colour) {
    float ax, ay, bx, by;
    polar(cx, cy, angle, r0, ax, ay);
    polar(cx, cy, angle, r1, bx, by);
    const Box box{std::min(ax, bx) - 2, std::min(ay, by) - 2, std::max(ax, bx) + 2, std::max(ay, by) + 2};
    auto sd = [=](float x, float y) { return sdSegment(x, y, ax, ay, bx, by, halfWidth); };
    engrave(s, box, sd, heights::kEngraving);
    paintBase(s, box, sd, colour);
    paintMaterial(s, box, sd, materials::kPrint);
}

// An arc of the scale between two angles, as a thin engraved line.
void arc(Surface& s, float cx, float cy, float radius, float a0, float a1, float halfWidth, RGB colour) {
    const float outer = radius + halfWidth + 1;
    const Box box{cx - outer, cy - outer, cx + outer, cy + outer};
    auto sd = [=](float x, float y) {
        const float a = std::atan2(x - cx, cy - y);
        if (a >= a0 && a <= a1) return std::abs(std::hypot(x - cx, y - cy) - radius) - halfWidth;
        float ex, ey, fx, fy;
        polar(cx, cy, a0, radius, ex, ey);
        polar(cx, cy, a1, radius, fx, fy);
        return std::min(std::hypot(x - ex, y - ey), std::hypot(x - fx, y - fy)) - halfWidth;
    };
    engrave(s, box, sd, heights::kEngraving * 0.6f);
    paintBase(s, box, sd, colour);
}

void pitchDial(Surface& s) {
    const d::Rect r = rectOf(d::ids::knobPitch);
    const float cx = r.centerX(), cy = r.centerY(), half = r.width() / 2;
    // The dial: a raised ring around the knob that carries the scale.
    const float dialRadius = 118;
    auto dial = [=](float x, float y) { return sdCircle(x, y, cx, cy, dialRadius); };
    const Box dialBox{cx - dialRadius - 2, cy - dialRadius - 2, cx + dialRadius + 2, cy + dialRadius + 2};
    setLevel(s, dialBox, dial, heights::kDialRing, 2.5f);
    s.forPixels(dialBox, [&](int px, int py, float x, float y) {
        const float c = s.coverage(dial(x, y));
        if (c <= 0) return;
        // Turned finish: fine concentric rings.
        const float rr = std::hypot(x - cx, y - cy);
        const float rings = 0.5f + 0.5f * std::sin(rr * 9.0f) * valueNoise(rr * 0.5f, 0.5f, 5);
        const float radial = valueNoise(std::atan2(x - cx, y - cy) * 20, rr * 0.05f, 9);
        s.base(px, py) = mix(s.base(px, py), RGB{88, 72, 84} * (0.95f + 0.06f * rings + 0.04f * radial), c);
        s.material(px, py) = mix(s.material(px, py), RGB{110 + 30 * rings, 170, 170}, c);
    });
    // A polished edge where the dial meets the plate.
    auto lip = [=](float x, float y) { return std::abs(sdCircle(x, y, cx, cy, dialRadius - 1.2f)) - 0.7f; };
    paintBase(s, dialBox, lip, palette::kBezel, 0.7f);
    paintMaterial(s, dialBox, lip, materials::kPolished);
    well(s, cx, cy, kKnobB.edge * half + kWellMargin, heights::kWell, {40, 30, 38});

    // Scale: a tick every semitone, the spot values led out to their dots.
    for (int k = -24; k <= 24; ++k) tick(s, cx, cy, 0.1f * float(k), 80.5f, k % 12 == 0 ? 85.5f : 83.5f, 0.38f, palette::kScale);
    for (const d::PitchSpot& spot : d::kPitchSpots) {
        const d::Rect sr = rectOf(spot.id);
        const float sx = sr.centerX(), sy = sr.centerY();
        const float angle = std::atan2(sx - cx, cy - sy), radius = std::hypot(sx - cx, sy - cy);
        const bool major = spot.semitones % 12 == 0;
        const float spotRadius = sr.width() == 12 ? 2.9f : sr.width() == 10 && (std::abs(spot.semitones) == 7 || std::abs(spot.semitones) == 19) ? 2.4f : 2.0f;
        tick(s, cx, cy, angle, 80.5f, radius - spotRadius - 0.9f, major ? 0.55f : 0.42f, major ? palette::kScaleMajor : palette::kScale);
        // A shallow seat for the dot, with a fine ring.
        auto seat = [=](float x, float y) { return sdCircle(x, y, sx, sy, spotRadius + 1.1f); };
        const Box sb{sx - 5, sy - 5, sx + 5, sy + 5};
        engrave(s, sb, seat, 1500);
        auto ring = [=](float x, float y) { return std::abs(sdCircle(x, y, sx, sy, spotRadius + 1.0f)) - 0.35f; };
        paintBase(s, sb, ring, major ? palette::kScaleMajor : palette::kScale, 0.8f);
    }
}

void smallKnobScale(Surface& s, std::string_view id, int ticks) {
    const d::Rect r = rectOf(id);
    const float cx = r.centerX(), cy = r.centerY(), half = r.width() / 2;
    float a0 = 0, a1 = 0;
    for (const d::KnobSweep& k : d::kKnobSweeps)
        if (k.id == id) a0 = k.minAngle, a1 = k.maxAngle;
    well(s, cx, cy, kKnobA.edge * half + kWellMargin, heights::kWell, {40, 30, 38});
    const float r0 = half + 1.2f;
    arc(s, cx, cy, r0 + 0.3f, a0, a1, 0.28f, palette::kScale);
    for (int i = 0; i < ticks; ++i) {
        const float a = a0 + (a1 - a0) * float(i) / float(ticks - 1);
        const bool major = i == 0 || i == ticks - 1 || 2 * i == ticks - 1;
        tick(s, cx, cy, a, r0, r0 + (major ? 4.0f : 2.6f), major ? 0.5f : 0.38f, major ? palette::kScaleMajor : palette::kScale);
    }
}

void drawnKnobWell(Surface& s, std::string_view id, float radius) {
    const d::Rect r = rectOf(id);
    well(s, r.centerX(), r.centerY(), radius, heights::kWell, {36, 28, 34});
}

// ---- plates under the flat widgets ----

// Dark glass with a polished bezel around it.
void screen(Surface& s, d::Rect r, float margin, float radius, float bezel) {
    const Box glass{r.x0 - margin, r.y0 - margin, r.x1 + margin, r.y1 + margin};
    const Box outer = glass.grow(bezel);
    auto sdGlass = [=](float x, float y) { return sdBox(x, y, glass, radius); };
    auto sdOuter = [=](float x, float y) { return sdBox(x, y, outer, radius + bezel); };
    setLevel(s, outer.grow(1), sdOuter, heights::kBezel, bezel * 0.45f);
    paintBase(s, outer.grow(1), sdOuter, palette::kBezel);
    paintMaterial(s, outer.grow(1), sdOuter, materials::kPolished);
    setLevel(s, outer, sdGlass, heights::kScreen, 0.6f, Edge::chamfer);
    paintBase(s, outer, sdGlass, palette::kScreen);
    paintMaterial(s, outer, sdGlass, materials::kGlass);
}

void gridLine(Surface& s, float x0, float y0, float x1, float y1, float opacity) {
    const Box box{std::min(x0, x1) - 1, std::min(y0, y1) - 1, std::max(x0, x1) + 1, std::max(y0, y1) + 1};
    paintBase(s, box, [=](float x, float y) { return sdSegment(x, y, x0, y0, x1, y1, 0.25f); }, palette::kScreenGrid, opacity);
}

void displays(Surface& s) {
    screen(s, rectOf(d::ids::globalHint), 2, 4, 2.5f);
    screen(s, rectOf(d::ids::eqView), 2, 3, 2.5f);
    screen(s, rectOf(d::ids::xyController), 2, 3, 2);
    const d::Rect wet = rectOf(d::ids::sliderDryWet), gain = rectOf(d::ids::sliderOutGain);
    screen(s, {wet.x0, wet.y0, gain.x1, gain.y1}, 2.5f, 3, 2);
    screen(s, rectOf(d::ids::tapTempo), 1.2f, 2, 1.5f);
    screen(s, rectOf(d::ids::pingpongControl), 1.2f, 2, 1.5f);
    screen(s, rectOf(d::ids::consoleHint).inset(1), 0.5f, 2, 1);
    const d::Rect resizer = rectOf(d::ids::resizer);
    screen(s, {resizer.x0 + 6, resizer.y0 + 6, resizer.x1 - 2, resizer.y1 - 2}, 0, 3, 1.5f);

    // Equaliser grid: the decades of its frequency axis and 0 dB, +12 and -12 of its gain axis.
    const d::Rect eq = rectOf(d::ids::eqView);
    auto xOf = [&](float hz) { return eq.x0 + eq.width() * std::log(hz / 20) / std::log(1000.0f); };
    for (float hz : {50.f, 100.f, 200.f, 500.f, 1000.f, 2000.f, 5000.f, 10000.f}) {
        const bool decade = hz == 100 || hz == 1000 || hz == 10000;
        gridLine(s, xOf(hz), eq.y0 + 1, xOf(hz), eq.y1 - 1, decade ? 0.9f : 0.45f);
    }
    for (float db : {12.f, 0.f, -12.f}) {
        const float y = eq.y1 - (db + 24) * eq.height() / 36;
        gridLine(s, eq.x0 + 1, y, eq.x1 - 1, y, db == 0 ? 0.9f : 0.45f);
    }
    // XY pad: a quiet grid of quarters inside its margin.
    const d::Rect xy = rectOf(d::ids::xyController);
    for (int i = 1; i < 4; ++i) {
        const float t = float(i) / 4;
        gridLine(s, xy.x0 + 11 + t * (xy.width() - 22), xy.y0 + 4, xy.x0 + 11 + t * (xy.width() - 22), xy.y1 - 4, 0.6f);
        gridLine(s, xy.x0 + 4, xy.y0 + 11 + t * (xy.height() - 22), xy.x1 - 4, xy.y0 + 11 + t * (xy.height() - 22), 0.6f);
    }
}

// ---- keys, buttons, lamps ----

// A raised key: rounded face at `level` with a bevel, its colour, and a dark gap around it.
void key(Surface& s, Box face, float level, float radius, RGB colour, RGB material) {
    auto sd = [=](float x, float y) { return sdBox(x, y, face, radius); };
    setLevel(s, face.grow(1), sd, level, 1.0f);
    paintBase(s, face.grow(1), sd, colour);
    paintMaterial(s, face.grow(1), sd, material);
    // The face catches a soft gradient, lighter at the top.
    s.forPixels(face, [&](int px, int py, float x, float y) {
        const float c = s.coverage(sd(x, y) + 1.0f);
        if (c > 0) s.base(px, py) = s.base(px, py) * (1 + 0.10f * c * (1 - 2 * (y - face.y0) / (face.y1 - face.y0)));
    });
}

void tray(Surface& s, Box area, float radius) {
    auto sd = [=](float x, float y) { return sdBox(x, y, area, radius); };
    setLevel(s, area.grow(1), sd, heights::kTray, 0.8f);
    paintBase(s, area.grow(1), sd, {30, 22, 28});
    paintMaterial(s, area.grow(1), sd, {180, 20, 90});
}

void keysAndButtons(Surface& s) {
    // The three stacked keys of Rate, Game and Tube share a tray; each key's face fills its own
    // rectangle less the overlap between neighbours.
    const d::Rect rate = rectOf(d::ids::switchRate), tube = rectOf(d::ids::switchTube);
    tray(s, {rate.x0 - 1.5f, rate.y0 - 1.5f, rate.x1 + 1.5f, tube.y1 + 1.5f}, 3);
    for (std::string_view id : {d::ids::switchRate, d::ids::switchGame, d::ids::switchTube}) {
        const d::Rect r = rectOf(id);
        key(s, {r.x0 + 0.8f, r.y0 + 1.2f, r.x1 - 0.8f, r.y1 - 1.2f}, heights::kKey, 2, palette::kKeyFace, materials::kKey);
    }
    const d::Rect robot = rectOf(d::ids::switchRobot);
    tray(s, {robot.x0 - 1.5f, robot.y0 - 1.5f, robot.x1 + 1.5f, robot.y1 + 1.5f}, 3);
    key(s, {robot.x0 + 0.8f, robot.y0 + 0.8f, robot.x1 - 0.8f, robot.y1 - 0.8f}, heights::kKey, 2, palette::kKeyFace, materials::kKey);

    // Push buttons: every button rectangle is a key in a tray at the tray's level.
    auto row = [&](std::string_view id, const auto& buttons) {
        const d::Rect r = rectOf(id);
        float x1 = r.x0, y1 = r.y0;
        for (const d::Rect& b : buttons) x1 = std::max(x1, r.x0 + b.x1), y1 = std::max(y1, r.y0 + b.y1);
        tray(s, {r.x0 - 1.5f, r.y0 - 1.5f, x1 + 1.5f, y1 + 1.5f}, 3);
        for (const d::Rect& b : buttons)
            key(s, {r.x0 + b.x0 + 0.9f, r.y0 + b.y0 + 0.9f, r.x0 + b.x1 - 0.9f, r.y0 + b.y1 - 0.9f}, heights::kButton, 1.8f,
                palette::kButtonFace, materials::kKey);
    };
    row(d::ids::pushOverlap, d::kTimeDivButtons);
    row(d::ids::pushDetails, d::kQualityButtons);

    // Lamps: a polished ring with a domed face in the middle third (the widget lights it).
    for (std::string_view id : {d::ids::switchDelay, d::ids::switchDisplay, d::ids::switchOutput}) {
        const d::Rect r = rectOf(id);
        const float cx = r.centerX(), cy = r.centerY();
        const Box box = boxOf(r).grow(1);
        auto ring = [=](float x, float y) { return sdBox(x, y, {r.x0 + 1.5f, r.y0 + 1.5f, r.x1 - 1.5f, r.y1 - 1.5f}, 3.5f); };
        setLevel(s, box, ring, heights::kLampBezel, 1.2f);
        paintBase(s, box, ring, palette::kBezel);
        paintMaterial(s, box, ring, materials::kPolished);
        auto hole = [=](float x, float y) { return sdBox(x, y, {r.x0 + 3.3f, r.y0 + 3.3f, r.x1 - 3.3f, r.y1 - 3.3f}, 1.5f); };
        setLevel(s, box, hole, heights::kLampBezel - 9000, 0.6f, Edge::chamfer);
        paintBase(s, box, hole, {20, 14, 18});
        auto face = [=](float x, float y) { return sdBox(x, y, {r.x0 + 4.1f, r.y0 + 4.1f, r.x1 - 4.1f, r.y1 - 4.1f}, 1.2f); };
        setLevel(s, box, face, heights::kLamp, 1.6f);
        paintBase(s, box, face, palette::kLamp);
        paintMaterial(s, box, face, materials::kLamp);
        (void)cx, (void)cy;
    }

    // Engine selector: a round dark button that the widget draws its bars on.
    const d::Rect sel = rectOf(d::ids::revSelector);
    const float sx = sel.centerX(), sy = sel.centerY();
    const Box sb = boxOf(sel).grow(3);
    auto collar = [=](float x, float y) { return sdCircle(x, y, sx, sy, 8.8f); };
    setLevel(s, sb, collar, heights::kBezel, 1.2f);
    paintBase(s, sb, collar, palette::kBezel);
    paintMaterial(s, sb, collar, materials::kPolished);
    auto button = [=](float x, float y) { return sdCircle(x, y, sx, sy, 6.6f); };
    setLevel(s, sb, button, heights::kKey, 1.8f);
    paintBase(s, sb, button, {34, 26, 32});
    paintMaterial(s, sb, button, {90, 40, 200});
}

// ---- the bird and the logo's seat ----

// A crow perched on the display housing, looking left towards the pitch knob; its beak is in
// the raw layer, where the mouth widget opens it.
float sdBird(float x, float y) {
    static const float body[] = {299, 206, 302, 196, 309, 192, 316, 195, 320, 203, 322, 212, 325, 221, 333, 229,
                                 331, 231, 322, 229, 314, 229, 306, 224, 301, 216};
    const float b = sdPolygon(x, y, body, int(sizeof(body) / sizeof(body[0]) / 2));
    const float head = sdCircle(x, y, 308.5f, 201, 7.5f);
    return smoothUnion(b, head, 2.5f) - 0.3f;
}

void bird(Surface& s) {
    const Box box{292, 186, 338, 234};
    s.forPixels(box, [&](int px, int py, float x, float y) {
        const float sd = sdBird(x, y);
        const float c = s.coverage(sd);
        if (c <= 0) return;
        // A rounded body: height grows with the distance inside the outline.
        const float inside = std::max(0.0f, -sd);
        float& h = s.depth(px, py);
        h = lerp(h, heights::kPlate + 2000 + 9000 * std::sqrt(std::min(1.0f, inside / 5.5f)), c);
        const float feather = 0.5f + 0.5f * std::sin((x * 0.8f - y * 1.1f) * 1.3f);
        s.base(px, py) = mix(s.base(px, py), RGB{34, 28, 38} * (0.9f + 0.2f * feather), c);
        s.material(px, py) = mix(s.material(px, py), RGB{70, 150, 230}, c);
    });
    // The eye: a small bright ring and a dark pupil.
    paintBase(s, {302, 195, 310, 203}, [](float x, float y) { return sdCircle(x, y, 305.6f, 199.4f, 1.7f); }, {235, 210, 220});
    paintBase(s, {302, 195, 310, 203}, [](float x, float y) { return sdCircle(x, y, 305.4f, 199.3f, 0.9f); }, {12, 8, 12});
}

void logoSeat(Surface& s) {
    const d::Rect r = rectOf(d::ids::logo);
    const Box seat{r.x0 - 2, r.y0 - 2, r.x1 + 2, r.y1 + 2};
    auto sd = [=](float x, float y) { return sdBox(x, y, seat, 5); };
    setLevel(s, seat.grow(1), sd, heights::kPlate - 4000, 1.2f);
    paintBase(s, seat.grow(1), sd, {48, 38, 46});
    paintMaterial(s, seat.grow(1), sd, {120, 80, 160});
}

// ---- lettering and the raw layer ----

void lettering(Surface& s, const Lettering& l) {
    for (const d::Label& label : d::kLabels) {
        const Mask m = l.render(label, s.scale());
        switch (label.ink) {
        case d::Ink::face: paintMask(s, m, label.widget == d::ids::pushOverlap || label.widget == d::ids::pushDetails
                                               ? palette::kButtonLetter : palette::kKeyLetter,
                                     1, Target::base);
            break;
        case d::Ink::legend: paintMask(s, m, palette::kLegendInk, 1, Target::raw); break;
        case d::Ink::section: paintMask(s, m, palette::kSectionInk, 1, Target::raw); break;
        case d::Ink::scale: paintMask(s, m, palette::kScaleInk, 1, Target::raw); break;
        case d::Ink::brand: paintMask(s, m, palette::kBrandInk, 1, Target::raw); break;
        }
    }
}

void rawLayer(Surface& s) {
    // Glass over the equaliser display: a faint sheen across its upper part.
    const d::Rect eq = rectOf(d::ids::eqView);
    s.forPixels(boxOf(eq), [&](int px, int py, float x, float y) {
        const float u = (x - eq.x0) / eq.width(), v = (y - eq.y0) / eq.height();
        const float band = smoothstep(0.62f, 0.0f, v + 0.35f * u) * 0.07f + 0.015f * (1 - v);
        if (band <= 0) return;
        RGBAp& p = s.raw(px, py);
        p = {255 * band + p.r * (1 - band), 240 * band + p.g * (1 - band), 248 * band + p.b * (1 - band), 255 * band + p.a * (1 - band)};
    });
    // The closed beak: the upper mandible, and the lower one where the mouth widget draws it open.
    const d::Rect m = rectOf(d::ids::birdMouth);
    auto at = [&](float u, float v, float* p) { p[0] = m.x0 + u * m.width(), p[1] = m.y0 + v * m.height(); };
    float upper[8], lower[6];
    at(0.1f, 0.05f, upper), at(0.55f, -0.33f, upper + 2), at(1.05f, -0.35f, upper + 4), at(0.95f, 0.05f, upper + 6);
    at(0.1f, 0.05f, lower), at(0.9f, 0.05f, lower + 2), at(0.8f, 0.45f, lower + 4);
    const Box mb = boxOf(m).grow(6);
    paintRaw(s, mb, [&](float x, float y) { return sdPolygon(x, y, upper, 4); }, {206, 96, 118});
    paintRaw(s, mb, [&](float x, float y) { return sdPolygon(x, y, lower, 3); }, palette::kMouth);
}

// The raw picture must stay clear over the flat widgets, which it would hide (the equaliser's
// glass aside), and its colours must not exceed their alpha.
void clearOverFlatWidgets(Surface& s) {
    for (const d::Widget& w : d::kWidgets) {
        if (w.look != Look::flat) continue;
        if (w.id == d::ids::eqView) continue;
        const Box b = boxOf(w.rect);
        clearRaw(s, b.grow(1), [b](float x, float y) { return sdBox(x, y, b); });
    }
}

} // namespace

void paintBackground(Surface& s, const Lettering& l) {
    plates(s);
    lightChannels(s);
    logoSeat(s);
    pitchDial(s);
    smallKnobScale(s, d::ids::knobTransient, 11);
    smallKnobScale(s, d::ids::knobStereoLink, 11);
    smallKnobScale(s, d::ids::knobFormant, 9);
    drawnKnobWell(s, d::ids::knobLRShift, 15.5f);
    drawnKnobWell(s, d::ids::knobRotate, 8.2f);
    drawnKnobWell(s, d::ids::knobDiffusion, 8.2f);
    displays(s);
    keysAndButtons(s);
    bird(s);
    lettering(s, l);
    rawLayer(s);
    clearOverFlatWidgets(s);
}

} // namespace art
