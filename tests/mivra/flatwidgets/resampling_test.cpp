// How the picture widgets resample their pictures to their size: the filmstrip knob mixes the
// 8-bit codes of four independent channels; the filmstrip slider and the image switch mix sRGB
// colours in linear light, weighted by alpha. Two source columns shrunk to one pixel weigh the
// same, so the pixel is their mean in the space each widget works in.
#include <gtest/gtest.h>

#include "mivra/flatwidgets/flatknob.h"
#include "mivra/flatwidgets/flatslider.h"
#include "mivra/flatwidgets/flatswitch.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"

namespace mivra {
namespace {

using testutil::WidgetBench;
namespace tu = testutil;

// A picture of one row: `left` then `right`.
void twoColumns(OwnedImage<RGBA>& picture, RGBA left, RGBA right) {
    picture.size(2, 1);
    picture.pixel(0, 0) = left;
    picture.pixel(1, 0) = right;
}

// The one-pixel frame 0 of a filmstrip widget after it has been drawn.
template <typename W>
RGBA resampledFrame(WidgetBench& bench, OwnedImage<RGBA>& strip) {
    auto* w = bench.add<W>(box2i(10, 10, 11, 11), bench.param(tu::kPitch), &strip, 1);
    OwnedImage<RGBA> raw;
    raw.size(20, 20);
    const box2i area = w->position();
    w->renderRaw(raw.toRef(), std::span<const box2i>(&area, 1));
    return w->strip().frame(0).pixel(0, 0);
}

// Within one code of the mean (each resampler rounds its own way).
bool near(int value, double mean) { return value >= mean - 1 && value <= mean + 1; }

TEST(PictureResampling, BlackAndWhiteMixAsCodesInTheKnobAndAsLightElsewhere) {
    OwnedImage<RGBA> strip, off; // outlive the widgets
    WidgetBench bench;
    twoColumns(strip, RGBA{0, 0, 0, 255}, RGBA{255, 255, 255, 255});
    // Codes: 127.5. Light: half of full light is code 255 x (1.055 x 0.5^(1 / 2.4) - 0.055) = 187.5.
    const RGBA knob = resampledFrame<UIFilmstripKnob>(bench, strip);
    EXPECT_TRUE(near(knob.r, 127.5) && near(knob.g, 127.5) && near(knob.b, 127.5)) << int(knob.r);
    EXPECT_EQ(knob.a, 255);
    const RGBA slider = resampledFrame<UIFilmstripSlider>(bench, strip);
    EXPECT_TRUE(near(slider.r, 187.5) && near(slider.g, 187.5) && near(slider.b, 187.5)) << int(slider.r);

    // The switch shows its resampled picture, opaque, as it is.
    twoColumns(off, RGBA{0, 0, 0, 0}, RGBA{0, 0, 0, 0});
    auto* sw = bench.add<UIImageSwitch>(box2i(10, 10, 11, 11), bench.param(tu::kEnabled), &strip, &off);
    OwnedImage<RGBA> raw;
    raw.size(20, 20);
    const box2i area = sw->position();
    sw->renderRaw(raw.toRef(), std::span<const box2i>(&area, 1));
    EXPECT_TRUE(near(raw.pixel(10, 10).r, 187.5)) << int(raw.pixel(10, 10).r);
}

TEST(PictureResampling, OnlyTheKnobLetsTransparentColourIn) {
    OwnedImage<RGBA> strip; // outlives the widgets
    WidgetBench bench;
    // Opaque red beside transparent blue: weighted by alpha the blue adds nothing and the red
    // stays whole; as independent codes both come in at half.
    twoColumns(strip, RGBA{255, 0, 0, 255}, RGBA{0, 0, 255, 0});
    const RGBA knob = resampledFrame<UIFilmstripKnob>(bench, strip);
    EXPECT_TRUE(near(knob.r, 127.5) && knob.g == 0 && near(knob.b, 127.5) && near(knob.a, 127.5))
        << int(knob.r) << " " << int(knob.b) << " " << int(knob.a);
    const RGBA slider = resampledFrame<UIFilmstripSlider>(bench, strip);
    EXPECT_TRUE(slider.r >= 254 && slider.g == 0 && slider.b <= 1 && near(slider.a, 127.5))
        << int(slider.r) << " " << int(slider.b) << " " << int(slider.a);
}

} // namespace
} // namespace mivra
