#pragma once
// An editor root with plain elements for the tests of GUIGraphics: elements that paint flat
// colours into the PBR layers or the raw layer and log what they are told, and a root that
// counts screenshots.

#include <functional>
#include <string>
#include <vector>

#include "mivra/core/nogc.h"
#include "mivra/graphics/draw.h"
#include "mivra/gui/graphics.h"
#include "tests/mivra/gui/guifixture.h"

namespace mivra::testutil {

// A flat element: its PBR layers take `colour`, `depth` and a fixed material, its raw layer is
// blended with `rawColour` at `rawAlpha`. Input is logged as RecordingElement logs it.
class FlatElement : public RecordingElement {
public:
    FlatElement(UIContext* context, CallLog* log, const char* id, uint32_t flags, RGBA colour)
        : RecordingElement(context, log, id, flags), colour(colour) {}

    RGBA colour;
    uint16_t depth = 30000;
    RGBA rawColour{255, 255, 255, 255};
    float rawAlpha = 0.5f;
    int pbrDraws = 0;
    // Runs in the destructor (a listener that still dirties the element as it goes).
    std::function<void(FlatElement&)> onDestroy;

    ~FlatElement() override {
        if (onDestroy) onDestroy(*this);
    }

    void onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                   std::span<const box2i> dirtyRects) override {
        ++pbrDraws;
        for (const box2i& r : dirtyRects) {
            for (int y = r.minY; y < r.maxY; ++y) {
                for (int x = r.minX; x < r.maxX; ++x) {
                    diffuseMap.pixel(x, y) = colour;
                    depthMap.pixel(x, y).l = depth;
                    materialMap.pixel(x, y) = RGBA{100, 200, 50, 255};
                }
            }
        }
    }
    void onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) override {
        RecordingElement::onDrawRaw(rawMap, dirtyRects);
        for (const box2i& r : dirtyRects)
            aaFillRectFloat(rawMap, float(r.minX), float(r.minY), float(r.maxX), float(r.maxY), rawColour, rawAlpha);
    }
};

// The root: flat background, counts of screenshots.
class TestRoot : public GUIGraphics {
public:
    explicit TestRoot(SizeConstraints constraints = SizeConstraints::makeScaleList(576, 414, {1.0f}),
                      uint32_t flags = drawsPBR | animated | aloneInPBRBatch)
        : GUIGraphics(constraints, flags) {}

    int screenshots = 0;
    WindowPixelFormat screenshotFormat = WindowPixelFormat::RGBA8;
    CallLog log;

    void onScreenshot(ImageRef<RGBA> finalRender, WindowPixelFormat pixelFormat, ImageRef<RGBA>, ImageRef<L16>,
                      ImageRef<RGBA>) override {
        ++screenshots;
        screenshotFormat = pixelFormat;
    }
    void onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                   std::span<const box2i> dirtyRects) override {
        for (const box2i& r : dirtyRects) {
            for (int y = r.minY; y < r.maxY; ++y) {
                for (int x = r.minX; x < r.maxX; ++x) {
                    diffuseMap.pixel(x, y) = RGBA{60, 70, 80, 0};
                    depthMap.pixel(x, y).l = 10000;
                    materialMap.pixel(x, y) = RGBA{200, 10, 128, 255};
                }
            }
        }
    }

    FlatElement* add(const char* id, box2i position, uint32_t flags = drawsPBR, RGBA colour = RGBA{200, 40, 40, 0}) {
        auto* e = mallocNew<FlatElement>(&uiContext(), &log, id, flags, colour);
        attachChild(e);
        e->setPosition(position);
        return e;
    }

    // A whole frame as the window runs it: the tick's recomputation, then the draw.
    void frame(WindowPixelFormat format = WindowPixelFormat::ARGB8) {
        windowListener().recomputeDirtyAreas();
        windowListener().onDraw(format);
    }
};

} // namespace mivra::testutil
