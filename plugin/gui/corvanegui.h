#pragma once
// `CorvaneGUI`: the plug-in's editor, the root of a flat tree of the 55 widgets of widgetlist.h over the lit
// background. The client makes it once, on the host's main thread, when a host first asks for a
// view, and destroys it when the instance closes; windows come and go on it and the tree, the
// pictures, the font and the scripting VM outlive them.
//
// Construction, in order: size constraints (23 scale factors of 576 x 414), the background base,
// the lights, the update margin, the font, the pictures, the widgets in the order of widgetlist.h
// (each appended, given its z-order and its section's condition as it is made; ids last), the
// scripting bridge with the layout script's `Plugin.createUI()`, and the feedback queue.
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
#include "plugin/gui/widgets.h"

namespace mivra {
class KnobImage;
class WrenSupport;
} // namespace mivra

// The widgets' classes.
#define CORVANE_WIDGET_CLASS(cls, ns, exported)                                                                        \
    namespace ns {                                                                                                     \
    class cls;                                                                                                         \
    }
#include "plugin/gui/widgetlist.h"

namespace plugin {

class CorvaneGUI final : public mivra::PBRBackgroundGUI, public IFeedbackSink {
    // The widget table's classes by the bare names it writes.
#define CORVANE_WIDGET_CLASS(cls, ns, exported) using cls = ns::cls;
#include "plugin/gui/widgetlist.h"

public:
    static constexpr int kUpdateMargin = 25;
    static constexpr int kWidgetCount = plugin::kWidgetCount;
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
    // Makes the widget of a row and attaches it to the editor.
    template <typename W>
    W* make(WidgetId w);
    template <typename W>
    W* construct(const WidgetRow& row);
    mivra::UIElement* element(WidgetId w) const;
    template <typename W>
    W* elementAs(WidgetId w) const;
    // Frees what the construction made (also when it was cut short), before the bases' teardown.
    void tearDown();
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
#define CORVANE_WIDGET(field, cls, ...) cls* field##_ = nullptr;
#include "plugin/gui/widgetlist.h"

    // Initialised last in the construction: nothing reaches it before the client publishes the
    // editor. Destroyed after the rest.
    FeedbackIntake intake_;
};

} // namespace plugin
