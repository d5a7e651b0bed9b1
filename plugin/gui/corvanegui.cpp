#include "plugin/gui/corvanegui.h"

#include "mivra/core/fatal.h"
#include "mivra/core/nogc.h"
#include "mivra/flatwidgets/colorcorrection.h"
#include "mivra/flatwidgets/windowresizer.h"
#include "mivra/gui/legacypbr.h"
#include "mivra/pbrwidgets/imageknob.h"
#include "mivra/pbrwidgets/logo.h"
#include "mivra/pbrwidgets/onoffswitch.h"
#include "mivra/wren/wrensupport.h"
#include "plugin/corvaneclient.h"
#include "plugin/gui/corvaneknob.h"
#include "plugin/gui/editorart.h"
#include "plugin/gui/editorlayout.h"
#include "plugin/gui/editorlook.h"
#include "plugin/gui/eqview.h"
#include "plugin/gui/layoutscript.h"
#include "plugin/gui/pingpongcontrol.h"
#include "plugin/gui/revselector.h"
#include "plugin/gui/taptempo.h"
#include "plugin/parameters.h"
#include "velmor/gui/clickablevalue.h"
#include "velmor/gui/condknob.h"
#include "velmor/gui/condswitch.h"
#include "velmor/gui/globalhint.h"
#include "velmor/gui/pushradio.h"
#include "velmor/gui/rawlayer.h"
#include "velmor/gui/rawslider.h"
#include "velmor/gui/xycontroller.h"
#include "velmor/os/console.h"
#include "velmor/os/consolehint.h"

namespace plugin {

using namespace mivra;
using velmor::UIClickableValue;

namespace {

KnobImage* loadKnobImageOrStop(std::span<const uint8_t> bytes) {
    KnobImage* image = loadKnobImage(bytes);
    if (image == nullptr) fatalStop("CorvaneGUI: an embedded knob picture does not decode");
    return image;
}

void configurePushRadio(velmor::UIPushRadio& radio) {
    radio.emissiveMouseOver = 80;
    radio.emissiveSelected = 185;
    radio.depthOffset = -20000;
    radio.animationTimeConstant = 30.0;
    radio.enableSectionOnUse = true;
    radio.emissiveSelectedDisabled = 80;
}

} // namespace

SizeConstraints CorvaneGUI::sizeConstraints() { return editorSizeConstraints(); }

CorvaneGUI::CorvaneGUI(Client& client)
    : PBRBackgroundGUI(
          sizeConstraints(),
          BackgroundPictures{
              art::backgroundDiffuse(), {}, art::backgroundMaterial(), art::backgroundDepth(), art::skybox()}),
      client_(client) {
    auto* compositor = dynamic_cast<PBRCompositor*>(this->compositor());
    fatalUnless(compositor != nullptr, "CorvaneGUI: the compositor is not a PBRCompositor");
    velmor::corvaneV2LightingInitializeCompositor(*compositor, 1.0f);
    setUpdateMargin(kUpdateMargin);
    font_ = mallocNew<Font>(art::font());
    knobPictureA_ = loadKnobImageOrStop(art::knobPictureA());
    knobPictureB_ = loadKnobImageOrStop(art::knobPictureB());
    buildWidgets();
    assignIds();
    built_ = true;
    startScripting();
    intake_.initialize();
}

CorvaneGUI::~CorvaneGUI() {
    // The widgets first: until they go they are listeners of the parameters, reachable from any
    // thread that changes one, and they use the pictures freed below.
    closeUI();
    destroyChildren();
    built_ = false;
    WrenSupport* wren = scripting();
    uiContext().setUserPointer(0, nullptr);
    destroyFree(wren);
    destroyFree(font_);
    destroyFree(rawLayerPicture_);
    destroyFree(knobPictureA_);
    destroyFree(knobPictureB_);
}

template <typename P>
P* CorvaneGUI::paramAs(int index) const {
    auto* p = dynamic_cast<P*>(client_.param(index));
    fatalUnless(p != nullptr, "CorvaneGUI: a parameter of an unexpected kind");
    return p;
}

template <typename W>
W* CorvaneGUI::add(W* widget) {
    attachChild(widget);
    return widget;
}

void CorvaneGUI::buildWidgets() {
    UIContext* c = &uiContext();
    resizer_ = add(mallocNew<UIWindowResizer>(c));
    switchEnabled_ = add(mallocNew<UIOnOffSwitch>(c, client_.param(param::enabled)));
    switchEnabled2_ = add(mallocNew<UIOnOffSwitch>(c, client_.param(param::enabled)));
    switchOutput_ = add(mallocNew<UIOnOffSwitch>(c, client_.param(param::enabled)));
    switchGame_ = add(mallocNew<velmor::UICondSwitch>(c, client_.param(param::game)));
    switchRate_ = add(mallocNew<velmor::UICondSwitch>(c, client_.param(param::rate)));
    switchTube_ = add(mallocNew<velmor::UICondSwitch>(c, client_.param(param::tube)));
    switchRobot_ = add(mallocNew<velmor::UICondSwitch>(c, client_.param(param::robot)));
    revSelector_ = add(
        mallocNew<UIRevSelector>(c, paramAs<IntegerParameter>(param::engine), paramAs<BoolParameter>(param::enabled)));
    for (velmor::UICondSwitch* s : {switchGame_, switchRate_, switchTube_, switchRobot_})
        s->addCondition(client_.param(param::enabled), 1);

    knobPitch_ = add(mallocNew<CorvaneKnob>(c, knobPictureB_, client_.param(param::pitch)));
    knobFormant_ = add(mallocNew<UIImageKnob>(c, knobPictureA_, client_.param(param::formant)));
    knobTransient_ = add(mallocNew<UIImageKnob>(c, knobPictureA_, client_.param(param::tonalBoost)));
    knobStereoLink_ = add(mallocNew<UIImageKnob>(c, knobPictureA_, client_.param(param::stereoLink)));
    knobLRShift_ = add(mallocNew<UIKnob>(c, client_.param(param::lrShift)));
    knobRotate_ = add(mallocNew<velmor::UICondKnob>(c, client_.param(param::delayPan)));
    knobRotate_->addCondition(client_.param(param::delay), 1);
    knobDiffusion_ = add(mallocNew<velmor::UICondKnob>(c, client_.param(param::diffusion)));
    knobDiffusion_->addCondition(client_.param(param::delay), 1);

    sliderDryWet_ = add(mallocNew<velmor::UIRawSlider>(c, client_.param(param::wet), nullptr));
    sliderOutGain_ = add(mallocNew<velmor::UIRawSlider>(c, client_.param(param::outGain), nullptr));
    pushOverlap_ =
        add(mallocNew<velmor::UIPushRadio>(c, client_.param(param::timeDiv), paramAs<BoolParameter>(param::enabled)));
    configurePushRadio(*pushOverlap_);
    pushDetails_ =
        add(mallocNew<velmor::UIPushRadio>(c, client_.param(param::quality), paramAs<BoolParameter>(param::enabled)));
    configurePushRadio(*pushDetails_);
    globalHint_ = add(mallocNew<velmor::UIGlobalHint>(
        c, std::span<Parameter* const>(client_.params(), size_t(client_.numParams())), *font_));
    globalHint_->showHovered = true;
    eqView_ =
        add(mallocNew<UIEQView>(c, paramAs<BoolParameter>(param::spectrum), paramAs<FloatParameter>(param::eqLow),
                                paramAs<FloatParameter>(param::eqMid), paramAs<FloatParameter>(param::eqHigh),
                                paramAs<FloatParameter>(param::eqCross1), paramAs<FloatParameter>(param::eqCross2)));
    xyController_ = add(mallocNew<velmor::UIXYController>(c, paramAs<FloatParameter>(param::time),
                                                          paramAs<FloatParameter>(param::fdbk),
                                                          paramAs<BoolParameter>(param::delay)));
    switchDelay_ = add(mallocNew<UIOnOffSwitch>(c, client_.param(param::delay)));
    switchDisplay_ = add(mallocNew<UIOnOffSwitch>(c, client_.param(param::spectrum)));
    pingpongControl_ = add(mallocNew<UIPingPongPictoControl>(c, paramAs<BoolParameter>(param::pingPong),
                                                             paramAs<BoolParameter>(param::delay)));

    link0_ = add(mallocNew<UIClickableValue>(c, paramAs<FloatParameter>(param::stereoLink), 0.0f));
    link100_ = add(mallocNew<UIClickableValue>(c, paramAs<FloatParameter>(param::stereoLink), 100.0f));
    formant0_ = add(mallocNew<UIClickableValue>(c, paramAs<FloatParameter>(param::formant), 0.0f));
    const std::span<const PitchSpotLayout> spots = pitchSpotLayouts();
    for (int row : pitchSpotCreationOrder()) {
        const PitchSpotLayout& spot = spots[size_t(row)];
        pitchSpots_[row] = add(mallocNew<UIClickableValue>(c, paramAs<FloatParameter>(param::pitch), spot.semitones));
    }

    tapTempo_ =
        add(mallocNew<UITapTempo>(c, paramAs<FloatParameter>(param::time), paramAs<BoolParameter>(param::delay)));
    rawLayerPicture_ = loadOwnedImageRGBA(art::rawLayerPicture());
    rawLayer_ = add(mallocNew<velmor::UIRawLayer>(c, *rawLayerPicture_));
    rawLayer_->setZOrder(9);
    birdMouth_ = add(mallocNew<UIBirdMouth>(c, paramAs<BoolParameter>(param::robot)));
    birdMouth_->setZOrder(9);
    logo_ = add(mallocNew<UILogo>(c, loadOwnedImageRGBA(art::logoPicture())));
    logo_->link = kLogoLink;
    console_ = add(mallocNew<velmor::UIVelmorConsole>(c, client_));
    console_->setZOrder(10);
    console_->predefinedPalette = 6;
    consoleHint_ = add(mallocNew<velmor::UIVelmorConsoleHint>(c));
    consoleHint_->setConsole(console_);
    consoleHint_->setZOrder(11);
    colorCorrection_ = add(mallocNew<UIColorCorrection>(c));
    colorCorrection_->setLiftGammaGainContrastRGB(kEditorColourGrade);
    colorCorrection_->setZOrder(12);
    fatalUnless(children().length() == kWidgetCount, "CorvaneGUI: widget count");
}

void CorvaneGUI::assignIds() {
    resizer_->setId("_resizer");
    switchEnabled_->setId("_switchEnabled");
    switchEnabled2_->setId("_switchEnabled2");
    switchOutput_->setId("_switchOutput");
    switchGame_->setId("_switchGame");
    switchRate_->setId("_switchRate");
    switchTube_->setId("_switchTube");
    switchRobot_->setId("_switchRobot");
    revSelector_->setId("_revSelector");
    knobPitch_->setId("_knobPitch");
    knobFormant_->setId("_knobFormant");
    knobTransient_->setId("_knobTransient");
    knobStereoLink_->setId("_knobStereoLink");
    knobLRShift_->setId("_knobLRShift");
    knobRotate_->setId("_knobRotate");
    knobDiffusion_->setId("_knobDiffusion");
    sliderDryWet_->setId("_sliderDryWet");
    sliderOutGain_->setId("_sliderOutGain");
    pushOverlap_->setId("_pushOverlap");
    pushDetails_->setId("_pushDetails");
    globalHint_->setId("_globalHint");
    eqView_->setId("_eqView");
    xyController_->setId("_xyController");
    switchDelay_->setId("_switchDelay");
    switchDisplay_->setId("_switchDisplay");
    pingpongControl_->setId("_pingpongControl");
    link0_->setId("_link0");
    link100_->setId("_link100");
    formant0_->setId("_formant0");
    const std::span<const PitchSpotLayout> spots = pitchSpotLayouts();
    for (int row : pitchSpotCreationOrder()) pitchSpots_[row]->setId(spots[size_t(row)].id);
    tapTempo_->setId("_tapTempo");
    rawLayer_->setId("_rawLayer");
    birdMouth_->setId("_birdMouth");
    logo_->setId("_logo");
    console_->setId("_console");
    consoleHint_->setId("_consoleHint");
    // The colour correction has none: scripts cannot reach it.
}

// The widgets' classes, registered in the order scripts number them (the mouth's comes last).
void CorvaneGUI::registerScriptExports(WrenSupport& wren) {
    wren.registerUIElementClass<UIWindowResizer>();
    wren.registerUIElementClass<UIKnob>();
    wren.registerUIElementClass<velmor::UICondKnob>();
    wren.registerUIElementClass<CorvaneKnob>();
    wren.registerUIElementClass<UIImageKnob>();
    wren.registerUIElementClass<velmor::UIRawSlider>();
    wren.registerUIElementClass<velmor::UIGlobalHint>();
    wren.registerUIElementClass<UIOnOffSwitch>();
    wren.registerUIElementClass<velmor::UICondSwitch>();
    wren.registerUIElementClass<UIRevSelector>();
    wren.registerUIElementClass<velmor::UIPushRadio>();
    wren.registerUIElementClass<UIClickableValue>();
    wren.registerUIElementClass<UIEQView>();
    wren.registerUIElementClass<velmor::UIXYController>();
    wren.registerUIElementClass<velmor::UIRawLayer>();
    wren.registerUIElementClass<UIPingPongPictoControl>();
    wren.registerUIElementClass<UITapTempo>();
    wren.registerUIElementClass<UILogo>();
    wren.registerUIElementClass<velmor::UIVelmorConsole>();
    wren.registerUIElementClass<velmor::UIVelmorConsoleHint>();
    wren.registerUIElementClass<UIBirdMouth>();
}

void CorvaneGUI::startScripting() {
    auto* wren = mallocNew<WrenSupport>(&uiContext());
    uiContext().setUserPointer(0, wren);
    wren->addModuleSource("plugin", layoutScript());
    registerScriptExports(*wren);
    wren->runPluginMethod("createUI");
}

WrenSupport* CorvaneGUI::scripting() const {
    return static_cast<WrenSupport*>(const_cast<CorvaneGUI*>(this)->uiContext().getUserPointer(0));
}

void CorvaneGUI::reflow() {
    if (!built_) return;
    const box2i whole = position();
    const float s = layoutScale(whole.width());
    if (WrenSupport* wren = scripting()) wren->runPluginMethod("reflow");

    const PushRowLayout* rows = pushRowLayouts().data();
    velmor::UIPushRadio* radios[] = {pushOverlap_, pushDetails_};
    for (int r = 0; r < 2; ++r) {
        radios[r]->setPosition(scaleEdges(rows[r].row, s));
        box2i boxes[8];
        const size_t n = rows[r].buttons.size();
        for (size_t i = 0; i < n; ++i) boxes[i] = scaleEdges(rows[r].buttons[i], s);
        radios[r]->setButtonsPositions(std::span<const box2i>(boxes, n));
    }
    const std::span<const PitchSpotLayout> spots = pitchSpotLayouts();
    for (size_t i = 0; i < spots.size(); ++i) pitchSpots_[i]->setPosition(scaleEdges(spots[i].rect, s));
    for (size_t i = 0; i < spots.size(); ++i) pitchSpots_[i]->pointRadius = hotSpotRadius(spots[i].radiusFactor, s);
    velmor::UIClickableValue* scriptPlaced[] = {link0_, link100_, formant0_};
    for (size_t i = 0; i < 3; ++i)
        scriptPlaced[i]->pointRadius = hotSpotRadius(scriptPlacedSpotRadii()[i].radiusFactor, s);

    const box2i editor(0, 0, whole.width(), whole.height());
    rawLayer_->setPosition(editor);
    colorCorrection_->setPosition(editor);
    console_->repositionSelf(s);
}

void CorvaneGUI::onAnimate(double dt, double time) {
    PBRBackgroundGUI::onAnimate(dt, time);
    if (WrenSupport* wren = scripting()) wren->pollScriptChanges(dt);
    const FeedbackData* record = intake_.takeNewer(dt);
    if (record == nullptr) return;
    if (record->spectrumOn)
        eqView_->receiveSpectrum(std::span<const float, FeedbackData::kNumLevels>(record->levelsDb));
    birdMouth_->receiveFeedback(record->confidence, record->flag != 0);
}

void CorvaneGUI::sendFeedback(FeedbackData record) { intake_.send(record); }

mivra::IGraphics* createCorvaneEditor(mivra::Client& client) { return mallocNew<CorvaneGUI>(client); }

} // namespace plugin
