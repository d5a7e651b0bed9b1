// Stand-ins of the widgets for the previews: each draws what its widget draws in the state asked,
// with the layout script's styles, on the layers cut to the widget's rectangle.

#include <cmath>
#include <string_view>

#include "mivra/canvas/canvas.h"
#include "mivra/core/fatal.h"
#include "mivra/graphics/draw.h"
#include "mivra/graphics/resample.h"
#include "tools/assets/art/preview.h"
#include "tools/assets/editordesign.h"

namespace art::preview {

using namespace mivra;
namespace d = plugin::design;

namespace {

constexpr float kPi = 3.14159265358979f;

// Rounds each edge of the design rectangle to pixels on its own, so a widget's pixel width can
// differ by one from its scaled width rounded.
box2i pixelsOf(const d::Rect& r, float s) {
    return box2i(int(std::round(r.x0 * s)), int(std::round(r.y0 * s)), int(std::round(r.x1 * s)), int(std::round(r.y1 * s)));
}
box2i pixelsOf(std::string_view id, float s) { return pixelsOf(d::findWidget(id)->rect, s); }

template <typename T>
ImageRef<T> cut(const ImageRef<T>& image, box2i r) {
    return image.crop(r);
}

// ---- picture knobs ----

struct KnobStyle {
    // minAngle and maxAngle are in radians relative to straight up, the way the strip is drawn.
    // oversample is how many frame pixels are resized per widget pixel before rotating.
    float minAngle, maxAngle, oversample;
};

// Samples bilinearly with pixel centres at .5. Coordinates before the first centre clamp to it,
// and neighbours past the last row or column repeat the edge. Returns the four channels as floats
// on the 16-bit scale.
void bilinear(const OwnedImage<RGBA16>& img, float x, float y, float out[4]) {
    x = std::max(0.0f, x - 0.5f), y = std::max(0.0f, y - 0.5f);
    const int x0 = std::min(int(x), img.width() - 1), y0 = std::min(int(y), img.height() - 1);
    const int x1 = std::min(x0 + 1, img.width() - 1), y1 = std::min(y0 + 1, img.height() - 1);
    const float fx = x - float(x0), fy = y - float(y0);
    const RGBA16 a = img.pixel(x0, y0), b = img.pixel(x1, y0), c = img.pixel(x0, y1), e = img.pixel(x1, y1);
    auto mixc = [&](float pa, float pb, float pc, float pe) {
        return (pa * (1 - fx) + pb * fx) * (1 - fy) + (pc * (1 - fx) + pe * fx) * fy;
    };
    out[0] = mixc(a.r, b.r, c.r, e.r);
    out[1] = mixc(a.g, b.g, c.g, e.g);
    out[2] = mixc(a.b, b.b, c.b, e.b);
    out[3] = mixc(a.a, b.a, c.a, e.a);
}

// Resizes the strip's three frames to the oversampled widget size. Then, for each widget pixel, it
// rotates back into frame space by the knob's angle and samples there. Base colour and material
// are blended premultiplied into the 8-bit layers, and the height frame's green channel is blended
// into the depth.
void pictureKnob(const OwnedImage<RGBA16>& strip, const Layers& L, box2i r, float value, const KnobStyle& k, uint8_t emission) {
    const int w = r.width(), h = r.height(), s = std::min(w, h);
    const int Wt = int(float(w) * k.oversample + 0.5f), Ht = int(float(h) * k.oversample + 0.5f);
    // The strip is three square frames side by side, so each frame is a third of its width.
    const int f = strip.width() / 3;
    OwnedImage<RGBA16> frames;
    frames.size(3 * Wt, Ht);
    for (int i = 0; i < 3; ++i) {
        // These views into the strip and into the resized image use their parent's pitch and are
        // offset by whole frames.
        const ImageRef<RGBA16> src{f, f, strip.toRef().pitch, strip.data() + i * f};
        const ImageRef<RGBA16> dst{Wt, Ht, frames.toRef().pitch, frames.data() + i * Wt};
        if (!resizeImage(src, dst, ResizeLayout::rgbaPremultiplied, ResizeSampleType::uint16,
                         i == 1 ? ResizeFilter::mks2021 : ResizeFilter::mks2013HalfSharp))
            fatalStop("knob resize");
    }
    // The 1.5π here plus the π/2 added to theta make a full turn. An angle of 0 therefore gives
    // cos 1 and sin 0, which leaves the pointer straight up. For example, pitch at value 0.5 with
    // ±2.4 gives angle 1.5π and no turn.
    const float minA = k.minAngle + 1.5f * kPi, maxA = k.maxAngle + 1.5f * kPi;
    const float angle = float(double(minA) * (1 - value) + double(maxA) * value);
    const float theta = angle + kPi / 2, c = std::cos(theta), sn = std::sin(theta);
    // The knob fills the centred square of side s, and cx, cy is that square's centre in pixel
    // coordinates. For example, a 40×30 rectangle gives kx0 = 5 and a centre of (19.5, 14.5).
    const int kx0 = w > h ? (w - h) / 2 : 0, ky0 = w > h ? 0 : (h - w) / 2;
    const float cx = float(kx0 + kx0 + s - 1) / 2, cy = float(ky0 + ky0 + s - 1) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = float(x) - cx, dy = float(y) - cy;
            // Applies the inverse rotation to the pixel's offset from the centre, scaled to frame
            // pixels and moved to the frame's centre.
            const float sx = (c * dx + sn * dy) * k.oversample + float(Wt) / 2;
            const float sy = (c * dy - sn * dx) * k.oversample + float(Ht) / 2;
            // Skips any sample whose bilinear footprint would leave the frame; the negated test
            // also skips NaN.
            if (!(sx >= 0.5f && sx < float(Wt) - 0.5f && sy >= 0.5f && sy < float(Ht) - 0.5f)) continue;
            float base[4], depth[4], mat[4];
            bilinear(frames, sx, sy, base);
            const int px = r.minX + x, py = r.minY + y;
            if (base[3] > 0) {
                // Samples are premultiplied 16-bit, so dividing by 257 maps 65535 to 255. The
                // destination is scaled by 1 - a and the colour is added, and the diffuse alpha is
                // blended toward `emission`.
                const int a = int(base[3] / 257 + 0.5f);
                RGBA& dp = L.diffuse.pixel(px, py);
                dp.r = uint8_t(int(base[0] / 257 + 0.5f) + dp.r * (255 - a) / 255);
                dp.g = uint8_t(int(base[1] / 257 + 0.5f) + dp.g * (255 - a) / 255);
                dp.b = uint8_t(int(base[2] / 257 + 0.5f) + dp.b * (255 - a) / 255);
                dp.a = uint8_t(a * emission / 255 + dp.a * (255 - a) / 255);
            }
            // The material frame is the third, 2·Wt to the right in the frames image. Where it
            // covers a pixel, the layer's alpha is only scaled by 1 - a, so full coverage sets it
            // to 0.
            bilinear(frames, sx + float(2 * Wt), sy, mat);
            if (mat[3] > 0) {
                const int a = int(mat[3] / 257 + 0.5f);
                RGBA& mp = L.material.pixel(px, py);
                mp.r = uint8_t(int(mat[0] / 257 + 0.5f) + mp.r * (255 - a) / 255);
                mp.g = uint8_t(int(mat[1] / 257 + 0.5f) + mp.g * (255 - a) / 255);
                mp.b = uint8_t(int(mat[2] / 257 + 0.5f) + mp.b * (255 - a) / 255);
                mp.a = uint8_t(mp.a * (255 - a) / 255);
            }
            bilinear(frames, sx + float(Wt), sy, depth);
            if (depth[3] > 0) {
                L16& z = L.depth.pixel(px, py);
                // The height frame is 1·Wt to the right. The old depth is scaled by 1 - coverage
                // (1.525902e-5 ≈ 1/65535), the premultiplied green is added, and the result is
                // capped at 65535.
                z.l = uint16_t(std::min(65535.0f, float(z.l) * (1 - depth[3] * 1.525902e-5f) + depth[1]) + 0.5f);
            }
        }
}

// ---- knobs that draw themselves (style 2: a cone, a trail and LEDs) ----

struct DrawnKnob {
    float radius;              // body, fraction of the half side
    RGBA diffuse, material;    // body
    int leds;
    float ledMin, ledMax, ledDistance;
    RGBA ledColour, ledMaterial;
    uint16_t ledDepth;
    RGBA lit, unlit;           // trail
    float trailMin, trailMax;  // radii, fractions of the half side
    // Angles are in radians from straight up. The trail is lit between baseAngle and the value's
    // angle.
    float minAngle, baseAngle, maxAngle;
};

// Draws a flat knob on the layers cropped to its rectangle. The trail sectors go into the diffuse
// and a raised disc into the depth. The body is blended over the trail, then any LEDs are drawn
// around the body, turning with the value.
void drawnKnob(const Layers& L, box2i r, float value, const DrawnKnob& k) {
    const int w = r.width(), h = r.height(), s = std::min(w, h);
    const int kx0 = w > h ? (w - h) / 2 : 0, ky0 = w > h ? 0 : (h - w) / 2;
    // half is half the square's side. The body radius and the trail radii are fractions of it, and
    // LED sizes and distances are fractions of R.
    const float cx = float(kx0 + kx0 + s - 1) / 2, cy = float(ky0 + ky0 + s - 1) / 2, half = float(s) / 2;
    const float R = k.radius * half;
    const ImageRef<RGBA> diffuse = cut(L.diffuse, r), material = cut(L.material, r);
    const ImageRef<L16> depth = cut(L.depth, r);
    const float minA = k.minAngle + 1.5f * kPi, maxA = k.maxAngle + 1.5f * kPi, baseA = k.baseAngle + 1.5f * kPi;
    const float v = float(double(minA) * (1 - value) + double(maxA) * value);
    // The lit sector always runs from the base angle to the value, so the three sectors are
    // ordered by which side of the base the value falls on. For a value below the base, the lit
    // part runs from the value up to the base.
    if (v < baseA) {
        aaFillSector(diffuse, cx, cy, k.trailMin * half, k.trailMax * half, minA, v, k.unlit);
        aaFillSector(diffuse, cx, cy, k.trailMin * half, k.trailMax * half, v, baseA, k.lit);
        aaFillSector(diffuse, cx, cy, k.trailMin * half, k.trailMax * half, baseA, maxA, k.unlit);
    } else {
        aaFillSector(diffuse, cx, cy, k.trailMin * half, k.trailMax * half, minA, baseA, k.unlit);
        aaFillSector(diffuse, cx, cy, k.trailMin * half, k.trailMax * half, baseA, v, k.lit);
        aaFillSector(diffuse, cx, cy, k.trailMin * half, k.trailMax * half, v, maxA, k.unlit);
    }
    aaSoftDisc<10>(depth, cx, cy, 0, R, L16{65535}, 1);
    for (int y = 0; y < diffuse.h; ++y)
        for (int x = 0; x < diffuse.w; ++x) {
            const float d2 = (float(x) - cx) * (float(x) - cx) + (float(y) - cy) * (float(y) - cy);
            if (d2 >= R * R) continue;
            // Alpha is full inside R - 1, then falls linearly in squared distance to 0 at R. For
            // example, with R = 10 and d = 9.5: a = (1 - 9.25/19)·255 + 0.5, which is 131.
            const int a = d2 < (R - 1) * (R - 1) ? 255 : int((1 - (d2 - (R - 1) * (R - 1)) / (R * R - (R - 1) * (R - 1))) * 255 + 0.5f);
            RGBA& p = diffuse.pixel(x, y);
            // The body colour is blended in, and the diffuse alpha is scaled down by the body's
            // coverage.
            p = RGBA{uint8_t((k.diffuse.r * a + p.r * (255 - a)) / 255), uint8_t((k.diffuse.g * a + p.g * (255 - a)) / 255),
                     uint8_t((k.diffuse.b * a + p.b * (255 - a)) / 255), uint8_t(p.a * (255 - a) / 255)};
            // The material is set outright on every pixel inside R, including the outer ring.
            material.pixel(x, y) = k.material;
        }
    for (int i = 0; i < k.leds; ++i) {
        // LED i sits at angle 2πi/n from the pointer. t is 1 at the pointer and -1 opposite it, so
        // the size goes from ledMax·R to (2·ledMin - ledMax)·R. With 0.2 and 0.13, that is 0.13R
        // to 0.27R.
        const float ai = 2 * kPi * float(i) / float(k.leds), t = 2 * std::abs(ai - kPi) / kPi - 1;
        const float rho = std::max(0.0f, k.ledMin * (1 - t) + k.ledMax * t) * R, delta = k.ledDistance * R;
        const float lx = cx + std::cos(v + ai) * delta, ly = cy + std::sin(v + ai) * delta;
        // An LED whose size is 0 or less is skipped.
        if (rho <= 0) continue;
        aaSoftDisc<10>(depth, lx, ly, 0, rho, L16{k.ledDepth}, 1);
        // Limits the loops to the LED's bounding square clipped to the crop.
        for (int y = std::max(0, int(ly - rho - 1)); y < std::min(diffuse.h, int(ly + rho + 1)); ++y)
            for (int x = std::max(0, int(lx - rho - 1)); x < std::min(diffuse.w, int(lx + rho + 1)); ++x) {
                const float d2 = (float(x) - lx) * (float(x) - lx) + (float(y) - ly) * (float(y) - ly);
                if (d2 >= rho * rho) continue;
                // LED alpha falls with squared distance, from full at the centre to 0 at rho; the
                // LED's own alpha is blended too.
                const int a = int((1 - d2 / (rho * rho)) * 255 + 0.5f);
                RGBA& p = diffuse.pixel(x, y);
                p = RGBA{uint8_t((k.ledColour.r * a + p.r * (255 - a)) / 255), uint8_t((k.ledColour.g * a + p.g * (255 - a)) / 255),
                         uint8_t((k.ledColour.b * a + p.b * (255 - a)) / 255), uint8_t((k.ledColour.a * a + p.a * (255 - a)) / 255)};
                material.pixel(x, y) = k.ledMaterial;
            }
    }
}

// ---- switches, buttons, spots ----

void writeEmission(const Layers& L, box2i r, uint8_t e) {
    // r is in layer pixels with exclusive maxima, and only the diffuse alpha changes.
    for (int y = r.minY; y < r.maxY; ++y)
        for (int x = r.minX; x < r.maxX; ++x) L.diffuse.pixel(x, y).a = e;
}
void writeMaterial(const Layers& L, box2i r, RGBA m) {
    for (int y = r.minY; y < r.maxY; ++y)
        for (int x = r.minX; x < r.maxX; ++x) L.material.pixel(x, y) = m;
}

// Style 1 draws a filled anti-aliased square of side 2·radius. Any other style draws a disc with a
// one-pixel edge. Both are centred in the rectangle.
void spot(const Layers& L, box2i r, float radius, RGBA colour, int style) {
    const ImageRef<RGBA> diffuse = cut(L.diffuse, r);
    const float cx = float(r.width() - 1) / 2, cy = float(r.height() - 1) / 2;
    if (style == 1) {
        aaFillRectFloat(diffuse, cx - radius, cy - radius, cx + radius, cy + radius, colour, 1);
        return;
    }
    for (int y = 0; y < diffuse.h; ++y)
        for (int x = 0; x < diffuse.w; ++x) {
            const float d2 = (cx - float(x)) * (cx - float(x)) + (cy - float(y)) * (cy - float(y));
            int a = 0;
            if (d2 < (radius - 1) * (radius - 1)) a = 255;
            else if (d2 < radius * radius)
                a = int((1 - (d2 - (radius - 1) * (radius - 1)) / (radius * radius - (radius - 1) * (radius - 1))) * 255 + 0.5f);
            if (a == 0) continue;
            RGBA& p = diffuse.pixel(x, y);
            p = RGBA{uint8_t((colour.r * a + p.r * (255 - a)) / 255), uint8_t((colour.g * a + p.g * (255 - a)) / 255),
                     uint8_t((colour.b * a + p.b * (255 - a)) / 255), uint8_t((colour.a * a + p.a * (255 - a)) / 255)};
        }
}

void logo(const OwnedImage<RGBA>& picture, const Layers& L, box2i r) {
    OwnedImage<RGBA> resized;
    resized.size(r.width(), r.height());
    // The logo is resized to the widget's rectangle and blended over the diffuse by its own alpha.
    resizeImage(picture.toRef(), resized.toRef(), ResizeLayout::fourChannels, ResizeSampleType::uint8, ResizeFilter::mks2013HalfSharp);
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) {
            const RGBA s = resized.pixel(x, y);
            RGBA& d = L.diffuse.pixel(r.minX + x, r.minY + y);
            const int a = s.a;
            d = RGBA{uint8_t((s.r * a + d.r * (255 - a)) / 255), uint8_t((s.g * a + d.g * (255 - a)) / 255),
                     uint8_t((s.b * a + d.b * (255 - a)) / 255), uint8_t(((s.a * a + d.a * (255 - a)) / 255) * 0 / 256)};
        }
}

} // namespace

void drawPBRWidgets(const Pictures& p, const Layers& L, float S, const State& st) {
    // Light bars ("switch" and "switchbis"): the whole face, raised, red, glowing when on.
    for (std::string_view id : {d::ids::switchEnabled, d::ids::switchEnabled2}) {
        const box2i r = pixelsOf(id, S);
        // When enabled, both bars get 240. When disabled, the first bar gets 10 and the second 50.
        const uint8_t e = st.enabled ? 240 : (id == d::ids::switchEnabled ? 10 : 50);
        for (int y = r.minY; y < r.maxY; ++y)
            for (int x = r.minX; x < r.maxX; ++x) {
                L.diffuse.pixel(x, y) = RGBA{171, 75, 95, e};
                L.depth.pixel(x, y).l = 60000;
                L.material.pixel(x, y) = id == d::ids::switchEnabled ? RGBA{192, 10, 128, 255} : RGBA{192, 100, 255, 255};
            }
    }
    // Keys ("switch2"): emission and material over the face.
    const struct {
        std::string_view id;
        bool on;
    } keys[] = {{d::ids::switchRate, st.rate}, {d::ids::switchGame, st.game}, {d::ids::switchTube, st.tube}, {d::ids::switchRobot, st.robot}};
    for (const auto& k : keys) {
        const box2i r = pixelsOf(k.id, S);
        // A key glows only when it is on and st.enabled is set; its material is written in either
        // case.
        writeEmission(L, r, k.on && st.enabled ? 165 : 0);
        writeMaterial(L, r, RGBA{192, 10, 128, 255});
    }
    // Lamps ("switch3"): the middle of the face, a border of 0.26 around it.
    const struct {
        std::string_view id;
        bool on;
    } lamps[] = {{d::ids::switchDelay, st.delay}, {d::ids::switchDisplay, st.spectrum}, {d::ids::switchOutput, st.enabled}};
    for (const auto& l : lamps) {
        const box2i r = pixelsOf(l.id, S);
        const int w = r.width(), h = r.height();
        // The lit face is inset by 26% on each side. For example, a lamp 50 pixels wide lights
        // columns 13 to 36.
        const box2i face(r.minX + int(0.26f * float(w) + 0.5f), r.minY + int(0.26f * float(h) + 0.5f),
                         r.minX + int(0.74f * float(w) + 0.5f), r.minY + int(0.74f * float(h) + 0.5f));
        writeEmission(L, face, l.on ? 255 : 0);
        writeMaterial(L, face, RGBA{192, 10, 128, 255});
    }
    // Push buttons: the selected one pressed 20000 deeper and glowing.
    auto press = [&](std::string_view id, const d::Rect* buttons, int selected) {
        // Button rectangles in the table are relative to their row widget, so they are offset by
        // the row's corner before being turned into pixels.
        const d::Rect row = d::findWidget(id)->rect;
        const d::Rect b = buttons[selected];
        const box2i r = pixelsOf(d::Rect{row.x0 + b.x0, row.y0 + b.y0, row.x0 + b.x1, row.y0 + b.y1}, S);
        for (int y = r.minY; y < r.maxY; ++y)
            for (int x = r.minX; x < r.maxX; ++x) L.depth.pixel(x, y).l = uint16_t(L.depth.pixel(x, y).l - 20000);
        writeEmission(L, r, st.enabled ? 185 : 80);
    };
    // timeDiv counts from 2, so subtracting 2 gives its button index; quality is already an index.
    press(d::ids::pushOverlap, d::kTimeDivButtons.data(), st.timeDiv - 2);
    press(d::ids::pushDetails, d::kQualityButtons.data(), st.quality);
    // Engine selector: one or two bars.
    {
        const box2i r = pixelsOf(d::ids::revSelector, S);
        const ImageRef<RGBA> dif = cut(L.diffuse, r);
        const float W = float(r.width()), H = float(r.height()), cx = W / 2, cy = H / 2;
        const RGBA c{217, 217, 217, 0};
        // Engine 0 draws one centred bar 13% of the width wide. Any other value draws two bars,
        // one on each side of the centre.
        if (st.engine == 0) aaFillRect(dif, cx - 0.065f * W, cy - H / 4, cx + 0.065f * W, cy + H / 4, c);
        else {
            aaFillRect(dif, cx - 0.23f * W, cy - H / 4, cx - 0.1f * W, cy + H / 4, c);
            aaFillRect(dif, cx + 0.1f * W, cy - H / 4, cx + 0.23f * W, cy + H / 4, c);
        }
    }
    // Hot spots at rest.
    for (const d::PitchSpot& ps : d::kPitchSpots) {
        const d::Rect& rect = d::findWidget(ps.id)->rect;
        const int v = std::abs(ps.semitones);
        // A spot 12 units wide is drawn largest and darkest, spots at ±7 or ±19 semitones are
        // mid-sized, and all the others are smallest.
        const bool big = rect.width() == 12, mid = v == 7 || v == 19;
        spot(L, pixelsOf(rect, S), (big ? 2.9f : mid ? 2.4f : 2.0f) * S, big ? RGBA{60, 60, 60, 0} : mid ? RGBA{130, 130, 130, 0} : RGBA{100, 100, 100, 0}, 0);
    }
    spot(L, pixelsOf(d::ids::link0, S), 2.4f * S, RGBA{87, 42, 70, 0}, 1);
    spot(L, pixelsOf(d::ids::link100, S), 2.4f * S, RGBA{87, 42, 70, 0}, 1);
    spot(L, pixelsOf(d::ids::formant0, S), 4 * S, RGBA{112, 53, 89, 0}, 0);
    // Picture knobs.
    pictureKnob(p.knobB, L, pixelsOf(d::ids::knobPitch, S), st.pitch, {-2.4f, 2.4f, 1.5f}, 0);
    pictureKnob(p.knobA, L, pixelsOf(d::ids::knobFormant, S), st.formant, {-1.995f, 1.995f, 1.3f}, 0);
    pictureKnob(p.knobA, L, pixelsOf(d::ids::knobTransient, S), st.tonalBoost, {-2.22f, 2.22f, 1.3f}, 0);
    pictureKnob(p.knobA, L, pixelsOf(d::ids::knobStereoLink, S), st.stereoLink, {-2.22f, 2.22f, 1.3f}, 0);
    // Knobs that draw themselves: "smallKnob" and "rotateKnob".
    drawnKnob(L, pixelsOf(d::ids::knobLRShift, S), st.lrShift,
              {0.58f, {180, 180, 180, 0}, {200, 128, 255, 255}, 25, 0.2f, 0.13f, 0.75f, {0, 0, 0, 0}, {128, 128, 255, 255}, 65000,
               {51, 22, 28, 0}, {255, 255, 255, 0}, 0.5f, 0.97f, -2.356125f, 0, 2.356125f});
    // The rotate knob has no LEDs. The diffusion knob copies it but moves the trail's base to the
    // minimum, so its lit arc grows from the start instead of from the centre.
    const DrawnKnob rotate{0.45f, {190, 156, 169, 0}, {255, 40, 255, 255}, 0, 0, 0, 0, {}, {}, 0,
                           {183, 159, 168, 255}, {154, 126, 136, 0}, 0.59f, 1.12f, -1.57f, 0, 1.57f};
    drawnKnob(L, pixelsOf(d::ids::knobRotate, S), st.delayPan, rotate);
    DrawnKnob diffusion = rotate;
    diffusion.baseAngle = -1.57f;
    drawnKnob(L, pixelsOf(d::ids::knobDiffusion, S), st.diffusion, diffusion);
    logo(*p.logo, L, pixelsOf(d::ids::logo, S));
}

void drawRawWidgets(ImageRef<RGBA> raw, float S, const State& st) {
    Canvas canvas;
    // Points the canvas at a crop of the raw image, so each widget draws in its own local
    // coordinates.
    auto paintIn = [&](box2i r) {
        canvas.initialize(raw.crop(r));
        canvas.translate(0, 0);
    };
    // Sliders: track, trail and a rectangular handle with its mark.
    const struct {
        std::string_view id;
        float value, base;
    } sliders[] = {{d::ids::sliderDryWet, st.wet, 0.0f}, {d::ids::sliderOutGain, st.outGain, 0.5f}};
    for (const auto& sl : sliders) {
        const box2i r = pixelsOf(sl.id, S);
        paintIn(r);
        // m is the handle's half height (0.62 of 0.32 W), which keeps the handle inside at both
        // ends. sy is the bottom (value 0) and ey the top. For example, with W = 20 and H = 100, m
        // ≈ 3.97 and value 0.5 puts the handle centre at y = 50.
        const float W = float(r.width()), H = float(r.height()), m = W * 0.32f * 0.62f, o = 0.14f * W / 2;
        const float sy = H - m, ey = m, py = sy + sl.value * (ey - sy), by = sy + sl.base * (ey - sy);
        canvas.fillStyle(RGBA{29, 30, 37, 255});
        canvas.beginPath(), canvas.rect(W / 2 - o, ey, 2 * o, sy - ey), canvas.fill();
        canvas.fillStyle(RGBA{190, 156, 169, 255});
        // The trail spans from the base value to the value: from the bottom for dry/wet and from
        // the middle for output gain.
        canvas.beginPath(), canvas.rect(W / 2 - o, std::min(py, by), 2 * o, std::abs(py - by)), canvas.fill();
        const float hw = 0.32f * W, hh = 0.62f * hw;
        // The handle reuses the trail's colour; the translucent dark band, 13% of the handle's
        // height, marks its centre.
        canvas.beginPath(), canvas.rect(W / 2 - hw, py - hh, 2 * hw, 2 * hh), canvas.fill();
        canvas.fillStyle(RGBA{13, 14, 18, 100});
        canvas.beginPath(), canvas.rect(W / 2 - hw, py - hh * 0.13f, 2 * hw, 2 * hh * 0.13f), canvas.fill();
    }
    // XY pad: the point and its glow.
    {
        const box2i r = pixelsOf(d::ids::xyController, S);
        const float m = 11 * S, pr = 2.7f * S;
        // The point stays 11 design units from each edge. Feedback runs upward, so a feedback of 1
        // sits at the top.
        const float px = m + st.time * (float(r.width()) - 1 - 2 * m), py = m + (1 - st.feedback) * (float(r.height()) - 1 - 2 * m);
        const ImageRef<RGBA> img = raw.crop(r);
        const RGBA c{221, 183, 191, 255};
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                const float d2 = (px - float(x)) * (px - float(x)) + (py - float(y)) * (py - float(y));
                int a = 0;
                // The point is solid within pr, then fades over one pixel, then glows out to 5·pr
                // at a fifth of full strength, falling with squared distance. The raw alpha is
                // kept.
                if (d2 < pr * pr) a = 255;
                else if (d2 < (pr + 1) * (pr + 1)) a = int((1 - (d2 - pr * pr) / ((pr + 1) * (pr + 1) - pr * pr)) * 255 + 0.5f);
                else if (d2 < 25 * pr * pr) a = int((1 - d2 / (25 * pr * pr)) * 255 * 0.2f + 0.5f);
                RGBA& p = img.pixel(x, y);
                p = RGBA{uint8_t((c.r * a + p.r * (255 - a)) / 255), uint8_t((c.g * a + p.g * (255 - a)) / 255),
                         uint8_t((c.b * a + p.b * (255 - a)) / 255), p.a};
            }
    }
    // Equaliser: flat bands at 0 dB, crossovers at 200 Hz and 2 kHz, the handles.
    {
        const box2i r = pixelsOf(d::ids::eqView, S);
        paintIn(r);
        const float W = float(r.width()), H = float(r.height()), lw = 0.02f * H, rad = 0.06f * H;
        // Uses a log frequency axis from 20 Hz at x 0 to 20 kHz at x W, a factor of 1000.
        auto xOf = [&](float hz) { return W * std::log(hz / 20) / std::log(1000.0f); };
        const float y0 = H / 3, x1 = xOf(200), x2 = xOf(2000);
        canvas.fillStyle(RGBA{83, 68, 73, 255});
        canvas.beginPath(), canvas.rect(0, y0 - lw / 2, W, lw), canvas.fill();
        canvas.beginPath(), canvas.rect(x1 - lw / 2, 0, lw, H - 1), canvas.fill();
        canvas.beginPath(), canvas.rect(x2 - lw / 2, 0, lw, H - 1), canvas.fill();
        canvas.fillStyle(RGBA{132, 108, 117, 255});
        // Band handles sit at each band's geometric centre on the line at a third of the height.
        // For example, √(200·2000) ≈ 632 Hz.
        for (float hx : {xOf(std::sqrt(20.f * 200)), xOf(std::sqrt(200.f * 2000)), xOf(std::sqrt(2000.f * 20000))}) {
            canvas.beginPath(), canvas.moveTo(hx, y0 - rad), canvas.lineTo(hx + rad, y0), canvas.lineTo(hx, y0 + rad),
                canvas.lineTo(hx - rad, y0), canvas.fill();
        }
        // Crossover handles sit on their lines at mid height.
        for (float hx : {x1, x2}) {
            canvas.beginPath(), canvas.moveTo(hx, H / 2 - rad), canvas.lineTo(hx + rad, H / 2), canvas.lineTo(hx, H / 2 + rad),
                canvas.lineTo(hx - rad, H / 2), canvas.fill();
        }
    }
    // Tap pad: its frame, the bar empty.
    {
        const box2i r = pixelsOf(d::ids::tapTempo, S);
        paintIn(r);
        const float W = float(r.width()), H = float(r.height()), t = 0.07f * H;
        canvas.fillStyle(RGBA{166, 136, 147, 255});
        canvas.beginPath(), canvas.rect(0, 0, W, t), canvas.fill();
        canvas.beginPath(), canvas.rect(0, H - t, W, t), canvas.fill();
        canvas.beginPath(), canvas.rect(0, 0, t, H), canvas.fill();
        canvas.beginPath(), canvas.rect(W - t, 0, t, H), canvas.fill();
    }
    // Ping-pong: two crossing arrows (a simplified pictogram).
    {
        const box2i r = pixelsOf(d::ids::pingpongControl, S);
        paintIn(r);
        const float W = float(r.width()), H = float(r.height());
        // The arrows are drawn in the bright colour only when ping-pong and delay are both on.
        canvas.fillStyle(st.pingPong && st.delay ? RGBA{181, 148, 160, 255} : RGBA{114, 93, 101, 255});
        canvas.beginPath();
        canvas.moveTo(0.24f * W, 0.78f * H), canvas.lineTo(0.62f * W, 0.28f * H), canvas.lineTo(0.55f * W, 0.2f * H),
            canvas.lineTo(0.74f * W, 0.18f * H), canvas.lineTo(0.72f * W, 0.46f * H), canvas.lineTo(0.66f * W, 0.38f * H),
            canvas.lineTo(0.3f * W, 0.84f * H);
        canvas.fill();
        canvas.beginPath();
        canvas.moveTo(0.24f * W, 0.22f * H), canvas.lineTo(0.62f * W, 0.72f * H), canvas.lineTo(0.55f * W, 0.8f * H),
            canvas.lineTo(0.74f * W, 0.82f * H), canvas.lineTo(0.72f * W, 0.54f * H), canvas.lineTo(0.66f * W, 0.62f * H),
            canvas.lineTo(0.3f * W, 0.16f * H);
        canvas.fill();
    }
    // Resizer: three stripes in the corner.
    {
        // A fixed 40×40-pixel square in the raw image's bottom right corner, not scaled by S.
        const box2i r = box2i(raw.w - 40, raw.h - 40, raw.w, raw.h);
        paintIn(r);
        const float w = 40, h = 40;
        canvas.fillStyle(RGBA{102, 45, 57, 255});
        canvas.beginPath(), canvas.moveTo(0, h), canvas.lineTo(w, 0), canvas.lineTo(w, h / 5), canvas.lineTo(w / 5, h), canvas.fill();
        canvas.beginPath(), canvas.moveTo(2 * w / 5, h), canvas.lineTo(w, 2 * h / 5), canvas.lineTo(w, 3 * h / 5),
            canvas.lineTo(3 * w / 5, h), canvas.fill();
        canvas.beginPath(), canvas.moveTo(4 * w / 5, h), canvas.lineTo(w, 4 * h / 5), canvas.lineTo(w, h), canvas.fill();
    }
    // Console hint: frame, background and the prompt.
    {
        const box2i r = pixelsOf(d::ids::consoleHint, S);
        paintIn(r);
        // The hint is drawn in a 24-unit box scaled to the rectangle. The prompt adds a further
        // 2/3 scale, so its coordinates up to 29 land within about 19.3 units.
        canvas.scale(float(r.width()) / 24, float(r.height()) / 24);
        canvas.fillStyle(RGBA{47, 39, 42, 255});
        canvas.beginPath(), canvas.rect(0, 0, 24, 24), canvas.fill();
        canvas.beginPath(), canvas.rect(2, 2, 20, 20), canvas.fill();
        canvas.scale(0.6666667f, 0.6666667f);
        canvas.fillStyle(RGBA{235, 210, 219, 255});
        canvas.beginPath(), canvas.moveTo(8, 12), canvas.lineTo(12, 12), canvas.lineTo(18, 18), canvas.lineTo(12, 24),
            canvas.lineTo(8, 24), canvas.lineTo(14, 18), canvas.fill();
        canvas.beginPath(), canvas.rect(19, 23, 10, 2.6f), canvas.fill();
    }
}

} // namespace art::preview
