// The plug-in's editor without a window: construction (sizes, lights, widgets, ids, script
// settings, nothing printed), layout at the editor's sizes, the feedback tick and teardown.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mivra/client/params.h"
#include "mivra/core/nogc.h"
#include "mivra/flatwidgets/colorcorrection.h"
#include "mivra/gui/legacypbr.h"
#include "mivra/core/thread.h"
#include "mivra/wren/wrensupport.h"
#include "plugin/corvaneclient.h"
#include "plugin/gui/corvanegui.h"
#include "plugin/gui/editorlook.h"
#include "plugin/gui/eqview.h"
#include "plugin/gui/layoutscript.h"
#include "plugin/gui/revselector.h"
#include "plugin/parameters.h"
#include "tests/plugin/gui/scriptreadback.h"
#include "tests/support/threadstate.h"
#include "velmor/gui/clickablevalue.h"
#include "velmor/gui/pushradio.h"
#include "wren/include/wren_internal.h"

namespace {

using mivra::box2i;
using plugin::CorvaneGUI;
using plugin::FeedbackData;

// The client and its editor, made and destroyed as the client does (editor first).
struct EditorFixture {
    EditorFixture() {
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        editor = mivra::mallocNew<CorvaneGUI>(*client);
        std::fflush(stdout);
        printed = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    }
    ~EditorFixture() {
        mivra::destroyFree(editor);
        mivra::destroyClient(client);
    }
    box2i at(const char* id) { return editor->getElementById(id)->position(); }
    size_t pullDirty() {
        mivra::Vec<box2i> pbr, raw;
        editor->uiContext().dirtyListPBR.pullAllRectangles(pbr);
        editor->uiContext().dirtyListRaw.pullAllRectangles(raw);
        return pbr.length() + raw.length();
    }

    mivra::Client* client = plugin::createCorvaneClient();
    CorvaneGUI* editor = nullptr;
    std::string printed;
};

class Editor : public ::testing::Test, public EditorFixture {};

TEST_F(Editor, ConstructionPrintsNothing) { EXPECT_EQ(printed, ""); }

TEST_F(Editor, TwentyThreeScaleFactorsFromThreeQuartersToThreeAndAHalf) {
    const mivra::SizeConstraints& c = editor->sizeConstraints();
    ASSERT_EQ(c.xScaleCount, 23);
    EXPECT_EQ(c.xScales[9], 1.825f);
    EXPECT_EQ(c.xScales[17], 2.825f);
    int w = 100, h = 100;
    c.getMaxSmallerValidSize(&w, &h);
    EXPECT_EQ(w, 432);
    w = 5000, h = 5000;
    c.getMaxSmallerValidSize(&w, &h);
    EXPECT_EQ(w, 2016);
    EXPECT_EQ(h, 1449);
    int dw = 0, dh = 0;
    editor->getDesiredGUISize(&dw, &dh);
    EXPECT_EQ(dw, 576);
    EXPECT_EQ(dh, 414);
}

TEST_F(Editor, FiftyFiveWidgetsWithTheirIdsInTheTablesOrderAndTheColourCorrectionLast) {
    const auto& children = editor->children();
    ASSERT_EQ(plugin::kWidgetCount, 55);
    ASSERT_EQ(children.length(), 55u);
    for (size_t i = 0; i < 54; ++i) EXPECT_STREQ(children[i]->id(), plugin::kWidgetRows[i].id) << i;
    EXPECT_EQ(plugin::kWidgetRows[54].id, nullptr);
    EXPECT_STREQ(children[54]->id(), "");
    EXPECT_EQ(children[54], &static_cast<mivra::UIElement&>(editor->colorCorrection()));
    const std::pair<const char*, int> zOrders[] = {{"_rawLayer", 9}, {"_birdMouth", 9}, {"_console", 10},
                                                   {"_consoleHint", 11}, {"_resizer", 1}, {"_knobRotate", 2}};
    for (const auto& [id, z] : zOrders) EXPECT_EQ(editor->getElementById(id)->zOrder(), z) << id;
    EXPECT_EQ(children[54]->zOrder(), 12);
    EXPECT_EQ(editor->updateMargin(), 25);
}

// Each widget's drawing and animation flags, in creation order: R raw layer, P lit layers,
// A animated (the console's hint is animated though it draws like a button).
TEST_F(Editor, EveryWidgetCarriesItsFlags) {
    constexpr uint32_t R = mivra::UIElement::drawsRaw, P = mivra::UIElement::drawsPBR, A = mivra::UIElement::animated;
    std::vector<uint32_t> want{R | A};
    want.resize(4, P | A);     // the three on/off switches of "Enabled"
    want.resize(8, P | A);     // the four conditional switches
    want.push_back(P);         // the engine selector
    want.resize(16, P | A);    // the seven knobs
    want.resize(18, R | A);    // the two raw sliders
    want.resize(20, P | A);    // the two push-button rows
    want.push_back(R | A);     // the global hint
    want.push_back(R | A);     // the equaliser view
    want.push_back(R);         // the XY pad
    want.resize(25, P | A);    // the delay and display switches
    want.push_back(R);         // the ping-pong pictogram
    want.resize(48, P);        // the 22 hot spots
    want.push_back(R | A);     // the tap pad
    want.push_back(R);         // the raw layer
    want.push_back(R | A);     // the mouth
    want.push_back(P | A);     // the logo
    want.push_back(R | A);     // the console
    want.push_back(R | A);     // its hint
    want.push_back(R);         // the colour correction
    const auto& children = editor->children();
    ASSERT_EQ(want.size(), children.length());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(children[i]->flags() & (R | P | A), want[i]) << i << " " << children[i]->id();
    EXPECT_EQ(editor->feedbackIntake().ring().capacity, 16u) << "the queue is made by the end of the construction";
}

TEST_F(Editor, EverySettingOfTheLayoutScriptReadsBackAsStored) {
    plugin::testutil::expectLayoutScriptSettings(editor->scripting()->exports(), *editor);
}

// The classes scripts see, numbered in registration order; `$"_birdMouth"` is a `UIBirdMouth`.
TEST_F(Editor, ScriptsSeeTwentyOneClassesAndTheMouthAsItsOwn) {
    const char* const names[] = {
        "mivra.flatwidgets.windowresizer.UIWindowResizer", "mivra.pbrwidgets.knob.UIKnob",
        "velmor.gui.condknob.UICondKnob", "gui.CorvaneKnob", "mivra.pbrwidgets.imageknob.UIImageKnob",
        "velmor.gui.rawslider.UIRawSlider", "velmor.gui.globalhint.UIGlobalHint",
        "mivra.pbrwidgets.onoffswitch.UIOnOffSwitch", "velmor.gui.condswitch.UICondSwitch",
        "revselector.UIRevSelector", "velmor.gui.pushradio.UIPushRadio", "velmor.gui.clickablevalue.UIClickableValue",
        "eqview.UIEQView", "velmor.gui.xycontroller.UIXYController", "velmor.gui.rawlayer.UIRawLayer",
        "pingpongcontrol.UIPingPongPictoControl", "taptempo.UITapTempo", "mivra.pbrwidgets.logo.UILogo",
        "velmor.os.console.UIVelmorConsole", "velmor.os.console.UIVelmorConsoleHint", "revselector.UIBirdMouth"};
    mivra::WrenSupport& wren = *editor->scripting();
    const mivra::ScriptExportRegistry& registry = wren.exports();
    ASSERT_EQ(registry.size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(registry[i].fullClassName(), names[i]) << i;
    EXPECT_TRUE(registry[20].properties().empty());

    WrenVM* vm = wren.vm();
    wrenEnsureSlots(vm, 1);
    wrenGetVariable(vm, "widgets", "UIBirdMouth", 0);
    wren::ObjClass* mouthClass = wrenGetSlotClass(vm, 0);
    ASSERT_NE(mouthClass, nullptr);
    EXPECT_EQ(wren.getWrenClassForThisUIELement(&editor->birdMouth()), mouthClass);
}

TEST_F(Editor, PushRowsCarryTheEditorsSettings) {
    for (const char* id : {"_pushOverlap", "_pushDetails"}) {
        auto* radio = dynamic_cast<velmor::UIPushRadio*>(editor->getElementById(id));
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->emissiveMouseOver, 80);
        EXPECT_EQ(radio->emissiveSelected, 185);
        EXPECT_EQ(radio->depthOffset, -20000);
        EXPECT_EQ(radio->animationTimeConstant, 30.0);
        EXPECT_TRUE(radio->enableSectionOnUse);
        EXPECT_EQ(radio->emissiveSelectedDisabled, 80);
    }
}

// The lights as set, through a compositor that records its setters.
class RecordingCompositor : public mivra::PBRCompositor {
public:
    using PBRCompositor::PBRCompositor;
    void light1Color(mivra::vec3f c) override { log << "light1Color " << c.x << " " << c.y << " " << c.z << "\n"; }
    void light2Dir(mivra::vec3f d) override { log << "light2Dir " << d.x << " " << d.y << " " << d.z << "\n"; }
    void light2Color(mivra::vec3f c) override { log << "light2Color " << c.x << " " << c.y << " " << c.z << "\n"; }
    void light3Dir(mivra::vec3f d) override { log << "light3Dir " << d.x << " " << d.y << " " << d.z << "\n"; }
    void light3Color(mivra::vec3f c) override { log << "light3Color " << c.x << " " << c.y << " " << c.z << "\n"; }
    void ambientLight(float a) override { log << "ambientLight " << a << "\n"; }
    void skyboxAmount(float a) override { log << "skyboxAmount " << a << "\n"; }
    std::ostringstream log;
};

TEST(EditorLighting, ColoursScaledByOnePointTwoSixInOrder) {
    mivra::ThreadPool pool(1);
    mivra::CompositorCreationContext context{&pool};
    RecordingCompositor compositor(&context);
    compositor.log.precision(7);
    velmor::corvaneV2LightingInitializeCompositor(compositor, 1.0f);
    const float k = 1.26f;
    std::ostringstream want;
    want.precision(7);
    want << "light1Color " << 0.241171f * k << " " << 0.2273635f * k << " " << 0.241171f * k << "\n"
         << "light2Dir -0.1452699 0.9684663 0.2024095\n"
         << "light2Color " << 0.2952564f * k << " " << 0.2822364f * k << " " << 0.3116244f * k << "\n"
         << "light3Dir 0 0.9950371 0.09950372\n"
         << "light3Color " << 0.16074f * k << " " << 0.14478f * k << " " << 0.1368f * k << "\n"
         << "ambientLight 0\n"
         << "skyboxAmount " << float(double(k) * 0.6) << "\n";
    EXPECT_EQ(compositor.log.str(), want.str());
}

// ---- Layout --------------------------------------------------------------------------------------

// Every widget's rectangle at the six sizes, one line per widget and size, compared with the
// reviewed table beside this test; a difference writes the new table into the build tree.
TEST_F(Editor, RectanglesOfAllWidgetsAtSixSizesMatchTheReviewedTable) {
    std::ostringstream table;
    for (const auto& [w, h] : {std::pair{432, 311}, {576, 414}, {720, 518}, {1051, 756}, {1152, 828}, {2016, 1449}}) {
        editor->doResize(w, h);
        ASSERT_EQ(editor->position(), box2i(0, 0, w, h));
        int i = 0;
        for (mivra::UIElement* child : editor->children()) {
            const box2i p = child->position();
            table << w << "x" << h << " " << (child->id()[0] ? child->id() : "(colour correction)") << " " << p.minX
                  << " " << p.minY << " " << p.maxX << " " << p.maxY << "\n";
            ++i;
        }
    }
    const std::string golden = std::string(EDITOR_GOLDEN_DIR) + "/layout.txt";
    std::ifstream in(golden);
    std::stringstream want;
    want << in.rdbuf();
    if (want.str() != table.str()) {
        std::ofstream(std::string(EDITOR_OUTPUT_DIR) + "/layout.actual.txt") << table.str();
        ADD_FAILURE() << "layout differs from " << golden << "; the actual table is in " << EDITOR_OUTPUT_DIR
                      << "/layout.actual.txt";
    }
}

TEST_F(Editor, GoldenRectanglesAtTheDesignSizeAndBeyond) {
    editor->doResize(576, 414);
    EXPECT_EQ(at("_knobPitch"), box2i(67, 71, 231, 235));
    EXPECT_EQ(at("_resizer"), box2i(536, 374, 576, 414));
    EXPECT_EQ(at("_rawLayer"), box2i(0, 0, 576, 414));
    EXPECT_EQ(editor->colorCorrection().position(), box2i(0, 0, 576, 414));
    editor->doResize(432, 311);
    EXPECT_EQ(at("_pushOverlap"), box2i(352, 23, 407, 34));
    editor->doResize(720, 518);
    EXPECT_EQ(at("_switchRate").minX, 407);
    EXPECT_EQ(at("_switchRate").maxX, 454);
    editor->doResize(1051, 756);
    EXPECT_EQ(at("_pitch0"), box2i(261, 82, 283, 104));
    EXPECT_NEAR(dynamic_cast<velmor::UIClickableValue*>(editor->getElementById("_pitch0"))->pointRadius, 5.2915, 1e-4);
    editor->doResize(2016, 1449);
    EXPECT_EQ(at("_pitch0"), box2i(501, 158, 543, 200));
    EXPECT_FLOAT_EQ(dynamic_cast<velmor::UIClickableValue*>(editor->getElementById("_pitch0"))->pointRadius, 10.15f);
    EXPECT_FLOAT_EQ(dynamic_cast<velmor::UIClickableValue*>(editor->getElementById("_formant0"))->pointRadius, 14.0f);
    EXPECT_EQ(at("_resizer"), box2i(1976, 1409, 2016, 1449));
}

TEST_F(Editor, ASecondReflowAtTheSameSizeDirtiesNothing) {
    editor->doResize(1051, 756);
    pullDirty();
    editor->reflow();
    EXPECT_EQ(pullDirty(), 0u);
}

// ---- Feedback --------------------------------------------------------------------------------------

FeedbackData record(bool spectrumOn, float confidence) {
    FeedbackData r;
    r.spectrumOn = spectrumOn;
    r.confidence = confidence;
    for (float& l : r.levelsDb) l = -60.0f;
    return r;
}

TEST_F(Editor, WithSpectrumOffTheMouthStillGetsEveryNewerRecordAndTheViewNone) {
    editor->sendFeedback(record(false, 0.25f));
    editor->onAnimate(1.0 / 40, 0);
    EXPECT_EQ(editor->birdMouth().receivedLevel(), 0.25f);
    EXPECT_EQ(editor->eqView().timeSinceData(), 1000.0f);
    editor->sendFeedback(record(true, 0.5f));
    editor->onAnimate(1.0 / 40, 0);
    EXPECT_EQ(editor->birdMouth().receivedLevel(), 0.5f);
    EXPECT_EQ(editor->eqView().timeSinceData(), 0.0f);
}

// ---- Teardown --------------------------------------------------------------------------------------

// Every parameter set, and a preset loaded, from a host thread of its own (joined before this
// returns): the listeners run on that thread.
void changeEverythingFromAHostThread(mivra::Client& client, double normalized) {
    std::thread([&] {
        for (int i = 0; i < plugin::param::count; ++i) client.param(i)->setFromHost(normalized);
        client.presetBank().loadPresetFromHost(0);
        for (int i = 0; i < plugin::param::count; ++i) client.param(i)->setFromHost(normalized);
    }).join();
}

// Whether every point of `area` lies in one of `rects`.
bool covered(box2i area, const mivra::Vec<box2i>& rects) {
    for (int y = area.minY; y < area.maxY; ++y)
        for (int x = area.minX; x < area.maxX; ++x) {
            bool in = false;
            for (const box2i& r : rects) in |= r.contains(x, y);
            if (!in) return false;
        }
    return true;
}

// Told first of its parameter's changes (it is added before the editor's widgets), it holds one
// notification, and with it the parameter's listener lock, until the thread `waiter` sleeps on a
// held lock (or has gone past the editor's destruction); the notification then goes on to the
// widgets.
class HoldingListener : public mivra::IParameterListener {
public:
    void onParameterChanged(mivra::Parameter*) override {
        if (!armed.exchange(false)) return;
        held = true;
        for (;;) {
            const bool waiterDone = waiterPastTheEditor.load(); // read before the state
            if (testsupport::stateOf(waiter) == testsupport::ThreadState::unreadable) {
                unreadable = true;
                return;
            }
            if (testsupport::waitsForAHeldLock(waiter)) return;
            if (waiterDone) {
                editorGoneBeforeItsWidgetsLetGo = true;
                return;
            }
            std::this_thread::yield();
        }
    }
    void onBeginParameterEdit(mivra::Parameter*) override {}
    void onEndParameterEdit(mivra::Parameter*) override {}
    void onBeginParameterHover(mivra::Parameter*) override {}
    void onEndParameterHover(mivra::Parameter*) override {}

    pid_t waiter = 0;
    std::atomic<bool> armed{false}, held{false}, waiterPastTheEditor{false};
    // Read once the holding thread is joined.
    bool unreadable = false, editorGoneBeforeItsWidgetsLetGo = false;
};

// A host thread automates every parameter and loads presets while the editor is made, laid out,
// ticked and destroyed: the widgets must be off their parameters before anything they reach goes.
// How the automation meets the editor's steps is up to the scheduler; what is promised is checked
// at fixed points with the automation stopped:
// - while the editor lives, a change on a host thread reaches the widgets that show the parameter
//   (they dirty their areas);
// - a notification in flight when the editor is destroyed holds up the destruction at the first
//   widget of its parameter, and then reaches that widget and the others with everything they
//   use still there (the last round holds one from a host thread across the destruction);
// - once the editor is gone, changes and a preset load on a host thread reach nothing of it.
// A widget reached after it, or what it uses, was freed is a use after free: AddressSanitizer
// reports it, and a call through a freed widget's table crashes.
TEST(EditorTeardown, HostThreadChangesDuringTheEditorsLifeAndDeath) {
    mivra::Client* client = plugin::createCorvaneClient();
    std::atomic<bool> stop{false};
    std::thread host;
    auto startAutomation = [&] {
        stop = false;
        host = std::thread([&] {
            for (unsigned i = 0; !stop.load(); ++i) {
                const int index = int(i % plugin::param::count);
                client->param(index)->setFromHost(float(i % 7) / 6.0f);
                if (i % 50 == 0) client->presetBank().loadPresetFromHost(int(i / 50) % 4);
            }
        });
    };
    auto stopAutomation = [&] {
        stop = true;
        host.join();
    };
    mivra::Parameter* pitch = client->param(plugin::param::pitch);
    HoldingListener hold;
    hold.waiter = ::gettid();
    pitch->addListener(&hold);
    // Widgets whose section is always enabled, each showing its parameter.
    const char* const shown[] = {"_knobPitch", "_knobFormant", "_knobLRShift", "_sliderDryWet", "_switchDelay"};
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        startAutomation();
        auto* editor = mivra::mallocNew<CorvaneGUI>(*client);
        if (round > 0) editor->doResize(576, 414);
        editor->onAnimate(1.0 / 60, 0);
        stopAutomation();

        if (round > 0) {
            mivra::Vec<box2i> dirty; // both lists, appended
            auto pullDirty = [&] {
                dirty.clear();
                editor->uiContext().dirtyListPBR.pullAllRectangles(dirty);
                editor->uiContext().dirtyListRaw.pullAllRectangles(dirty);
            };
            pullDirty();
            changeEverythingFromAHostThread(*client, round % 2 ? 0.25 : 0.75);
            pullDirty();
            for (const char* id : shown) EXPECT_TRUE(covered(editor->getElementById(id)->position(), dirty)) << id;
        }

        if (round < kRounds - 1) {
            startAutomation();
            mivra::destroyFree(editor);
            stopAutomation();
        } else {
            hold.armed = true;
            std::thread holder([&] { pitch->setFromHost(0.5); });
            while (!hold.held.load()) std::this_thread::yield();
            mivra::destroyFree(editor);
            hold.waiterPastTheEditor = true;
            holder.join();
            ASSERT_FALSE(hold.unreadable) << "/proc/self/task/*/syscall cannot be read";
            EXPECT_FALSE(hold.editorGoneBeforeItsWidgetsLetGo)
                << "the editor was destroyed while a notification to its widgets was in flight";
        }
        changeEverythingFromAHostThread(*client, round % 2 ? 0.75 : 0.25);
    }
    pitch->removeListener(&hold);
    mivra::destroyClient(client);
}

// ---- A failing script ------------------------------------------------------------------------------

// The layout script's text with `extra` put at the start of the body of the method `header`.
std::string layoutWith(const std::string& header, const std::string& extra) {
    std::string source = plugin::layoutScript();
    const size_t found = source.find(header);
    EXPECT_NE(found, std::string::npos) << header;
    if (found != std::string::npos) source.insert(found + header.size(), extra);
    return source;
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The script's reflow fails at 1.5x: the compiled placements are made all the same and the
// script's widgets keep their places; once the script works again the next reflow runs it.
TEST_F(Editor, AFailingScriptReflowStillPlacesWhatTheEditorPlaces) {
    editor->doResize(576, 414);
    ASSERT_EQ(at("_knobPitch"), box2i(67, 71, 231, 235));
    const std::string path = ::testing::TempDir() + "corvane-layout-" + std::to_string(getpid()) + ".wren";
    writeFile(path, layoutWith("static reflow() {", "\n    Fiber.abort(\"reflow broke\")"));
    editor->scripting()->addModuleFileForTests("plugin", path.c_str()); // found before the built-in text

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    editor->doResize(864, 621);
    const std::string printed = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("reflow broke"), std::string::npos) << printed;
    EXPECT_EQ(at("_knobPitch"), box2i(67, 71, 231, 235)) << "the script's widget keeps its place";
    // Design edges times 1.5, halves away from zero: (469, 31)-(543, 45) and (143, 45)-(155, 57).
    EXPECT_EQ(at("_pushOverlap"), box2i(704, 47, 815, 68));
    EXPECT_EQ(at("_pitch0"), box2i(215, 68, 233, 86));
    EXPECT_EQ(at("_rawLayer"), box2i(0, 0, 864, 621));
    EXPECT_EQ(editor->colorCorrection().position(), box2i(0, 0, 864, 621));
    EXPECT_EQ(at("_console"), box2i(0, 0, 864, 621));

    writeFile(path, plugin::layoutScript());
    editor->doResize(1152, 828);
    EXPECT_EQ(at("_knobPitch"), box2i(134, 142, 462, 470)) << "the script places it again";
    std::remove(path.c_str());
}

} // namespace
