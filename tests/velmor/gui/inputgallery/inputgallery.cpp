/*
 * Builds a test editor at 576 × 414 (or twice that) from the plug-in's own parameters: two raw
 * sliders, an XY pad, a row of clickable value spots, two push-button rows and a global hint, all
 * drawn over a flat raised panel. The constructor creates each widget and attaches it under an id.
 * reflow then uses that id to find the widget's default-size box, either from the spot grid or
 * from the layout table, and scales it by the editor's width. The push rows' button boxes and the
 * hint's text size are scaled on every reflow. The destructor closes the window before destroying
 * the children.
 */
#include "tests/velmor/gui/inputgallery/inputgallery.h"

#include <cmath>
#include <cstring>

#include "mivra/core/nogc.h"
#include "plugin/parameters.h"
#include "tests/mivra/gui/flatpanel.h"
#include "tests/mivra/gui/placement.h"
#include "tests/velmor/gui/editorstyles.h"
#include "tools/assets/editorfont.h"

namespace velmor::testutil {

using namespace mivra;
namespace param = plugin::param;

namespace {

// One clickable value: its id, the parameter index it drives, and the value passed to its
// UIClickableValue.
struct Spot {
    const char* id;
    int param;
    float value;
};
// The editor's spots, in its order: the two link ends, the formant's centre, then the pitch
// intervals.
constexpr Spot kSpots[] = {
    {"link0", param::stereoLink, 0},  {"link100", param::stereoLink, 100}, {"formant0", param::formant, 0},
    {"pitch0", param::pitch, 0},      {"pitch12", param::pitch, 12},       {"pitchm12", param::pitch, -12},
    {"pitch24", param::pitch, 24},    {"pitchm24", param::pitch, -24},     {"pitch19", param::pitch, 19},
    {"pitchm19", param::pitch, -19},  {"pitch10", param::pitch, 10},       {"pitchm10", param::pitch, -10},
    {"pitch7", param::pitch, 7},      {"pitchm7", param::pitch, -7},       {"pitch3", param::pitch, 3},
    {"pitchm3", param::pitch, -3},    {"pitch4", param::pitch, 4},         {"pitchm4", param::pitch, -4},
    {"pitch5", param::pitch, 5},      {"pitchm5", param::pitch, -5},       {"pitch17", param::pitch, 17},
    {"pitchm17", param::pitch, -17},
};
// Each spot is a 14 × 14 square.
constexpr int kSpotSide = 14;
// Spots in rows of 11, 24 pixels apart, from (24, 40).
box2i spotBox(int i) {
    // For example, i = 13 gives column 2 and row 1, so x = 72 and y = 64. The 22 spots fill
    // exactly two rows.
    const int x = 24 + (i % 11) * 24, y = 40 + (i / 11) * 24;
    return box2i(x, y, x + kSpotSide, y + kSpotSide);
}

using mivra::testutil::Placement;
using mivra::testutil::scaled;

// Where the editor puts them (the slider's x of 480.5 taken down to whole pixels).
constexpr Placement kLayout[] = {
    {"sliderWet", box2i(480, 323, 508, 381)},
    {"sliderOutGain", box2i(513, 323, 541, 381)},
    {"xyController", box2i(25, 308, 107, 390)},
    {"pushOverlap", box2i(469, 31, 543, 45)},
    {"pushDetails", box2i(514, 199, 543, 311)},
    {"globalHint", box2i(223, 233, 383, 293)},
};

// The buttons of the two push-button rows, relative to the row: "Time Div" 2 to 6 from left to
// right, "Quality" SOFT, STD, MAX from bottom to top.
constexpr box2i kOverlapButtons[] = {box2i(0, 0, 14, 14), box2i(15, 0, 29, 14), box2i(30, 0, 44, 14),
                                     box2i(45, 0, 59, 14), box2i(60, 0, 74, 14)};
// Quality's buttons run from bottom to top: index 0 (SOFT) covers y 38 to 56, and index 2 (MAX)
// sits at the top.
constexpr box2i kDetailsButtons[] = {box2i(0, 38, 29, 56), box2i(0, 19, 29, 37), box2i(0, 0, 29, 18)};

// What the editor's code sets on both rows.
void editorPushStyle(UIPushRadio* r) {
    r->emissiveMouseOver = 80;
    r->emissiveSelected = 185;
    r->depthOffset = -20000;
    r->animationTimeConstant = 30.0;
    r->enableSectionOnUse = true;
    r->emissiveSelectedDisabled = 80;
}

box2i placement(const char* id) {
    // Spot ids are searched first. Any other id is looked up in kLayout by placementOf.
    for (int i = 0; i < int(std::size(kSpots)); ++i)
        if (std::strcmp(kSpots[i].id, id) == 0) return spotBox(i);
    return mivra::testutil::placementOf(kLayout, id);
}

// The cast does not check the type, so the index must name a float parameter.
FloatParameter* floatParam(Client& client, int index) { return static_cast<FloatParameter*>(client.param(index)); }

} // namespace

IGraphics* InputGalleryClient::createGraphics() { return mallocNew<InputGallery>(*this); }

InputGallery::InputGallery(Client& client)
    : GUIGraphics(SizeConstraints::makeScaleList(kDefaultWidth, kDefaultHeight, {1.0f, 2.0f}), drawsPBR),
      font_(plugin::editorFont()) {
    UIContext* context = &uiContext();
    auto add = [&](UIElement* e, const char* id) {
        // The id is set before attaching, because reflow finds each child's box only through its
        // id.
        e->setId(id);
        attachChild(e);
    };
    for (auto [id, index] : {std::pair{"sliderWet", param::wet}, {"sliderOutGain", param::outGain}}) {
        auto* s = mallocNew<UIRawSlider>(context, client.param(index), nullptr);
        editorSliderStyle(s);
        s->sensivity = 0.35f;
        // The wet slider's trail starts at 0, while the output gain's starts at the middle, 0.5.
        s->trailBase = index == param::wet ? 0.0f : 0.5f;
        s->setZOrder(1);
        add(s, id);
    }
    pad_ = mallocNew<UIXYController>(context, floatParam(client, param::time), floatParam(client, param::fdbk),
                                     static_cast<BoolParameter*>(client.param(param::delay)));
    add(pad_, "xyController");
    for (const Spot& spot : kSpots) add(mallocNew<UIClickableValue>(context, floatParam(client, spot.param), spot.value), spot.id);
    auto* enabled = static_cast<BoolParameter*>(client.param(param::enabled));
    for (auto [id, index] : {std::pair{"pushOverlap", param::timeDiv}, {"pushDetails", param::quality}}) {
        auto* r = mallocNew<UIPushRadio>(context, client.param(index), enabled);
        editorPushStyle(r);
        add(r, id);
    }
    // The hint follows all param::count parameters of the client.
    hint_ = mallocNew<UIGlobalHint>(context, std::span<Parameter* const>(client.params(), size_t(param::count)), font_);
    hint_->showHovered = true;
    hint_->textColor = RGBA{255, 250, 255, 255};
    hint_->textColorError = RGBA{255, 200, 220, 255};
    add(hint_, "globalHint");
    setUpdateMargin(25);
}

// The window first: closing it ends the hover and the drag, which name widgets.
InputGallery::~InputGallery() {
    closeUI();
    destroyChildren();
}

void InputGallery::reflow() {
    // The scale comes from the width alone: at 1152 pixels wide it is 2, and each box from
    // placement doubles.
    const float scale = float(position().width()) / float(kDefaultWidth);
    for (UIElement* child : children()) {
        const box2i b = placement(child->id());
        child->setPosition(scaled(b, scale));
    }
    // The pad's style takes the scale and is applied after its new position is set.
    editorPadStyle(pad_, scale);
    // The rows' buttons follow on every reflow, changed or not.
    for (auto [id, boxes] : {std::pair{"pushOverlap", std::span<const box2i>(kOverlapButtons)},
                             {"pushDetails", std::span<const box2i>(kDetailsButtons)}}) {
        // Five entries hold the larger row, Time Div's five buttons. Quality uses the first three.
        box2i scaledBoxes[5];
        for (size_t i = 0; i < boxes.size(); ++i) scaledBoxes[i] = scaled(boxes[i], scale);
        static_cast<UIPushRadio*>(getElementById(id))->setButtonsPositions({scaledBoxes, boxes.size()});
    }
    // At scale 2 the text is 24 px with letter spacing -0.4.
    hint_->letterSpacingPx = -0.2f * scale;
    hint_->textSizePx = 12 * scale;
}

// A flat panel, slightly raised, with the emission off.
void InputGallery::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                             std::span<const box2i> dirtyRects) {
    mivra::testutil::FlatPanel{RGBA{46, 48, 62, 0}, L16{20000}, RGBA{160, 40, 100, 255}}.draw(
        diffuseMap, depthMap, materialMap, dirtyRects);
}

} // namespace velmor::testutil
