#pragma once
// The input widgets' gallery: a test plug-in (lib/InputGalleryPlug.so, never shipped) whose client
// is the plug-in's own, with all its parameters, and whose editor holds the raw sliders, the XY
// pad and the 22 clickable value spots bound as the product's editor binds them, styled as its
// layout script styles them, over a plain lit panel. `corvane-host snapshot --plugin` plays
// interaction scripts on it (scenarios beside this file).

#include "mivra/gui/graphics.h"
#include "plugin/corvaneclient.h"
#include "velmor/gui/clickablevalue.h"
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
    UIXYController* pad_;
};

} // namespace velmor::testutil
