#pragma once
// The lit background gallery: a test plug-in whose editor is the background base with the
// editor's own pictures and scale factors, and over it the pictures and tools the product lays
// on the background: the raw-layer picture, the logo, a label naming the editor's size, the
// window resizer and the colour correction. It never ships: `corvane-host --plugin` loads
// lib/BackgroundGalleryPlug.so for snapshots and interaction scripts.
//
// One parameter stands in for a host that refuses resizes: while "Refusals" is on (yes), every
// size the editor asks for is refused, so the resizer's warning can be seen.

#include <string>

#include "mivra/client/params.h"
#include "mivra/flatwidgets/colorcorrection.h"
#include "mivra/flatwidgets/windowresizer.h"
#include "mivra/graphics/font.h"
#include "mivra/gui/pbrbackgroundgui.h"
#include "mivra/pbrwidgets/label.h"
#include "mivra/pbrwidgets/logo.h"
#include "tests/mivra/gui/testeditor/editortestclient.h"
#include "velmor/gui/rawlayer.h"

namespace mivra::testutil {

enum GalleryParam : int {
    kRefuseResize, // BoolParameter, default off
    kNumGalleryParams
};

class GalleryClient final : public EditorTestClient {
public:
    GalleryClient() : EditorTestClient("Background Gallery") {}
    Vec<Parameter*> buildParameters() override;
    IGraphics* createGraphics() override;
};

class BackgroundGallery final : public PBRBackgroundGUI {
public:
    static constexpr int kDefaultWidth = 576;
    static constexpr int kDefaultHeight = 414;
    static constexpr int kUpdateMargin = 25;
    static constexpr const char* kLogoLink = "https://example.invalid/corvane";

    explicit BackgroundGallery(Client& client);
    ~BackgroundGallery() override;

    void reflow() override;
    // The stand-in host: refuses every size while the parameter says so.
    bool uiRequestResize(int width, int height) override;

    velmor::UIRawLayer& rawLayer() { return *rawLayer_; }
    UILogo& logo() { return *logo_; }
    UILabel& label() { return *label_; }
    UIWindowResizer& resizer() { return *resizer_; }
    UIColorCorrection& colorCorrection() { return *colorCorrection_; }

private:
    void tearDown();

    BoolParameter* refuseResize_;
    Font font_;
    OwnedImage<RGBA>* rawLayerPicture_ = nullptr; // owned; outlives the raw layer
    velmor::UIRawLayer* rawLayer_;
    UILogo* logo_;
    UILabel* label_;
    UIWindowResizer* resizer_;
    UIColorCorrection* colorCorrection_;
    std::string sizeText_; // the label's text
};

// The rectangle of a gallery widget at a scale of the default size (the resizer's at scale 1).
box2i galleryLayout(const char* id, float scale);

} // namespace mivra::testutil
