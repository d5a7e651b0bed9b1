// The raw widgets that share their rows among the pool's workers in bands: the picture layer in
// both blends (its picture copied, or resampled in bands at a new size) and the colour grade,
// drawn with a pool, equal the drawing on one thread, over areas large enough to be shared and
// areas drawn on the caller.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mivra/core/nogc.h"
#include "mivra/core/thread.h"
#include "mivra/flatwidgets/colorcorrection.h"
#include "tests/mivra/gui/guifixture.h"
#include "velmor/gui/rawlayer.h"

namespace velmor {
namespace {

using mivra::box2i;
using mivra::OwnedImage;
using mivra::RGBA;
using mivra::testutil::FakeRoot;

constexpr int kWidth = 300, kHeight = 260;

void fillPattern(OwnedImage<RGBA>& image, int seed, int width = kWidth, int height = kHeight) {
    image.size(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixel(x, y) = RGBA{uint8_t(x * 7 + y * 3 + seed), uint8_t(x * 5 + seed), uint8_t(y * 11),
                                     uint8_t(x * y + seed)};
}

bool samePixels(const OwnedImage<RGBA>& a, const OwnedImage<RGBA>& b) {
    for (int y = 0; y < kHeight; ++y)
        if (std::memcmp(a.scanline(y), b.scanline(y), size_t(kWidth) * 4) != 0) return false;
    return true;
}

enum class Widget { straightLayer, premultipliedLayer, resampledLayer, grade };

// The widget over the whole of `map` in a stand-in editor with `pool` (null: none), drawn once.
void draw(Widget widget, mivra::ThreadPool* pool, std::span<const box2i> areas, OwnedImage<RGBA>& map) {
    FakeRoot root;
    root.threadPool = pool;
    OwnedImage<RGBA> source;
    if (widget == Widget::resampledLayer)
        fillPattern(source, 1, 170, 130);
    else
        fillPattern(source, 1);
    fillPattern(map, 2);
    mivra::UIElement* element;
    if (widget == Widget::grade) {
        auto* grade = mivra::mallocNew<mivra::UIColorCorrection>(&root.context);
        grade->setLiftGammaGainContrast(0.1f, 0.9f, 1.2f, 0.4f);
        element = grade;
    } else {
        auto* layer = mivra::mallocNew<UIRawLayer>(&root.context, source);
        layer->premul = widget == Widget::premultipliedLayer;
        element = layer;
    }
    root.root->attachChild(element);
    element->setPosition(box2i(0, 0, kWidth, kHeight));
    element->renderRaw(map.toRef(), areas);
}

TEST(RawRowBands, SharedAmongWorkersEveryPixelIsAsOneThreadDrawsIt) {
    const std::vector<box2i> areaSets[] = {
        {box2i(0, 0, kWidth, kHeight)},
        {box2i(3, 5, 290, 140), box2i(20, 140, 250, 259)}, // two areas, bands of each
        {box2i(10, 10, 40, 30)},                           // small: drawn on the caller
        {box2i(0, 0, kWidth, 7)},                          // fewer rows than a band
    };
    mivra::ThreadPool pool(3);
    for (Widget widget : {Widget::straightLayer, Widget::premultipliedLayer, Widget::resampledLayer, Widget::grade}) {
        for (const std::vector<box2i>& areas : areaSets) {
            SCOPED_TRACE(testing::Message() << "widget " << int(widget) << ", first area " << areas[0].minX << ","
                                            << areas[0].minY << " " << areas[0].maxX << "," << areas[0].maxY);
            OwnedImage<RGBA> alone, pooled;
            draw(widget, nullptr, areas, alone);
            draw(widget, &pool, areas, pooled);
            EXPECT_TRUE(samePixels(alone, pooled));
        }
    }
}

TEST(RawRowBands, TheBandedWidgetsDrawInBatchesOfTheirOwn) {
    FakeRoot root;
    OwnedImage<RGBA> source;
    fillPattern(source, 0);
    auto* layer = mivra::mallocNew<UIRawLayer>(&root.context, source);
    auto* grade = mivra::mallocNew<mivra::UIColorCorrection>(&root.context);
    root.root->attachChild(layer);
    root.root->attachChild(grade);
    EXPECT_NE(layer->flags() & mivra::UIElement::aloneInRawBatch, 0u);
    EXPECT_NE(grade->flags() & mivra::UIElement::aloneInRawBatch, 0u);
}

} // namespace
} // namespace velmor
