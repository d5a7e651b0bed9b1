// Buffered elements: when they repaint their buffers, and how the buffers are blended back.

#include "mivra/gui/bufferedelement.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/mivra/gui/guifixture.h"

namespace mivra {
namespace {

using testutil::FakeRoot;

// Paints one colour at one opacity over the whole buffer and counts its paints.
class PaintedRaw : public UIBufferedElementRaw {
public:
    // The drawsRaw flag sends this element down the raw drawing path, which renderRaw exercises.
    explicit PaintedRaw(UIContext* context) : UIBufferedElementRaw(context, drawsRaw) {}
    RGBA colour{255, 255, 255, 255};
    // This value is written to every painted opacity pixel, so 128 gives a half-weight blend.
    uint8_t alpha = 255;
    // When set, only the first w / 2 columns are painted; the rest of the buffers keep whatever
    // was there before the paint.
    bool paintLeftHalfOnly = false;
    int paints = 0;
    // It runs after the pixels are written, so a change it makes lands after this paint's values
    // are fixed.
    std::function<void()> duringPaint;

    void onDrawBufferedRaw(ImageRef<RGBA> map, ImageRef<L8> opacity) override {
        ++paints;
        for (int y = 0; y < map.h; ++y)
            for (int x = 0; x < (paintLeftHalfOnly ? map.w / 2 : map.w); ++x) {
                map.pixel(x, y) = colour;
                opacity.pixel(x, y).l = alpha;
            }
        if (duringPaint) duringPaint();
    }
};

// A 64 by 48 opaque black target holds one PaintedRaw under the fake root. Blending white onto
// black shows the opacity directly.
struct RawScene {
    FakeRoot f;
    OwnedImage<RGBA> map;
    PaintedRaw* e;
    explicit RawScene(box2i position, int w = 64, int h = 48) {
        map.size(w, h);
        clear(RGBA{0, 0, 0, 255});
        e = mallocNew<PaintedRaw>(&f.context);
        f.root->attachChild(e);
        e->setPosition(position);
    }
    void clear(RGBA c) {
        for (int y = 0; y < map.height(); ++y)
            for (int x = 0; x < map.width(); ++x) map.pixel(x, y) = c;
    }
    // Each call renders a single area through renderRaw. That repaints the buffers only when
    // needed and then blends them into `map`.
    void draw(box2i area) {
        const box2i areas[] = {area};
        e->renderRaw(map.toRef(), areas);
    }
};

// The blend as the formula states it.
uint8_t expectedBlend(uint32_t buffer, uint32_t layer, uint32_t o) {
    // The weighted sum is at most 255 * 255 = 65025. Multiplying by 32897 and shifting right by 23
    // comes close to dividing by 255, since 2^23 / 255 is about 32896.5. For example, 255 over 0
    // at opacity 128 gives 32640 * 32897 >> 23 = 128, and the largest product, 65025 * 32897,
    // still fits in 32 bits.
    return uint8_t(((buffer * o + layer * (255 - o)) * 32897) >> 23);
}

TEST(BufferedBlend, OpacityWeighsBufferAgainstLayer) {
    struct Case {
        uint8_t buffer, layer, opacity, expected;
    };
    const Case cases[] = {
        {255, 0, 128, 128}, // white over black at half opacity
        {17, 200, 255, 17}, // opaque copies the buffer
        {17, 200, 0, 200},  // transparent keeps the layer
        {255, 255, 1, 255},
        {0, 255, 254, 1},
    };
    for (const Case& c : cases) {
        for (int width : {1, 4, 7}) { // the four-pixel path and the remainder
            // All four channels carry the same value, so one expected RGBA checks every channel.
            std::vector<RGBA> layer(size_t(width), RGBA{c.layer, c.layer, c.layer, c.layer});
            std::vector<RGBA> buffer(size_t(width), RGBA{c.buffer, c.buffer, c.buffer, c.buffer});
            std::vector<L8> opacity(size_t(width), L8{c.opacity});
            blendWithOpacity(layer.data(), buffer.data(), opacity.data(), width);
            for (const RGBA& p : layer) EXPECT_EQ(p, (RGBA{c.expected, c.expected, c.expected, c.expected})) << width;
        }
    }
}

// Every opacity from 0 to 255 is paired with 52 values of v, giving 13312 pixels. Each channel is
// built from v in a different way, so a mix-up between channels shows.
TEST(BufferedBlend, EveryOpacityAgreesWithTheFormula) {
    std::vector<RGBA> layer, buffer;
    std::vector<L8> opacity;
    for (int o = 0; o < 256; ++o)
        for (int v = 0; v < 256; v += 5) {
            // The uint8_t casts wrap v * 7 and v * 11 modulo 256, which spreads the values over
            // the whole byte range.
            buffer.push_back(RGBA{uint8_t(v), uint8_t(255 - v), uint8_t(v * 7), uint8_t(v ^ 0x5A)});
            layer.push_back(RGBA{uint8_t(v * 3), uint8_t(v), uint8_t(255 - v), uint8_t(v * 11)});
            opacity.push_back(L8{uint8_t(o)});
        }
    std::vector<RGBA> expected(layer.size());
    for (size_t i = 0; i < layer.size(); ++i) {
        // The four channels are read as consecutive bytes starting at r, which assumes RGBA stores
        // r, g, b, a in that order.
        const uint8_t* b = &buffer[i].r;
        const uint8_t* l = &layer[i].r;
        uint8_t* e = &expected[i].r;
        for (int c = 0; c < 4; ++c) e[c] = expectedBlend(b[c], l[c], opacity[i].l);
    }
    // 13312 - 3 = 13309 = 4 * 3327 + 1, so one pixel is left for the remainder path. The last
    // three pixels are neither blended nor checked.
    const int width = int(layer.size()) - 3; // ends on the remainder path
    blendWithOpacity(layer.data(), buffer.data(), opacity.data(), width);
    // ASSERT stops at the first wrong pixel instead of reporting thousands.
    for (int i = 0; i < width; ++i) ASSERT_EQ(layer[size_t(i)], expected[size_t(i)]) << "pixel " << i;
}

TEST(BufferedBlend, DepthUsesSixteenBitWeights) {
    struct Case {
        uint16_t buffer, layer;
        uint8_t opacity;
        uint16_t expected;
    };
    // The 8-bit opacity weighs the 16-bit values scaled by 257. So 128 becomes 32896 and 200
    // becomes 51400, and 255 becomes 65535, a full copy of the buffer.
    const Case cases[] = {
        {65535, 0, 128, 32896}, // 128 x 257
        {65535, 65535, 255, 65535},
        {1234, 50000, 255, 1234},
        {1234, 50000, 0, 50000},
        {65535, 65535, 1, 65535}, // the largest sums stay within 32 bits
        {0, 65535, 200, 14135},   // (65535 - 51400) x 65535 / 65535
    };
    for (const Case& c : cases) {
        L16 layer{c.layer};
        const L16 buffer{c.buffer};
        const L8 opacity{c.opacity};
        // The layer pixel is read and overwritten in place.
        blendWithOpacity(&layer, &buffer, &opacity, 1);
        EXPECT_EQ(layer.l, c.expected) << c.buffer << " over " << c.layer << " at " << int(c.opacity);
    }
}

TEST(BufferedRaw, APartialDirtyingPaintsTheWholeWidgetOnceAndBlendsOnlyThere) {
    RawScene s(box2i(10, 10, 30, 30));
    s.e->alpha = 128;
    // The area is 12..14 on both axes with max exclusive, so pixel (14, 12) lies outside it. White
    // at opacity 128 over black gives 128, and alpha 255 over 255 stays 255.
    s.draw(box2i(12, 12, 14, 14));
    EXPECT_EQ(s.e->paints, 1) << "first draw: new size";
    EXPECT_EQ(s.map.pixel(12, 12), (RGBA{128, 128, 128, 255}));
    EXPECT_EQ(s.map.pixel(14, 12), (RGBA{0, 0, 0, 255})) << "outside the dirty area";

    s.draw(box2i(20, 20, 22, 22));
    EXPECT_EQ(s.e->paints, 1) << "not dirtied: blended from the buffers";
    EXPECT_EQ(s.map.pixel(21, 21), (RGBA{128, 128, 128, 255}));

    // A one-pixel dirtying is enough to make the next draw repaint the whole buffer, yet two draws
    // of different areas after it still cause only one paint.
    s.e->setDirty(box2i(0, 0, 1, 1), UILayer::byFlags);
    s.draw(box2i(10, 10, 11, 11));
    s.draw(box2i(11, 10, 12, 11));
    EXPECT_EQ(s.e->paints, 2) << "at most once per dirtying";
}

TEST(BufferedRaw, ADirtyingDuringThePaintIsNotLost) {
    RawScene s(box2i(0, 0, 8, 8));
    // A host thread changes the value shown and dirties the widget while a worker paints it.
    s.e->colour = RGBA{10, 10, 10, 255};
    s.e->duringPaint = [&] {
        s.e->colour = RGBA{200, 200, 200, 255};
        s.e->setDirtyWhole(UILayer::byFlags);
        s.e->duringPaint = nullptr;
    };
    // This draw shows the colour painted before the callback ran, 10. The dirtying made during the
    // paint must survive so that the next frame repaints with 200.
    s.draw(box2i(0, 0, 8, 8));
    EXPECT_EQ(s.map.pixel(3, 3).r, 10);
    s.draw(box2i(0, 0, 8, 8));
    EXPECT_EQ(s.e->paints, 2) << "the next frame paints again";
    EXPECT_EQ(s.map.pixel(3, 3).r, 200) << "the new value reaches the screen";
}

TEST(BufferedRaw, ClearingBeforeAPaintUnlessAskedNotTo) {
    RawScene s(box2i(0, 0, 8, 8));
    s.draw(box2i(0, 0, 8, 8)); // paints everything white
    s.e->paintLeftHalfOnly = true;
    // The target is blackened again, so any pixel the element does not blend back shows as black.
    s.clear(RGBA{0, 0, 0, 255});
    s.e->setDirtyWhole(UILayer::byFlags);
    s.draw(box2i(0, 0, 8, 8));
    // Only columns 0..3 are painted, so pixel (6, 0) shows whether the buffers were cleared before
    // the paint.
    EXPECT_EQ(s.map.pixel(6, 0), (RGBA{0, 0, 0, 255})) << "cleared: the right half is transparent again";

    // From now on the buffers keep their old contents between paints. The full white paint that
    // follows fills the right half, and the later grey left-half paint leaves it white.
    s.e->doNotClearBuffers();
    s.e->paintLeftHalfOnly = false;
    s.e->setDirtyWhole(UILayer::byFlags);
    s.draw(box2i(0, 0, 8, 8));
    s.e->paintLeftHalfOnly = true;
    s.e->colour = RGBA{50, 50, 50, 255};
    s.e->setDirtyWhole(UILayer::byFlags);
    s.draw(box2i(0, 0, 8, 8));
    EXPECT_EQ(s.map.pixel(6, 0), (RGBA{255, 255, 255, 255})) << "kept from the paint before";
    EXPECT_EQ(s.map.pixel(1, 0), (RGBA{50, 50, 50, 255}));

    // A change of size rebuilds the buffers, so they start clear even after doNotClearBuffers.
    s.e->setPosition(box2i(0, 0, 8, 9)); // a new size clears all the same
    s.clear(RGBA{0, 0, 0, 255});
    s.draw(box2i(0, 0, 8, 9));
    EXPECT_EQ(s.map.pixel(6, 0), (RGBA{0, 0, 0, 255}));
}

TEST(BufferedRaw, AnElementPastTheTopLeftEdgeBlendsItsOwnPixels) {
    // The element starts at (-4, -2), so local coordinates are UI coordinates plus (4, 2). UI
    // pixel (5, 7) is local (9, 9).
    RawScene s(box2i(-4, -2, 6, 8));
    struct Gradient : PaintedRaw {
        using PaintedRaw::PaintedRaw;
        void onDrawBufferedRaw(ImageRef<RGBA> map, ImageRef<L8> opacity) override {
            for (int y = 0; y < map.h; ++y)
                for (int x = 0; x < map.w; ++x) {
                    map.pixel(x, y) = RGBA{uint8_t(x), uint8_t(y), 0, 255};
                    opacity.pixel(x, y).l = 255;
                }
        }
    };
    // Only this second element is rendered; the one RawScene made is never drawn here.
    auto* g = mallocNew<Gradient>(&s.f.context);
    s.f.root->attachChild(g);
    g->setPosition(box2i(-4, -2, 6, 8));
    const box2i areas[] = {box2i(0, 0, 64, 48)};
    g->renderRaw(s.map.toRef(), areas);
    // UI pixel (0, 0) is the element's local pixel (4, 2).
    EXPECT_EQ(s.map.pixel(0, 0), (RGBA{4, 2, 0, 255}));
    EXPECT_EQ(s.map.pixel(5, 7), (RGBA{9, 9, 0, 255}));
}

TEST(BufferedRaw, AnEmptyElementIsNeverPainted) {
    // A zero-size element is given a draw over the whole target but must never run its paint.
    RawScene s(box2i(5, 5, 5, 5));
    s.draw(box2i(0, 0, 64, 48));
    EXPECT_EQ(s.e->paints, 0);
}

// Sets the opacities it is told to, over the whole widget or its first `paintedColumns`; with
// `paintLayers`, also paints the three layers there.
class PaintedPBR : public UIBufferedElementPBR {
public:
    // The drawsPBR flag makes renderPBR reach onDrawBufferedPBR.
    explicit PaintedPBR(UIContext* context) : UIBufferedElementPBR(context, drawsPBR) {}
    // All three opacities default to 0, so nothing is blended until a test raises one.
    uint8_t diffuseAlpha = 0, depthAlpha = 0, materialAlpha = 0;
    int paintedColumns = -1;
    bool paintLayers = false;
    static constexpr RGBA kDiffuse{200, 10, 20, 30}, kMaterial{9, 8, 7, 6};
    static constexpr uint16_t kDepth = 40000;
    int paints = 0;

    void onDrawBufferedPBR(ImageRef<RGBA> diffuse, ImageRef<L16> depth, ImageRef<RGBA> material,
                           ImageRef<L8> diffuseOpacity, ImageRef<L8> depthOpacity, ImageRef<L8> materialOpacity) override {
        ++paints;
        // These values are read before anything is written, so they show what the buffers held on
        // entry, that is, what they were cleared to.
        seenDiffuse = diffuse.pixel(0, 0);
        seenDepth = depth.pixel(0, 0).l;
        seenMaterial = material.pixel(0, 0);
        // A negative paintedColumns means the full width.
        const int columns = paintedColumns < 0 ? diffuse.w : paintedColumns;
        for (int y = 0; y < diffuse.h; ++y)
            for (int x = 0; x < columns; ++x) {
                diffuseOpacity.pixel(x, y).l = diffuseAlpha;
                depthOpacity.pixel(x, y).l = depthAlpha;
                materialOpacity.pixel(x, y).l = materialAlpha;
                if (!paintLayers) continue;
                diffuse.pixel(x, y) = kDiffuse;
                depth.pixel(x, y).l = kDepth;
                material.pixel(x, y) = kMaterial;
            }
    }
    RGBA seenDiffuse, seenMaterial;
    uint16_t seenDepth = 0;
};

// The three layers under a PBR element, refreshed as the pipeline refreshes them before a draw,
// and an element over all of them; others can be added.
struct LitScene {
    // These layer values differ from PaintedPBR's constants, so every pixel shows which side a
    // blend came from.
    static constexpr RGBA kDiffuse{1, 2, 3, 4}, kMaterial{5, 6, 7, 8};
    static constexpr uint16_t kDepth = 9;
    FakeRoot f;
    OwnedImage<RGBA> diffuse, material;
    OwnedImage<L16> depth;
    PaintedPBR* e;
    LitScene() {
        diffuse.size(16, 16);
        material.size(16, 16);
        depth.size(16, 16);
        // The layers are filled before the element is added, so the first draw finds known values
        // under it.
        refresh();
        e = add<PaintedPBR>(box2i(0, 0, 16, 16));
    }
    void refresh() {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                diffuse.pixel(x, y) = kDiffuse;
                material.pixel(x, y) = kMaterial;
                depth.pixel(x, y).l = kDepth;
            }
    }
    template <typename E>
    E* add(box2i position) {
        // Each element added joins the root directly and gets its position in UI coordinates.
        auto* added = mallocNew<E>(&f.context);
        f.root->attachChild(added);
        added->setPosition(position);
        return added;
    }
    void draw() { draw(e); }
    void draw(UIElement* element) {
        // One area covering the whole 16 by 16 scene.
        const box2i areas[] = {box2i(0, 0, 16, 16)};
        element->renderPBR(diffuse.toRef(), depth.toRef(), material.toRef(), areas);
    }
};

TEST(BufferedPBR, EachLayerBlendsByItsOwnOpacity) {
    LitScene s;
    PaintedPBR* e = s.e;
    const OwnedImage<RGBA>& diffuse = s.diffuse;
    const OwnedImage<RGBA>& material = s.material;
    const OwnedImage<L16>& depth = s.depth;
    s.draw();
    // With nothing painted, the buffers still hold their cleared values; seenDepth and
    // seenMaterial below record the other two.
    EXPECT_EQ(e->seenDiffuse, (RGBA{128, 128, 128, 0})) << "cleared buffers";
    EXPECT_EQ(e->seenDepth, 15000);
    EXPECT_EQ(e->seenMaterial, (RGBA{128, 255, 128, 255}));
    EXPECT_EQ(diffuse.pixel(5, 5), (RGBA{1, 2, 3, 4})) << "no opacity anywhere: all layers unchanged";
    EXPECT_EQ(depth.pixel(5, 5).l, 9);
    EXPECT_EQ(material.pixel(5, 5), (RGBA{5, 6, 7, 8}));

    // paintLayers is false, so the depth buffer still holds its cleared 15000. At opacity 255 that
    // value replaces the layer's 9, and the other two layers stay unchanged because their
    // opacities are 0.
    e->depthAlpha = 255;
    e->setDirtyWhole(UILayer::byFlags);
    s.draw();
    EXPECT_EQ(e->paints, 2);
    EXPECT_EQ(depth.pixel(5, 5).l, 15000);
    EXPECT_EQ(diffuse.pixel(5, 5), (RGBA{1, 2, 3, 4}));
    EXPECT_EQ(material.pixel(5, 5), (RGBA{5, 6, 7, 8}));
}

// There is no option to keep a PBR element's buffers: every redraw starts from clear buffers and
// no opacity, so what an earlier paint covered and this one does not shows the layers beneath.
TEST(BufferedPBR, ARedrawThatPaintsLessLeavesNoGhost) {
    LitScene s;
    s.e->diffuseAlpha = s.e->depthAlpha = s.e->materialAlpha = 255;
    s.e->paintLayers = true;
    s.draw();
    ASSERT_EQ(s.diffuse.pixel(12, 5), PaintedPBR::kDiffuse);

    // Only columns 0..7 get opacity on the second paint. Column 12 shows the layers beneath only
    // if the buffers and opacities were reset before the paint.
    s.e->paintedColumns = 8;
    s.e->setDirtyWhole(UILayer::byFlags);
    // The first draw wrote into the layers, so they are restored before the second one.
    s.refresh();
    s.draw();
    ASSERT_EQ(s.e->paints, 2);
    EXPECT_EQ(s.e->seenDiffuse, (RGBA{128, 128, 128, 0})) << "the buffers were cleared before the redraw";
    EXPECT_EQ(s.e->seenDepth, 15000);
    EXPECT_EQ(s.e->seenMaterial, (RGBA{128, 255, 128, 255}));
    EXPECT_EQ(s.diffuse.pixel(3, 5), PaintedPBR::kDiffuse);
    EXPECT_EQ(s.depth.pixel(3, 5).l, PaintedPBR::kDepth);
    EXPECT_EQ(s.material.pixel(3, 5), PaintedPBR::kMaterial);
    EXPECT_EQ(s.diffuse.pixel(12, 5), LitScene::kDiffuse) << "no ghost of the first paint";
    EXPECT_EQ(s.depth.pixel(12, 5).l, LitScene::kDepth);
    EXPECT_EQ(s.material.pixel(12, 5), LitScene::kMaterial);
}

// The lit layers of an element past the top-left edge come from its own pixels too: UI pixel
// (0, 0) is the element's local (4, 2) on each of the three layers.
TEST(BufferedPBR, AnElementPastTheTopLeftEdgeBlendsItsOwnPixels) {
    struct Gradient : PaintedPBR {
        using PaintedPBR::PaintedPBR;
        void onDrawBufferedPBR(ImageRef<RGBA> diffuse, ImageRef<L16> depth, ImageRef<RGBA> material,
                               ImageRef<L8> diffuseOpacity, ImageRef<L8> depthOpacity,
                               ImageRef<L8> materialOpacity) override {
            for (int y = 0; y < diffuse.h; ++y)
                for (int x = 0; x < diffuse.w; ++x) {
                    diffuse.pixel(x, y) = RGBA{uint8_t(x), uint8_t(y), 0, 255};
                    // Local (4, 2) gives a depth of 100 * 4 + 2 = 402 at UI pixel (0, 0).
                    depth.pixel(x, y).l = uint16_t(100 * x + y);
                    material.pixel(x, y) = RGBA{0, uint8_t(x), uint8_t(y), 255};
                    diffuseOpacity.pixel(x, y).l = depthOpacity.pixel(x, y).l = materialOpacity.pixel(x, y).l = 255;
                }
        }
    };
    LitScene s;
    // Only the gradient element is drawn; the scene's own element takes no part.
    s.draw(s.add<Gradient>(box2i(-4, -2, 6, 8)));
    EXPECT_EQ(s.diffuse.pixel(0, 0), (RGBA{4, 2, 0, 255}));
    EXPECT_EQ(s.depth.pixel(0, 0).l, 402);
    EXPECT_EQ(s.material.pixel(5, 7), (RGBA{0, 9, 9, 255}));
}

} // namespace
} // namespace mivra
