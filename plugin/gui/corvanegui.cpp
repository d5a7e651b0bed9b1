/*
 * Builds and runs the editor. The constructor sets up the compositor's lighting, loads the font
 * and knob pictures, and creates one widget per widget-table row through make and a per-class
 * construct. It then gives the widgets ids, starts the script engine and opens the feedback
 * intake. reflow places widgets from the layout script and from fixed tables scaled to the window
 * width. onAnimate gives the newest feedback record to the EQ view and the mouth widget. tearDown
 * destroys the widgets before it frees the pictures, font and script engine they use.
 */
#include "plugin/gui/corvanegui.h"

#include "mivra/core/fatal.h"
#include "mivra/core/nogc.h"
#include "mivra/core/outofmemory.h"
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
#include "plugin/gui/widgets.h"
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

namespace {

// The widget table's classes by the bare names it writes.
#define CORVANE_WIDGET_CLASS(cls, ns, exported) using ns::cls;
#include "plugin/gui/widgetlist.h"

// The if constexpr drops non-exported classes at compile time, so only rows marked exported reach
// the script engine.
template <bool exported, typename W>
void registerIfExported(WrenSupport& wren) {
    if constexpr (exported) wren.registerUIElementClass<W>();
}

// The pictures are known to decode (the tests decode them): at run time a failure means the
// memory ran out, which the editor's maker hears inside a ReportOutOfMemory scope.
KnobImage* loadKnobImageOrStop(std::span<const uint8_t> bytes) {
    KnobImage* image = loadKnobImage(bytes);
    // Inside a reporting scope a null picture is reported through outOfMemory. Outside one, or if
    // that call returns, the failure is a fatal stop.
    if (image == nullptr && reportingOutOfMemory()) outOfMemory();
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
    // The lighting setup needs the compositor's PBR type. Any other compositor is a fatal stop
    // rather than a null dereference.
    auto* compositor = dynamic_cast<PBRCompositor*>(this->compositor());
    fatalUnless(compositor != nullptr, "CorvaneGUI: the compositor is not a PBRCompositor");
    velmor::corvaneV2LightingInitializeCompositor(*compositor, 1.0f);
    setUpdateMargin(kUpdateMargin);
    try {
        font_ = mallocNew<Font>(art::font());
        knobPictureA_ = loadKnobImageOrStop(art::knobPictureA());
        knobPictureB_ = loadKnobImageOrStop(art::knobPictureB());
        buildWidgets();
        // Needs every widget field that buildWidgets has just set.
        assignIds();
        // Set before the script's createUI runs, so any reflow from then on finds every widget
        // built.
        built_ = true;
        startScripting();
        intake_.initialize();
    } catch (...) { // out of memory: the bases' teardown runs, this class's does not
        // Called by hand because a constructor that throws never runs its own class's destructor.
        // The exception is then passed on to the maker's caller.
        tearDown();
        throw;
    }
}

// The same teardown that a failed construction runs.
CorvaneGUI::~CorvaneGUI() { tearDown(); }

void CorvaneGUI::tearDown() {
    // The widgets first: until they go they are listeners of the parameters, reachable from any
    // thread that changes one, and they use the pictures freed below.
    closeUI();
    destroyChildren();
    // Cleared so that a reflow during or after teardown leaves the destroyed widgets alone.
    built_ = false;
    WrenSupport* wren = scripting();
    // Cleared before the engine is freed, so scripting() returns null from here on and onAnimate
    // and reflow skip the script.
    uiContext().setUserPointer(0, nullptr);
    destroyFree(wren);
    destroyFree(font_);
    destroyFree(rawLayerPicture_);
    destroyFree(knobPictureA_);
    destroyFree(knobPictureB_);
}

template <typename P>
P* CorvaneGUI::paramAs(int index) const {
    // dynamic_cast turns a table row that binds the wrong kind of parameter into a fatal stop
    // instead of a bad cast.
    auto* p = dynamic_cast<P*>(client_.param(index));
    fatalUnless(p != nullptr, "CorvaneGUI: a parameter of an unexpected kind");
    return p;
}

// How each class is made from its row. The classes that show several parameters take the others
// here: each appears once in the editor.
template <typename W>
W* CorvaneGUI::construct(const WidgetRow&) {
    // Fails to compile for any class without a specialisation below. The condition depends on W,
    // so it fires only when that class is actually instantiated.
    static_assert(sizeof(W) == 0, "a widget class of widgetlist.h needs its construct<> here");
    return nullptr;
}
template <>
UIWindowResizer* CorvaneGUI::construct(const WidgetRow&) {
    return mallocNew<UIWindowResizer>(&uiContext());
}
template <>
UIOnOffSwitch* CorvaneGUI::construct(const WidgetRow& row) {
    return mallocNew<UIOnOffSwitch>(&uiContext(), client_.param(row.bind));
}
template <>
UICondSwitch* CorvaneGUI::construct(const WidgetRow& row) {
    return mallocNew<UICondSwitch>(&uiContext(), client_.param(row.bind));
}
template <>
UIRevSelector* CorvaneGUI::construct(const WidgetRow& row) {
    // The row's section index names a second parameter, taken here as a BoolParameter.
    return mallocNew<UIRevSelector>(&uiContext(), paramAs<IntegerParameter>(row.bind),
                                    paramAs<BoolParameter>(row.section));
}
template <>
CorvaneKnob* CorvaneGUI::construct(const WidgetRow& row) {
    return mallocNew<CorvaneKnob>(&uiContext(), knobPictureB_, client_.param(row.bind));
}
template <>
UIImageKnob* CorvaneGUI::construct(const WidgetRow& row) {
    return mallocNew<UIImageKnob>(&uiContext(), knobPictureA_, client_.param(row.bind));
}
template <>
UIKnob* CorvaneGUI::construct(const WidgetRow& row) {
    return mallocNew<UIKnob>(&uiContext(), client_.param(row.bind));
}
template <>
UICondKnob* CorvaneGUI::construct(const WidgetRow& row) {
    return mallocNew<UICondKnob>(&uiContext(), client_.param(row.bind));
}
template <>
UIRawSlider* CorvaneGUI::construct(const WidgetRow& row) {
    return mallocNew<UIRawSlider>(&uiContext(), client_.param(row.bind), nullptr);
}
template <>
UIPushRadio* CorvaneGUI::construct(const WidgetRow& row) {
    auto* radio = mallocNew<UIPushRadio>(&uiContext(), client_.param(row.bind), paramAs<BoolParameter>(row.section));
    // Every push radio gets the same lighting, depth and animation settings.
    configurePushRadio(*radio);
    return radio;
}
template <>
UIGlobalHint* CorvaneGUI::construct(const WidgetRow&) {
    auto* hint = mallocNew<UIGlobalHint>(
        &uiContext(), std::span<Parameter* const>(client_.params(), size_t(client_.numParams())), *font_);
    hint->showHovered = true;
    return hint;
}
template <>
UIEQView* CorvaneGUI::construct(const WidgetRow& row) {
    return mallocNew<UIEQView>(&uiContext(), paramAs<BoolParameter>(row.bind), paramAs<FloatParameter>(param::eqLow),
                               paramAs<FloatParameter>(param::eqMid), paramAs<FloatParameter>(param::eqHigh),
                               paramAs<FloatParameter>(param::eqCross1), paramAs<FloatParameter>(param::eqCross2));
}
template <>
UIXYController* CorvaneGUI::construct(const WidgetRow& row) {
    return mallocNew<UIXYController>(&uiContext(), paramAs<FloatParameter>(row.bind),
                                     paramAs<FloatParameter>(param::fdbk), paramAs<BoolParameter>(row.section));
}
template <>
UIPingPongPictoControl* CorvaneGUI::construct(const WidgetRow& row) {
    return mallocNew<UIPingPongPictoControl>(&uiContext(), paramAs<BoolParameter>(row.bind),
                                             paramAs<BoolParameter>(row.section));
}
template <>
UIClickableValue* CorvaneGUI::construct(const WidgetRow& row) {
    return mallocNew<UIClickableValue>(&uiContext(), paramAs<FloatParameter>(row.bind), row.value);
}
template <>
UITapTempo* CorvaneGUI::construct(const WidgetRow& row) {
    return mallocNew<UITapTempo>(&uiContext(), paramAs<FloatParameter>(row.bind), paramAs<BoolParameter>(row.section));
}
template <>
UIRawLayer* CorvaneGUI::construct(const WidgetRow&) {
    // Kept in rawLayerPicture_ because the layer takes the picture by reference. tearDown frees it
    // after the layer is destroyed.
    rawLayerPicture_ = loadOwnedImageRGBA(art::rawLayerPicture());
    return mallocNew<UIRawLayer>(&uiContext(), *rawLayerPicture_);
}
template <>
UIBirdMouth* CorvaneGUI::construct(const WidgetRow& row) {
    return mallocNew<UIBirdMouth>(&uiContext(), paramAs<BoolParameter>(row.bind));
}
template <>
UILogo* CorvaneGUI::construct(const WidgetRow&) {
    UILogo* logo = UILogo::create(&uiContext(), loadOwnedImageRGBA(art::logoPicture()));
    logo->link = kLogoLink;
    return logo;
}
template <>
UIVelmorConsole* CorvaneGUI::construct(const WidgetRow&) {
    auto* console = mallocNew<UIVelmorConsole>(&uiContext(), client_);
    console->predefinedPalette = 6;
    return console;
}
template <>
UIVelmorConsoleHint* CorvaneGUI::construct(const WidgetRow&) {
    return mallocNew<UIVelmorConsoleHint>(&uiContext());
}
template <>
UIColorCorrection* CorvaneGUI::construct(const WidgetRow&) {
    auto* grade = mallocNew<UIColorCorrection>(&uiContext());
    grade->setLiftGammaGainContrastRGB(kEditorColourGrade);
    return grade;
}

template <typename W>
W* CorvaneGUI::make(WidgetId w) {
    const WidgetRow& row = widgetRow(w);
    // Exactly one child is attached per call, which the count check in buildWidgets relies on.
    W* widget = construct<W>(row);
    attachChild(widget);
    widget->setZOrder(row.zOrder);
    // The requires-expression compiles the call only for classes that have addCondition. For
    // those, a row whose section is not noParam passes that parameter with 1.
    if constexpr (requires { widget->addCondition(client_.param(0), 1); })
        if (row.section != noParam) widget->addCondition(client_.param(row.section), 1);
    return widget;
}

void CorvaneGUI::buildWidgets() {
// Expands to one make per table row, in table order, so children are attached in that order.
#define CORVANE_WIDGET(field, cls, ...) field##_ = make<cls>(WidgetId::field);
#include "plugin/gui/widgetlist.h"
    // The hint is linked to the console only once both exist.
    consoleHint_->setConsole(console_);
    // Each row attaches one child, so any other count means the table and kWidgetCount disagree.
    fatalUnless(children().length() == kWidgetCount, "CorvaneGUI: widget count");
}

void CorvaneGUI::assignIds() {
// Rows whose widgetId is null are left without an id.
#define CORVANE_WIDGET(field, ...)                                                                                     \
    if (const char* id = widgetId(WidgetId::field)) field##_->setId(id);
#include "plugin/gui/widgetlist.h"
}

UIElement* CorvaneGUI::element(WidgetId w) const {
    switch (w) {
// One case per table row; the return after the switch gives null for a value that names no row.
#define CORVANE_WIDGET(field, ...)                                                                                     \
    case WidgetId::field:                                                                                              \
        return field##_;
#include "plugin/gui/widgetlist.h"
    }
    return nullptr;
}

template <typename W>
W* CorvaneGUI::elementAs(WidgetId w) const {
    auto* widget = dynamic_cast<W*>(element(w));
    // Fatal when a layout table names a widget whose class is not W.
    fatalUnless(widget != nullptr, "CorvaneGUI: a placement names a widget of another class");
    return widget;
}

// The widgets' classes, registered in the order scripts number them.
void CorvaneGUI::registerScriptExports(WrenSupport& wren) {
#define CORVANE_WIDGET_CLASS(cls, ns, exported) registerIfExported<exported, cls>(wren);
#include "plugin/gui/widgetlist.h"
}

void CorvaneGUI::startScripting() {
    auto* wren = mallocNew<WrenSupport>(&uiContext());
    // Stored before the module is added and createUI runs, so scripting() already finds the engine
    // during createUI.
    uiContext().setUserPointer(0, wren);
    wren->addModuleSource("plugin", layoutScript());
    // Every exported class is registered before createUI runs.
    registerScriptExports(*wren);
    wren->runPluginMethod("createUI");
}

WrenSupport* CorvaneGUI::scripting() const {
    // The const_cast is needed only because uiContext() is non-const; nothing is modified.
    return static_cast<WrenSupport*>(const_cast<CorvaneGUI*>(this)->uiContext().getUserPointer(0));
}

void CorvaneGUI::reflow() {
    // Skipped until every widget exists, since the steps below dereference widget fields.
    if (!built_) return;
    const box2i whole = position();
    const float s = layoutScale(whole.width());
    // The script's reflow runs first, so the positions set below win for any widget that both
    // touch.
    if (WrenSupport* wren = scripting()) wren->runPluginMethod("reflow");

    for (const PushRowLayout& row : pushRowLayouts()) {
        auto* radio = elementAs<UIPushRadio>(row.widget);
        radio->setPosition(scaleEdges(row.row, s));
        box2i boxes[8];
        const size_t n = row.buttons.size();
        for (size_t i = 0; i < n; ++i) boxes[i] = scaleEdges(row.buttons[i], s);
        radio->setButtonsPositions(std::span<const box2i>(boxes, n));
    }
    const std::span<const PitchSpotLayout> spots = pitchSpotLayouts();
    for (const PitchSpotLayout& spot : spots) element(spot.widget)->setPosition(scaleEdges(spot.rect, s));
    for (const PitchSpotLayout& spot : spots)
        elementAs<UIClickableValue>(spot.widget)->pointRadius = hotSpotRadius(spot.radiusFactor, s);
    // Widgets that the script places get only their radius here.
    for (const SpotRadius& spot : scriptPlacedSpotRadii())
        elementAs<UIClickableValue>(spot.widget)->pointRadius = hotSpotRadius(spot.radiusFactor, s);

    // The raw layer and the colour grade cover the whole editor from its origin, at any scale.
    const box2i editor(0, 0, whole.width(), whole.height());
    rawLayer_->setPosition(editor);
    colorCorrection_->setPosition(editor);
    console_->repositionSelf(s);
}

void CorvaneGUI::onAnimate(double dt, double time) {
    PBRBackgroundGUI::onAnimate(dt, time);
    // Script changes are polled every frame, even when no feedback is new.
    if (WrenSupport* wren = scripting()) wren->pollScriptChanges(dt);
    const FeedbackData* record = intake_.takeNewer(dt);
    if (record == nullptr) return;
    // The spectrum is passed on only when the record says the Spectrum switch was on, while the
    // mouth gets confidence and flag with every record.
    if (record->spectrumOn)
        eqView_->receiveSpectrum(std::span<const float, FeedbackData::kNumLevels>(record->levelsDb));
    birdMouth_->receiveFeedback(record->confidence, record->flag != 0);
}

// Runs on the audio thread with the editor flag held. It only hands the record to intake_, and
// onAnimate reads it later on the editor's side.
void CorvaneGUI::sendFeedback(FeedbackData record) { intake_.send(record); }

// The maker that the plug-in library gives the client. The client calls it on the main thread at
// the first view request.
mivra::IGraphics* createCorvaneEditor(mivra::Client& client) { return mallocNew<CorvaneGUI>(client); }

} // namespace plugin
