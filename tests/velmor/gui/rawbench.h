#pragma once
// The stand-in editor of the bound widgets' tests with a raw layer: a raw map reaching just to
// the drawn element's far corner, cleared to an opaque background before each drawing, and
// the raw dirty list drained on demand.

#include <initializer_list>
#include <string>
#include <vector>

#include "mivra/graphics/image.h"
#include "tests/mivra/gui/golden.h"
#include "tests/mivra/pbrwidgets/widgetbench.h"

namespace velmor::testutil {

class RawBench : public mivra::testutil::WidgetBench {
public:
    static constexpr mivra::RGBA kBackground{20, 22, 30, 255};
    // What each drawing starts from.
    mivra::RGBA background = kBackground;

    // Clears the raw map and draws the element over `areas` (UI coordinates; its whole rectangle
    // when none are given).
    void drawRaw(mivra::UIElement* element, std::initializer_list<mivra::box2i> areas = {}) {
        const mivra::box2i p = element->position();
        drawn_ = p;
        raw.size(p.maxX, p.maxY);
        for (int y = 0; y < p.maxY; ++y)
            for (int x = 0; x < p.maxX; ++x) raw.pixel(x, y) = background;
        std::vector<mivra::box2i> list(areas);
        if (list.empty()) list.push_back(p);
        element->renderRaw(raw.toRef(), list);
    }
    // A pixel of the last drawing, in the element's coordinates.
    mivra::RGBA at(int x, int y) const { return raw.pixel(drawn_.minX + x, drawn_.minY + y); }
    // The last drawing's element rectangle.
    mivra::ImageRef<mivra::RGBA> picture() const { return raw.toRef().crop(drawn_); }
    // Empties both dirty lists; true when the raw list had rectangles.
    bool pullRawDirty() {
        mivra::Vec<mivra::box2i> rects, pbr;
        context().dirtyListRaw.pullAllRectangles(rects);
        context().dirtyListPBR.pullAllRectangles(pbr);
        return rects.length() > 0;
    }

    mivra::OwnedImage<mivra::RGBA> raw;

private:
    mivra::box2i drawn_;
};

// Compares the last drawing with the reference picture of that name beside these tests.
inline ::testing::AssertionResult matchesPicture(const RawBench& bench, const std::string& name) {
    return mivra::testutil::matchesGoldenIn(VELMOR_GUI_GOLDEN_DIR, bench.picture(), name);
}

} // namespace velmor::testutil
