#include "tests/mivra/gui/backgroundgallery/gallery.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "mivra/core/nogc.h"
#include "plugin/gui/editorsizes.h"
#include "tools/assets/editorfont.h"
#include "tools/assets/editorpictures.h"

namespace mivra::testutil {

namespace {

// The product editor's scale factors of 576 x 414.
SizeConstraints galleryConstraints() {
    static_assert(BackgroundGallery::kDefaultWidth == plugin::kDesignWidth &&
                  BackgroundGallery::kDefaultHeight == plugin::kDesignHeight);
    return plugin::editorSizeConstraints();
}

BackgroundPictures editorPictures() {
    return BackgroundPictures{plugin::backgroundDiffuse(), {}, plugin::backgroundMaterial(), plugin::backgroundDepth(),
                              plugin::skybox()};
}

struct Placement {
    const char* id;
    float x0, y0, x1, y1; // edges at the default size
    int zOrder;
    // Each edge scaled and rounded on its own.
    box2i at(float scale) const { return box2i(edge(x0, scale), edge(y0, scale), edge(x1, scale), edge(y1, scale)); }
    static int edge(float v, float scale) { return int(std::floor(v * scale + 0.5f)); }
};
// One table: the layout and its tests agree on it. The logo and the resizer sit where the
// design sheet of the art puts them (the resizer keeps its size at every scale); the raw layer,
// the resizer and the colour correction draw on the raw layer in this z order, the grading last.
constexpr Placement kLayout[] = {
    {"logo", 21, 22.5f, 62.5f, 58.5f, 0},
    {"label", 68, 20, 162, 44, 0},
    {"_rawLayer", 0, 0, 576, 414, 9},
    {"resizer", 536, 374, 576, 414, 10},
    {"colorCorrection", 0, 0, 576, 414, 11},
};
constexpr int kResizerSide = 40;

const Placement* findPlacement(const char* id) {
    for (const Placement& p : kLayout)
        if (std::strcmp(p.id, id) == 0) return &p;
    return nullptr;
}

// The product editor's grading: lift, gamma, gain, contrast of red, green, blue.
constexpr ColorGradeMatrix kEditorGrading{
    {{-0.08f, 0.96f, 1.19f, 0.65f}, {0.02f, 0.96f, 1.04f, 0.53f}, {0.02f, 1.0f, 1.08f, 0.16f}}};

constexpr float kLabelTextSize = 13.0f;
constexpr RGBA kLabelColour{236, 226, 204, 110}; // warm white, glowing a little

} // namespace

box2i galleryLayout(const char* id, float scale) {
    const Placement* p = findPlacement(id);
    return p ? p->at(scale) : box2i();
}

Vec<Parameter*> GalleryClient::buildParameters() {
    Vec<Parameter*> p;
    p.pushBack(mallocNew<BoolParameter>(kRefuseResize, "Refusals", "", false));
    return p;
}

IGraphics* GalleryClient::createGraphics() { return mallocNew<BackgroundGallery>(*this); }

BackgroundGallery::BackgroundGallery(Client& client)
    : PBRBackgroundGUI(galleryConstraints(), editorPictures()),
      refuseResize_(static_cast<BoolParameter*>(client.param(kRefuseResize))),
      font_(plugin::editorFont()) {
    // Each widget is attached as it is made: running out of memory on the way leaves nothing
    // unowned.
    try {
        UIContext* context = &uiContext();
        rawLayerPicture_ = loadOwnedImageRGBA(plugin::rawLayerPicture());
        size_t next = 0;
        auto attach = [&](UIElement* widget) {
            attachChild(widget);
            widget->setId(kLayout[next].id);
            widget->setZOrder(kLayout[next].zOrder);
            ++next;
        };
        attach(logo_ = UILogo::create(context, loadOwnedImageRGBA(plugin::logoPicture())));
        logo_->link = kLogoLink;
        attach(label_ = mallocNew<UILabel>(context, font_, ""));
        label_->setTextColor(kLabelColour);
        attach(rawLayer_ = mallocNew<velmor::UIRawLayer>(context, *rawLayerPicture_));
        attach(resizer_ = mallocNew<UIWindowResizer>(context));
        attach(colorCorrection_ = mallocNew<UIColorCorrection>(context));
        colorCorrection_->setLiftGammaGainContrastRGB(kEditorGrading);
    } catch (...) {
        tearDown();
        throw;
    }
    setUpdateMargin(kUpdateMargin);
}

BackgroundGallery::~BackgroundGallery() { tearDown(); }

// The widgets go first, after the window (closing it ends the hover and the drag, which name
// widgets); the raw layer's picture after the raw layer.
void BackgroundGallery::tearDown() {
    closeUI();
    destroyChildren();
    destroyFree(rawLayerPicture_);
}

void BackgroundGallery::reflow() {
    const box2i p = position();
    const float scale = float(p.width()) / float(kDefaultWidth);
    for (UIElement* child : children()) child->setPosition(galleryLayout(child->id(), scale));
    resizer_->setPosition(box2i(p.width() - kResizerSide, p.height() - kResizerSide, p.width(), p.height()));
    char text[48];
    std::snprintf(text, sizeof text, "%d x %d", p.width(), p.height());
    sizeText_ = text;
    label_->setText(sizeText_);
    label_->setTextSize(kLabelTextSize * scale);
}

bool BackgroundGallery::uiRequestResize(int width, int height) {
    if (refuseResize_->value()) return false;
    return PBRBackgroundGUI::uiRequestResize(width, height);
}

} // namespace mivra::testutil
