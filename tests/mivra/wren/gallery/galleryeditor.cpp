#include "tests/mivra/wren/gallery/galleryeditor.h"

#include "mivra/core/nogc.h"

namespace mivra::testutil::gallery {

namespace {

template <typename T>
void fillRectangles(ImageRef<T> image, std::span<const box2i> rects, T value) {
    for (const box2i& r : rects)
        for (int y = r.minY; y < r.maxY; ++y)
            for (int x = r.minX; x < r.maxX; ++x) image.pixel(x, y) = value;
}

} // namespace

GalleryEditor::GalleryEditor(const char* layoutScript)
    : GUIGraphics(SizeConstraints::makeScaleList(GalleryContent::kDefaultWidth, GalleryContent::kDefaultHeight,
                                                 {1.0f, 1.25f}),
                  drawsPBR | drawsRaw | animated | aloneInPBRBatch | aloneInRawBatch) {
    content_ = mallocNew<GalleryContent>(uiContext(), *this, layoutScript);
}

// The bridge's classes live in the widgets' user pointers: it goes before them, and the window
// (whose hover may name a widget) before both.
GalleryEditor::~GalleryEditor() {
    closeUI();
    destroyFree(content_);
    destroyChildren();
}

void GalleryEditor::reflow() { content_->layout(position().width()); }

void GalleryEditor::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                              std::span<const box2i> dirtyRects) {
    fillRectangles(diffuseMap, dirtyRects, RGBA{20, 20, 28, 0});
    fillRectangles(depthMap, dirtyRects, L16{15000});
    fillRectangles(materialMap, dirtyRects, RGBA{128, 255, 128, 255});
}

void GalleryEditor::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    fillRectangles(rawMap, dirtyRects, kGalleryBackground);
}

IGraphics* GalleryClient::createGraphics() { return mallocNew<GalleryEditor>(script_.c_str()); }

} // namespace mivra::testutil::gallery
