// The scripting bridge's speed on the stand-in editor (55 widgets of the 21 exported classes):
//  - start: a new bridge, its VM, modules "ui" and "widgets" (21 classes, 276 properties) and a
//    synthetic layout script whose createUI styles the 54 widgets with ids (10 writes each);
//    target 20 ms. reflow: the script placing them all at a new size; target 2 ms.
//  - a property write through a generated setter on a held object, against the bare foreign
//    method with the same arguments (target at most 3x) and against Lua 5.4 calling a C function
//    on a userdata; 1000 writes per iteration on each side.
//  - `$` on a widget of a 60-element tree with its class cached (warm) or not (cold).
#include <benchmark/benchmark.h>

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/ratio.h"
#include "mivra/core/nogc.h"
#include "mivra/wren/wrensupport.h"
#include "tests/mivra/wren/support/stubeditor.h"

namespace {

using namespace mivra;
using testutil::StubEditor;

constexpr int kWritesPerIteration = 1000;

// A value of the property's kind, as script text.
std::string valueOf(const ScriptPropertyDesc& p, int i) {
    switch (p.kind) {
    case ScriptPropertyKind::boolean: return i % 2 ? "true" : "false";
    case ScriptPropertyKind::rgba: return "RGBA.new(" + std::to_string(i * 7 % 256) + ", 128, 64, 255).whiten(0.2)";
    default: return std::to_string(i % 100) + ".5";
    }
}

// createUI styles each widget with up to ten properties of its class, chained as the editor's
// script does; reflow places every widget by the editor's scale.
std::string layoutScript(StubEditor& editor, WrenSupport& wren) {
    std::string createUI, reflow;
    for (int w = 0; w < int(testutil::kStubEditorIdCount); ++w) {
        const char* id = testutil::kStubEditorIds[w];
        UIElement* widget = editor.root->getElementById(id);
        const ScriptExportClass* exported = nullptr;
        for (const ScriptExportClass* c : wren.exports().classes())
            if (c->concreteClassInfo() == typeid(*widget)) exported = c;
        std::string style = "    ($\"" + std::string(id) + "\")";
        const auto props = exported->properties();
        for (size_t i = 0; i < props.size() && i < 10; ++i)
            style += "." + std::string(props[i].name) + "(" + valueOf(props[i], w + int(i)) + ")";
        if (props.empty()) style += ".zOrder(1)";
        createUI += style + "\n";
        const int x = w % 9 * 60, y = w / 9 * 60;
        reflow += "    ($\"" + std::string(id) + "\").position = Rectangle.new(" + std::to_string(x) + ".5, " +
                  std::to_string(y) + ", 41.5, 30).scaleByFactor(s)\n";
    }
    return "import \"ui\" for UI, Rectangle, RGBA\n"
           "import \"widgets\" for UIKnob\n"
           "class Plugin {\n"
           "  static createUI() {\n" +
           createUI +
           "  }\n"
           "  static reflow() {\n"
           "    var s = UI.width / UI.defaultWidth\n" +
           reflow + "  }\n}\n";
}

void startAndCreateUI(benchmark::State& state) {
    StubEditor editor;
    std::string script;
    {
        WrenSupport probe(&editor.context);
        testutil::stubs::registerStubEditorFields(probe.exports());
        script = layoutScript(editor, probe);
    }
    for (auto _ : state) {
        auto* wren = mallocNew<WrenSupport>(&editor.context);
        wren->addModuleSource("plugin", script.c_str());
        testutil::stubs::registerStubEditorFields(wren->exports());
        wren->runPluginMethod("createUI");
        destroyFree(wren);
        editor.pullDirty();
    }
}
BENCHMARK(startAndCreateUI)->Name("bridge/start_createUI")->Unit(benchmark::kMillisecond);

void reflow(benchmark::State& state) {
    StubEditor editor;
    WrenSupport wren(&editor.context);
    testutil::stubs::registerStubEditorFields(wren.exports());
    wren.addModuleSource("plugin", layoutScript(editor, wren).c_str());
    wren.runPluginMethod("createUI");
    int step = 0;
    for (auto _ : state) {
        editor.size = ++step % 2 ? vec2i(720, 518) : vec2i(576, 414); // every widget moves
        wren.runPluginMethod("reflow");
        editor.pullDirty();
    }
}
BENCHMARK(reflow)->Name("bridge/reflow")->Unit(benchmark::kMicrosecond);

// A bridge with a benchmark module whose static methods run the loops.
struct ScriptBench {
    StubEditor editor;
    WrenSupport wren{&editor.context};
    WrenHandle* method = nullptr;

    explicit ScriptBench(const char* signature) {
        testutil::stubs::registerStubEditorFields(wren.exports());
        // Four more elements: a tree of 60.
        for (int i = 0; i < 4; ++i) editor.root->attachChild(mallocNew<testutil::stubs::StubWidget>(&editor.context, 0));
        wren.startWrenVM();
        const WrenInterpretResult compiled = wrenInterpret(wren.vm(), "bench",
                      "import \"ui\" for UI\n"
                      "import \"widgets\" for UIKnob\n"
                      "class Bench {\n"
                      "  static setup() {\n"
                      "    __knob = $\"_knobLRShift\"\n"
                      "    __element = __knob.e\n"
                      "  }\n"
                      "  static setter(n) {\n"
                      "    var knob = __knob\n"
                      "    for (i in 1..n) knob.knobRadius = 0.5\n"
                      "  }\n"
                      "  static bare(n) {\n"
                      "    var element = __element\n"
                      "    for (i in 1..n) element.setProp_(1, 0, 0.5)\n"
                      "  }\n"
                      "  static lookup() { $\"_pitchm17\" }\n"
                      "}\n"
                      "Bench.setup()\n");
        if (compiled != WREN_RESULT_SUCCESS) fail();
        method = wrenMakeCallHandle(wren.vm(), signature);
    }
    ~ScriptBench() { wrenReleaseHandle(wren.vm(), method); }

    // The script's error is on standard output, which an abort would not flush.
    [[noreturn]] static void fail() {
        std::fflush(stdout);
        std::abort();
    }

    void call(double argument) {
        wrenEnsureSlots(wren.vm(), 2);
        wrenGetVariable(wren.vm(), "bench", "Bench", 0);
        wrenSetSlotDouble(wren.vm(), 1, argument);
        if (wrenCall(wren.vm(), method) != WREN_RESULT_SUCCESS) fail();
    }
};

void writeThroughSetter(benchmark::State& state) {
    ScriptBench bench("setter(_)");
    for (auto _ : state) bench.call(kWritesPerIteration);
}
BENCHMARK(writeThroughSetter)->Name("property_write/setter")->Unit(benchmark::kMicrosecond);

void writeThroughForeign(benchmark::State& state) {
    ScriptBench bench("bare(_)");
    for (auto _ : state) bench.call(kWritesPerIteration);
}
BENCHMARK(writeThroughForeign)->Name("property_write/foreign")->Unit(benchmark::kMicrosecond);

struct LuaWidget {
    float knobRadius = 0;
};

int luaSetProp(lua_State* L) {
    auto* widget = static_cast<LuaWidget*>(luaL_checkudata(L, 1, "Widget"));
    const lua_Integer nclass = luaL_checkinteger(L, 2);
    const lua_Integer nth = luaL_checkinteger(L, 3);
    const double value = luaL_checknumber(L, 4);
    if (nclass == 1 && nth == 0) widget->knobRadius = float(value);
    return 0;
}

void writeThroughLua(benchmark::State& state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    new (lua_newuserdatauv(L, sizeof(LuaWidget), 0)) LuaWidget();
    luaL_newmetatable(L, "Widget");
    lua_newtable(L);
    lua_pushcfunction(L, luaSetProp);
    lua_setfield(L, -2, "setProp");
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "widget");
    luaL_dostring(L, "function writes(n) local w = widget for i = 1, n do w:setProp(1, 0, 0.5) end end");
    for (auto _ : state) {
        lua_getglobal(L, "writes");
        lua_pushinteger(L, kWritesPerIteration);
        if (lua_pcall(L, 1, 0, 0) != LUA_OK) std::abort();
    }
    lua_close(L);
}
BENCHMARK(writeThroughLua)->Name("property_write/lua")->Unit(benchmark::kMicrosecond);

void dollarWarm(benchmark::State& state) {
    ScriptBench bench("lookup()");
    for (auto _ : state) bench.call(0);
}
BENCHMARK(dollarWarm)->Name("dollar/warm")->Unit(benchmark::kNanosecond);

void dollarCold(benchmark::State& state) {
    ScriptBench bench("lookup()");
    UIElement* widget = bench.editor.root->getElementById("_pitchm17");
    for (auto _ : state) {
        widget->setScriptClassCache(nullptr); // found again through the registry and the module
        bench.call(0);
    }
}
BENCHMARK(dollarCold)->Name("dollar/cold")->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char** argv) {
    return corvane_bench::run(argc, argv, "setter", "foreign",
                              [](const corvane_bench::RatioReporter& r) { r.printRatios("setter", "lua"); });
}
