#include "tests/velmor/os/gallery/consolegallery.h"

#include <cmath>

#include "mivra/core/nogc.h"

namespace velmor::testutil {

namespace {

using mivra::box2i;

// The hint's square at scale 1, and the console's palette in the product's editor.
constexpr box2i kHintBox(0, 0, 14, 14);
constexpr int kPalette = 6;

int scaled(int v, float scale) { return int(std::floor(float(v) * scale + 0.5f)); }

} // namespace

ConsoleGalleryEditor::ConsoleGalleryEditor(mivra::Client& client)
    : GUIGraphics(mivra::SizeConstraints::makeScaleList(kDefaultWidth, kDefaultHeight,
                                                        {1.0f, 1.25f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f}),
                  drawsPBR | animated | aloneInPBRBatch) {
    mivra::UIContext* context = &uiContext();
    console_ = mivra::mallocNew<UIVelmorConsole>(context, client);
    console_->setId("_console");
    console_->setZOrder(10);
    console_->predefinedPalette = kPalette;
    hint_ = mivra::mallocNew<UIVelmorConsoleHint>(context);
    hint_->setId("_consoleHint");
    hint_->setZOrder(11);
    hint_->setConsole(console_);
    attachChild(console_);
    attachChild(hint_);
}

ConsoleGalleryEditor::~ConsoleGalleryEditor() {
    closeUI();
    destroyChildren();
}

void ConsoleGalleryEditor::reflow() {
    const float scale = float(position().width()) / float(kDefaultWidth);
    hint_->setPosition(box2i(scaled(kHintBox.minX, scale), scaled(kHintBox.minY, scale), scaled(kHintBox.maxX, scale),
                             scaled(kHintBox.maxY, scale)));
    console_->repositionSelf(scale);
}

void ConsoleGalleryEditor::onDrawPBR(mivra::ImageRef<mivra::RGBA> diffuseMap, mivra::ImageRef<mivra::L16> depthMap,
                                     mivra::ImageRef<mivra::RGBA> materialMap, std::span<const box2i> dirtyRects) {
    // A plain, slightly raised panel: what the console lies over.
    for (const box2i& r : dirtyRects) {
        for (int y = r.minY; y < r.maxY; ++y) {
            for (int x = r.minX; x < r.maxX; ++x) {
                diffuseMap.pixel(x, y) = mivra::RGBA{62, 58, 66, 0};
                depthMap.pixel(x, y) = mivra::L16{20000};
                materialMap.pixel(x, y) = mivra::RGBA{150, 40, 110, 255};
            }
        }
    }
}

mivra::IGraphics* ConsoleGalleryClient::createGraphics() { return mivra::mallocNew<ConsoleGalleryEditor>(*this); }

} // namespace velmor::testutil
