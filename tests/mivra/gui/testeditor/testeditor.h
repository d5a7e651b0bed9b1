#pragma once
// The framework's test editor: a `GUIGraphics` of every kind of element the root must serve, laid
// out for any of its sizes (0.75, 1, 1.25, 1.5, 2 and 3.5 times 576 x 414), and the client of the
// test plug-in library that shows it. It never ships: `corvane-host --plugin` loads it for
// snapshots and interaction scripts, and the tests and benchmarks of the root drive it.
//
// The root paints the lit background itself, spreading its rows over the pool from inside its
// own draw task (a batch of one element runs on the window's thread, so the nested loop is
// served by the workers).

#include "mivra/client/params.h"
#include "mivra/graphics/font.h"
#include "mivra/gui/graphics.h"
#include "tests/mivra/gui/testeditor/editortestclient.h"
#include "tests/mivra/gui/testeditor/testelements.h"

namespace mivra::testutil {

// The test plug-in's parameters.
enum TestEditorParam : int {
    kLevel,   // LinearFloatParameter 0..100 %, default 25: the disc
    kTint,    // EnumParameter Red/Green/Blue: the tile
    kOutline, // BoolParameter, default off: the ring around the star
    kNumTestEditorParams
};

class TestEditorClient final : public EditorTestClient {
public:
    TestEditorClient() : EditorTestClient("Editor Test") {}
    Vec<Parameter*> buildParameters() override;
    IGraphics* createGraphics() override;
};

class TestEditor final : public GUIGraphics {
public:
    static constexpr int kDefaultWidth = 576;
    static constexpr int kDefaultHeight = 414;
    // As the product's editor: the lighting of a change reaches this far around it.
    static constexpr int kUpdateMargin = 25;

    explicit TestEditor(Client& client);
    ~TestEditor() override;

    void reflow() override;
    void onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                   std::span<const box2i> dirtyRects) override;

    LevelDisc& level() { return *level_; }
    TintTile& tint() { return *tint_; }
    ShapeCanvas& shape() { return *shape_; }
    ValueLabel& label() { return *label_; }
    PulseBar& pulse() { return *pulse_; }
    EventLog& events() { return *events_; }
    // The layout's scale: the UI width over the default width.
    float scale() const { return scale_; }

private:
    void tearDown();

    Font font_;
    float scale_ = 1.0f;
    LevelDisc* level_;
    TintTile* tint_;
    ShapeCanvas* shape_;
    ValueLabel* label_;
    PulseBar* pulse_;
    EventLog* events_;
};

// The rectangle of an element at the default size, in the test editor's layout.
box2i testEditorLayout(const char* id);

} // namespace mivra::testutil
