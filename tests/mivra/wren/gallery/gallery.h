#pragma once
// The gallery: a small editor whose test widgets have exported properties of every kind and
// whose look and layout come from a compiled-in layout script run by the scripting bridge, as the
// plug-in's own editor does. `GalleryContent` is that editor's content under any root: the
// headless `Gallery` (the UI context alone, no window: tests and the fuzz target resize it, lay
// it out and paint its raw layer into a picture) or the window editor of the gallery's test
// plug-in library (galleryeditor.h), which corvane-host shows.

#include <cstdint>
#include <string>

#include "mivra/gui/context.h"
#include "mivra/wren/wrensupport.h"

namespace mivra::testutil::gallery {

// What the gallery shows where no widget paints.
inline constexpr RGBA kGalleryBackground{16, 16, 24, 255};

// A raw-layer rectangle: `border` all over, then `fill` inside, inset by `inset` times its
// smaller side, when `filled`. The other properties only carry values of their kind.
class UIGallerySwatch : public UIElement {
public:
    UIGallerySwatch(UIContext* context, const char* id);
    void onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) override;

    struct ScriptExports {
        using Class = UIGallerySwatch;
        using Base = UIElement;
        static constexpr std::string_view fullName = "tests.gallery.UIGallerySwatch";
        static void declare(ScriptPropertyList<UIGallerySwatch>& list);
    };

    bool filled = true;
    int8_t tilt = 0;
    uint8_t emission = 0;
    int16_t offsetX = 0;
    uint16_t depth = 0;
    int32_t style = 0;
    uint32_t serial = 0;
    float inset = 0.1f;
    double weight = 1;
    RGBA fill{128, 128, 128, 255};
    RGBA border{0, 0, 0, 255};
};

// A swatch with a fill of its own (the base's is hidden from scripts) and one more property.
class UIGalleryBadge : public UIGallerySwatch {
public:
    UIGalleryBadge(UIContext* context, const char* id);
    void onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) override;

    struct ScriptExports {
        using Class = UIGalleryBadge;
        using Base = UIGallerySwatch;
        static constexpr std::string_view fullName = "tests.gallery.UIGalleryBadge";
        static void declare(ScriptPropertyList<UIGalleryBadge>& list);
    };

    RGBA fill{255, 255, 255, 255};
    bool blink = false;
};

// The compiled-in layout script.
const char* galleryLayoutScript();
// The same script with a `reflow` that first moves the root (two pixels taller): a layout that
// starts a layout inside the script.
std::string galleryMovingRootScript();

// The gallery's widgets and its scripting bridge, under a root that some editor provides (the
// headless `Gallery` below, or the gallery's window editor).
class GalleryContent {
public:
    static constexpr int kDefaultWidth = 576;
    static constexpr int kDefaultHeight = 414;

    // Attaches the widgets to `root`, starts the bridge with `layoutScript` as module "plugin"
    // (in the context's user pointer 0) and runs its `createUI`. A step limit other than 0 bounds
    // the scripts' loops and calls (for fuzzing).
    GalleryContent(UIContext& context, UIElement& root, const char* layoutScript, int64_t stepLimit = 0);
    // Destroys the bridge; the widgets belong to the root.
    ~GalleryContent();
    GalleryContent(const GalleryContent&) = delete;
    GalleryContent& operator=(const GalleryContent&) = delete;

    // The editor's layout at a root `width` wide: the script's `reflow`, then the compiled
    // placement.
    void layout(int width);
    // The widget with that id.
    UIGallerySwatch* swatch(const char* id);
    WrenSupport& wren() { return *wren_; }
    int layouts() const { return layouts_; }

private:
    UIContext& context_;
    UIElement& root_;
    WrenSupport* wren_;
    int layouts_ = 0;
};

// The gallery on the UI context alone, without a window.
class Gallery : public IUIContextRoot {
public:
    static constexpr int kDefaultWidth = GalleryContent::kDefaultWidth;
    static constexpr int kDefaultHeight = GalleryContent::kDefaultHeight;

    // Builds the widgets and starts the bridge (see GalleryContent).
    explicit Gallery(const char* layoutScript = galleryLayoutScript(), int64_t stepLimit = 0);
    // Destroys the bridge first, then the widgets.
    ~Gallery();
    Gallery(const Gallery&) = delete;
    Gallery& operator=(const Gallery&) = delete;

    // Sizes the root, which lays the editor out: the script's `reflow`, then the compiled
    // placements.
    void resize(int width, int height);
    // The editor's layout.
    void layout();
    // Paints the raw layer of every visible widget, in z-order, over a dark background.
    Vec<RGBA> paint() const;
    // The widget with that id.
    UIGallerySwatch* swatch(const char* id) { return content_->swatch(id); }

    UIElement* uiRootElement() override { return root_; }
    const SizeConstraints& uiSizeConstraints() const override { return constraints_; }
    vec2i uiSize() const override { return size_; }
    vec2i uiWindowSize() const override { return size_; }
    bool uiRequestResize(int width, int height) override;
    void uiRequestScreenshot() override {}
    ThreadPool* uiThreadPool() override { return nullptr; }

    UIContext& context() { return context_; }
    WrenSupport& wren() { return content_->wren(); }
    vec2i size() const { return size_; }
    int layouts() const { return content_->layouts(); }

private:
    SizeConstraints constraints_;
    UIContext context_;
    UIElement* root_;
    GalleryContent* content_;
    vec2i size_{kDefaultWidth, kDefaultHeight};
};

} // namespace mivra::testutil::gallery
