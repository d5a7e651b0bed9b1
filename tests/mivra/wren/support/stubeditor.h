#pragma once
// A stand-in of the editor for the scripting bridge: the editor's widgets (widgetlist.h) as stub classes with
// their ids, layer flags, z-orders and what the editor sets in them before its script runs, under
// a root whose layout a test can observe, in a UI context with no window. Its size is whatever the
// test sets. tests/plugin/gui/standins_test.cpp holds it against the real editor.

#include <array>
#include <functional>

#include "mivra/gui/context.h"
#include "plugin/gui/widgets.h"
#include "tests/mivra/wren/support/stubwidgets.h"

namespace mivra::testutil {

class StubEditor : public IUIContextRoot {
public:
    static constexpr int kDefaultWidth = 576;
    static constexpr int kDefaultHeight = 414;
    static constexpr int kWidgetCount = plugin::kWidgetCount;

    // The root: counts its layouts and runs `onReflow` in each.
    class Root : public UIElement {
    public:
        explicit Root(UIContext* context) : UIElement(context, 0) {}
        void reflow() override;
        int reflows = 0;
        std::function<void()> onReflow;
    };

    StubEditor();
    ~StubEditor();
    StubEditor(const StubEditor&) = delete;
    StubEditor& operator=(const StubEditor&) = delete;

    UIElement* uiRootElement() override { return root; }
    const SizeConstraints& uiSizeConstraints() const override { return constraints; }
    vec2i uiSize() const override { return size; }
    vec2i uiWindowSize() const override { return size; }
    bool uiRequestResize(int width, int height) override;
    void uiRequestScreenshot() override {}
    ThreadPool* uiThreadPool() override { return nullptr; }

    // The widget with that id, as T (null when absent or of another class).
    template <typename T>
    T* widget(const char* id) {
        return dynamic_cast<T*>(root->getElementById(id));
    }
    // Empties both dirty lists and returns how many rectangles they held.
    size_t pullDirty();

    SizeConstraints constraints;
    UIContext context;
    Root* root;
    vec2i size{kDefaultWidth, kDefaultHeight};
};

// The ids of the widgets that scripts reach, in the editor's order of creation.
inline constexpr size_t kStubEditorIdCount = [] {
    size_t n = 0;
    for (const plugin::WidgetRow& row : plugin::kWidgetRows) n += row.id != nullptr;
    return n;
}();
extern const std::array<const char*, kStubEditorIdCount> kStubEditorIds;

} // namespace mivra::testutil
