// The picture layers: resampled once per size with the settings of each mode, the saturation made
// at resampling only, the two raw-layer blends (the premultiplied one saturating), the diffuse
// layer's blend without emission, and clicks passing through both.

#include "velmor/gui/rawlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "mivra/core/nogc.h"
#include "mivra/graphics/resample.h"
#include "mivra/wren/scriptexport.h"
#include "tests/mivra/gui/guifixture.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::ImageRef;
using mivra::L16;
using mivra::OwnedImage;
using mivra::RGBA;
using mivra::testutil::FakeRoot;

// Turns a pixel into four ints, so comparisons check each channel and print it as a number.
std::vector<int> channels(RGBA p) { return {p.r, p.g, p.b, p.a}; }

// Sizes the image before painting it, so one call both allocates and fills; several tests use it
// only to size a map that they overwrite afterwards.
void fill(OwnedImage<RGBA>& image, int w, int h, RGBA colour) {
    image.size(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.pixel(x, y) = colour;
}

// Reads row by row through `scanline` and keeps only width × 4 bytes of each row, so anything
// stored between rows plays no part when two images are compared by content.
std::vector<uint8_t> bytesOf(const OwnedImage<RGBA>& image) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(image.scanline(y));
        bytes.insert(bytes.end(), row, row + size_t(image.width()) * 4);
    }
    return bytes;
}

// A layer over (0, 0, w, h) of a stand-in editor, drawn over whole maps of its size.
template <typename Layer>
struct Bench {
    // Supplies the context and the root element that the layer is created against and attached to.
    FakeRoot root;
    Layer* layer;
    // The position set last gives the layer its size, and that size is what the picture is
    // resampled to; a position equal to the picture's own size gives a plain copy of its rows.
    explicit Bench(const OwnedImage<RGBA>& source, int w, int h) {
        layer = mivra::mallocNew<Layer>(&root.context, source);
        root.root->attachChild(layer);
        layer->setPosition(box2i(0, 0, w, h));
    }
    // Passes one dirty rectangle covering the whole map, so the map is expected to be the layer's
    // size.
    void drawRaw(OwnedImage<RGBA>& map) {
        const box2i whole[] = {box2i(0, 0, map.width(), map.height())};
        layer->onDrawRaw(map.toRef(), whole);
    }
    // The lit maps, each of the layer's size.
    void drawPBR(OwnedImage<RGBA>& diffuse, OwnedImage<L16>& depth, OwnedImage<RGBA>& material) {
        // Same single whole-map rectangle as `drawRaw`; all three maps must share the diffuse
        // map's size.
        const box2i whole[] = {box2i(0, 0, diffuse.width(), diffuse.height())};
        layer->onDrawPBR(diffuse.toRef(), depth.toRef(), material.toRef(), whole);
    }
};

// ---- Script view -------------------------------------------------------------------------------

TEST(RawLayer, ScriptsSeePremulAndSaturationWithTheirDefaults) {
    // Registering this one class must give exactly one entry whose two properties come in the
    // order `premul`, then `saturation`.
    mivra::ScriptExportRegistry registry;
    registry.registerClass<UIRawLayer>();
    ASSERT_EQ(registry.size(), 1u);
    EXPECT_EQ(registry[0].fullClassName(), "velmor.gui.rawlayer.UIRawLayer");
    EXPECT_STREQ(registry[0].wrenClassNameZ(), "UIRawLayer");
    const auto properties = registry[0].properties();
    ASSERT_EQ(properties.size(), 2u);
    EXPECT_EQ(properties[0].name, "premul");
    EXPECT_EQ(properties[0].kind, mivra::ScriptPropertyKind::boolean);
    EXPECT_EQ(properties[1].name, "saturation");
    EXPECT_EQ(properties[1].kind, mivra::ScriptPropertyKind::float32);
    // Builds a tiny 2 × 2 layer only to read the defaults: premultiplied off and saturation 1.
    OwnedImage<RGBA> picture;
    fill(picture, 2, 2, RGBA{1, 2, 3, 4});
    Bench<UIRawLayer> b(picture, 2, 2);
    EXPECT_FALSE(b.layer->premul);
    EXPECT_EQ(b.layer->saturation, 1.0f);
}

// ---- Blends ------------------------------------------------------------------------------------

TEST(RawLayerBlend, PixelTable) {
    // One opaque destination pixel shared by every row, so each expected value can be worked out
    // by hand.
    const RGBA d{200, 100, 50, 255};
    struct Row {
        RGBA s;
        bool premultiplied;
        RGBA want;
        const char* why;
    };
    // Expected values use truncating integer division. For example, half premultiplied red is 64 +
    // 200 × 127 / 255 = 64 + 99 = 163, and half straight alpha is (16384 + 32385) / 255 = 191.
    const Row rows[] = {
        {{0, 0, 0, 0}, true, d, "transparent premultiplied leaves the map"},
        {{9, 80, 255, 0}, false, d, "transparent straight leaves the map whatever its colour"},
        {{10, 20, 30, 255}, true, {10, 20, 30, 255}, "opaque premultiplied replaces"},
        {{10, 20, 30, 255}, false, {10, 20, 30, 255}, "opaque straight: s, and 255 x 255 / 255 for alpha"},
        {{64, 32, 0, 128}, true, {64 + 200 * 127 / 255, 32 + 100 * 127 / 255, 0 + 50 * 127 / 255, 255},
         "half premultiplied: s + d x (255 - a) / 255"},
        {{128, 64, 0, 128}, false,
         {(128 * 128 + 200 * 127) / 255, (64 * 128 + 100 * 127) / 255, (50 * 127) / 255, (128 * 128 + 255 * 127) / 255},
         "half straight: alpha blended like a colour"},
        // Colour above alpha, as a resampled hard edge gives: 95 + 200 x 226 / 255 = 272 would
        // wrap to 16; it stays white.
        {{95, 95, 95, 29}, true, {255, 95 + 100 * 226 / 255, 95 + 50 * 226 / 255, 29 + 255 * 226 / 255},
         "colour over alpha saturates"},
    };
    for (const Row& r : rows) {
        // The row's flag picks which one-pixel formula is under test.
        const RGBA got = r.premultiplied ? blendPremultiplied(r.s, d) : blendStraight(r.s, d);
        EXPECT_EQ(channels(got), channels(r.want)) << r.why;
    }
}

// Pixels of every alpha over pixels of every kind, in rows whose length is no multiple of four:
// the widgets' blends give each pixel exactly what the one-pixel formulas give.
TEST(RawLayerBlend, WholeRowsEqualTheOnePixelFormulas) {
    // A width of 67 leaves three pixels after the last full group of four, so any blend that steps
    // four pixels at a time must also handle the remainder.
    constexpr int w = 67, h = 9;
    OwnedImage<RGBA> picture, start;
    picture.size(w, h);
    start.size(w, h);
    uint32_t seed = 12345;
    // A linear congruential step that returns the top byte of its state; the fixed seed makes
    // every run see the same pixels.
    auto next = [&seed] { return uint8_t((seed = seed * 1664525u + 1013904223u) >> 24); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Colour may exceed alpha: the premultiplied blend must saturate there too.
            picture.pixel(x, y) = RGBA{next(), next(), next(), uint8_t((y * w + x) % 256)};
            // The alpha is the pixel's index mod 256, and the 603 pixels cover all 256 alphas; the
            // colours are random, so colour often exceeds alpha.
            start.pixel(x, y) = RGBA{next(), next(), next(), next()};
        }
    const box2i whole[] = {box2i(0, 0, w, h)};
    // A fresh bench per mode, so each mode resamples from scratch with its own settings.
    for (bool premul : {false, true}) {
        Bench<UIRawLayer> b(picture, w, h);
        b.layer->premul = premul;
        OwnedImage<RGBA> map;
        // `fill` only sizes the map here; the copy below replaces every pixel with `start`.
        fill(map, w, h, RGBA{0, 0, 0, 0});
        for (int y = 0; y < h; ++y) std::memcpy(map.scanline(y), start.scanline(y), size_t(w) * 4);
        b.layer->onDrawRaw(map.toRef(), whole);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The layer is drawn at the picture's own size with the default saturation of 1,
                // so its source pixel is the picture's pixel unchanged.
                const RGBA s = picture.pixel(x, y), d = start.pixel(x, y);
                const RGBA want = premul ? blendPremultiplied(s, d) : blendStraight(s, d);
                ASSERT_EQ(channels(map.pixel(x, y)), channels(want)) << x << "," << y << " premul " << premul;
            }
    }
    // The diffuse layer is drawn over the same start pixels and must match the straight blend in
    // colour, with emission forced to 0.
    Bench<UIDiffuseLayer> diffuseLayer(picture, w, h);
    OwnedImage<RGBA> diffuse, material;
    OwnedImage<L16> depth;
    fill(diffuse, w, h, RGBA{0, 0, 0, 0});
    for (int y = 0; y < h; ++y) std::memcpy(diffuse.scanline(y), start.scanline(y), size_t(w) * 4);
    fill(material, w, h, RGBA{0, 0, 0, 0});
    // Depth is only sized; this test does not check its contents.
    depth.size(w, h);
    diffuseLayer.drawPBR(diffuse, depth, material);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const RGBA lit = blendStraight(picture.pixel(x, y), start.pixel(x, y));
            ASSERT_EQ(channels(diffuse.pixel(x, y)), (std::vector<int>{lit.r, lit.g, lit.b, 0})) << x << "," << y;
        }
}

// A valid premultiplied picture with a hard edge, enlarged: the resampler's sRGB round trip
// leaves edge pixels with more colour than alpha. Laid over white it must stay white, not show
// a dark seam of wrapped values.
TEST(RawLayerBlend, APremultipliedHardEdgeOverWhiteShowsNoDarkSeam) {
    OwnedImage<RGBA> picture;
    // Left half opaque white, right half fully transparent: a hard vertical edge at x = 4, valid
    // as premultiplied data.
    fill(picture, 8, 8, RGBA{0, 0, 0, 0});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) picture.pixel(x, y) = RGBA{255, 255, 255, 255};
    // Enlarged from 8 × 8 to 19 × 13, so the resampler spreads the edge over several pixels.
    Bench<UIRawLayer> b(picture, 19, 13);
    b.layer->premul = true;
    OwnedImage<RGBA> map;
    fill(map, 19, 13, RGBA{255, 255, 255, 255});
    b.drawRaw(map);
    int colourAboveAlpha = 0;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 19; ++x) {
            // Counts resampled pixels whose red exceeds alpha, the case whose sum would wrap past
            // 255 without saturation.
            const RGBA s = b.layer->resizedPicture().pixel(x, y);
            colourAboveAlpha += s.r > s.a;
            const RGBA p = map.pixel(x, y);
            // Over opaque white every channel must stay at least 250; a value that wrapped would
            // land far below.
            ASSERT_GE(std::min({p.r, p.g, p.b, p.a}), 250) << x << "," << y << " from " << channels(s)[0] << " over "
                                                             << channels(s)[3];
        }
    // Guards the test itself: if resampling stopped producing colour above alpha, the check above
    // would prove nothing.
    EXPECT_GT(colourAboveAlpha, 0) << "the picture no longer exercises the edge case";
}

// ---- Resampling and saturation -----------------------------------------------------------------

OwnedImage<RGBA>* testPicture() {
    // Allocated with `mallocNew` and released with `destroyFree` by each test that uses it. Every
    // channel stays within 0–255 (alpha at most (11 + 8) × 12 = 228) and varies with x or y.
    auto* picture = mivra::mallocNew<OwnedImage<RGBA>>();
    picture->size(12, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            picture->pixel(x, y) = RGBA{uint8_t(x * 21), uint8_t(y * 28), uint8_t(255 - x * 9), uint8_t((x + y) * 12)};
    return picture;
}

// Two draws at one size must cost one resample that matches `resizeImage` with the mode's layout,
// sRGB bytes and the half-sharp filter; moving to the picture's own size must cost a second one
// that copies the pixels.
TEST(RawLayer, EachModeResamplesOncePerSizeWithItsOwnSettings) {
    OwnedImage<RGBA>* picture = testPicture();
    struct Mode {
        bool premul;
        mivra::ResizeLayout layout;
    } modes[] = {{false, mivra::ResizeLayout::rgba}, {true, mivra::ResizeLayout::rgbaPremultiplied}};
    for (const Mode& m : modes) {
        Bench<UIRawLayer> b(*picture, 17, 6);
        b.layer->premul = m.premul;
        OwnedImage<RGBA> map;
        fill(map, 17, 6, RGBA{0, 0, 0, 0});
        b.drawRaw(map);
        // The second draw at the same size must reuse the stored result.
        b.drawRaw(map);
        EXPECT_EQ(b.layer->preparations(), 1u);
        OwnedImage<RGBA> want;
        want.size(17, 6);
        ASSERT_TRUE(mivra::resizeImage(picture->toRef(), want.toRef(), m.layout, mivra::ResizeSampleType::uint8SRGB,
                                       mivra::ResizeFilter::mks2013HalfSharp));
        EXPECT_EQ(bytesOf(b.layer->resizedPicture()), bytesOf(want)) << "premul " << m.premul;
        b.layer->setPosition(box2i(0, 0, 12, 9)); // the picture's own size: rows copied
        OwnedImage<RGBA> own;
        fill(own, 12, 9, RGBA{0, 0, 0, 0});
        b.drawRaw(own);
        EXPECT_EQ(b.layer->preparations(), 2u);
        EXPECT_EQ(bytesOf(b.layer->resizedPicture()), bytesOf(*picture));
    }
    mivra::destroyFree(picture);
}

// With saturation 0 each colour becomes its luma and alpha is kept. For example, pixel 3 gives
// 0.2126 × 10 + 0.7152 × 200 + 0.0722 × 30 = 147.33, so 147.
TEST(RawLayer, SaturationZeroGivesGreyLevels) {
    OwnedImage<RGBA> picture;
    picture.size(4, 1);
    picture.pixel(0, 0) = RGBA{255, 0, 0, 255};
    picture.pixel(1, 0) = RGBA{0, 255, 0, 255};
    picture.pixel(2, 0) = RGBA{0, 0, 255, 255};
    picture.pixel(3, 0) = RGBA{10, 200, 30, 77};
    Bench<UIRawLayer> b(picture, 4, 1);
    // Set before the first draw, so the first resample already applies it.
    b.layer->saturation = 0;
    OwnedImage<RGBA> map;
    fill(map, 4, 1, RGBA{0, 0, 0, 0});
    b.drawRaw(map);
    // L = 0.2126 R + 0.7152 G + 0.0722 B, rounded: 54.21, 182.38, 18.41, 147.33.
    const int grey[] = {54, 182, 18, 147};
    for (int x = 0; x < 4; ++x) {
        const RGBA p = b.layer->resizedPicture().pixel(x, 0);
        EXPECT_EQ(channels(p), (std::vector<int>{grey[x], grey[x], grey[x], picture.pixel(x, 0).a})) << x;
    }
}

TEST(RawLayer, SaturationTable) {
    struct Row {
        RGBA in;
        float saturation;
        RGBA want;
    } rows[] = {
        {{255, 0, 0, 9}, 2.0f, {255, 0, 0, 9}},       // (255 - 54.2) x 2 + 54.2 clamps at 255, -54.2 at 0
        {{100, 150, 200, 9}, 0.5f, {121, 146, 171, 9}}, // L = 142.98: (c - L) / 2 + L + 0.5, truncated
        {{100, 150, 200, 9}, -1.0f, {186, 136, 86, 9}}, // mirrored around L
        {{100, 150, 200, 9}, std::nanf(""), {0, 0, 0, 9}},
    };
    for (const Row& r : rows) {
        OwnedImage<RGBA> p;
        fill(p, 1, 1, r.in);
        // Works in place on the image and keeps alpha in every row, including the NaN row, which
        // gives black.
        applySaturation(p.toRef(), r.saturation);
        EXPECT_EQ(channels(p.pixel(0, 0)), channels(r.want)) << r.saturation;
    }
}

// Saturation is applied only when the picture is resampled, and a resample happens only at a new
// size, so a later change waits until the size changes.
TEST(RawLayer, ASaturationChangedAfterTheFirstDrawShowsOnlyAfterAResize) {
    OwnedImage<RGBA> picture;
    fill(picture, 6, 6, RGBA{255, 0, 0, 255});
    Bench<UIRawLayer> b(picture, 6, 6);
    OwnedImage<RGBA> map;
    fill(map, 6, 6, RGBA{0, 0, 0, 255});
    b.drawRaw(map);
    b.layer->saturation = 0; // as a script sets it
    b.drawRaw(map);
    // Still pure red: the stored resample was made before the change.
    EXPECT_EQ(channels(map.pixel(2, 2)), (std::vector<int>{255, 0, 0, 255}));
    // The first size change forces a resample, now with saturation 0.
    b.layer->setPosition(box2i(0, 0, 5, 5)); // the editor draws at every new size
    b.drawRaw(map);
    b.layer->setPosition(box2i(0, 0, 6, 6));
    // Back at 6 × 6 there is another resample, still with saturation 0; the red channel gives 255
    // × 0.2126 = 54.2, so grey 54.
    b.drawRaw(map);
    EXPECT_EQ(channels(map.pixel(2, 2)), (std::vector<int>{54, 54, 54, 255}));
}

TEST(RawLayer, AnEmptyPictureDrawsNothing) {
    OwnedImage<RGBA> empty;
    // The picture was never sized, so there is nothing to resample, and the map must keep its
    // fill.
    Bench<UIRawLayer> b(empty, 5, 5);
    OwnedImage<RGBA> map;
    fill(map, 5, 5, RGBA{1, 2, 3, 4});
    b.drawRaw(map);
    EXPECT_EQ(channels(map.pixel(4, 4)), (std::vector<int>{1, 2, 3, 4}));
}

// ---- Diffuse layer -----------------------------------------------------------------------------

TEST(DiffuseLayer, BlendsColourAndClearsEmissionOverItsWholeAreaLeavingDepthAndMaterial) {
    OwnedImage<RGBA> picture;
    picture.size(3, 1);
    // Three cases: transparent, opaque and half alpha, each blended straight over (200, 100, 50).
    picture.pixel(0, 0) = RGBA{10, 20, 30, 0};
    picture.pixel(1, 0) = RGBA{10, 20, 30, 255};
    picture.pixel(2, 0) = RGBA{128, 64, 0, 128};
    Bench<UIDiffuseLayer> b(picture, 3, 1);
    OwnedImage<RGBA> diffuse, material;
    OwnedImage<L16> depth;
    // Diffuse alpha starts at 240 and must end at 0 on every pixel, even where the picture is
    // transparent and leaves the colour alone.
    fill(diffuse, 3, 1, RGBA{200, 100, 50, 240});
    fill(material, 3, 1, RGBA{1, 2, 3, 4});
    depth.size(3, 1);
    for (int x = 0; x < 3; ++x) depth.pixel(x, 0).l = 1234;
    b.drawPBR(diffuse, depth, material);
    EXPECT_EQ(channels(diffuse.pixel(0, 0)), (std::vector<int>{200, 100, 50, 0}));
    EXPECT_EQ(channels(diffuse.pixel(1, 0)), (std::vector<int>{10, 20, 30, 0}));
    EXPECT_EQ(channels(diffuse.pixel(2, 0)),
              (std::vector<int>{(128 * 128 + 200 * 127) / 255, (64 * 128 + 100 * 127) / 255, 50 * 127 / 255, 0}));
    // Material and depth pass through untouched.
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(channels(material.pixel(x, 0)), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(depth.pixel(x, 0).l, 1234);
    }
}

// The diffuse layer resamples the four channels as plain bytes, with no sRGB conversion and no
// premultiplication, using the same filter. Its 7 × 20 target narrows the width and stretches the
// height, and two draws must still cost one resample.
TEST(DiffuseLayer, ResamplesItsFourChannelsIndependently) {
    OwnedImage<RGBA>* picture = testPicture();
    Bench<UIDiffuseLayer> b(*picture, 7, 20);
    OwnedImage<RGBA> diffuse, material;
    OwnedImage<L16> depth;
    fill(diffuse, 7, 20, RGBA{0, 0, 0, 0});
    fill(material, 7, 20, RGBA{0, 0, 0, 0});
    depth.size(7, 20);
    b.drawPBR(diffuse, depth, material);
    b.drawPBR(diffuse, depth, material);
    EXPECT_EQ(b.layer->preparations(), 1u);
    OwnedImage<RGBA> want;
    want.size(7, 20);
    ASSERT_TRUE(mivra::resizeImage(picture->toRef(), want.toRef(), mivra::ResizeLayout::fourChannels,
                                   mivra::ResizeSampleType::uint8, mivra::ResizeFilter::mks2013HalfSharp));
    EXPECT_EQ(bytesOf(b.layer->resizedPicture()), bytesOf(want));
    mivra::destroyFree(picture);
}

// ---- Mouse -------------------------------------------------------------------------------------

TEST(PictureLayers, ClicksReachTheWidgetsBeneath) {
    OwnedImage<RGBA> picture;
    // Fully opaque, so a click that reaches the widget beneath cannot be explained by transparent
    // pixels.
    fill(picture, 4, 4, RGBA{255, 255, 255, 255});
    FakeRoot root;
    auto* below = root.add("below", box2i(0, 0, 100, 100));
    // The widget beneath claims the click, so `mouseClick` returning true shows the click got
    // there.
    below->clickAnswer = mivra::Click::handledKeepFocus;
    auto* raw = mivra::mallocNew<UIRawLayer>(&root.context, picture);
    auto* diffuse = mivra::mallocNew<UIDiffuseLayer>(&root.context, picture);
    root.root->attachChild(raw);
    root.root->attachChild(diffuse);
    for (mivra::UIElement* layer : {static_cast<mivra::UIElement*>(raw), static_cast<mivra::UIElement*>(diffuse)}) {
        layer->setPosition(box2i(0, 0, 100, 100));
        layer->setZOrder(10);
        // Each layer denies containing a point inside its own rectangle despite its raised
        // z-order; that is how the click passes through both layers.
        EXPECT_FALSE(layer->contains(50, 50));
    }
    EXPECT_TRUE(root.root->mouseClick(50, 50, mivra::MouseButton::left, false, mivra::MouseState{}));
    // The log records the click at the same coordinates, so it reached `below` without being
    // shifted.
    EXPECT_TRUE(root.log.has("below:click 50,50"));
}

} // namespace
} // namespace velmor
