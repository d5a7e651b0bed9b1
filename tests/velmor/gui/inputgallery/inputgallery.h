#pragma once
// The input widgets' gallery: a test plug-in (lib/InputGalleryPlug.so, never shipped) whose client
// is the plug-in's own, with all its parameters, and whose editor holds the raw sliders, the XY
// pad, the 22 clickable value spots, the two push-button rows and the global hint bound as the
// product's editor binds them, styled as its code and layout script style them, over a plain lit
// panel. `corvane-host snapshot --plugin` plays
// interaction scripts on it (scenarios beside this file).

#include "mivra/graphics/font.h"
#include "mivra/gui/graphics.h"
#include "plugin/corvaneclient.h"
#include "velmor/gui/clickablevalue.h"
#include "velmor/gui/globalhint.h"
#include "velmor/gui/pushradio.h"
#include "velmor/gui/rawslider.h"
#include "velmor/gui/xycontroller.h"

namespace velmor::testutil {

class InputGalleryClient final : public plugin::CorvaneClient {
public:
    mivra::IGraphics* createGraphics() override;
};

class InputGallery final : public mivra::GUIGraphics {
public:
    static constexpr int kDefaultWidth = 576;
    static constexpr int kDefaultHeight = 414;

    explicit InputGallery(mivra::Client& client);
    ~InputGallery() override;

    void reflow() override;
    void onDrawPBR(mivra::ImageRef<mivra::RGBA> diffuseMap, mivra::ImageRef<mivra::L16> depthMap,
                   mivra::ImageRef<mivra::RGBA> materialMap, std::span<const mivra::box2i> dirtyRects) override;

private:
    mivra::Font font_; // the hint's; outlives the widgets (destroyed in the destructor's body)
    UIXYController* pad_;
    UIGlobalHint* hint_;
};

} // namespace velmor::testutil
