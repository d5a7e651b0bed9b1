#pragma once
// A scripting bridge over the stand-in editor, its registry filled as the editor fills it, and a
// way to run script text in it and see what it printed.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "mivra/wren/wrensupport.h"
#include "tests/mivra/wren/support/stubeditor.h"

namespace mivra::testutil {

// What a piece of code printed on standard output (script output and error lines).
template <typename F>
std::string printedBy(F&& code) {
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    code();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

struct Bridge {
    StubEditor editor; // outlives the bridge, as the editor's widgets do
    WrenSupport wren{&editor.context};

    Bridge() { stubs::registerStubEditorFields(wren.exports()); }

    // Interprets `code` in module "main" (the VM is started if needed) and returns its output.
    std::string run(const std::string& code, WrenInterpretResult* result = nullptr) {
        wren.startWrenVM();
        WrenInterpretResult r = WREN_RESULT_SUCCESS;
        std::string out = printedBy([&] { r = wrenInterpret(wren.vm(), "main", code.c_str()); });
        if (result) *result = r;
        return out;
    }

    // Imports the whole API into module "main".
    void importAll() {
        WrenInterpretResult r;
        std::string out = run("import \"ui\" for UI, Element, UIElement, Point, Size, Rectangle, RGBA\n"
                              "import \"widgets\" for UIKnob, CorvaneKnob, UIImageKnob, UIWindowResizer, "
                              "UIPushRadio, UIVelmorConsole, UIGlobalHint\n",
                              &r);
        ASSERT_EQ(r, WREN_RESULT_SUCCESS) << out;
    }
};

} // namespace mivra::testutil
