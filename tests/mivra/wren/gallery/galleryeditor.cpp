/*
 * Puts the gallery in a window. The editor is itself the root that GalleryContent attaches the
 * widgets to, and its reflow lays them out for its own width. The client hands each new editor the
 * script it stores.
 */
#include "tests/mivra/wren/gallery/galleryeditor.h"

#include "mivra/core/nogc.h"
#include "tests/mivra/gui/flatpanel.h"

namespace mivra::testutil::gallery {

GalleryEditor::GalleryEditor(const char* layoutScript)
    : GUIGraphics(SizeConstraints::makeScaleList(GalleryContent::kDefaultWidth, GalleryContent::kDefaultHeight,
                                                 {1.0f, 1.25f}),
                  drawsPBR | drawsRaw | animated | aloneInPBRBatch | aloneInRawBatch) {
    // Built in the body, after the base, so the base's UI context already exists for the content.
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
    FlatPanel{RGBA{20, 20, 28, 0}, L16{15000}, RGBA{128, 255, 128, 255}}.draw(diffuseMap, depthMap, materialMap,
                                                                               dirtyRects);
}

void GalleryEditor::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    // Paints the same background colour that the headless paint starts from.
    fillRectangles(rawMap, dirtyRects, kGalleryBackground);
}

IGraphics* GalleryClient::createGraphics() { return mallocNew<GalleryEditor>(script_.c_str()); }

} // namespace mivra::testutil::gallery
