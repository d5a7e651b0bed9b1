#pragma once
// A stand-in editor for the tests of parameter-bound widgets: the GUI core's fake root, a test
// client whose host records every gesture call ("begin 1", "automate 1 0.5", "end 1"), PBR
// layers of the UI's size, and the mouse as the window delivers it (a press, moves with the
// button held, the release that ends a drag).

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mivra/core/nogc.h"
#include "mivra/graphics/image.h"
#include "mivra/pbrwidgets/imageknob.h"
#include "tests/mivra/client/testclient.h"
#include "tests/mivra/gui/guifixture.h"

namespace mivra::testutil {

struct KnobImageFree {
    void operator()(KnobImage* k) const { destroyFree(k); }
};
// A decoded knob picture that frees itself.
using KnobImagePtr = std::unique_ptr<KnobImage, KnobImageFree>;

// Parameters of the test client used here: kEnabled (bool, default on), kPitch (-24..24,
// default 0), kQuality (enumeration of 3, default 1), kTimeDiv (integer 2..6, default 3).
class WidgetBench {
public:
    WidgetBench() : client_(createClient<TestClient>()) { client_->setHostCommand(&host_); }
    ~WidgetBench() {
        // The widgets listen to the parameters: they go first.
        destroyFree(root_);
        root_ = nullptr;
        destroyClient(client_);
    }

    Parameter* param(int index) { return client_->param(index); }
    // The pool the widgets find through their context (none by default); not owned.
    void useThreadPool(ThreadPool* pool) { root_->threadPool = pool; }
    TestClient& client() { return *client_; }
    UIContext& context() { return root_->context; }
    std::vector<std::string>& hostLog() { return hostLog_; }

    // A widget made with the context and `args`, attached to the root at `rect`.
    template <typename W, typename... Args>
    W* add(box2i rect, Args&&... args) {
        W* widget = mallocNew<W>(&root_->context, std::forward<Args>(args)...);
        root_->root->attachChild(widget);
        widget->setPosition(rect);
        return widget;
    }

    // The mouse, in UI coordinates.
    bool press(int x, int y, MouseState state = {}, bool doubleClick = false, MouseButton button = MouseButton::left) {
        mouseX_ = x;
        mouseY_ = y;
        state.leftButtonDown = button == MouseButton::left;
        state.rightButtonDown = button == MouseButton::right;
        return root_->root->mouseClick(x, y, button, doubleClick, state);
    }
    void moveTo(int x, int y, MouseState state = {}) {
        const int dx = x - mouseX_, dy = y - mouseY_;
        mouseX_ = x;
        mouseY_ = y;
        root_->root->mouseMove(x, y, dx, dy, state, false);
    }
    // The pointer moves where no element is: the hovered element is left, as the window's root
    // does (the stand-in root covers nothing itself).
    void leave() {
        UIContext& c = root_->context;
        if (c.dragged) return;
        if (UIElement* hovered = c.hovered) {
            c.hovered = nullptr;
            hovered->onMouseExit();
        }
    }
    void release() {
        UIContext& c = root_->context;
        if (UIElement* dragged = c.dragged) {
            dragged->onStopDrag();
            c.dragged = nullptr;
        }
    }

    // The PBR layers, cleared to a fixed background.
    static constexpr RGBA kBackgroundDiffuse{10, 20, 30, 40};
    static constexpr L16 kBackgroundDepth{1000};
    static constexpr RGBA kBackgroundMaterial{50, 60, 70, 80};
    void clearLayers(int width = 576, int height = 414) {
        diffuse.size(width, height);
        depth.size(width, height);
        material.size(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                diffuse.pixel(x, y) = kBackgroundDiffuse;
                depth.pixel(x, y) = kBackgroundDepth;
                material.pixel(x, y) = kBackgroundMaterial;
            }
    }
    // Draws `element` over `area` (UI coordinates; the element's whole rectangle by default).
    void draw(UIElement* element, box2i area = box2i()) {
        if (diffuse.width() == 0) clearLayers();
        if (area.empty()) area = element->position();
        element->renderPBR(diffuse.toRef(), depth.toRef(), material.toRef(), std::span<const box2i>(&area, 1));
    }
    // Takes both dirty lists' rectangles; true when the PBR list had any.
    bool pullDirty() {
        Vec<box2i> pbr;
        root_->pullDirty(&pbr);
        return pbr.length() > 0;
    }

    OwnedImage<RGBA> diffuse;
    OwnedImage<L16> depth;
    OwnedImage<RGBA> material;

private:
    std::vector<std::string> hostLog_;
    RecordingHost host_{&hostLog_};
    TestClient* client_;
    FakeRoot* root_ = mallocNew<FakeRoot>();
    int mouseX_ = 0, mouseY_ = 0;
};

inline MouseState withAlt() {
    MouseState s;
    s.altPressed = true;
    return s;
}
inline MouseState withCtrl() {
    MouseState s;
    s.ctrlPressed = true;
    return s;
}
inline MouseState withShift() {
    MouseState s;
    s.shiftPressed = true;
    return s;
}

} // namespace mivra::testutil
