// The generated module "widgets": its exact text for the shapes that matter, the reused buffer,
// and that the text of the whole editor compiles.
#include <gtest/gtest.h>

#include <string>

#include "mivra/wren/widgetsmodule.h"
#include "tests/mivra/wren/bridgefixture.h"

namespace mivra {
namespace {

using namespace testutil;

// The writer ends the buffer with a 0 that length() counts, so the text is everything before that
// last byte.
std::string text(const Vec<char>& buffer) { return std::string(buffer.data(), buffer.length() - 1); }

TEST(WidgetsModule, AnEmptyRegistryGivesTheHeaderLineAlone) {
    ScriptExportRegistry registry;
    Vec<char> buffer;
    writeWidgetModule(registry, buffer);
    // The header "import \"ui\" for UIElement, RGBA\n" is 32 characters, and the terminating 0
    // makes 33.
    ASSERT_EQ(buffer.length(), 33u);
    EXPECT_EQ(buffer[32], 0);
    EXPECT_EQ(text(buffer), "import \"ui\" for UIElement, RGBA\n");
}

// With no members, the class body is just the empty line that normally follows the last member.
TEST(WidgetsModule, AClassWithoutPropertiesIsFourLines) {
    ScriptExportRegistry registry;
    registry.registerClass<stubs::UIBirdMouth>();
    Vec<char> buffer;
    writeWidgetModule(registry, buffer);
    EXPECT_EQ(text(buffer), "import \"ui\" for UIElement, RGBA\n"
                            "class UIBirdMouth is UIElement {\n"
                            "\n"
                            "}\n"
                            "\n");
}

// Each property gets three members: a getter, a `name=` setter, and a `name(x)` setter that
// returns this for chaining. The class and property indices are written into the calls as
// literals.
TEST(WidgetsModule, PropertyBlocksByKind) {
    ScriptExportRegistry registry;
    stubs::registerStubEditorFields(registry);
    Vec<char> buffer;
    writeWidgetModule(registry, buffer);
    const std::string module = text(buffer);

    // Class 12 (the equaliser view), property 4, a float.
    EXPECT_NE(module.find("  dataValidity{\n"
                          "    return e.getProp_(12,4)\n"
                          "  }\n"
                          "  dataValidity=(x){\n"
                          "    e.setProp_(12,4,x)\n"
                          "  }\n"
                          "  dataValidity(x){\n"
                          "    e.setProp_(12,4,x)\n"
                          "    return this\n"
                          "  }\n"),
              std::string::npos);
    // A colour: class 0 (the resizer), property 1.
    EXPECT_NE(module.find("  colorHovered{\n"
                          "    return RGBA.new( e.getPropRGBA_(0,1,0),e.getPropRGBA_(0,1,1),e.getPropRGBA_(0,1,2),"
                          "e.getPropRGBA_(0,1,3))\n"
                          "  }\n"
                          "  colorHovered=(c){\n"
                          "    e.setPropRGBA_(0,1,c.r, c.g, c.b, c.a)\n"
                          "  }\n"
                          "  colorHovered(c){\n"
                          "    e.setPropRGBA_(0,1,c.r, c.g, c.b, c.a)\n"
                          "    return this\n"
                          "  }\n"),
              std::string::npos);
    // Classes follow each other with an empty line, "}" and an empty line.
    EXPECT_NE(module.find("  }\n\n}\n\nclass UIKnob is UIElement {\n  knobRadius{\n"), std::string::npos);
    // The registry's last class is UIBirdMouth, which has no properties, and it follows a class
    // whose last member is a chaining setter.
    EXPECT_TRUE(module.ends_with("return this\n  }\n\n}\n\nclass UIBirdMouth is UIElement {\n\n}\n\n"));
}

TEST(WidgetsModule, TheBufferIsRebuiltInItsOwnStorage) {
    Bridge bridge;
    const char* first = bridge.wren.widgetModuleSource();
    const std::string firstText = first;
    const char* second = bridge.wren.widgetModuleSource();
    // Asking again rebuilds the text in the same buffer, so a pointer handed out earlier still
    // points at the current text.
    EXPECT_EQ(first, second); // storage kept
    EXPECT_EQ(std::string(second), firstText);
    // The loader asks for it anew each time, and gets the same text.
    WrenLoadModuleResult a = bridge.wren.loadModule(nullptr, "widgets");
    WrenLoadModuleResult b = bridge.wren.loadModule(nullptr, "widgets");
    EXPECT_EQ(std::string(a.source), firstText);
    EXPECT_EQ(std::string(b.source), firstText);
    EXPECT_EQ(a.onComplete, nullptr);
}

TEST(WidgetsModule, TheEditorsModuleCompilesWithEveryClass) {
    Bridge bridge;
    WrenInterpretResult result;
    // Importing real classes from the editor's whole module proves the generated text compiles,
    // and each class's supertype comes from the "ui" module.
    const std::string out = bridge.run("import \"widgets\" for UIWindowResizer, UIBirdMouth, CorvaneKnob\n"
                                       "System.print(UIBirdMouth.supertype.name)\n",
                                       &result);
    EXPECT_EQ(result, WREN_RESULT_SUCCESS) << out;
    EXPECT_EQ(out, "UIElement\n\n\n");
}

} // namespace
} // namespace mivra
