/*
 * Builds the gallery without a window: GalleryContent attaches five swatches and a badge to a
 * root, starts the Wren bridge on the layout script and runs its createUI, and each layout runs
 * the script's reflow and then places _compiled in code. Gallery owns the UI context and a
 * GalleryRoot whose reflow calls back into Gallery::layout, which reads the width that resize
 * stored in size_. paint draws every raw-layer element in z-order into a fresh picture filled with
 * the background. Teardown frees the content before the root, so the bridge goes before the
 * widgets.
 */
#include "tests/mivra/wren/gallery/gallery.h"

#include <algorithm>
#include <cmath>

#include "mivra/core/nogc.h"

namespace mivra::testutil::gallery {

// Read as a C string here and below, so its bytes must end in a zero byte.
extern const unsigned char layoutScript[];

namespace {

// The headless root: laying it out is the gallery's layout.
class GalleryRoot : public UIElement {
public:
    GalleryRoot(UIContext* context, Gallery* gallery) : UIElement(context, 0), gallery_(gallery) {}
    void reflow() override { gallery_->layout(); }

private:
    Gallery* gallery_;
};

// The box is clipped to the image first, so a rectangle that reaches past the picture writes only
// the pixels inside it.
void fillBox(ImageRef<RGBA> image, box2i box, RGBA colour) {
    box = box.intersection(box2i(0, 0, image.w, image.h));
    for (int y = box.minY; y < box.maxY; ++y)
        for (int x = box.minX; x < box.maxX; ++x) image.scanline(y)[x] = colour;
}

// Border all over the dirty rectangles, then the fill inside the inset.
void paintSwatch(const UIGallerySwatch& s, RGBA fill, ImageRef<RGBA> map, std::span<const box2i> rects) {
    const box2i p = s.position();
    const int side = std::min(p.width(), p.height());
    // A non-finite inset counts as zero, and any other inset is clamped to at most half the
    // smaller side. inner is in the swatch's own coordinates, and max keeps it from turning inside
    // out. Example: a 30 x 40 swatch at 0.1 gives 3 pixels and inner (3, 3, 27, 37); at 0.5 it
    // gives 15 and the empty (15, 15, 15, 25), so only the border shows.
    const float insetPixels = std::isfinite(s.inset) ? std::clamp(s.inset, 0.0f, 0.5f) * float(side) : 0.0f;
    const int inset = int(insetPixels);
    const box2i inner(inset, inset, std::max(inset, p.width() - inset), std::max(inset, p.height() - inset));
    for (const box2i& r : rects) {
        fillBox(map, r, s.border);
        // The fill comes after the border, so it overwrites the border inside the inset.
        if (s.filled) fillBox(map, r.intersection(inner), fill);
    }
}

} // namespace

const char* galleryLayoutScript() { return reinterpret_cast<const char*>(layoutScript); }

std::string galleryMovingRootScript() {
    std::string script = std::string(galleryLayoutScript()) +
                         "class Mover {\n"
                         "  static move() { UI.root.position = Rectangle.new(0, 0, UI.width, UI.height + 2) }\n"
                         "}\n";
    const std::string call = "    var s = UI.width / UI.defaultWidth\n";
    // Puts Mover.move() right after the scale line, so the root moves during reflow and starts a
    // layout inside it. If the script lacks that exact line, find gives npos and replace throws
    // std::out_of_range.
    script.replace(script.find(call), call.size(), call + "    Mover.move()\n");
    return script;
}

UIGallerySwatch::UIGallerySwatch(UIContext* context, const char* id) : UIElement(context, drawsRaw) { setId(id); }

void UIGallerySwatch::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    paintSwatch(*this, fill, rawMap, dirtyRects);
}

void UIGallerySwatch::ScriptExports::declare(ScriptPropertyList<UIGallerySwatch>& list) {
    list.add<&UIGallerySwatch::filled>("filled");
    list.add<&UIGallerySwatch::tilt>("tilt");
    list.add<&UIGallerySwatch::emission>("emission");
    list.add<&UIGallerySwatch::offsetX>("offsetX");
    list.add<&UIGallerySwatch::depth>("depth");
    list.add<&UIGallerySwatch::style>("style");
    list.add<&UIGallerySwatch::serial>("serial");
    list.add<&UIGallerySwatch::inset>("inset");
    list.add<&UIGallerySwatch::weight>("weight");
    list.add<&UIGallerySwatch::fill>("fill");
    list.add<&UIGallerySwatch::border>("border");
}

UIGalleryBadge::UIGalleryBadge(UIContext* context, const char* id) : UIGallerySwatch(context, id) {}

void UIGalleryBadge::onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) {
    // fill here is the badge's own field, which hides the swatch's field of the same name.
    paintSwatch(*this, fill, rawMap, dirtyRects);
}

void UIGalleryBadge::ScriptExports::declare(ScriptPropertyList<UIGalleryBadge>& list) {
    list.add<&UIGalleryBadge::fill>("fill");
    list.add<&UIGalleryBadge::blink>("blink");
}

GalleryContent::GalleryContent(UIContext& context, UIElement& root, const char* script, int64_t stepLimit)
    : context_(context), root_(root) {
    const char* swatches[] = {"_swatchRed", "_swatchTeal", "_swatchKinds", "_hollow", "_compiled"};
    // The widgets are attached before the bridge starts, so createUI can find them by id.
    for (const char* id : swatches) root_.attachChild(mallocNew<UIGallerySwatch>(&context_, id));
    root_.attachChild(mallocNew<UIGalleryBadge>(&context_, "_badge"));

    wren_ = mallocNew<WrenSupport>(&context_);
    context_.setUserPointer(0, wren_);
    wren_->addModuleSource("plugin", script);
    wren_->registerUIElementClass<UIGallerySwatch>();
    wren_->registerUIElementClass<UIGalleryBadge>();
    // The VM is started here so the limit already holds when createUI runs.
    if (stepLimit != 0) {
        wren_->startWrenVM();
        wrenSetStepLimit(wren_->vm(), stepLimit);
    }
    wren_->runPluginMethod("createUI");
}

GalleryContent::~GalleryContent() {
    // Cleared before the bridge is freed, so the context never holds a freed pointer.
    context_.setUserPointer(0, nullptr);
    destroyFree(wren_);
}

void GalleryContent::layout(int width) {
    ++layouts_;
    wren_->runPluginMethod("reflow");
    // The compiled placement: a strip along the bottom, 8 design pixels high.
    const float scale = float(width) / float(kDefaultWidth);
    // At width 720 the scale is 1.25, and lround rounds halves away from zero: (12.5, 490, 707.5,
    // 500) becomes (13, 490, 708, 500).
    swatch("_compiled")->setPosition(box2i(int(std::lround(10 * scale)), int(std::lround(392 * scale)),
                                           int(std::lround(566 * scale)), int(std::lround(400 * scale))));
}

UIGallerySwatch* GalleryContent::swatch(const char* id) {
    return dynamic_cast<UIGallerySwatch*>(root_.getElementById(id));
}

Gallery::Gallery(const char* script, int64_t stepLimit)
    : constraints_(SizeConstraints::makeScaleList(kDefaultWidth, kDefaultHeight, {1.0f, 1.25f})), context_(this) {
    root_ = mallocNew<GalleryRoot>(&context_, this);
    content_ = mallocNew<GalleryContent>(context_, *root_, script, stepLimit);
}

Gallery::~Gallery() {
    destroyFree(content_);
    destroyFree(root_);
}

void Gallery::resize(int width, int height) {
    size_ = vec2i(width, height);
    root_->setPosition(box2i(0, 0, width, height));
}

bool Gallery::uiRequestResize(int width, int height) {
    resize(width, height);
    return true;
}

void Gallery::layout() { content_->layout(size_.x); }

Vec<RGBA> Gallery::paint() const {
    Vec<RGBA> pixels;
    pixels.resize(size_t(size_.x) * size_t(size_.y));
    for (RGBA& p : pixels) p = kGalleryBackground;
    ImageRef<RGBA> image{};
    image.w = size_.x;
    image.h = size_.y;
    image.pitch = ptrdiff_t(size_.x) * ptrdiff_t(sizeof(RGBA));
    image.pixels = pixels.data();
    Vec<UIElement*> raw, pbr;
    root_->getDrawLists(raw, pbr);
    std::stable_sort(raw.begin(), raw.end(), [](UIElement* a, UIElement* b) { return a->zOrder() < b->zOrder(); });
    const box2i whole(0, 0, size_.x, size_.y);
    for (UIElement* e : raw) e->renderRaw(image, std::span<const box2i>(&whole, 1));
    return pixels;
}

} // namespace mivra::testutil::gallery
