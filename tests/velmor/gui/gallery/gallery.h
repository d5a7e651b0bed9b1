#pragma once
// The toolkit gallery: a test plug-in library (lib/ToolkitGalleryPlug.so, never shipped) whose
// editor holds one of each toolkit widget the product's editor does not place, over a plain lit
// panel, for `corvane-host snapshot --plugin` and its interaction scripts. Its pictures (the
// switch's two faces, the knob's and the slider's filmstrips) are drawn here at start-up.

#include "mivra/client/params.h"
#include "mivra/graphics/font.h"
#include "mivra/gui/graphics.h"
#include "tests/mivra/gui/testeditor/editortestclient.h"

namespace velmor::gallery {

// The gallery's parameters.
enum GalleryParam : int {
    kLevel,  // LinearFloatParameter 0..100 %, default 50: slider, knob, value label, hint
    kAmount, // LinearFloatParameter -12..12 dB, default 0: conditional slider, filmstrip slider
    kPower,  // BoolParameter, default on: switch; the LED and the conditional slider follow it
    kMode,   // EnumParameter Soft/Warm/Hard/Bright, default Warm: radio set, drop-down
    kNumGalleryParams
};

class GalleryClient final : public mivra::testutil::EditorTestClient {
public:
    GalleryClient() : EditorTestClient("Toolkit Gallery") {}
    mivra::Vec<mivra::Parameter*> buildParameters() override;
    mivra::IGraphics* createGraphics() override;
};

class GalleryEditor final : public mivra::GUIGraphics {
public:
    static constexpr int kDefaultWidth = 576;
    static constexpr int kDefaultHeight = 414;

    explicit GalleryEditor(mivra::Client& client);
    ~GalleryEditor() override;

    void reflow() override;
    void onDrawPBR(mivra::ImageRef<mivra::RGBA> diffuseMap, mivra::ImageRef<mivra::L16> depthMap,
                   mivra::ImageRef<mivra::RGBA> materialMap, std::span<const mivra::box2i> dirtyRects) override;

private:
    mivra::Font font_;
    mivra::OwnedImage<mivra::RGBA> switchOn_, switchOff_, knobStrip_, sliderStrip_;
    float scale_ = 1;
};

// The rectangle of a widget at the default size, by its id.
mivra::box2i galleryLayout(const char* id);

} // namespace velmor::gallery
