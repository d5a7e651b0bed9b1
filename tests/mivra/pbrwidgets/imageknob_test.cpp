/*
 * Tests loading knob picture strips and drawing them with the picture knob. The loader turns 10-
 * and 16-bit three-frame strips into premultiplied 16-bit BADAMA16 images, rebuilds five-frame
 * 8-bit legacy strips, and refuses other shapes and broken bytes. The fixture places a knob one
 * frame in size on a WidgetBench, sets the pitch parameter, clears the layers and draws. The
 * diffuse, material and depth layers are then compared with the loaded frames at chosen angles.
 * Oversampling, drag emission and the legacy bound set by the widget's height are checked as well.
 */
#include "mivra/pbrwidgets/imageknob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "mivra/core/nogc.h"
#include "tests/mivra/pbrwidgets/knobstrips.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"

namespace mivra {
namespace {

using testutil::WidgetBench;

// Each frame is kSide square; a BADAMA16 strip holds three side by side, so its width is 3 ×
// kSide.
constexpr int kSide = 32; // frames of the test strips

using testutil::KnobImagePtr;

// Wraps the loader's result in an owning pointer; a refused strip gives a null pointer, which the
// tests check with ASSERT_TRUE or EXPECT_FALSE.
KnobImagePtr load(const std::vector<uint8_t>& bytes) { return KnobImagePtr(loadKnobImage(bytes)); }

// Reads one texel by treating the row as 16-bit RGBA, so it only fits BADAMA16 strips; stripPixel8
// below reads the 8-bit legacy layout.
RGBA16 stripPixel(const KnobImage& k, int x, int y) { return reinterpret_cast<const RGBA16*>(k.image.row(y))[x]; }
RGBA stripPixel8(const KnobImage& k, int x, int y) { return reinterpret_cast<const RGBA*>(k.image.row(y))[x]; }

// The 10-bit samples widened to 16 bits as the decoder does, then premultiplied as the loader
// must: (c × a + 32768) / 65535.
uint16_t widen10(uint16_t v) { return uint16_t((v << 6) | (v >> 4)); }
// Example: widen10(1023) = 65472 | 63 = 65535, and premultiplied(65535, 32768) = (65535 × 32768 +
// 32768) / 65535 = 32768.
uint16_t premultiplied(uint16_t c, uint16_t a) { return uint16_t((uint32_t(c) * a + 32768) / 65535); }

TEST(KnobImageLoad, TenAndSixteenBitStripsLoadAsBADAMA16WithPremultipliedColours) {
    const std::vector<uint16_t> samples = testutil::badamaSamples10(kSide);
    // Both encodings carry the same samples and must load to the same pixels, so one expectation
    // loop serves the QOIX bytes and the 16-bit PNG bytes.
    for (const auto& bytes : {testutil::badamaQoix(kSide), testutil::badamaPng16(kSide)}) {
        KnobImagePtr k = load(bytes);
        ASSERT_TRUE(k);
        EXPECT_EQ(k->format, KnobImage::badama16);
        EXPECT_FALSE(k->isLegacy());
        EXPECT_EQ(k->image.width, 3 * kSide);
        EXPECT_EQ(k->image.height, kSide);
        int partlyCovered = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < 3 * kSide; ++x) {
                // The fixture samples are stored row by row across all three frames, with four
                // 10-bit channels per pixel.
                const uint16_t* s = &samples[(size_t(y) * 3 * kSide + size_t(x)) * 4];
                const uint16_t a = widen10(s[3]);
                const RGBA16 p = stripPixel(*k, x, y);
                ASSERT_EQ(p.a, a) << x << "," << y;
                ASSERT_EQ(p.r, premultiplied(widen10(s[0]), a)) << x << "," << y;
                ASSERT_EQ(p.g, premultiplied(widen10(s[1]), a)) << x << "," << y;
                ASSERT_EQ(p.b, premultiplied(widen10(s[2]), a)) << x << "," << y;
                // Partly covered pixels are where premultiplying changes the colour, so this count
                // shows the checks above were not vacuous.
                partlyCovered += a > 0 && a < 65535 ? 1 : 0;
            }
        }
        EXPECT_GT(partlyCovered, 0) << "the fixture has an anti-aliased rim";
    }
}

TEST(KnobImageLoad, TheLegacyStripTakesItsAlphasFromFrameFourAndMakesTheMaterialOpaque) {
    const std::vector<RGBA> pixels = testutil::legacyPixels(kSide);
    KnobImagePtr k = load(testutil::legacyPng(kSide));
    ASSERT_TRUE(k);
    EXPECT_TRUE(k->isLegacy());
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // The source legacy strip is five frames wide, hence the row stride 5 × kSide; frame
            // selects one of those frames at column x.
            const auto at = [&](int frame) { return pixels[size_t(y) * 5 * kSide + size_t(frame * kSide + x)]; };
            const RGBA colour = stripPixel8(*k, kSide + x, y), material = stripPixel8(*k, 3 * kSide + x, y);
            // In the loaded strip, column kSide + x holds frame 1 with frame 4's red as its alpha,
            // and column 3 × kSide + x holds frame 3 at alpha 255.
            ASSERT_EQ(colour, (RGBA{at(1).r, at(1).g, at(1).b, at(4).r})) << x << "," << y;
            ASSERT_EQ(material, (RGBA{at(3).r, at(3).g, at(3).b, 255})) << x << "," << y;
            ASSERT_EQ(stripPixel8(*k, x, y), at(0)) << "the coverage frame is left as it is";
        }
    }
}

TEST(KnobImageLoad, StripsOfTheWrongShapeAndOtherBytesAreRefused) {
    const std::vector<uint16_t> samples(size_t(4 * kSide) * kSide * 4, 1000);
    const std::vector<RGBA> pixels(size_t(3 * kSide) * kSide, RGBA{1, 2, 3, 4});
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"16-bit, four frames wide", testutil::rgba16Png(samples, 4 * kSide, kSide)},
        {"8-bit, three frames wide", testutil::rgba8Png(pixels, 3 * kSide, kSide)},
        {"empty", {}},
        {"not a picture", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}},
        {"a cut PNG", [] {
             // Half the bytes of a valid PNG must be refused rather than give a partial picture.
             std::vector<uint8_t> b = testutil::legacyPng(kSide);
             b.resize(b.size() / 2);
             return b;
         }()},
    };
    for (const auto& c : cases) EXPECT_FALSE(load(c.bytes)) << c.what;
}

// A picture knob on the test strip, one frame in size, at (50, 40).
struct ImageKnob : ::testing::Test {
    WidgetBench bench;
    KnobImagePtr strip = load(testutil::badamaQoix(kSide));
    UIImageKnob* knob = nullptr;
    void SetUp() override {
        ASSERT_TRUE(strip);
        // The knob is one frame square at (50, 40), so when upright each widget pixel lines up
        // with one frame texel.
        knob = bench.add<UIImageKnob>(box2i(50, 40, 50 + kSide, 40 + kSide), strip.get(), bench.param(testutil::kPitch));
        // With the trail off, the layers hold the picture over the background.
        knob->hasTrail = false;
        knob->reflow();
    }
    void draw() {
        // Resets every layer to the bench's background values, so each draw starts from the same
        // state.
        bench.clearLayers(200, 120);
        bench.draw(knob);
    }
    RGBA diffuseAt(int x, int y) { return bench.diffuse.pixel(50 + x, 40 + y); }
    RGBA materialAt(int x, int y) { return bench.material.pixel(50 + x, 40 + y); }
    uint16_t depthAt(int x, int y) { return bench.depth.pixel(50 + x, 40 + y).l; }
    // Frame k starts at column k × kSide: 0 is colour, 1 depth and 2 material, as the checks below
    // use them.
    RGBA16 frame(int k, int x, int y) { return stripPixel(*strip, k * kSide + x, y); }
};

// Rounds a 16-bit channel to 8 bits: 65535 gives 255, and 32896 (257 × 128) gives 128.
uint8_t to8(uint16_t v) { return uint8_t(int(float(v) / 257.0f + 0.5f)); }

// Whether two bytes differ by at most one step.
bool near8(int a, int b) { return std::abs(a - b) <= 1; }

TEST_F(ImageKnob, UprightAtTheTopValueTheFramesAreDrawnUnrotated) {
    bench.param(testutil::kPitch)->setFromHost(0.5); // drawing angle 3 pi / 2
    for (int interpolation : {0, 1}) {
        // Both interpolations are run through the same expectations, within one 8-bit step.
        knob->diffuseInterpolation = knob->depthInterpolation = knob->materialInterpolation = interpolation;
        draw();
        int opaque = 0;
        // 0.5 <= x + 0.5 < side - 0.5: the last row and column fall outside.
        for (int y = 0; y < kSide - 1; ++y) {
            for (int x = 0; x < kSide - 1; ++x) {
                const RGBA16 c = frame(0, x, y), d = frame(1, x, y), m = frame(2, x, y);
                // Only fully opaque texels are compared, because partly covered ones are blended
                // with the background.
                if (c.a != 65535) continue;
                ++opaque;
                const RGBA got = diffuseAt(x, y), mat = materialAt(x, y);
                ASSERT_TRUE(near8(got.r, to8(c.r)) && near8(got.g, to8(c.g)) && near8(got.b, to8(c.b)))
                    << x << "," << y << " interpolation " << interpolation;
                ASSERT_TRUE(near8(mat.r, to8(m.r)) && near8(mat.g, to8(m.g)) && near8(mat.b, to8(m.b)))
                    << x << "," << y;
                // With coverage 255 the material alpha becomes old × (255 − 255) / 255 = 0.
                ASSERT_EQ(mat.a, 0) << "an opaque pixel clears the material's alpha";
                // Depth comes from the depth frame's green channel; the limit of 257 allows one
                // 8-bit step of the 16-bit value.
                ASSERT_LE(std::abs(int(depthAt(x, y)) - int(d.g)), 257) << x << "," << y;
            }
        }
        // At least a third of the frame must be opaque, so that the loop has actually tested
        // something.
        EXPECT_GT(opaque, kSide * kSide / 3);
    }
}

TEST_F(ImageKnob, TransparentPicturePixelsAndPixelsOutsideTheFrameAreLeftAlone) {
    bench.param(testutil::kPitch)->setFromHost(0.5);
    draw();
    // The frame's corners have alpha 0; the last column lies outside the sampled bounds.
    for (auto [x, y] : {std::pair{0, 0}, {kSide - 2, 0}, {0, kSide - 2}, {kSide - 1, kSide / 2}}) {
        EXPECT_EQ(diffuseAt(x, y), WidgetBench::kBackgroundDiffuse) << x << "," << y;
        EXPECT_EQ(materialAt(x, y), WidgetBench::kBackgroundMaterial) << x << "," << y;
        EXPECT_EQ(depthAt(x, y), WidgetBench::kBackgroundDepth.l) << x << "," << y;
    }
}

TEST_F(ImageKnob, AQuarterTurnClockwiseMapsFrameRowsToColumns) {
    // Normalised 5/6: the drawing angle 2 pi, a quarter turn past the top. Widget pixel (x, y)
    // shows frame pixel (y, side - 1 - x): the pointer mark at the frame's top is now at the right.
    bench.param(testutil::kPitch)->setFromHost(5.0 / 6);
    draw();
    int checked = 0;
    // The outer ring of pixels is left out, and only fully opaque source texels are compared.
    for (int y = 1; y < kSide - 1; ++y) {
        for (int x = 1; x < kSide - 1; ++x) {
            const RGBA16 c = frame(0, y, kSide - 1 - x);
            if (c.a != 65535) continue;
            ++checked;
            const RGBA got = diffuseAt(x, y);
            ASSERT_TRUE(near8(got.r, to8(c.r)) && near8(got.g, to8(c.g)) && near8(got.b, to8(c.b))) << x << "," << y;
        }
    }
    EXPECT_GT(checked, kSide * kSide / 3);
}

TEST_F(ImageKnob, DraggedTheOpaquePixelsEmitEmissiveDragged) {
    knob->emissiveDragged = 50;
    knob->emissive = 3;
    const int cx = kSide / 2, cy = kSide / 2;
    ASSERT_EQ(frame(0, cx, cy).a, 65535);
    draw();
    // Diffuse alpha carries the emission: for a fully covered texel, a × emission / 255 equals the
    // emission, which is 3 while the knob is idle.
    EXPECT_EQ(diffuseAt(cx, cy).a, 3);
    // Pressing inside the knob starts a drag, after which the same pixel carries emissiveDragged.
    ASSERT_TRUE(bench.press(50 + cx, 40 + cy));
    draw();
    EXPECT_EQ(diffuseAt(cx, cy).a, 50);
    bench.release();
}

TEST_F(ImageKnob, OversampledFramesAreResizedOncePerSize) {
    knob->oversampleTexture = 1.5f;
    // resizeCount counts rescalings of the strip, so the test measures against the count taken
    // before its own changes.
    const int before = knob->resizeCount();
    knob->setPosition(box2i(10, 10, 78, 78)); // 68 square; placing reflows
    EXPECT_EQ(knob->resizedWidth(), 102); // trunc(68 × 1.5 + 0.5)
    EXPECT_EQ(knob->resizedHeight(), 102);
    EXPECT_EQ(knob->resizedStrip().level(0).width(), 3 * 102);
    knob->reflow();
    bench.clearLayers(200, 120);
    bench.draw(knob);
    EXPECT_EQ(knob->resizeCount(), before + 1) << "a second reflow and a draw at the same size resize nothing";
    knob->oversampleTexture = 2.0f;
    bench.draw(knob); // the drawing catches a change without a reflow
    EXPECT_EQ(knob->resizedWidth(), 136);
    // 68 × 2 = 136, reached with exactly one more rescale.
    EXPECT_EQ(knob->resizeCount(), before + 2);
}

TEST(ImageKnobLegacy, TheLegacyStripDrawsItsColourWithTheEmissionAdded) {
    WidgetBench bench;
    KnobImagePtr strip = load(testutil::legacyPng(kSide));
    ASSERT_TRUE(strip);
    // The knob fills a square one frame in size at the origin, so pixel (c, c) samples the frame's
    // centre.
    auto* knob = bench.add<UIImageKnob>(box2i(0, 0, kSide, kSide), strip.get(), bench.param(testutil::kPitch));
    knob->hasTrail = false;
    knob->emissive = 20;
    knob->reflow();
    bench.param(testutil::kPitch)->setFromHost(0.5);
    bench.clearLayers(64, 64);
    bench.draw(knob);
    // The centre is fully covered and carries no emission mark: colour as in frame 1, alpha
    // frame 4's red (0) plus the emission.
    const int c = kSide / 2;
    const RGBA expected = stripPixel8(*strip, kSide + c, c);
    const RGBA got = bench.diffuse.pixel(c, c);
    // The colour copies loaded frame 1, whose alpha already holds frame 4's red, with the emission
    // of 20 added to that alpha.
    EXPECT_EQ(got, (RGBA{expected.r, expected.g, expected.b, uint8_t(expected.a + 20)}));
    // The material layer gets loaded frame 3's pixel unchanged, with its alpha of 255.
    EXPECT_EQ(bench.material.pixel(c, c), stripPixel8(*strip, 3 * kSide + c, c));
    EXPECT_EQ(bench.diffuse.pixel(0, 0), WidgetBench::kBackgroundDiffuse) << "no coverage in the corner";
}

// The legacy strip bounds both picture coordinates by the widget's height: on a knob twice as wide
// as high, the columns right of the height are left alone although the maps cover them.
TEST(ImageKnobLegacy, TheWidgetsHeightBoundsBothCoordinates) {
    constexpr int kFrame = 20;
    std::vector<RGBA> pixels(size_t(5 * kFrame) * kFrame);
    // All five frames are uniform, so any drawn pixel shows which frame it came from; frame 1 is
    // (200, 100, 50).
    const RGBA frames[5] = {{255, 0, 0, 255}, {200, 100, 50, 255}, {128, 128, 128, 255}, {10, 20, 30, 255}, {0, 0, 0, 255}};
    for (int y = 0; y < kFrame; ++y)
        for (int x = 0; x < 5 * kFrame; ++x) pixels[size_t(y) * 5 * kFrame + size_t(x)] = frames[x / kFrame];
    KnobImagePtr strip = load(testutil::rgba8Png(pixels, 5 * kFrame, kFrame));
    ASSERT_TRUE(strip && strip->isLegacy());
    WidgetBench bench;
    // 40 x 20: the knob square is columns 10 to 29, centre (19.5, 9.5), so upright the picture
    // position of pixel (x, y) is (x + 0.5, y + 0.5), drawn while below 20 - 0.5.
    auto* knob = bench.add<UIImageKnob>(box2i(0, 0, 40, 20), strip.get(), bench.param(testutil::kPitch));
    knob->hasTrail = false;
    knob->reflow();
    bench.param(testutil::kPitch)->setFromHost(0.5);
    bench.clearLayers(64, 64);
    bench.draw(knob);
    // Column 10 is the square's first, at position 10.5 and inside the bound, so it shows frame
    // 1's colour.
    const RGBA drawn = bench.diffuse.pixel(10, 10);
    EXPECT_NEAR(drawn.r, 200, 1);
    EXPECT_NEAR(drawn.g, 100, 1);
    EXPECT_NEAR(drawn.b, 50, 1);
    EXPECT_NE(bench.diffuse.pixel(17, 10), WidgetBench::kBackgroundDiffuse) << "position 17.5";
    // Positions 20.5 and beyond lie past the bound of 19.5, so every layer keeps its background
    // there.
    for (int x : {20, 25, 35}) {
        EXPECT_EQ(bench.diffuse.pixel(x, 10), WidgetBench::kBackgroundDiffuse) << x;
        EXPECT_EQ(bench.material.pixel(x, 10), WidgetBench::kBackgroundMaterial) << x;
        EXPECT_EQ(bench.depth.pixel(x, 10), WidgetBench::kBackgroundDepth) << x;
    }
}

} // namespace
} // namespace mivra
