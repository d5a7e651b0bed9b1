/*
 * Builds the knob gallery's editor and lets a layout script place it. The constructor loads two
 * knob picture strips and attaches each knob and switch under a string id, bound to one of the
 * client's parameters. It then puts a scripting bridge in the context's user-pointer slot 0,
 * registers the widget classes and runs the script's `createUI`, which can reach the widgets
 * through those ids. `reflow` hands layout to the same bridge. `tearDown` serves both the
 * destructor and a constructor that throws.
 */
#include "tests/velmor/gui/knobgallery/knobgallery.h"

#include <algorithm>
#include <cmath>

#include "mivra/core/fatal.h"
#include "mivra/core/nogc.h"
#include "mivra/pbrwidgets/onoffswitch.h"
#include "mivra/wren/wrensupport.h"
#include "plugin/gui/editorart.h"
#include "plugin/parameters.h"
#include "velmor/gui/condknob.h"
#include "velmor/gui/condswitch.h"

namespace velmor::testutil {

extern const unsigned char kKnobGalleryScript[];

using namespace mivra;
namespace param = plugin::param;

namespace {

// Construction stops fatally rather than go on, so no knob is ever given a null strip.
KnobImage* loadStrip(std::span<const uint8_t> bytes) {
    KnobImage* image = loadKnobImage(bytes);
    fatalUnless(image != nullptr, "KnobGallery: an embedded knob picture does not decode");
    return image;
}

// Slot 0 holds the bridge only from its creation in the constructor until `tearDown` clears it;
// callers must check for null outside that span.
WrenSupport* scripting(UIContext& context) { return static_cast<WrenSupport*>(context.getUserPointer(0)); }

} // namespace

IGraphics* KnobGalleryClient::createGraphics() { return mallocNew<KnobGallery>(*this); }

KnobGallery::KnobGallery(Client& client)
    : GUIGraphics(SizeConstraints::makeScaleList(kDefaultWidth, kDefaultHeight, {1.0f, 2.0f}), drawsPBR) {
    // The catch is needed because the members are already partly built when an allocation fails.
    // `tearDown` then frees whatever exists so far, since both strip pointers start out null.
    try {
        smallStrip_ = loadStrip(plugin::art::knobPictureA());
        pitchStrip_ = loadStrip(plugin::art::knobPictureB());
        UIContext* c = &uiContext();
        // Each widget gets its id before it is attached, and all of them exist before `createUI`
        // runs below.
        auto add = [this](const char* id, auto* widget) {
            widget->setId(id);
            attachChild(widget);
            return widget;
        };
        Parameter* delay = client.param(param::delay);
        add("_knobPitch", mallocNew<UIImageKnob>(c, pitchStrip_, client.param(param::pitch)));
        add("_knobFormant", mallocNew<UIImageKnob>(c, smallStrip_, client.param(param::formant)));
        add("_knobLink", mallocNew<UIImageKnob>(c, smallStrip_, client.param(param::stereoLink)));
        add("_knobShift", mallocNew<UIKnob>(c, client.param(param::lrShift)));
        add("_knobTimeDiv", mallocNew<UIKnob>(c, client.param(param::timeDiv)));
        add("_knobGain", mallocNew<UIKnob>(c, client.param(param::outGain)));
        // Over the middle of the "L/R Shift" knob, passing clicks down to it while the delay is off.
        auto* rate = add("_switchRate", mallocNew<UICondSwitch>(c, client.param(param::rate)));
        rate->addCondition(delay, 1);
        rate->blockClicksUnlessEnabled();
        add("_switchEnabled", mallocNew<UIOnOffSwitch>(c, client.param(param::enabled)));
        add("_switchDelay", mallocNew<UIOnOffSwitch>(c, delay));
        add("_switchTimeDiv", mallocNew<UIOnOffSwitch>(c, client.param(param::timeDiv)));
        add("_switchTube", mallocNew<UICondSwitch>(c, client.param(param::tube)))->addCondition(client.param(param::enabled), 1);
        add("_switchPingPong", mallocNew<UICondSwitch>(c, client.param(param::pingPong)))->addCondition(delay, 1);
        add("_knobDelayPan", mallocNew<UICondKnob>(c, client.param(param::delayPan)))->addCondition(delay, 1);
        add("_knobDiffusion", mallocNew<UICondKnob>(c, client.param(param::diffusion)))->addCondition(delay, 1);
        setUpdateMargin(25);

        // The bridge goes into slot 0 before the script runs, so `reflow` and `tearDown` can find
        // it.
        auto* wren = mallocNew<WrenSupport>(c);
        c->setUserPointer(0, wren);
        wren->addModuleSource("plugin", reinterpret_cast<const char*>(kKnobGalleryScript));
        wren->registerUIElementClass<UIKnob>();
        wren->registerUIElementClass<UIImageKnob>();
        wren->registerUIElementClass<UICondKnob>();
        wren->registerUIElementClass<UIOnOffSwitch>();
        wren->registerUIElementClass<UICondSwitch>();
        // This runs last, so the module source and every widget class the script may name are
        // already known to the bridge.
        wren->runPluginMethod("createUI");
    } catch (...) { // out of memory: no destructor runs for a construction cut short
        tearDown();
        throw;
    }
}

// The widgets leave their parameters first (listeners reachable from any thread until then),
// after the window (whose hover and drag name them); the bridge and the pictures follow.
KnobGallery::~KnobGallery() { tearDown(); }

// Children are destroyed before the strips, because the picture knobs draw from `smallStrip_` and
// `pitchStrip_`.
void KnobGallery::tearDown() {
    closeUI();
    destroyChildren();
    WrenSupport* wren = scripting(uiContext());
    // The slot is cleared before the bridge is freed, so a later `reflow` finds null instead of a
    // dangling bridge.
    uiContext().setUserPointer(0, nullptr);
    destroyFree(wren);
    destroyFree(smallStrip_);
    destroyFree(pitchStrip_);
}

void KnobGallery::reflow() {
    if (WrenSupport* wren = scripting(uiContext())) wren->runPluginMethod("reflow");
}

// A dark plate, its edge bevelled down to the frame over the outer 6 design pixels.
void KnobGallery::onDrawPBR(ImageRef<RGBA> diffuseMap, ImageRef<L16> depthMap, ImageRef<RGBA> materialMap,
                            std::span<const box2i> dirtyRects) {
    const box2i p = position();
    // The bevel scales with the editor's width: 6 pixels at 576 wide, 12 at the 2× size of 1152.
    const float bevel = 6.0f * float(p.width()) / float(kDefaultWidth);
    for (const box2i& r : dirtyRects)
        for (int y = r.minY; y < r.maxY; ++y) {
            const int toRow = std::min(y, p.height() - 1 - y);
            for (int x = r.minX; x < r.maxX; ++x) {
                // `toEdge` is the distance to the nearest of the four edges, so the bevel runs
                // round the whole frame.
                const int toEdge = std::min(toRow, std::min(x, p.width() - 1 - x));
                // `up` ramps from 0.5/6 ≈ 0.083 at an edge pixel (at 1×) to 1 once `toEdge`
                // reaches 5.5. That gives a depth from about 10083 up to 22000 on the flat plate.
                const float up = std::min(1.0f, (float(toEdge) + 0.5f) / bevel);
                diffuseMap.pixel(x, y) = RGBA{54, 52, 62, 0};
                depthMap.pixel(x, y) = L16{uint16_t(9000.0f + 13000.0f * up)};
                materialMap.pixel(x, y) = RGBA{150, 30, 90, 255};
            }
        }
}

} // namespace velmor::testutil
