// The editor's embedded pictures: each loads through the editor's loader with its type and size,
// and the art agrees with the design: the knob wells are centred on their rectangles, the raw
// layer is valid premultiplied data and clear over the flat widgets, and no lettering lies where a
// widget paints.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "mivra/core/nogc.h"
#include "mivra/graphics/image.h"
#include "ravix/image.h"
#include "ravix/pixeltype.h"
#include "tools/assets/art/lettering.h"
#include "tools/assets/editordesign.h"
#include "tools/assets/editorpictures.h"

namespace {

namespace d = plugin::design;
using mivra::L16;
using mivra::OwnedImage;
using mivra::RGBA;

constexpr int kColourFlags = 0x21A0C00; // as RGB with alpha, 8-bit, straight, top row first, rows gapless
constexpr int kScale = 2;               // the files are the design at 2x

struct Loaded {
    ravix::Image image;
    explicit Loaded(std::span<const uint8_t> bytes, int flags) {
        EXPECT_TRUE(image.loadFromMemory(bytes.data(), bytes.size(), flags)) << image.error;
    }
};

TEST(EditorPictures, ColourPicturesLoadAsEightBitRgbaOfTheirSizes) {
    struct Case {
        const char* name;
        std::span<const uint8_t> bytes;
        int width, height;
    };
    const Case cases[] = {
        {"material", plugin::backgroundMaterial(), 1152, 828},
        {"raw layer", plugin::rawLayerPicture(), 1152, 828},
        {"logo", plugin::logoPicture(), 118, 104},
        {"sky box", plugin::skybox(), 512, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l(c.bytes, kColourFlags);
        EXPECT_EQ(l.image.type, ravix::Rgba8);
        EXPECT_EQ(l.image.width, c.width);
        EXPECT_EQ(l.image.height, c.height);
    }
}

TEST(EditorPictures, BaseColourLoadsWithFilledAlpha) {
    OwnedImage<RGBA>* base = mivra::loadImageWithFilledAlpha(plugin::backgroundDiffuse(), 0);
    ASSERT_EQ(base->width(), 1152);
    ASSERT_EQ(base->height(), 828);
    bool allZero = true;
    for (int y = 0; y < base->height(); y += 7)
        for (int x = 0; x < base->width(); x += 5) allZero = allZero && base->pixel(x, y).a == 0;
    EXPECT_TRUE(allZero);
    mivra::destroyFree(base);
}

TEST(EditorPictures, KnobStripsAreSixteenBitStripsOfThreeFrames) {
    struct Case {
        const char* name;
        std::span<const uint8_t> bytes;
        int frame;
    };
    for (const Case& c : {Case{"A", plugin::knobPictureA(), 192}, Case{"B", plugin::knobPictureB(), 384}}) {
        SCOPED_TRACE(c.name);
        Loaded l(c.bytes, 0);
        EXPECT_EQ(l.image.type, ravix::Rgba16);
        EXPECT_EQ(l.image.width, 3 * c.frame);
        EXPECT_EQ(l.image.height, c.frame);
        // Every frame carries the same coverage; the corner is outside the knob, the centre inside.
        const auto alpha = [&](int x, int y) { return reinterpret_cast<const uint16_t*>(l.image.row(y))[4 * x + 3]; };
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(alpha(k * c.frame, 0), 0);
            EXPECT_EQ(alpha(k * c.frame + c.frame / 2, c.frame / 2), 65535);
        }
    }
}

// The well's floor is the lowest ground inside a picture knob's square; its centre must be the
// square's centre, or the knob would sit off its well.
TEST(EditorPictures, KnobWellsAreCentredOnTheirRectangles) {
    OwnedImage<L16>* depth = mivra::loadOwnedImageDepth(plugin::backgroundDepth());
    ASSERT_EQ(depth->width(), 1152);
    ASSERT_EQ(depth->height(), 828);
    struct Case {
        const char* id;
        float cx, cy, half; // design units
    };
    const Case cases[] = {
        {d::ids::knobPitch, 149, 153, 82}, {d::ids::knobFormant, 440, 202, 34},
        {d::ids::knobTransient, 385, 104, 34}, {d::ids::knobStereoLink, 495, 104, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const float cx = c.cx * kScale, cy = c.cy * kScale, r = c.half * kScale;
        auto inside = [&](int x, int y) { return std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) < r; };
        int lowest = 65535;
        for (int y = int(cy - r); y < int(cy + r); ++y)
            for (int x = int(cx - r); x < int(cx + r); ++x)
                if (inside(x, y)) lowest = std::min(lowest, int(depth->pixel(x, y).l));
        double sx = 0, sy = 0, n = 0;
        for (int y = int(cy - r); y < int(cy + r); ++y)
            for (int x = int(cx - r); x < int(cx + r); ++x)
                if (inside(x, y) && depth->pixel(x, y).l <= lowest + 200) sx += x + 0.5, sy += y + 0.5, n += 1;
        ASSERT_GT(n, 0);
        EXPECT_NEAR(sx / n, cx, 1.0);
        EXPECT_NEAR(sy / n, cy, 1.0);
        EXPECT_GT(n, 3.14 * r * r * 0.05) << "the floor is a ring, not a few pixels";
    }
    mivra::destroyFree(depth);
}

TEST(EditorPictures, RawLayerIsPremultipliedAndClearOverTheFlatWidgets) {
    Loaded l(plugin::rawLayerPicture(), 0);
    ASSERT_EQ(l.image.type, ravix::RgbaPremul8);
    const auto px = [&](int x, int y) { return l.image.row(y) + 4 * x; };
    int over = 0;
    for (int y = 0; y < l.image.height; ++y)
        for (int x = 0; x < l.image.width; ++x) {
            const uint8_t* p = px(x, y);
            over += p[0] > p[3] || p[1] > p[3] || p[2] > p[3];
        }
    EXPECT_EQ(over, 0) << "colour above its alpha";

    const std::string_view flat[] = {d::ids::eqView, d::ids::xyController, d::ids::globalHint, d::ids::sliderDryWet, d::ids::sliderOutGain,
                                     d::ids::tapTempo, d::ids::pingpongControl, d::ids::consoleHint, d::ids::resizer};
    for (std::string_view id : flat) {
        SCOPED_TRACE(std::string(id));
        const d::Widget* w = d::findWidget(id);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->look, d::Look::flat);
        // The equaliser's display keeps a faint glass; everything else is fully clear.
        const int limit = id == d::ids::eqView ? 40 : 0;
        int worst = 0;
        for (int y = int(std::ceil(w->rect.y0 * kScale)); y < int(w->rect.y1 * kScale); ++y)
            for (int x = int(std::ceil(w->rect.x0 * kScale)); x < int(w->rect.x1 * kScale); ++x)
                worst = std::max(worst, int(px(x, y)[3]));
        EXPECT_LE(worst, limit);
    }
}

// Knobs paint a disc inside their square; every other widget may paint its whole rectangle.
bool covers(const d::Widget& w, const d::Rect& box) {
    if (!box.intersects(w.rect)) return false;
    const bool knob = w.look == d::Look::knobPictureA || w.look == d::Look::knobPictureB || w.look == d::Look::drawnKnob;
    if (!knob) return true;
    const float nx = std::clamp(w.rect.centerX(), box.x0, box.x1), ny = std::clamp(w.rect.centerY(), box.y0, box.y1);
    return std::hypot(nx - w.rect.centerX(), ny - w.rect.centerY()) < w.rect.width() / 2;
}

TEST(EditorPictures, NoLetteringWhereAWidgetPaints) {
    const art::Lettering lettering(CORVANE_ART_FONTS);
    for (const d::Label& label : d::kLabels) {
        SCOPED_TRACE(std::string(label.text));
        if (!label.widget.empty()) {
            EXPECT_NE(d::findWidget(label.widget), nullptr) << "names no widget";
        }
        float ink[4];
        lettering.inkBox(label, kScale, ink);
        const d::Rect box{ink[0], ink[1], ink[2], ink[3]};
        EXPECT_TRUE((d::Rect{0, 0, d::kWidth, d::kHeight}.contains(box)));
        for (const d::Widget& w : d::kWidgets) {
            if (d::paintsOverArt(w.look)) {
                EXPECT_FALSE(covers(w, box)) << "under " << w.id;
            }
        }
    }
}

// A few rectangles as the layout places them at scale 1, so the sheet cannot drift from it.
TEST(EditorDesign, RectanglesMatchTheLayout) {
    struct Case {
        const char* id;
        d::Rect rect;
    };
    const Case cases[] = {
        {d::ids::knobPitch, {67, 71, 231, 235}},        {d::ids::resizer, {536, 374, 576, 414}},
        {d::ids::sliderDryWet, {480.5f, 323, 508.5f, 381}}, {d::ids::switchEnabled2, {563, 13.5f, 565, 283.5f}},
        {d::ids::xyController, {25, 308, 107, 390}},    {d::ids::eqView, {120, 318, 458.6f, 380.4f}},
        {d::ids::pushDetails, {514, 199, 543, 311}},    {d::ids::pitchm17, {58, 159, 68, 169}},
    };
    for (const Case& c : cases) {
        const d::Widget* w = d::findWidget(c.id);
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_EQ(w->rect, c.rect) << c.id;
    }
}

} // namespace
