#include "tests/velmor/os/gallery/consolegallery.h"

#include "mivra/core/nogc.h"
#include "tests/mivra/gui/flatpanel.h"
#include "tests/mivra/gui/placement.h"

namespace velmor::testutil {

namespace {

using mivra::box2i;

// The hint's square at scale 1, and the console's palette in the product's editor.
constexpr box2i kHintBox(0, 0, 14, 14);
constexpr int kPalette = 6;

} // namespace

ConsoleGalleryEditor::ConsoleGalleryEditor(mivra::Client& client)
    : GUIGraphics(mivra::SizeConstraints::makeScaleList(kDefaultWidth, kDefaultHeight,
                                                        {1.0f, 1.25f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f}),
                  drawsPBR | animated | aloneInPBRBatch) {
    // Each widget is attached as it is made: running out of memory on the way leaves nothing
    // unowned (the base destroys the attached ones).
    mivra::UIContext* context = &uiContext();
    attachChild(console_ = mivra::mallocNew<UIVelmorConsole>(context, client));
    console_->setId("_console");
    console_->setZOrder(10);
    console_->predefinedPalette = kPalette;
    attachChild(hint_ = mivra::mallocNew<UIVelmorConsoleHint>(context));
    hint_->setId("_consoleHint");
    hint_->setZOrder(11);
    hint_->setConsole(console_);
}

ConsoleGalleryEditor::~ConsoleGalleryEditor() {
    closeUI();
    destroyChildren();
}

void ConsoleGalleryEditor::reflow() {
    const float scale = float(position().width()) / float(kDefaultWidth);
    hint_->setPosition(mivra::testutil::scaled(kHintBox, scale));
    console_->repositionSelf(scale);
}

void ConsoleGalleryEditor::onDrawPBR(mivra::ImageRef<mivra::RGBA> diffuseMap, mivra::ImageRef<mivra::L16> depthMap,
                                     mivra::ImageRef<mivra::RGBA> materialMap, std::span<const box2i> dirtyRects) {
    // A plain, slightly raised panel: what the console lies over.
    mivra::testutil::FlatPanel{mivra::RGBA{62, 58, 66, 0}, mivra::L16{20000}, mivra::RGBA{150, 40, 110, 255}}.draw(
        diffuseMap, depthMap, materialMap, dirtyRects);
}

mivra::IGraphics* ConsoleGalleryClient::createGraphics() { return mivra::mallocNew<ConsoleGalleryEditor>(*this); }

} // namespace velmor::testutil
