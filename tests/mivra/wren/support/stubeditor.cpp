/*
 * Builds a windowless editor for scripting-bridge tests. The constructor expands widgetlist.h once
 * per widget. For each widget it creates the stub class with its layer flags from kLayers and the
 * id and z-order from its widget row. It then applies the editor's presets through setUp and
 * attaches the widget to the root, aborting if the child count differs from kWidgetCount.
 * kStubEditorIds is filled at compile time from the same rows. Resize requests only record the
 * size, and pullDirty drains the context's two dirty lists so a test can see whether anything was
 * invalidated.
 */
#include "tests/mivra/wren/support/stubeditor.h"

#include "mivra/core/nogc.h"

namespace mivra::testutil {

using namespace stubs;

namespace {

// Short names for the specializations below. Any class not specialized gets P | A.
constexpr uint32_t R = UIElement::drawsRaw, P = UIElement::drawsPBR, A = UIElement::animated;

// Each class's layers, as the real widget sets them.
template <typename T>
constexpr uint32_t kLayers = P | A;
template <>
constexpr uint32_t kLayers<UIWindowResizer> = R | A;
template <>
constexpr uint32_t kLayers<UIRevSelector> = P;
template <>
constexpr uint32_t kLayers<UIRawSlider> = R | A;
template <>
constexpr uint32_t kLayers<UIGlobalHint> = R | A;
template <>
constexpr uint32_t kLayers<UIEQView> = R | A;
template <>
constexpr uint32_t kLayers<UIXYController> = R;
template <>
constexpr uint32_t kLayers<UIPingPongPictoControl> = R;
template <>
constexpr uint32_t kLayers<UIClickableValue> = P;
template <>
constexpr uint32_t kLayers<UITapTempo> = R | A;
template <>
constexpr uint32_t kLayers<UIRawLayer> = R;
template <>
constexpr uint32_t kLayers<UIBirdMouth> = R | A;
template <>
constexpr uint32_t kLayers<UIVelmorConsole> = R | A;
template <>
constexpr uint32_t kLayers<UIVelmorConsoleHint> = R | A;
template <>
constexpr uint32_t kLayers<UIColorCorrection> = R;

// What the editor sets in some classes before any script runs.
void setUp(UIElement&) {}
// Overloads are picked by the static type T in add(), so each class not named here gets the
// generic no-op.
void setUp(UIPushRadio& radio) {
    radio.emissiveMouseOver = 80;
    radio.emissiveSelected = 185;
    radio.emissiveSelectedDisabled = 80;
    radio.depthOffset = -20000;
    radio.enableSectionOnUse = true;
}
void setUp(UIGlobalHint& hint) { hint.showHovered = true; }
void setUp(UIVelmorConsole& console) { console.predefinedPalette = 6; }

// A row with a null id leaves the widget without an id, so getElementById cannot reach it. Such
// rows are also left out of kStubEditorIds.
template <typename T>
void add(UIElement* root, UIContext* context, plugin::WidgetId w) {
    const plugin::WidgetRow& row = plugin::widgetRow(w);
    T* widget = mallocNew<T>(context, kLayers<T>);
    if (row.id != nullptr) widget->setId(row.id);
    widget->setZOrder(row.zOrder);
    setUp(*widget);
    root->attachChild(widget);
}

// Copies the non-null ids in row order. n never runs past the array, because kStubEditorIdCount
// counts the same rows with the same test.
constexpr std::array<const char*, kStubEditorIdCount> exportedIds() {
    std::array<const char*, kStubEditorIdCount> ids{};
    size_t n = 0;
    for (const plugin::WidgetRow& row : plugin::kWidgetRows)
        if (row.id != nullptr) ids[n++] = row.id;
    return ids;
}

} // namespace

const std::array<const char*, kStubEditorIdCount> kStubEditorIds = exportedIds();

// Counts every layout, then runs the test's hook if one is set.
void StubEditor::Root::reflow() {
    ++reflows;
    if (onReflow) onReflow();
}

// context(this) makes the editor itself the context's root provider. root is allocated in the body
// because it needs the context already built.
StubEditor::StubEditor()
    : constraints(SizeConstraints::makeScaleList(kDefaultWidth, kDefaultHeight, {1.0f, 1.25f})), context(this) {
    root = mallocNew<Root>(&context);
#define CORVANE_WIDGET(field, cls, ...) add<cls>(root, &context, plugin::WidgetId::field);
#include "plugin/gui/widgetlist.h"
    fatalUnless(root->children().length() == kWidgetCount, "StubEditor: widget count");
}

// Releases the root that the constructor obtained from mallocNew.
StubEditor::~StubEditor() { destroyFree(root); }

// Always accepts. It stores the size without triggering a layout, and both uiSize and uiWindowSize
// then report it.
bool StubEditor::uiRequestResize(int width, int height) {
    size = vec2i(width, height);
    return true;
}

// The pulled rectangles are dropped; only their total count across the PBR and raw lists is
// returned.
size_t StubEditor::pullDirty() {
    Vec<box2i> pbr, raw;
    context.dirtyListPBR.pullAllRectangles(pbr);
    context.dirtyListRaw.pullAllRectangles(raw);
    return pbr.length() + raw.length();
}

} // namespace mivra::testutil
