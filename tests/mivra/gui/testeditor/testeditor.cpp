/*
 * Builds the test plug-in's editor: the client declares three parameters and creates the editor,
 * whose constructor binds one widget to each parameter and adds a value label, a pulse bar and an
 * event log. `reflow` scales the shared layout table by the window width over the default width
 * and hands that factor to the widgets that read `scale`. `onDrawPBR` paints the lit background
 * for each dirty rectangle, splitting its rows into 32-row tasks on the thread pool. `tearDown`
 * closes the window before destroying the children, and runs from both a failing constructor and
 * the destructor.
 */
#include "tests/mivra/gui/testeditor/testeditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mivra/core/nogc.h"
#include "mivra/core/thread.h"
#include "tests/mivra/gui/placement.h"
#include "tools/assets/editorfont.h"

namespace mivra::testutil {

namespace {

// One table: the layout and its tests agree on it.
constexpr Placement kLayout[] = {
    {"level", box2i(24, 24, 144, 144)},  {"tint", box2i(168, 24, 288, 144)},  {"shape", box2i(312, 24, 552, 144)},
    {"label", box2i(24, 156, 552, 184)}, {"pulse", box2i(24, 196, 552, 212)}, {"events", box2i(24, 224, 552, 390)},
};

// Rows of the background per task of the nested loop.
constexpr int kBackgroundRowsPerTask = 32;

} // namespace

// `reflow` calls this with each child's id, so every `setId` in the widgets must name an entry of
// `kLayout`.
box2i testEditorLayout(const char* id) { return placementOf(kLayout, id); }

Vec<Parameter*> TestEditorClient::buildParameters() {
    static const char* const kTints[] = {"Red", "Green", "Blue"};
    Vec<Parameter*> p;
    p.pushBack(mallocNew<LinearFloatParameter>(kLevel, "Level", "%", 0.0, 100.0, 25.0, 1));
    // The count 3 must match `kTints`; `TintTile` clamps the value to 0..2 for its own
    // three-colour table.
    p.pushBack(mallocNew<EnumParameter>(kTint, "Tint", kTints, 3, 0));
    p.pushBack(mallocNew<BoolParameter>(kOutline, "Outline", "", false));
    return p;
}

IGraphics* TestEditorClient::createGraphics() { return mallocNew<TestEditor>(*this); }

TestEditor::TestEditor(Client& client)
    : GUIGraphics(SizeConstraints::makeScaleList(kDefaultWidth, kDefaultHeight, {0.75f, 1.0f, 1.25f, 1.5f, 2.0f, 3.5f}),
                  drawsPBR | animated | aloneInPBRBatch),
      font_(plugin::editorFont()) {
    // Each widget is attached as it is made: running out of memory on the way leaves no widget
    // listening to a parameter unowned.
    try {
        UIContext* context = &uiContext();
        // The casts rely on `buildParameters` having made each index the matching parameter type.
        attachChild(level_ = mallocNew<LevelDisc>(context, static_cast<FloatParameter*>(client.param(kLevel))));
        attachChild(tint_ = mallocNew<TintTile>(context, static_cast<EnumParameter*>(client.param(kTint))));
        attachChild(shape_ = mallocNew<ShapeCanvas>(context, static_cast<BoolParameter*>(client.param(kOutline))));
        Parameter* labelled[] = {client.param(kLevel), client.param(kTint), client.param(kOutline)};
        // `ValueLabel` copies the pointers into its own array, so this local array need not
        // outlive the call.
        attachChild(label_ = mallocNew<ValueLabel>(context, font_, labelled, 3));
        attachChild(pulse_ = mallocNew<PulseBar>(context));
        attachChild(events_ = mallocNew<EventLog>(context, font_));
    } catch (...) {
        // Destroys whichever widgets were already attached, so their destructors remove their
        // listeners, then rethrows the same exception.
        tearDown();
        throw;
    }
    setUpdateMargin(kUpdateMargin);
}

TestEditor::~TestEditor() { tearDown(); }

// The widgets go first (they hold the font), after the window: closing it ends the hover and
// the drag, which name widgets.
void TestEditor::tearDown() {
    closeUI();
    destroyChildren();
}

void TestEditor::reflow() {
    const box2i p = position();
    // E.g. a window 864 pixels wide gives 864 / 576 = 1.5, and every layout box and widget size
    // follows that factor.
    scale_ = float(p.width()) / float(kDefaultWidth);
    for (UIElement* child : children()) {
        const box2i b = testEditorLayout(child->id());
        child->setPosition(scaled(b, scale_));
    }
    // `PulseBar` has no `scale` field; it sizes its drawing from its position alone.
    level_->scale = tint_->scale = shape_->scale = label_->scale = events_->scale = scale_;
}

void TestEditor::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                           std::span<const box2i> dirtyRects) {
    const float s = scale_;
    const float panelX0 = 12 * s, panelY0 = 12 * s, panelX1 = float(position().width()) - 12 * s,
                panelY1 = float(position().height()) - 12 * s;
    const float ramp = 6 * s;
    for (const box2i& r : dirtyRects) {
        // Ceiling division: a dirty rectangle 70 rows tall gives (70 + 31) / 32 = 3 tasks of 32,
        // 32 and 6 rows; the `std::min` below cuts the last one.
        const int tasks = (r.height() + kBackgroundRowsPerTask - 1) / kBackgroundRowsPerTask;
        threadPool().parallelFor(tasks, [&](int task, int) {
            // Tasks cover disjoint rows of `r`, so no two workers write the same pixel.
            const int y0 = r.minY + task * kBackgroundRowsPerTask, y1 = std::min(r.maxY, y0 + kBackgroundRowsPerTask);
            for (int y = y0; y < y1; ++y) {
                const float py = float(y) + 0.5f;
                for (int x = r.minX; x < r.maxX; ++x) {
                    const float px = float(x) + 0.5f;
                    // A raised panel with sloped edges on a grid of faint lines.
                    const float inside = std::min({px - panelX0, py - panelY0, panelX1 - px, panelY1 - py});
                    // `inside` is the distance to the nearest panel edge, so `rise` is 0 outside
                    // the panel and reaches 1 at 6 * s pixels in.
                    const float rise = std::clamp(inside / ramp, 0.0f, 1.0f);
                    // A pixel lies on a grid line when x or x - 1 fall in different 48 * s cells,
                    // i.e. the first column or row of each cell.
                    const bool line = int(std::floor(px / (48 * s))) != int(std::floor((px - 1) / (48 * s))) ||
                                      int(std::floor(py / (48 * s))) != int(std::floor((py - 1) / (48 * s)));
                    // Stays within 40..64: 40 off the panel, 54 on it, plus 10 on a grid line.
                    const uint8_t base = uint8_t(40 + 14 * rise + (line ? 10 : 0));
                    diffuseMap.pixel(x, y) = RGBA{base, uint8_t(base + 6), uint8_t(base + 18), 0};
                    // Depth runs from 12000 off the panel to 22000 on its top, following the same
                    // slope as the colour.
                    depthMap.pixel(x, y) = L16{uint16_t(12000 + 10000 * rise)};
                    materialMap.pixel(x, y) = RGBA{170, 30, 110, 255};
                }
            }
        });
    }
}

} // namespace mivra::testutil
