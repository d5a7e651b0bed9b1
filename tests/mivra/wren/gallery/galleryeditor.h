#pragma once
// The gallery in a window: an editor root holding the gallery's content, and the client of the
// gallery's test plug-in libraries (lib/GalleryPlug.so with the gallery's layout script,
// lib/GalleryMovingRootPlug.so with the script whose layout moves the root). corvane-host shows
// them: `corvane-host snapshot --plugin <tree>/lib/GalleryPlug.so --out F.png --scale 1.25`.
// Nothing of it ships.

#include <string>
#include <utility>

#include "mivra/gui/graphics.h"
#include "tests/mivra/gui/testeditor/editortestclient.h"
#include "tests/mivra/wren/gallery/gallery.h"

namespace mivra::testutil::gallery {

class GalleryEditor final : public GUIGraphics {
public:
    // Sizes 1 and 1.25 times 576 x 414, as the headless gallery.
    explicit GalleryEditor(const char* layoutScript);
    // Closes the window, then destroys the bridge, then the widgets.
    ~GalleryEditor() override;

    // The gallery's layout for the root's width.
    void reflow() override;
    // A flat, dark panel under everything; the raw layer covers it with the gallery's background.
    void onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                   std::span<const box2i> dirtyRects) override;
    void onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) override;

    GalleryContent& content() { return *content_; }

private:
    GalleryContent* content_;
};

class GalleryClient final : public EditorTestClient {
public:
    explicit GalleryClient(std::string layoutScript = galleryLayoutScript())
        : EditorTestClient("Gallery"), script_(std::move(layoutScript)) {}
    // The gallery's widgets bind to nothing.
    Vec<Parameter*> buildParameters() override { return {}; }
    IGraphics* createGraphics() override;

private:
    std::string script_;
};

} // namespace mivra::testutil::gallery
