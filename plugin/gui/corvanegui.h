#pragma once
// `CorvaneGUI`: the plug-in's editor, the root of a flat tree of 55 widgets over the lit
// background. The client makes it once, on the host's main thread, when a host first asks for a
// view, and destroys it when the instance closes; windows come and go on it and the tree, the
// pictures, the font and the scripting VM outlive them.
//
// Construction, in order: size constraints (23 scale factors of 576 x 414), the background base,
// the lights, the update margin, the font, the two knob pictures, the widgets (each appended as it
// is made, conditions right after the widgets they concern, ids last), the scripting bridge with
// the layout script's `Plugin.createUI()`, and the feedback queue.
//
// Teardown takes the widgets off their parameters first: parameter listeners may run on any
// thread until then, and what they reach (the widgets, the context) must still exist. Then the
// bridge, the font, the pictures and the queue; the base classes' teardown follows.
//
// Layout (`reflow`): the script's `Plugin.reflow()` places most widgets; the compiled placements
// of editorlayout.h follow, so they win over anything the script does to those widgets.
//
// Feedback: the audio thread hands records over through `sendFeedback` (feedbackintake.h); each
// tick shows the next newer one in the equaliser view (only with "Spectrum" on) and the mouth.

#include <cstdint>

#include "mivra/client/client.h"
#include "mivra/graphics/font.h"
#include "mivra/gui/pbrbackgroundgui.h"
#include "plugin/feedback.h"
#include "plugin/gui/editorsizes.h"
#include "plugin/gui/feedbackintake.h"

namespace mivra {
class KnobImage;
class UIWindowResizer;
class UIOnOffSwitch;
class UIImageKnob;
class UIKnob;
class UILogo;
class UIColorCorrection;
class WrenSupport;
} // namespace mivra

namespace velmor {
class UICondSwitch;
class UICondKnob;
class UIRawSlider;
class UIPushRadio;
class UIGlobalHint;
class UIXYController;
class UIClickableValue;
class UIRawLayer;
class UIVelmorConsole;
class UIVelmorConsoleHint;
} // namespace velmor

namespace plugin {

class CorvaneKnob;
class UIRevSelector;
class UIBirdMouth;
class UIEQView;
class UIPingPongPictoControl;
class UITapTempo;

class CorvaneGUI final : public mivra::PBRBackgroundGUI, public IFeedbackSink {
public:
    static constexpr int kUpdateMargin = 25;
    static constexpr int kWidgetCount = 55;
    // The logo's link.
    static constexpr const char* kLogoLink = "https://corvane.example.org";

    explicit CorvaneGUI(mivra::Client& client);
    ~CorvaneGUI() override;
    CorvaneGUI(const CorvaneGUI&) = delete;
    CorvaneGUI& operator=(const CorvaneGUI&) = delete;

    void reflow() override;
    void onAnimate(double dt, double time) override;
    // Audio thread, under the client's editor flag: never waits, allocates nothing.
    void sendFeedback(FeedbackData record) override;

    // The 23 scale factors of the default size (editorsizes.h).
    static constexpr const float (&ratios)[23] = kEditorRatios;
    static mivra::SizeConstraints sizeConstraints();

    // What tests look at.
    mivra::WrenSupport* scripting() const;
    FeedbackIntake& feedbackIntake() { return intake_; }
    mivra::Font& font() { return *font_; }
    mivra::UIColorCorrection& colorCorrection() { return *colorCorrection_; }
    UIEQView& eqView() { return *eqView_; }
    UIBirdMouth& birdMouth() { return *birdMouth_; }

private:
    template <typename P>
    P* paramAs(int index) const;
    // Attaches a widget made with mallocNew to the editor and returns it.
    template <typename W>
    W* add(W* widget);
    void buildWidgets();
    void assignIds();
    void startScripting();
    void registerScriptExports(mivra::WrenSupport& wren);

    mivra::Client& client_;
    mivra::Font* font_ = nullptr;
    mivra::OwnedImage<mivra::RGBA>* rawLayerPicture_ = nullptr;
    mivra::KnobImage* knobPictureA_ = nullptr;
    mivra::KnobImage* knobPictureB_ = nullptr;
    bool built_ = false; // the tree exists: reflow may place it

    // The widgets, owned by the tree.
    mivra::UIWindowResizer* resizer_ = nullptr;
    mivra::UIOnOffSwitch* switchEnabled_ = nullptr;
    mivra::UIOnOffSwitch* switchEnabled2_ = nullptr;
    mivra::UIOnOffSwitch* switchOutput_ = nullptr;
    velmor::UICondSwitch* switchGame_ = nullptr;
    velmor::UICondSwitch* switchRate_ = nullptr;
    velmor::UICondSwitch* switchTube_ = nullptr;
    velmor::UICondSwitch* switchRobot_ = nullptr;
    UIRevSelector* revSelector_ = nullptr;
    CorvaneKnob* knobPitch_ = nullptr;
    mivra::UIImageKnob* knobFormant_ = nullptr;
    mivra::UIImageKnob* knobTransient_ = nullptr;
    mivra::UIImageKnob* knobStereoLink_ = nullptr;
    mivra::UIKnob* knobLRShift_ = nullptr;
    velmor::UICondKnob* knobRotate_ = nullptr;
    velmor::UICondKnob* knobDiffusion_ = nullptr;
    velmor::UIRawSlider* sliderDryWet_ = nullptr;
    velmor::UIRawSlider* sliderOutGain_ = nullptr;
    velmor::UIPushRadio* pushOverlap_ = nullptr;
    velmor::UIPushRadio* pushDetails_ = nullptr;
    velmor::UIGlobalHint* globalHint_ = nullptr;
    UIEQView* eqView_ = nullptr;
    velmor::UIXYController* xyController_ = nullptr;
    mivra::UIOnOffSwitch* switchDelay_ = nullptr;
    mivra::UIOnOffSwitch* switchDisplay_ = nullptr;
    UIPingPongPictoControl* pingpongControl_ = nullptr;
    velmor::UIClickableValue* link0_ = nullptr;
    velmor::UIClickableValue* link100_ = nullptr;
    velmor::UIClickableValue* formant0_ = nullptr;
    velmor::UIClickableValue* pitchSpots_[19] = {}; // by row of pitchSpotLayouts()
    UITapTempo* tapTempo_ = nullptr;
    velmor::UIRawLayer* rawLayer_ = nullptr;
    UIBirdMouth* birdMouth_ = nullptr;
    mivra::UILogo* logo_ = nullptr;
    velmor::UIVelmorConsole* console_ = nullptr;
    velmor::UIVelmorConsoleHint* consoleHint_ = nullptr;
    mivra::UIColorCorrection* colorCorrection_ = nullptr;

    // Initialised last in the construction: nothing reaches it before the client publishes the
    // editor. Destroyed after the rest.
    FeedbackIntake intake_;
};

} // namespace plugin
