#pragma once
// The elements of the framework's test editor, one of each kind the editor root must serve: a
// knob-like disc bound to a parameter (PBR, dragged and wheeled), buffered PBR and raw elements
// (a tinted tile, canvas shapes), text, an animated bar, and an element that logs every event it
// gets in local coordinates and shows hover, drag, focus and keys.
//
// Every element draws each dirty rectangle as a pure function of its state, so an editor redrawn
// piece by piece shows what one drawn whole shows. Parameter listeners only dirty their element:
// they may run on any host thread.

#include <deque>
#include <string>

#include "mivra/canvas/canvas.h"
#include "mivra/canvas/canvasgradient.h"
#include "mivra/client/params.h"
#include "mivra/graphics/font.h"
#include "mivra/gui/bufferedelement.h"
#include "mivra/gui/element.h"

namespace mivra::testutil {

// Dirties an element when a parameter changes.
class DirtyOnChange final : public IParameterListener {
public:
    DirtyOnChange(UIElement& element, UILayer layer) : element_(element), layer_(layer) {}
    void onParameterChanged(Parameter*) override { element_.setDirtyWhole(layer_); }
    void onBeginParameterEdit(Parameter*) override {}
    void onEndParameterEdit(Parameter*) override {}
    void onBeginParameterHover(Parameter*) override {}
    void onEndParameterHover(Parameter*) override {}

private:
    UIElement& element_;
    UILayer layer_;
};

// A raised disc with a lit ring that shows the parameter's value; a vertical drag or the wheel
// changes it as one edit gesture.
class LevelDisc final : public UIElement {
public:
    LevelDisc(UIContext* context, FloatParameter* parameter);
    ~LevelDisc() override;
    void onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                   std::span<const box2i> dirtyRects) override;
    Click onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) override;
    void onBeginDrag() override;
    void onStopDrag() override;
    void onMouseDrag(int x, int y, int dx, int dy, MouseState state) override;
    bool onMouseWheel(int x, int y, int wheelDeltaX, int wheelDeltaY, MouseState state) override;

    float scale = 1.0f;

private:
    FloatParameter* parameter_;
    DirtyOnChange listener_;
    double dragValue_ = 0;
};

// A rounded tile in the colour the enumeration chooses, drawn once into its buffers.
class TintTile final : public UIBufferedElementPBR {
public:
    TintTile(UIContext* context, EnumParameter* parameter);
    ~TintTile() override;
    void onDrawBufferedPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                           ImageRef<L8> diffuseOpacity, ImageRef<L8> depthOpacity, ImageRef<L8> materialOpacity) override;

    float scale = 1.0f;

private:
    EnumParameter* parameter_;
    DirtyOnChange listener_;
};

// A star over a gradient drawn with the vector canvas into its buffer, with a ring around it while
// the switch is on.
class ShapeCanvas final : public UIBufferedElementRaw {
public:
    ShapeCanvas(UIContext* context, BoolParameter* parameter);
    ~ShapeCanvas() override;
    void onDrawBufferedRaw(ImageRef<RGBA> rawMap, ImageRef<L8> opacity) override;

    float scale = 1.0f;

private:
    void addShapes(Canvas& canvas, int width, int height, bool ring);

    BoolParameter* parameter_;
    DirtyOnChange listener_;
    CanvasGradient gradient_; // made once: a new one allocates its table
    Canvas canvas_;
    OwnedImage<RGBA> coverage_;
};

// The values of the parameters as the plug-in writes them.
class ValueLabel final : public UIElement {
public:
    ValueLabel(UIContext* context, Font& font, Parameter* const* parameters, int count);
    ~ValueLabel() override;
    void onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) override;

    float scale = 1.0f;

private:
    static constexpr int kMaxParameters = 4;
    Font& font_;
    Parameter* parameters_[kMaxParameters] = {};
    int count_ = 0;
    DirtyOnChange listener_;
};

// A block that runs along a track, one step every quarter second of the window's clock.
class PulseBar final : public UIElement {
public:
    static constexpr int kSteps = 8;
    explicit PulseBar(UIContext* context);
    void onAnimate(double dt, double time) override;
    void onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) override;
    int step() const { return step_; }

private:
    int step_ = 0;
};

// Logs every event it gets, in its local coordinates, and shows the hover, drag and focus.
class EventLog final : public UIElement {
public:
    static constexpr size_t kLines = 7;
    EventLog(UIContext* context, Font& font);
    void onDrawRaw(ImageRef<RGBA> rawMap, std::span<const box2i> dirtyRects) override;

    void onMouseEnter() override;
    void onMouseExit() override;
    Click onMouseClick(int x, int y, MouseButton button, bool isDoubleClick, MouseState state) override;
    bool onMouseWheel(int x, int y, int wheelDeltaX, int wheelDeltaY, MouseState state) override;
    void onMouseMove(int x, int y, int dx, int dy, MouseState state) override;
    void onBeginDrag() override;
    void onStopDrag() override;
    void onMouseDrag(int x, int y, int dx, int dy, MouseState state) override;
    void onFocusEnter() override;
    void onFocusExit() override;
    bool onKeyDown(Key key) override;
    bool onKeyUp(Key key) override;

    const std::deque<std::string>& lines() const { return lines_; }
    bool hovered() const { return hovered_; }
    bool dragged() const { return dragged_; }
    bool focused() const { return focused_; }

    float scale = 1.0f;

private:
    void add(std::string line);

    Font& font_;
    std::deque<std::string> lines_;
    bool hovered_ = false, dragged_ = false, focused_ = false;
};

// The name of a key in the log: its character, or its name.
std::string keyName(Key key);

} // namespace mivra::testutil
