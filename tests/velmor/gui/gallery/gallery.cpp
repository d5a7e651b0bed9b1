/*
 * Builds a gallery editor that shows a set of knobs, sliders, switches, a drop-down and labels on
 * four parameters (level, amount, power, mode). The constructor first draws the switch faces and
 * filmstrips in code. It then creates the widgets and tags each one with an id. reflow looks each
 * id up in kLayout and scales its box and text sizes by the window's width over the default width.
 * onDrawPBR paints only the dirty rectangles of a raised, sloped panel behind the widgets. The
 * destructor closes the window before destroying the children.
 */
#include "tests/velmor/gui/gallery/gallery.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "mivra/core/nogc.h"
#include "mivra/flatwidgets/flatknob.h"
#include "mivra/flatwidgets/flatslider.h"
#include "mivra/flatwidgets/flatswitch.h"
#include "mivra/gui/legacypbr.h"
#include "mivra/pbrwidgets/paramhint.h"
#include "mivra/pbrwidgets/slider.h"
#include "mivra/pbrwidgets/textbox.h"
#include "tests/mivra/gui/placement.h"
#include "tools/assets/editorfont.h"
#include "velmor/gui/channelmixer.h"
#include "velmor/gui/condled.h"
#include "velmor/gui/condslider.h"
#include "velmor/gui/dropdown.h"
#include "velmor/gui/pbrtuning.h"
#include "velmor/gui/radiobutton.h"
#include "velmor/gui/valuelabel.h"

namespace velmor::gallery {

using namespace mivra;

namespace {

using mivra::testutil::Placement;
using mivra::testutil::scaled;

// One table: the layout and the scripts' points agree on it.
constexpr Placement kLayout[] = {
    {"slider", box2i(24, 24, 64, 204)},       {"condslider", box2i(80, 24, 120, 204)},
    {"filmknob", box2i(140, 24, 220, 104)},   {"switch", box2i(240, 24, 300, 84)},
    {"led", box2i(316, 48, 336, 60)},         {"radio", box2i(356, 24, 380, 124)},
    {"dropdown", box2i(400, 24, 552, 124)},   {"filmslider", box2i(140, 124, 300, 164)},
    {"mixer", box2i(220, 116, 310, 172)},     {"hint", box2i(320, 150, 552, 200)},
    {"valuelabel", box2i(24, 220, 200, 250)}, {"textbox", box2i(220, 220, 420, 250)},
    {"tuning", box2i(0, 0, 2, 2)},
};

// Coverage of a disc edge: 1 inside radius - 0.5, 0 outside radius + 0.5.
float edge(float d, float radius) { return std::clamp(radius + 0.5f - d, 0.0f, 1.0f); }

// Resizes the image, then zeroes every pixel, so anything a maker does not paint stays fully
// transparent.
void clear(OwnedImage<RGBA>& image, int w, int h) {
    image.size(w, h);
    for (int y = 0; y < h; ++y) std::fill_n(image.scanline(y), w, RGBA{});
}

// A square plate with a round lamp in its middle.
void makeSwitchFace(OwnedImage<RGBA>& image, bool on) {
    // Each face is 120 pixels square with an 8-pixel transparent border around it. The lamp's
    // radius is 24 and its centre is (60, 60). A pixel whose centre lies exactly 24 from there
    // gets c = 0.5, so its red on the on face is 70 + 185 × 0.5 = 162.5, truncated to 162.
    constexpr int kSide = 120;
    clear(image, kSide, kSide);
    const RGBA plate = on ? RGBA{70, 62, 52, 255} : RGBA{44, 44, 48, 255};
    const RGBA lamp = on ? RGBA{255, 196, 80, 255} : RGBA{70, 60, 50, 255};
    for (int y = 8; y < kSide - 8; ++y)
        for (int x = 8; x < kSide - 8; ++x) {
            const float d = std::hypot(float(x) + 0.5f - 60, float(y) + 0.5f - 60);
            const float c = edge(d, 24);
            image.pixel(x, y) = RGBA{uint8_t(plate.r + (lamp.r - plate.r) * c), uint8_t(plate.g + (lamp.g - plate.g) * c),
                                     uint8_t(plate.b + (lamp.b - plate.b) * c), 255};
        }
}

// A dial of `frames` frames: a grey disc with an orange dot turning from -135 to +135 degrees.
void makeDialStrip(OwnedImage<RGBA>& image, int frames) {
    constexpr int kSide = 160;
    clear(image, kSide, kSide * frames);
    for (int i = 0; i < frames; ++i) {
        // The angle runs from -0.75π to +0.75π in equal steps. With 31 frames each step is 1.5π /
        // 30, that is 9 degrees. Because y uses minus cosine, angle 0 puts the dot straight above
        // the centre.
        const float angle = float(std::numbers::pi) * (-0.75f + 1.5f * float(i) / float(frames - 1));
        const float dotX = 80 + 50 * std::sin(angle), dotY = 80 - 50 * std::cos(angle);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                const float body = edge(std::hypot(px - 80, py - 80), 70);
                // Pixels outside the disc keep the transparent value clear wrote.
                if (body <= 0) continue;
                const float dot = edge(std::hypot(px - dotX, py - dotY), 10);
                // shade falls from 1 at the top to 0.75 at the bottom. That takes the grey from
                // 120 down to 90.
                const float shade = 1 - 0.25f * (py / kSide); // lighter at the top
                const uint8_t g = uint8_t(120 * shade);
                image.pixel(x, i * kSide + y) =
                    RGBA{uint8_t(g + (250 - g) * dot), uint8_t(g + (140 - g) * dot), uint8_t(g + (40 - g) * dot),
                         uint8_t(255 * body)};
            }
    }
}

// A horizontal bar of `frames` frames, filled from the left to frame / (frames - 1).
void makeBarStrip(OwnedImage<RGBA>& image, int frames) {
    // Frames are stacked vertically, each 320 × 80. The bar covers x 16..303 and y 24..55, with a
    // 4-pixel rim. fill runs from 20, the rim's inner edge, in frame 0 to 300 in the last frame.
    // With 16 frames, frame 1 gives 20 + 280 / 15 = 38 in integer arithmetic.
    constexpr int kWidth = 320, kHeight = 80;
    clear(image, kWidth, kHeight * frames);
    for (int i = 0; i < frames; ++i) {
        const int fill = 20 + 280 * i / (frames - 1);
        for (int y = 24; y < 56; ++y)
            for (int x = 16; x < 304; ++x) {
                const bool rim = y < 28 || y >= 52 || x < 20 || x >= 300;
                const RGBA c = rim ? RGBA{20, 22, 26, 255} : x < fill ? RGBA{60, 190, 170, 255} : RGBA{36, 40, 46, 230};
                image.pixel(x, i * kHeight + y) = c;
            }
    }
}

} // namespace

box2i galleryLayout(const char* id) { return mivra::testutil::placementOf(kLayout, id); }

// Four parameters. The filmstrip knob, the hint and the value label share kLevel. The condslider
// and the filmstrip slider share kAmount.
Vec<Parameter*> GalleryClient::buildParameters() {
    static const char* const kModes[] = {"Soft", "Warm", "Hard", "Bright"};
    Vec<Parameter*> p;
    p.pushBack(mallocNew<LinearFloatParameter>(kLevel, "Level", "%", 0.0, 100.0, 50.0, 1));
    p.pushBack(mallocNew<LinearFloatParameter>(kAmount, "Amount", "dB", -12.0, 12.0, 0.0, 1));
    p.pushBack(mallocNew<BoolParameter>(kPower, "Power", "", true));
    p.pushBack(mallocNew<EnumParameter>(kMode, "Mode", kModes, 4, 1));
    return p;
}

IGraphics* GalleryClient::createGraphics() { return mallocNew<GalleryEditor>(*this); }

// The editor offers scales of 1 and 2 times the default size. The pictures are built before any
// widget receives a pointer to them. The frame counts 31 and 16 must match the counts passed to
// the filmstrip widgets below.
GalleryEditor::GalleryEditor(Client& client)
    : GUIGraphics(SizeConstraints::makeScaleList(kDefaultWidth, kDefaultHeight, {1.0f, 2.0f}),
                  drawsPBR | animated | aloneInPBRBatch),
      font_(plugin::editorFont()) {
    makeSwitchFace(switchOn_, true);
    makeSwitchFace(switchOff_, false);
    makeDialStrip(knobStrip_, 31);
    makeBarStrip(sliderStrip_, 16);

    UIContext* c = &uiContext();
    // The id is reflow's only link to a kLayout entry, so each id given here needs a row in that
    // table.
    auto add = [this](const char* id, UIElement* e) {
        e->setId(id);
        attachChild(e);
        return e;
    };
    add("slider", mallocNew<UISlider>(c, client.param(kLevel)));
    auto* cond = mallocNew<UICondSlider>(c, client.param(kAmount));
    cond->condLogic().add(Condition{ConditionType::equal, client.param(kPower), 1, 1});
    // Amount spans -12..12 dB, so the normalized 0.5 base starts the trail at 0 dB.
    cond->trailBase = 0.5f;
    add("condslider", cond);
    add("filmknob", mallocNew<UIFilmstripKnob>(c, client.param(kLevel), &knobStrip_, 31));
    add("switch", mallocNew<UIImageSwitch>(c, client.param(kPower), &switchOn_, &switchOff_));
    auto* led = mallocNew<UICondLED>(c);
    led->condLogic().add(Condition{ConditionType::equal, client.param(kPower), 1, 1});
    add("led", led);
    add("radio", mallocNew<UIRadioButtonSet>(c, client.param(kMode)));
    auto* dropdown = mallocNew<UIDropdown>(c, client.param(kMode), &font_);
    dropdown->setZOrder(2); // the open list lies over its neighbours
    add("dropdown", dropdown);
    auto* bar = mallocNew<UIFilmstripSlider>(c, client.param(kAmount), &sliderStrip_, 16);
    bar->horizontal = 1;
    add("filmslider", bar);
    auto* mixer = mallocNew<UIChannelMixer>(c);
    // The matrix is symmetric, so reading it by rows or by columns gives the same red–blue swap.
    const float swapRedAndBlue[9] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    std::copy(swapRedAndBlue, swapRedAndBlue + 9, mixer->matrix);
    mixer->setZOrder(1); // over the filmstrip slider it recolours
    add("mixer", mixer);
    add("hint", mallocNew<UIParamHint>(c, client.param(kLevel), &font_));
    auto* label = mallocNew<UIValueLabel>(c, client.param(kLevel), &font_, RGBA{200, 200, 190, 40},
                                          RGBA{255, 230, 160, 120}, RGBA{255, 200, 80, 200});
    label->draggable = true;
    add("valuelabel", label);
    add("textbox", mallocNew<UITextBox>(c, &font_, 14, RGBA{230, 230, 220, 90}, RGBA{28, 30, 34, 0}));
    // The tuning widget exists only when the compositor is a PBRCompositor. Its 2 × 2 box sits in
    // the corner.
    if (auto* pbr = dynamic_cast<PBRCompositor*>(compositor())) add("tuning", mallocNew<UIPBRTuning>(c, pbr));
    setUpdateMargin(25);
}

// The widgets go first (they hold the font and the pictures), after the window: closing it
// ends the hover and the drag, which name widgets.
GalleryEditor::~GalleryEditor() {
    closeUI();
    destroyChildren();
}

// The scale is the width ratio alone. At twice the default width s = 2, so the dropdown's text
// becomes 26 and the hint's text becomes 28. Font sizes are set directly because setPosition
// scales only the boxes.
void GalleryEditor::reflow() {
    const box2i p = position();
    scale_ = float(p.width()) / float(kDefaultWidth);
    const float s = scale_;
    for (UIElement* child : children()) {
        const box2i b = galleryLayout(child->id());
        child->setPosition(scaled(b, s));
        if (auto* radio = dynamic_cast<UIRadioButtonSet*>(child)) radio->LEDRadius = 5 * s;
        if (auto* dropdown = dynamic_cast<UIDropdown*>(child)) dropdown->textSize = 13 * s;
        if (auto* hint = dynamic_cast<UIParamHint*>(child)) hint->textSizePx = 14 * s;
        if (auto* label = dynamic_cast<UIValueLabel*>(child)) label->textSize = 16 * s;
        if (auto* box = dynamic_cast<UITextBox*>(child)) box->textSize = scaled(14, s);
    }
}

// rise is the pixel centre's distance to the nearest edge of the panel, which is inset 8 × s,
// spread over a 6 × s ramp and clamped to 0..1. At s = 1, pixel x = 10 gives 2.5 / 6 ≈ 0.42. That
// makes the base 46 + 6.67, truncated to 52, and the depth 12000 + 3750 = 15750. Pixels outside
// the inset get rise 0.
void GalleryEditor::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                              std::span<const box2i> dirtyRects) {
    // A raised panel with sloped edges.
    const float s = scale_;
    const float x0 = 8 * s, y0 = 8 * s, x1 = float(position().width()) - 8 * s, y1 = float(position().height()) - 8 * s;
    for (const box2i& r : dirtyRects)
        for (int y = r.minY; y < r.maxY; ++y)
            for (int x = r.minX; x < r.maxX; ++x) {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                const float rise = std::clamp(std::min({px - x0, py - y0, x1 - px, y1 - py}) / (6 * s), 0.0f, 1.0f);
                const uint8_t base = uint8_t(46 + 16 * rise);
                diffuseMap.pixel(x, y) = RGBA{base, uint8_t(base + 4), uint8_t(base + 12), 0};
                depthMap.pixel(x, y) = L16{uint16_t(12000 + 9000 * rise)};
                materialMap.pixel(x, y) = RGBA{160, 20, 110, 255};
            }
}

} // namespace velmor::gallery
