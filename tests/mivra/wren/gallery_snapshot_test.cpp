// The gallery as a DAW shows it: corvane-host opens the gallery's test plug-in library, whose
// editor's layout script styles and places the widgets; the picture it saves shows the scripted
// colours in the script's rectangles at both sizes.

#include <gtest/gtest.h>

#include <string>

#include "mivra/math/box.h"
#include "tests/mivra/gui/snapshothost.h"
#include "tests/mivra/wren/gallery/gallery.h"

namespace mivra::testutil {
namespace {

using GallerySnapshot = SnapshotHost;

constexpr RGBA kRed{171, 75, 95, 255};
constexpr RGBA kRedBorder{85, 37, 47, 255};    // the red blackened by half
constexpr RGBA kTealFill{93, 183, 176, 255};   // (40, 160, 150) whitened by a quarter
constexpr RGBA kTeal{40, 160, 150, 255};

RGBA at(ImageRef<RGBA> picture, int x, int y) { return picture.pixel(x, y); }

TEST_F(GallerySnapshot, TheScriptedColoursInTheScriptedRectanglesAtBothScales) {
    struct Row {
        const char* scale;
        int width, height;
        box2i red, teal, hollow; // (10, 20, 30, 40), (60, 20, 120, 80), (10, 180, 556, 200) scaled
    };
    const Row rows[] = {
        {"1", 576, 414, box2i(10, 20, 40, 60), box2i(60, 20, 180, 100), box2i(10, 180, 566, 380)},
        // Edges scaled, then rounded: (12.5, 25) to (50, 75) gives (13, 25) to (50, 75).
        {"1.25", 720, 518, box2i(13, 25, 50, 75), box2i(75, 25, 225, 125), box2i(13, 225, 708, 475)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.scale);
        const HostOutcome o = host(std::string("snapshot --scale ") + r.scale + " --out " + path("g.png"), GALLERY_PLUGIN);
        ASSERT_EQ(o.status, 0) << o.err;
        ravix::Image image = loadPng(path("g.png"));
        ASSERT_EQ(image.width, r.width);
        ASSERT_EQ(image.height, r.height);
        const ImageRef<RGBA> p = viewOf(image);
        // The red swatch: its border on its edge, its fill inside, the background just outside.
        EXPECT_EQ(at(p, r.red.minX, r.red.minY), kRedBorder);
        EXPECT_EQ(at(p, r.red.maxX - 1, r.red.maxY - 1), kRedBorder);
        EXPECT_EQ(at(p, (r.red.minX + r.red.maxX) / 2, (r.red.minY + r.red.maxY) / 2), kRed);
        EXPECT_EQ(at(p, r.red.maxX, r.red.maxY), gallery::kGalleryBackground);
        EXPECT_EQ(at(p, r.red.minX - 1, r.red.minY), gallery::kGalleryBackground);
        EXPECT_EQ(at(p, (r.teal.minX + r.teal.maxX) / 2, (r.teal.minY + r.teal.maxY) / 2), kTealFill);
        EXPECT_EQ(at(p, r.teal.minX, r.teal.minY), (RGBA{20, 20, 20, 255}));
        // Not filled: its border colour throughout.
        EXPECT_EQ(at(p, (r.hollow.minX + r.hollow.maxX) / 2, (r.hollow.minY + r.hollow.maxY) / 2), kTeal);
        EXPECT_EQ(at(p, r.hollow.maxX - 1, r.hollow.maxY - 1), kTeal);
        EXPECT_EQ(at(p, r.hollow.maxX, r.hollow.maxY), gallery::kGalleryBackground);
        EXPECT_EQ(at(p, 2, 2), gallery::kGalleryBackground);
    }
}

TEST_F(GallerySnapshot, AScriptThatMovesTheRootOpensAndShowsAPicture) {
    for (const char* scale : {"1", "1.25"}) {
        SCOPED_TRACE(scale);
        const HostOutcome o =
            host(std::string("snapshot --scale ") + scale + " --ticks 3 --out " + path("m.png"), GALLERY_MOVING_ROOT_PLUGIN);
        ASSERT_EQ(o.status, 0) << o.err;
        ravix::Image image = loadPng(path("m.png"));
        EXPECT_GT(image.width, 0);
        if (image.width == 0) continue;
        const box2i red = std::string(scale) == "1" ? box2i(10, 20, 40, 60) : box2i(13, 25, 50, 75);
        EXPECT_EQ(at(viewOf(image), (red.minX + red.maxX) / 2, (red.minY + red.maxY) / 2), kRed);
    }
}

} // namespace
} // namespace mivra::testutil
