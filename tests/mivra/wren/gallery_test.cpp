// The gallery end to end without a window: the compiled-in layout script styles test widgets with
// properties of every kind and places them by the editor's scale; the painted raw layer shows the
// scripted colours; a script that moves the root opens without a crash.
#include <gtest/gtest.h>

#include "tests/mivra/wren/bridgefixture.h"
#include "tests/mivra/wren/gallery/gallery.h"

namespace mivra {
namespace {

using namespace testutil;
using namespace testutil::gallery;

RGBA pixelAt(const Gallery& g, const Vec<RGBA>& pixels, int x, int y) { return pixels[size_t(y) * g.size().x + x]; }

TEST(Gallery, PlacesByTheScaleOfTheWidthAtBothScales) {
    Gallery g;
    struct Row {
        int width, height;
        box2i red, badge, compiled;
    };
    const Row rows[] = {
        {576, 414, box2i(10, 20, 40, 60), box2i(380, 40, 530, 131), box2i(10, 392, 566, 400)},
        // (10, 20, 30, 40) at 1.25: (12.5 -> 13, 25) to (50, 75), size (37, 50); 130.5 x 1.25 = 163.125.
        {720, 518, box2i(13, 25, 50, 75), box2i(475, 50, 663, 163), box2i(13, 490, 708, 500)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        g.resize(row.width, row.height);
        EXPECT_EQ(g.swatch("_swatchRed")->position(), row.red);
        EXPECT_EQ(g.swatch("_badge")->position(), row.badge);
        EXPECT_EQ(g.swatch("_compiled")->position(), row.compiled); // after the script, in code
    }
    EXPECT_EQ(g.layouts(), 2);
}

TEST(Gallery, TheScriptStylesEveryKind) {
    Gallery g;
    const UIGallerySwatch& kinds = *g.swatch("_swatchKinds");
    EXPECT_TRUE(kinds.filled);
    EXPECT_EQ(kinds.tilt, -3);
    EXPECT_EQ(kinds.emission, 44);    // 300 keeps its low byte
    EXPECT_EQ(kinds.offsetX, 25536);  // -40000 in 16 bits
    EXPECT_EQ(kinds.depth, 65535);    // 65535.9 truncated
    EXPECT_EQ(kinds.style, 2);
    EXPECT_EQ(kinds.serial, 4294967295u);
    EXPECT_EQ(kinds.inset, 0.25f);
    EXPECT_EQ(kinds.weight, 0.125);
    EXPECT_EQ(kinds.fill, (RGBA{241, 255, 0, 128}));
    EXPECT_EQ(kinds.border, (RGBA{230, 230, 230, 255}));
    EXPECT_EQ(g.swatch("_swatchRed")->zOrder(), 2);
    // The badge's own fill, not the swatch's of the same name.
    const auto& badge = static_cast<const UIGalleryBadge&>(*g.swatch("_badge"));
    EXPECT_EQ(badge.fill, (RGBA{213, 165, 175, 255}));
    EXPECT_EQ(badge.UIGallerySwatch::fill, (RGBA{128, 128, 128, 255}));
    EXPECT_TRUE(badge.blink);
    EXPECT_FALSE(g.swatch("_hollow")->filled);
}

TEST(Gallery, ThePaintedLayerShowsTheScriptedColours) {
    Gallery g;
    for (vec2i size : {vec2i(576, 414), vec2i(720, 518)}) {
        SCOPED_TRACE(size.x);
        g.resize(size.x, size.y);
        const Vec<RGBA> pixels = g.paint();
        const box2i red = g.swatch("_swatchRed")->position();
        EXPECT_EQ(pixelAt(g, pixels, (red.minX + red.maxX) / 2, (red.minY + red.maxY) / 2), (RGBA{171, 75, 95, 255}));
        EXPECT_EQ(pixelAt(g, pixels, red.minX, red.minY), (RGBA{85, 37, 47, 255})); // the border: red blackened 0.5
        const box2i teal = g.swatch("_swatchTeal")->position();
        EXPECT_EQ(pixelAt(g, pixels, (teal.minX + teal.maxX) / 2, (teal.minY + teal.maxY) / 2),
                  (RGBA{93, 183, 176, 255})); // whitened 0.25
        const box2i hollow = g.swatch("_hollow")->position();
        EXPECT_EQ(pixelAt(g, pixels, (hollow.minX + hollow.maxX) / 2, (hollow.minY + hollow.maxY) / 2),
                  (RGBA{40, 160, 150, 255})); // not filled: the border colour throughout
        EXPECT_EQ(pixelAt(g, pixels, red.maxX, red.maxY), (RGBA{16, 16, 24, 255})); // outside: the background
    }
}

TEST(Gallery, AScriptThatMovesTheRootOpensWithoutACrash) {
    // The script's reflow moves the root, which lays the editor out again inside the script.
    const std::string moving = galleryMovingRootScript();
    const std::string out = printedBy([&] {
        Gallery g(moving.c_str());
        g.resize(720, 518);
        EXPECT_EQ(g.swatch("_swatchRed")->position(), box2i(13, 25, 50, 75));
        EXPECT_EQ(g.swatch("_compiled")->position(), box2i(13, 490, 708, 500));
        EXPECT_EQ(g.layouts(), 2); // the resize's, and the one the script started (its script part skipped)
        EXPECT_EQ(g.uiRootElement()->position(), box2i(0, 0, 720, 520));
    });
    EXPECT_EQ(out, "");
}

} // namespace
} // namespace mivra
