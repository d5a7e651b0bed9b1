// The sampler picture: primitives, vector shapes and text at two sizes, drawn at 1x and 2x and
// compared byte for byte with reviewed PNG goldens beside this file (tests/support/golden.h).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mivra/canvas/canvas.h"
#include "mivra/graphics/draw.h"
#include "mivra/graphics/font.h"
#include "mivra/graphics/image.h"
#include "tests/support/golden.h"
#include "tools/assets/editorfont.h"

namespace mivra {
namespace {

constexpr int kWidth = 200, kHeight = 120;

std::vector<RGBA> drawSampler(int s) {
    const int w = kWidth * s, h = kHeight * s;
    std::vector<RGBA> pixels(size_t(w) * size_t(h));
    const ImageRef<RGBA> image{w, h, ptrdiff_t(w) * 4, pixels.data()};
    const float f = float(s);
    aaFillRect(image, 0, 0, float(w), float(h), RGBA{24, 26, 32, 255});

    // Depth primitives, shown as grey.
    std::vector<L16> depth(size_t(60 * s) * size_t(50 * s), L16{8000});
    const ImageRef<L16> depthImage{60 * s, 50 * s, ptrdiff_t(60 * s) * 2, depth.data()};
    verticalSlope(depthImage, box2i(0, 0, 60 * s, 50 * s), L16{6000}, L16{30000});
    horizontalSlope(depthImage, box2i(4 * s, 36 * s, 56 * s, 46 * s), L16{10000}, L16{60000});
    aaSoftDisc<10>(depthImage, 18 * f, 18 * f, 4 * f, 13 * f, L16{65535}, 1.0f);
    aaSoftDisc<12>(depthImage, 44 * f, 18 * f, 4 * f, 13 * f, L16{65535}, 0.8f);
    aaFillRectFloat(depthImage, 8.5f * f, 30.25f * f, 51.75f * f, 33.5f * f, L16{50000}, 0.7f);
    for (int y = 0; y < depthImage.h; ++y)
        for (int x = 0; x < depthImage.w; ++x) {
            const uint8_t v = uint8_t(depthImage.pixel(x, y).l >> 8);
            image.pixel(x + 4 * s, y + 4 * s) = RGBA{v, v, v, 255};
        }

    // Colour primitives.
    aaFillRectFloat(image, 70.3f * f, 6.6f * f, 98.8f * f, 24.2f * f, RGBA{220, 120, 40, 255}, 1.0f);
    aaFillRectFloat(image, 82.5f * f, 14.5f * f, 110.25f * f, 34.75f * f, RGBA{60, 160, 230, 255}, 0.6f);
    aaFillRect(image, 116.2f * f, 6.7f * f, 128.9f * f, 34.1f * f, RGBA{240, 240, 240, 255});
    aaFillSector(image, 158 * f, 22 * f, 8 * f, 17 * f, -2.4f, 0.9f, RGBA{120, 220, 110, 255});
    aaFillSector(image, 158 * f, 22 * f, 8 * f, 17 * f, 3.0f, -3.0f, RGBA{230, 80, 160, 255});
    for (int i = 0; i < 8; ++i) aaPutPixel(image, (186 + i) * s, 6 * s, RGBA{255, 255, 255, 255}, uint8_t(i * 36));

    // Vector shapes.
    Canvas canvas;
    canvas.initialize(image);
    canvas.scale(f, f);
    canvas.fillStyle(RGBA{250, 200, 60, 255});
    canvas.fillCircle(84, 62, 14);
    canvas.fillStyle(RGBA{90, 140, 250, 200});
    canvas.beginPath();
    for (int i = 0; i < 10; ++i) {
        const float r = (i & 1) ? 7.0f : 17.0f, a = float(i) * 0.6283185f - 1.5707964f;
        if (i == 0)
            canvas.moveTo(126 + r * std::cos(a), 62 + r * std::sin(a));
        else
            canvas.lineTo(126 + r * std::cos(a), 62 + r * std::sin(a));
    }
    canvas.fill();
    canvas.fillStyle(RGBA{200, 90, 240, 255});
    canvas.setFillRule(WindingRule::evenOdd);
    canvas.beginPath();
    canvas.moveTo(150, 78);
    canvas.bezierCurveTo(160, 40, 190, 40, 194, 70);
    canvas.bezierCurveTo(180, 60, 170, 90, 150, 78);
    canvas.rect(160, 52, 24, 16);
    canvas.fill();

    // Text at two sizes.
    static Font font(plugin::editorFont());
    fillText(image, font, "Corvane: AV Wavy 12px", 12 * f, 0, RGBA{235, 235, 235, 255}, 6 * f, 82 * f);
    fillText(image, font, "Pitch +7 st", 20 * f, 1 * f, RGBA{255, 190, 90, 255}, 100 * f, 108 * f,
             HorizontalAlignment::center, VerticalAlignment::center);
    return pixels;
}

TEST(Sampler, PictureEqualsTheReviewedGolden) {
    for (int s : {1, 2}) {
        std::vector<RGBA> pixels = drawSampler(s);
        const ImageRef<RGBA> picture{kWidth * s, kHeight * s, ptrdiff_t(kWidth * s) * 4, pixels.data()};
        EXPECT_TRUE(testsupport::matchesGoldenIn(CORVANE_SAMPLER_DIR, picture, "sampler_" + std::to_string(s) + "x"));
    }
}

} // namespace
} // namespace mivra
