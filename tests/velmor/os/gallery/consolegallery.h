#pragma once
// The console's gallery: the plug-in's own client (its parameters and its 11 factory presets)
// with an editor that holds only the console, at z 10 over the whole editor ("_console"), and its
// hint at z 11 in the top-left corner ("_consoleHint"), placed as the product's editor places
// them, over a plain panel. Its test plug-in library, lib/ConsoleGalleryPlug.so, is what
// corvane-host shows: `corvane-host snapshot --plugin <tree>/lib/ConsoleGalleryPlug.so --out F.png`.
// Nothing of it ships.

#include "mivra/gui/graphics.h"
#include "plugin/corvaneclient.h"
#include "velmor/os/console.h"
#include "velmor/os/consolehint.h"

namespace velmor::testutil {

class ConsoleGalleryEditor final : public mivra::GUIGraphics {
public:
    static constexpr int kDefaultWidth = 576;
    static constexpr int kDefaultHeight = 414;

    explicit ConsoleGalleryEditor(mivra::Client& client);
    // Closes the window first (its hover and focus name the widgets), then the widgets go.
    ~ConsoleGalleryEditor() override;

    void reflow() override;
    void onDrawPBR(mivra::ImageRef<mivra::RGBA> diffuseMap, mivra::ImageRef<mivra::L16> depthMap,
                   mivra::ImageRef<mivra::RGBA> materialMap, std::span<const mivra::box2i> dirtyRects) override;

    UIVelmorConsole& console() { return *console_; }
    UIVelmorConsoleHint& hint() { return *hint_; }

private:
    UIVelmorConsole* console_;
    UIVelmorConsoleHint* hint_;
};

class ConsoleGalleryClient final : public plugin::CorvaneClient {
public:
    mivra::IGraphics* createGraphics() override;
};

} // namespace velmor::testutil
