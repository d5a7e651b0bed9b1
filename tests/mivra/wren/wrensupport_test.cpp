// The bridge itself: module lookup order, the call text, what scripts print and how errors read,
// file-backed modules with their reload and polling, VM generations, and a script that makes the
// editor lay itself out while it runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/mivra/wren/bridgefixture.h"

namespace mivra {
namespace {

using namespace testutil;

// A file-backed module in a scratch file.
class ScriptFile {
public:
    // The process id and the name keep the scratch file apart from other tests and other runs in
    // the shared temp directory.
    explicit ScriptFile(const char* name)
        : path_(std::filesystem::temp_directory_path() /
                (std::string("corvane_bridge_") + std::to_string(::getpid()) + "_" + name + ".wren")) {}
    // Removing a file that is already gone is not an error, so this still works after remove().
    ~ScriptFile() { std::filesystem::remove(path_); }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next line runs. Binary mode keeps newlines unchanged.
    void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    void remove() { std::filesystem::remove(path_); }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Each method writes its word and a space with System.write, so a call shows up as "createUI \n".
const char* kPlugin = "import \"ui\" for UI\n"
                      "class Plugin {\n"
                      "  static createUI() { System.write(\"createUI \") }\n"
                      "  static reflow() { System.write(\"reflow \") }\n"
                      "}\n";

TEST(WrenSupport, TheCallTextIsFiveLinesAroundTheName) {
    char text[kPluginCallTextSize];
    formatPluginCall("createUI", text);
    EXPECT_STREQ(text, "{\n \nimport \"plugin\" for Plugin\n Plugin.createUI()\n}\n");
    EXPECT_EQ(std::strlen(text), 52u);
    const std::string longName(200, 'n');
    formatPluginCall(longName.c_str(), text);
    EXPECT_EQ(std::strlen(text), 191u); // cut to the buffer
}

TEST(WrenSupport, ModulesAreLookedUpFilesFirstThenPreloadedThenGenerated) {
    Bridge bridge;
    ScriptFile file("lookup");
    file.write("var from = \"file\"\n");
    bridge.wren.addModuleSource("plugin", "var from = \"memory\"\n");
    bridge.wren.addModuleSource("plugin", "var from = \"second\"\n");
    bridge.wren.addModuleSource("ui", "var from = \"memory ui\"\n");
    // A module registered with a file hides any in-memory source of the same name, even before the
    // file has been read.
    bridge.wren.addModuleFileForTests("plugin", file.path().c_str());
    bridge.wren.addModuleFileForTests("never", "/nonexistent/never.wren");

    EXPECT_EQ(bridge.wren.loadModule(nullptr, "plugin").source, nullptr); // not read yet
    EXPECT_EQ(bridge.wren.loadModule(nullptr, "never").source, nullptr);
    // The first read of a file counts as a change. The missing file just stays unread.
    EXPECT_TRUE(bridge.wren.reloadScriptsThatChanged());
    EXPECT_STREQ(bridge.wren.loadModule(nullptr, "plugin").source, "var from = \"file\"\n");
    // An in-memory "ui" replaces the built-in one, while "widgets" is still generated and unknown
    // names give null.
    EXPECT_STREQ(bridge.wren.loadModule(nullptr, "ui").source, "var from = \"memory ui\"\n");
    EXPECT_EQ(std::strncmp(bridge.wren.loadModule(nullptr, "widgets").source, "import \"ui\"", 11), 0);
    EXPECT_EQ(bridge.wren.loadModule(nullptr, "nothing").source, nullptr);

    Bridge plain;
    // Without an override, "ui" is the built-in source.
    EXPECT_NE(std::strstr(plain.wren.loadModule(nullptr, "ui").source, "Mivra scripting API"), nullptr);
}

TEST(WrenSupport, RunsPluginMethodsAndReportsMissingModules) {
    Bridge bridge;
    EXPECT_EQ(printedBy([&] { bridge.wren.runPluginMethod("createUI"); }),
              "wren crash: Could not load module 'plugin'.\n\n"
              "  .(script):3\n\n"); // the import, line 3 of the call text
    Bridge withPlugin;
    withPlugin.wren.addModuleSource("plugin", kPlugin);
    EXPECT_EQ(printedBy([&] {
                  withPlugin.wren.runPluginMethod("createUI");
                  withPlugin.wren.runPluginMethod("reflow");
              }),
              "createUI \nreflow \n");
    // Both calls share one VM, started by the first call, so the generation is still 1.
    EXPECT_EQ(withPlugin.wren.vmGeneration(), 1u);
}

TEST(WrenSupport, EachTextAScriptWritesIsALine) {
    Bridge bridge;
    EXPECT_EQ(bridge.run("System.print(\"x\")"), "x\n\n\n");
}

TEST(WrenSupport, ErrorsArePrintedInTheirThreeFormats) {
    Bridge bridge;
    std::string plugin = "class Plugin {\n";
    for (int line = 2; line < 12; ++line) plugin += "\n";
    plugin += "  static createUI() { 1 + }\n}\n"; // line 12
    bridge.wren.addModuleSource("plugin", plugin.c_str());
    const std::string out = printedBy([&] { bridge.wren.runPluginMethod("createUI"); });
    EXPECT_TRUE(out.starts_with("plugin(12): Error: Error at '}': Expected expression.\n\n")) << out;
    EXPECT_TRUE(out.ends_with("\n\nwren crash: Could not compile module 'plugin'.\n\n  .(script):3\n\n")) << out;

    Bridge runtime;
    runtime.wren.addModuleSource("plugin", "class Plugin {\n  static createUI() {\n    Fiber.abort(\"stop here\")\n"
                                           "  }\n}\n");
    EXPECT_EQ(printedBy([&] { runtime.wren.runPluginMethod("createUI"); }),
              "wren crash: stop here\n\n"
              "  plugin.createUI():3\n\n"
              "  .(script):4\n\n");
}

TEST(WrenSupport, ARunawayRecursionStopsAtTheScriptsStackLimit) {
    Bridge bridge;
    const std::string out = bridge.run("var Depth = 0\n"
                                       "var down\n"
                                       "down = Fn.new {|n|\n"
                                       "  Depth = n\n"
                                       "  down.call(n + 1)\n"
                                       "}\n"
                                       "down.call(0)\n");
    // Depth is a module variable, so it survives the crash and the next run can read it.
    EXPECT_TRUE(out.starts_with("wren crash: Stack overflow.\n")) << out.substr(0, 200);
    // 256K values, at least two a call: far less deep than the VM's own limit allows.
    EXPECT_EQ(bridge.run("System.print(Depth > 10000 && Depth < 131072)"), "true\n\n\n");
}

TEST(WrenSupport, WithoutFilesReloadOnlyStartsTheVM) {
    Bridge bridge;
    EXPECT_EQ(bridge.wren.vm(), nullptr);
    // With no file modules there is nothing to reload, so this returns false, but it still starts
    // the VM.
    EXPECT_FALSE(bridge.wren.reloadScriptsThatChanged());
    WrenVM* vm = bridge.wren.vm();
    ASSERT_NE(vm, nullptr);
    EXPECT_FALSE(bridge.wren.reloadScriptsThatChanged());
    EXPECT_EQ(bridge.wren.vm(), vm);
    EXPECT_EQ(bridge.wren.vmGeneration(), 1u);
    bridge.wren.addModuleSource("plugin", kPlugin);
    EXPECT_EQ(printedBy([&] {
                  // Polling restarts nothing here, so Plugin.reflow is never called and nothing is
                  // printed.
                  for (int i = 0; i < 10; ++i) bridge.wren.pollScriptChanges(0.25);
              }),
              ""); // no restart, so no reflow
}

TEST(WrenSupport, AChangedFileRestartsTheVMInANewGeneration) {
    Bridge bridge;
    ScriptFile file("restart");
    file.write(kPlugin);
    bridge.wren.addModuleFileForTests("plugin", file.path().c_str());
    EXPECT_TRUE(bridge.wren.reloadScriptsThatChanged()); // the first read counts as a change
    EXPECT_EQ(bridge.wren.vmGeneration(), 1u);
    EXPECT_FALSE(bridge.wren.reloadScriptsThatChanged()); // the same text again
    file.remove();
    // An unreadable file keeps the text read last, so the module can still be loaded.
    EXPECT_FALSE(bridge.wren.reloadScriptsThatChanged()); // unreadable: the text stays
    EXPECT_NE(bridge.wren.loadModule(nullptr, "plugin").source, nullptr);
    file.write(std::string(kPlugin) + "// edited\n");
    EXPECT_TRUE(bridge.wren.reloadScriptsThatChanged());
    EXPECT_EQ(bridge.wren.vmGeneration(), 2u);
}

TEST(WrenSupport, PollingLooksStrictlyAfterTheIntervalAndReflowsAfterARestart) {
    Bridge bridge;
    ScriptFile file("poll");
    file.write(kPlugin);
    bridge.wren.addModuleFileForTests("plugin", file.path().c_str());
    // Running a method starts the VM and reads the file, which is generation 1.
    EXPECT_EQ(printedBy([&] { bridge.wren.runPluginMethod("createUI"); }), "createUI \n");
    file.write(std::string(kPlugin) + "// edited\n");
    // Ticks are summed, and a check happens only once the sum goes past 0.2 s: 0.2 alone is not
    // enough.
    EXPECT_EQ(printedBy([&] { bridge.wren.pollScriptChanges(0.2); }), ""); // not more than 0.2 s yet
    EXPECT_EQ(bridge.wren.vmGeneration(), 1u);
    // The edited file restarts the VM, and after the restart the plugin's reflow runs.
    EXPECT_EQ(printedBy([&] { bridge.wren.pollScriptChanges(0.0001); }), "reflow \n");
    EXPECT_EQ(bridge.wren.vmGeneration(), 2u);
    // A check resets the sum, so another 0.2 is again not past the interval.
    EXPECT_EQ(printedBy([&] { bridge.wren.pollScriptChanges(0.2); }), ""); // the sum started again at 0
    // A tick without a finite length does not stop the checks for good.
    bridge.wren.pollScriptChanges(std::numeric_limits<double>::quiet_NaN());
    file.write(std::string(kPlugin) + "// edited again\n");
    // After the NaN tick, a 0.01 s tick is still enough to find the next edit.
    EXPECT_EQ(printedBy([&] { bridge.wren.pollScriptChanges(0.01); }), "reflow \n");
}

// Plugin.reflow moves the root, and the root's reflow asks to run Plugin.reflow again while the
// first run is still going. The nested run must not happen: "reflow" is printed once, the compiled
// placements run once, and UI.width is 576 here, so the root ends up 577 wide.
TEST(WrenSupport, AScriptThatMovesTheRootDoesNotRunAScriptInsideItself) {
    Bridge bridge;
    bridge.wren.addModuleSource("plugin", "import \"ui\" for UI, Rectangle\n"
                                          "import \"widgets\" for UIKnob\n"
                                          "class Plugin {\n"
                                          "  static createUI() {}\n"
                                          "  static reflow() {\n"
                                          "    System.write(\"reflow\")\n"
                                          "    UI.root.position = Rectangle.new(0, 0, UI.width + 1, UI.height)\n"
                                          "    System.write(\"done\")\n"
                                          "  }\n"
                                          "}\n");
    int compiledPlacements = 0;
    // The editor's layout: the script's part, then the compiled placements.
    bridge.editor.root->onReflow = [&] {
        bridge.wren.runPluginMethod("reflow");
        ++compiledPlacements;
    };
    const std::string out = printedBy([&] { bridge.wren.runPluginMethod("reflow"); });
    EXPECT_EQ(out, "reflow\ndone\n");
    EXPECT_EQ(bridge.editor.root->reflows, 1);
    EXPECT_EQ(compiledPlacements, 1);
    EXPECT_EQ(bridge.editor.root->position(), box2i(0, 0, 577, 414));
    EXPECT_FALSE(bridge.wren.isScriptRunning());
}

} // namespace
} // namespace mivra
