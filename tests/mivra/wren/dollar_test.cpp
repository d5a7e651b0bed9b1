// The `$` operator: ids to objects of the widgets' script classes, its three failures, the class
// cache across VM generations, and what it refuses when the modules it finds have the wrong shape.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/mivra/wren/bridgefixture.h"

namespace mivra {
namespace {

using namespace testutil;
using namespace testutil::stubs;

// A knob class of the editor's own that is not registered for scripts.
class LocalKnob : public UIKnob {
public:
    using UIKnob::UIKnob;
};

// Returns the text after "wren crash: " up to the end of that line, so "x wren crash: boom\n"
// gives "boom"; with no newline, substr takes the rest of the output, and without the prefix the
// whole output comes back.
std::string errorOf(const std::string& out) {
    const std::string prefix = "wren crash: ";
    const size_t at = out.find(prefix);
    return at == std::string::npos ? out : out.substr(at + prefix.size(), out.find('\n', at) - at - prefix.size());
}

// Each System.print appears in the captured output as its text followed by three newlines; an
// unknown id, or one with a NUL inside, gives null even with nothing imported.
TEST(DollarOperator, AMissingIdIsNullEvenBeforeAnyImport) {
    Bridge bridge;
    EXPECT_EQ(bridge.run("System.print($\"_nobody\")\nSystem.print($\"_knob\\0Pitch\")"), "null\n\n\nnull\n\n\n");
    WrenInterpretResult result;
    // A known id needs the "ui" module first and then "widgets"; each one missing is a runtime
    // error that names it.
    EXPECT_EQ(errorOf(bridge.run("$\"_resizer\"", &result)), "module \"ui\" is not imported");
    EXPECT_EQ(result, WREN_RESULT_RUNTIME_ERROR);
    bridge.run("import \"ui\" for UI");
    EXPECT_EQ(errorOf(bridge.run("$\"_resizer\"", &result)), "module \"widgets\" is not imported");
    EXPECT_EQ(result, WREN_RESULT_RUNTIME_ERROR);
}

// Each id gives an object of the widget's own registered script class, and getElementById does the
// same.
TEST(DollarOperator, GivesAnObjectOfTheWidgetsExactScriptClass) {
    Bridge bridge;
    bridge.importAll();
    EXPECT_EQ(bridge.run("System.print(($\"_knobPitch\").type.name)\n"
                         "System.print(($\"_knobFormant\").type.name)\n"
                         "System.print(($\"_resizer\").type.name)\n"
                         "System.print(($\"__ROOT__\").type.name)\n"
                         "System.print(UI.getElementById(\"_birdMouth\").type.name)"),
              "CorvaneKnob\n\n\nUIImageKnob\n\n\nUIWindowResizer\n\n\nUIElement\n\n\nUIBirdMouth\n\n\n");
    // The editor's knob's accessors pass class index 3.
    bridge.run("($\"_knobPitch\").knobRadius = 0.125");
    EXPECT_EQ(bridge.editor.widget<CorvaneKnob>("_knobPitch")->knobRadius, 0.125f);
    // The generated widgets module shows the class index CorvaneKnob's accessors pass to getProp_.
    EXPECT_NE(std::string(bridge.wren.widgetModuleSource()).find("class CorvaneKnob is UIElement {\n"
                                                                  "  drawToDiffuse{\n"
                                                                  "    return e.getProp_(3,0)\n"),
              std::string::npos);
}

// Each evaluation makes a new script object, but both wrap the same widget, so a value set through
// a is read back through b.
TEST(DollarOperator, TwoEvaluationsGiveTwoObjectsOnOneWidget) {
    Bridge bridge;
    bridge.importAll();
    EXPECT_EQ(bridge.run("var a = $\"_resizer\"\n"
                         "var b = $\"_resizer\"\n"
                         "a.failureDisplayTime = 2.5\n"
                         "System.print([Object.same(a, b), b.failureDisplayTime])"),
              "[false, 2.5]\n\n\n");
}

// A widget class with no script registration falls back to UIElement.
TEST(DollarOperator, ASubclassThatIsNotExportedGetsUIElement) {
    Bridge bridge;
    auto* local = mallocNew<LocalKnob>(&bridge.editor.context, UIElement::drawsPBR);
    local->setId("_local");
    bridge.editor.root->attachChild(local);
    bridge.importAll();
    EXPECT_EQ(bridge.run("System.print(($\"_local\").type.name)"), "UIElement\n\n\n");
}

TEST(DollarOperator, AfterARestartNoClassOfTheOldVMIsUsed) {
    // The process id makes the temporary file name unique to this run.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("corvane_dollar_" + std::to_string(::getpid()) + ".wren");
    const std::string plugin = "import \"ui\" for UI\nimport \"widgets\" for UIWindowResizer\n"
                               "class Plugin {\n  static createUI() {}\n"
                               "  static reflow() { System.print(($\"_resizer\").type.name) }\n}\n";
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before it is loaded.
    std::ofstream(path) << plugin;
    {
        Bridge bridge;
        bridge.wren.addModuleFileForTests("plugin", path.string().c_str());
        EXPECT_EQ(printedBy([&] { bridge.wren.runPluginMethod("reflow"); }), "UIWindowResizer\n\n\n");
        UIElement* resizer = bridge.editor.widget<UIWindowResizer>("_resizer");
        void* oldClass = resizer->scriptClassCache();
        EXPECT_NE(oldClass, nullptr);
        // The widget caches the script class together with the generation of the VM it came from.
        EXPECT_EQ(resizer->scriptClassGeneration(), 1u);

        // Rewriting the file with an extra line changes its contents, and polling then restarts
        // the VM.
        std::ofstream(path) << plugin << "// edited\n";
        // The restart frees the old VM; its class must not be used (ASan would see it).
        EXPECT_EQ(printedBy([&] { bridge.wren.pollScriptChanges(0.3); }), "UIWindowResizer\n\n\n");
        EXPECT_EQ(bridge.wren.vmGeneration(), 2u);
        // After the restart, the cached class has been refreshed from the new VM.
        EXPECT_EQ(resizer->scriptClassGeneration(), 2u);
    }
    std::filesystem::remove(path);
}

// Destroying a bridge clears the class cache and its generation in every widget it filled; the
// editor outlives the bridge.
TEST(DollarOperator, ABridgeForgetsItsClassesInTheWidgetsWhenItGoes) {
    StubEditor editor;
    {
        WrenSupport first(&editor.context);
        registerStubEditorFields(first.exports());
        first.startWrenVM();
        wrenInterpret(first.vm(), "main", "import \"ui\" for UI\nimport \"widgets\" for UIKnob\n$\"_resizer\"");
        EXPECT_NE(editor.widget<UIWindowResizer>("_resizer")->scriptClassCache(), nullptr);
    }
    EXPECT_EQ(editor.widget<UIWindowResizer>("_resizer")->scriptClassCache(), nullptr);
    EXPECT_EQ(editor.widget<UIWindowResizer>("_resizer")->scriptClassGeneration(), 0u);
}

// Modules named "ui" or "widgets" given by the editor replace the built-in ones; `$` refuses
// what it cannot safely fill.
TEST(DollarOperator, RefusesModulesOfTheWrongShape) {
    struct Row {
        const char* why;
        const char* ui;      // null: the built-in module
        const char* widgets; // null: the generated module
        const char* id;
    };
    const char* kElementless = "class UIElement {\n construct new() {}\n}\nforeign class Element {}\n";
    const char* kPlainElement = "class UIElement {\n construct new() { _e = 1 }\n}\nclass Element {}\n";
    const Row rows[] = {
        {"a widget class without fields", nullptr, "class UIWindowResizer {}\n", "_resizer"},
        {"a widget class that is foreign", nullptr, "foreign class UIWindowResizer {}\n", "_resizer"},
        {"a widget name that is no class", nullptr, "var UIWindowResizer = 3\n", "_resizer"},
        {"no class of the widget's name", nullptr, "var Other = 1\n", "_resizer"},
        {"an Element that is not foreign", kPlainElement, "var Other = 1\n", "__ROOT__"},
        {"no Element at all", "class UIElement {\n construct new() { _e = 1 }\n}\n", "var Other = 1\n", "__ROOT__"},
        {"UIElement without a field", kElementless, "var Other = 1\n", "__ROOT__"},
    };
    // Each row gets a new bridge, replaces the chosen modules, imports both of them and then
    // applies `$`; every row expects the same runtime error.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        Bridge bridge;
        if (row.ui) bridge.wren.addModuleSource("ui", row.ui);
        if (row.widgets) bridge.wren.addModuleSource("widgets", row.widgets);
        bridge.run("import \"ui\"\nimport \"widgets\"\n");
        WrenInterpretResult result;
        const std::string out = bridge.run(std::string("$\"") + row.id + "\"", &result);
        EXPECT_EQ(result, WREN_RESULT_RUNTIME_ERROR) << out;
        EXPECT_EQ(errorOf(out), "cannot create a IUElement from operator $");
    }
}

// After Forget.run, only the widget's cache refers to the class; a forced collection and a
// thousand small allocations must not free it.
TEST(DollarOperator, AClassReassignedByAScriptStaysAliveWhileCached) {
    Bridge bridge;
    bridge.wren.addModuleSource("widgets", "import \"ui\" for UIElement\n"
                                           "class UIWindowResizer is UIElement {}\n"
                                           "class Forget {\n"
                                           "  static run() { UIWindowResizer = null }\n"
                                           "}\n");
    // Nothing but the module variable and the widget's cache refer to the class.
    bridge.run("import \"ui\" for UI\nimport \"widgets\" for Forget\n"
               "System.print(($\"_resizer\").type.name)\n"
               "Forget.run()\n");
    wrenCollectGarbage(bridge.wren.vm());
    bridge.run("var churn = []\nfor (i in 0...1000) churn.add([i])\n");
    EXPECT_EQ(bridge.run("System.print(($\"_resizer\").type.name)"), "UIWindowResizer\n\n\n");
}

// The operator takes a slot beside its receiver, on the register of a local defined after it
// (dead at the call), and allocates twice; a collection at each allocation keeps what it stores.
TEST(DollarOperator, KeepsItsSlotsThroughACollectionAtEveryAllocation) {
    Bridge bridge;
    bridge.importAll();
    // From here every allocation runs a collection, so the result shows that the knob, its Element
    // and the later local all survived.
    wrenSetCollectOnEveryAllocation(bridge.wren.vm(), true);
    EXPECT_EQ(bridge.run("var f = Fn.new {\n"
                         "  var knob = $\"_knobPitch\"\n"
                         "  var after = 1\n"
                         "  knob.knobRadius = 0.25\n"
                         "  return [knob.type.name, knob.e is Element, after]\n"
                         "}\n"
                         "System.print(f.call())"),
              "[CorvaneKnob, true, 1]\n\n\n");
    EXPECT_EQ(bridge.editor.widget<CorvaneKnob>("_knobPitch")->knobRadius, 0.25f);
}

// `$` also takes a string built at run time; "_knob" + "LRShift" finds a plain UIKnob.
TEST(DollarOperator, AStringThatIsNotALiteralWorksToo) {
    Bridge bridge;
    bridge.importAll();
    EXPECT_EQ(bridge.run("var id = \"_knob\" + \"LRShift\"\nSystem.print(($id).type.name)"), "UIKnob\n\n\n");
}

} // namespace
} // namespace mivra
