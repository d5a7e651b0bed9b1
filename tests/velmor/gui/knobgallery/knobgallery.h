#pragma once
// The knobs' gallery: a test plug-in library (lib/KnobGalleryPlug.so, never shipped) whose client
// is the plug-in's own, with all its parameters, and whose editor holds picture knobs on the
// editor's generated strips, plain knobs, on/off switches and the conditional switch and knob,
// bound to those parameters and styled by a small layout script of its own (knobgallery.wren),
// over a plain lit panel. `corvane-host snapshot --plugin` plays the interaction scripts beside
// this file on it.
//
// Conditions: "Tube" and "Ping-Pong" switches and both delay knobs follow "Delay" or "Enabled"
// as listed in knobgallery.cpp; the "Rate" switch lies over the middle of the "L/R Shift" knob
// and lets clicks through to it while "Delay" is off.

#include "mivra/gui/graphics.h"
#include "mivra/pbrwidgets/imageknob.h"
#include "plugin/corvaneclient.h"

namespace velmor::testutil {

class KnobGalleryClient final : public plugin::CorvaneClient {
public:
    mivra::IGraphics* createGraphics() override;
};

class KnobGallery final : public mivra::GUIGraphics {
public:
    static constexpr int kDefaultWidth = 576;
    static constexpr int kDefaultHeight = 414;

    explicit KnobGallery(mivra::Client& client);
    // Closes the window, then destroys the bridge, the widgets and the pictures they show.
    ~KnobGallery() override;

    // The layout script's `reflow`.
    void reflow() override;
    void onDrawPBR(mivra::ImageRef<mivra::RGBA> diffuseMap, mivra::ImageRef<mivra::L16> depthMap,
                   mivra::ImageRef<mivra::RGBA> materialMap, std::span<const mivra::box2i> dirtyRects) override;

private:
    void tearDown();

    mivra::KnobImage* smallStrip_ = nullptr; // frames of 192
    mivra::KnobImage* pitchStrip_ = nullptr; // frames of 384
};

} // namespace velmor::testutil
