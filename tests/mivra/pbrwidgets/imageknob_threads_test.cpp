// The picture knob with a pool: its rows are shared among the workers in bands, and every layer
// equals the drawing on one thread, for both picture layouts, whole and in part.
#include <gtest/gtest.h>

#include <memory>

#include "mivra/core/nogc.h"
#include "mivra/core/thread.h"
#include "mivra/pbrwidgets/imageknob.h"
#include "tests/mivra/pbrwidgets/knobstrips.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"

namespace mivra {
namespace {

using testutil::WidgetBench;

// Frame side of the fixture strips; the knobs here are drawn much larger, 97 to 150 pixels square.
constexpr int kSide = 32;

using testutil::KnobImagePtr;

// A background that differs from pixel to pixel, so that every blend shows.
void fillPattern(WidgetBench& bench, int width, int height) {
    bench.clearLayers(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The uint8_t casts wrap the products modulo 256, giving a varied pattern rather than
            // clamped values.
            bench.diffuse.pixel(x, y) = RGBA{uint8_t(x * 7 + y * 3), uint8_t(x * 5), uint8_t(y * 11), uint8_t(x + y)};
            bench.material.pixel(x, y) = RGBA{uint8_t(y * 9), uint8_t(x * 3 + y), uint8_t(x * y), uint8_t(x * 17)};
            bench.depth.pixel(x, y).l = uint16_t(x * 977 + y * 131);
        }
}

TEST(ImageKnobThreads, RowsSharedAmongWorkersMatchOneThread) {
    const KnobImagePtr badama(loadKnobImage(testutil::badamaQoix(kSide)));
    const KnobImagePtr legacy(loadKnobImage(testutil::legacyPng(kSide)));
    ASSERT_TRUE(badama && legacy);
    const struct {
        const char* what;
        KnobImage* strip;
        int side, interpolation;
        box2i area; // UI coordinates; empty: the whole widget
    } cases[] = {
        {"bicubic", badama.get(), 150, 1, box2i()},
        {"bilinear", badama.get(), 97, 0, box2i()},
        {"bicubic, part", badama.get(), 150, 1, box2i(30, 17, 140, 120)},
        {"legacy", legacy.get(), 120, 0, box2i()},
    };
    // With three workers the rows are split into several bands, which must join without seams.
    ThreadPool pool(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two benches are built the same way: one draws on the calling thread, the other uses the
        // pool.
        WidgetBench alone, pooled;
        pooled.useThreadPool(&pool);
        UIImageKnob* knobs[2];
        WidgetBench* benches[2] = {&alone, &pooled};
        for (int i = 0; i < 2; ++i) {
            knobs[i] = benches[i]->add<UIImageKnob>(box2i(5, 3, 5 + c.side, 3 + c.side), c.strip,
                                                    benches[i]->param(testutil::kPitch));
            knobs[i]->diffuseInterpolation = knobs[i]->depthInterpolation = knobs[i]->materialInterpolation =
                c.interpolation;
            knobs[i]->reflow();
            // At value 0.37 the knob is turned, so the rotation, both samplers and the legacy path
            // all run under the pool.
            benches[i]->param(testutil::kPitch)->setFromHost(0.37);
            // The layers are larger than the knob on every side, so the pixels around it are
            // compared too.
            fillPattern(*benches[i], c.side + 11, c.side + 7);
            // An empty area draws the whole widget; the part case limits drawing to a rectangle
            // inside the knob.
            benches[i]->draw(knobs[i], c.area);
        }
        EXPECT_NE(knobs[0]->flags() & UIElement::aloneInPBRBatch, 0u) << "drawn in a batch of its own";
        // Every pixel of every layer must match exactly, with no tolerance, in each case.
        for (int y = 0; y < c.side + 7; ++y)
            for (int x = 0; x < c.side + 11; ++x) {
                ASSERT_EQ(alone.diffuse.pixel(x, y), pooled.diffuse.pixel(x, y)) << x << "," << y;
                ASSERT_EQ(alone.material.pixel(x, y), pooled.material.pixel(x, y)) << x << "," << y;
                ASSERT_EQ(alone.depth.pixel(x, y), pooled.depth.pixel(x, y)) << x << "," << y;
            }
    }
}

} // namespace
} // namespace mivra
