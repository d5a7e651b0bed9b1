// The test editor's frames: what the incremental pipeline draws equals a full redraw, and a frame
// writes nothing outside the areas it recomputes and shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <tuple>
#include <string>
#include <vector>

#include "tests/mivra/gui/pixelbytes.h"
#include "tests/mivra/gui/testeditor/editorhost.h"

namespace mivra::testutil {
namespace {

constexpr uint8_t kPoison = 0xA5;
constexpr double kTick = 1.0 / 60.0;

std::vector<box2i> copyOf(const Vec<box2i>& areas) { return {areas.data(), areas.data() + areas.length()}; }

// For each pixel of a w x h picture: inside one of `areas`.
std::vector<bool> maskOf(const std::vector<box2i>& areas, int w, int h) {
    std::vector<bool> mask(size_t(w) * size_t(h));
    for (const box2i& r : areas)
        for (int y = std::max(r.minY, 0); y < std::min(r.maxY, h); ++y)
            for (int x = std::max(r.minX, 0); x < std::min(r.maxX, w); ++x) mask[size_t(y) * size_t(w) + size_t(x)] = true;
    return mask;
}

// Calls `visit(pixel)` for every pixel of `image` outside the mask.
template <typename Visit>
void outside(ImageRef<RGBA> image, const std::vector<bool>& mask, Visit visit) {
    for (int y = 0; y < image.h; ++y) {
        RGBA* row = image.scanline(y);
        for (int x = 0; x < image.w; ++x)
            if (!mask[size_t(y) * size_t(image.w) + size_t(x)]) visit(row[x]);
    }
}

// Where two pictures of the same size differ: the number of pixels and their bounding box.
std::string differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w) {
    int count = 0;
    box2i box;
    for (size_t i = 0; i + 4 <= a.size(); i += 4) {
        if (std::memcmp(&a[i], &b[i], 4) == 0) continue;
        ++count;
        const int x = int(i / 4 % size_t(w)), y = int(i / 4 / size_t(w));
        box = box.expand(box2i(x, y, x + 1, y + 1));
    }
    return std::to_string(count) + " pixels differ within (" + std::to_string(box.minX) + ", " +
           std::to_string(box.minY) + ", " + std::to_string(box.maxX) + ", " + std::to_string(box.maxY) + ")";
}

class EditorFrames : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(h.open()) << h.error; }

    GUIGraphics::WindowListener& listener() { return h.editor().windowListener(); }

    // One tick and draw, run here rather than by the window's timer so that each frame's areas can
    // be checked. The window buffer is poisoned outside the areas to show; the composited picture
    // outside the areas to composite and show (shown areas are read from it), and must be
    // unchanged outside the areas to composite. Both are checked after the draw and given back.
    void frame() {
        TestEditor& e = h.editor();
        time_ += kTick;
        listener().onAnimate(kTick, time_);
        listener().recomputeDirtyAreas();
        const ImageRef<RGBA> composited = e.compositedPicture().toRef(), window = e.windowBuffer();
        const std::vector<uint8_t> compositedBefore = bytesOf(composited), windowBefore = bytesOf(window);
        const RGBA poison{kPoison, kPoison, kPoison, kPoison};
        compositeAreas = copyOf(e.compositeAreas());
        windowAreas = copyOf(e.windowAreas());
        std::vector<box2i> readAreas = compositeAreas;
        for (const box2i& r : e.displayAreas()) readAreas.push_back(r);
        const std::vector<bool> compositeMask = maskOf(compositeAreas, composited.w, composited.h),
                                readMask = maskOf(readAreas, composited.w, composited.h),
                                windowMask = maskOf(windowAreas, window.w, window.h);
        outside(composited, readMask, [&](RGBA& p) { p = poison; });
        outside(window, windowMask, [&](RGBA& p) { p = poison; });
        listener().onDraw(WindowPixelFormat::ARGB8);

        int touched = 0;
        for (int y = 0; y < composited.h; ++y)
            for (int x = 0; x < composited.w; ++x) {
                const size_t i = size_t(y) * size_t(composited.w) + size_t(x);
                if (compositeMask[i]) continue;
                const RGBA expected = readMask[i] ? *reinterpret_cast<const RGBA*>(&compositedBefore[i * 4]) : poison;
                touched += composited.pixel(x, y) == expected ? 0 : 1;
            }
        EXPECT_EQ(touched, 0) << "composited pixels outside the composite areas, frame " << frames_;
        touched = 0;
        outside(window, windowMask, [&](RGBA& p) { touched += p == poison ? 0 : 1; });
        EXPECT_EQ(touched, 0) << "window pixels outside the shown areas, frame " << frames_;
        // Give back what was poisoned.
        for (auto [image, mask, before] : {std::tuple{composited, &readMask, &compositedBefore},
                                           std::tuple{window, &windowMask, &windowBefore}}) {
            for (int y = 0; y < image.h; ++y)
                for (int x = 0; x < image.w; ++x) {
                    const size_t i = size_t(y) * size_t(image.w) + size_t(x);
                    if (!(*mask)[i]) std::memcpy(&image.scanline(y)[x], &(*before)[i * 4], 4);
                }
        }
        ++frames_;
    }

    EditorHost h;
    // The areas of the last frame: UI coordinates, and window coordinates.
    std::vector<box2i> compositeAreas, windowAreas;
    double time_ = 0;
    int frames_ = 0;
};

TEST_F(EditorFrames, RandomChangesDrawnPieceByPieceEqualAFullRedraw) {
    std::mt19937 random(19);
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    static const char* const kTints[] = {"Red", "Green", "Blue"};
    for (int step = 0; step < 40; ++step) {
        const int x = 2 + pick(570), y = 2 + pick(408);
        switch (pick(7)) {
        case 0: EXPECT_TRUE(h.set("Level", std::to_string(pick(101)).c_str())) << h.error; break;
        case 1: EXPECT_TRUE(h.set("Tint", kTints[pick(3)])) << h.error; break;
        case 2: EXPECT_TRUE(h.set("Outline", pick(2) ? "yes" : "no")) << h.error; break;
        case 3: h.session->move(x, y); break;
        case 4: // a drag of the disc, drawn frame by frame
            h.session->down(60 + pick(48), 60 + pick(48), 0, 0, false);
            for (int i = 0; i < 3; ++i) {
                h.session->drag(60 + pick(48), 20 + pick(120));
                frame();
            }
            h.session->up(x, y);
            break;
        case 5: h.session->wheel(pick(3) - 1.0, pick(3) - 1.0, x, y); break;
        case 6: h.session->key(uint16_t(pick(50)), std::string(1, char('a' + pick(26))), 0); break;
        }
        for (int n = pick(3); n >= 0; --n) frame(); // the pulse bar moves on too
    }
    TestEditor& e = h.editor();
    const std::vector<uint8_t> incremental = bytesOf(e.windowBuffer());
    e.setDirtyWhole(UILayer::pbrAndRaw);
    listener().recomputeDirtyAreas();
    listener().onDraw(WindowPixelFormat::ARGB8);
    const std::vector<uint8_t> full = bytesOf(e.windowBuffer());
    EXPECT_TRUE(full == incremental) << differences(full, incremental, e.windowBuffer().w);
}

TEST_F(EditorFrames, ARawOnlyChangeLeavesTheLayersAndTheCompositedPictureAlone) {
    frame();
    TestEditor& e = h.editor();
    const auto diffuse = bytesOf(e.diffuseMipmap()), depth = bytesOf(e.depthMipmap()),
               material = bytesOf(e.materialMipmap()), composited = bytesOf(e.compositedPicture().toRef());
    const std::vector<uint8_t> window = bytesOf(e.windowBuffer());
    EXPECT_TRUE(h.set("Outline", "yes")) << h.error; // the star's ring: a raw buffered element
    frame();
    EXPECT_TRUE(compositeAreas.empty());
    EXPECT_TRUE(bytesOf(e.diffuseMipmap()) == diffuse);
    EXPECT_TRUE(bytesOf(e.depthMipmap()) == depth);
    EXPECT_TRUE(bytesOf(e.materialMipmap()) == material);
    EXPECT_TRUE(bytesOf(e.compositedPicture().toRef()) == composited);
    EXPECT_FALSE(bytesOf(e.windowBuffer()) == window) << "the ring is shown";
}

TEST_F(EditorFrames, AKnobSizedChangeRecompositesAroundTheKnobOnly) {
    frame();
    EXPECT_TRUE(h.set("Level", "60")) << h.error;
    frame();
    box2i composited;
    for (const box2i& r : compositeAreas) composited = composited.expand(r);
    const int margin = h.editor().updateMargin();
    EXPECT_EQ(composited, box2i(std::max(24 - margin, 0), std::max(24 - margin, 0), 144 + margin, 144 + margin));
}

} // namespace
} // namespace mivra::testutil
