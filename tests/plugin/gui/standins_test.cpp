// The scripting bridge's tests, benchmarks and fuzz target run on stand-ins of the editor's widget
// classes and widget tree (tests/mivra/wren/support). Here they are held against the real editor:
// the same classes in the same order with the same properties, the same widgets with the same
// layers, and after the layout script's `createUI` the same value in every exported property.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <typeinfo>

#include "mivra/client/params.h"
#include "mivra/core/nogc.h"
#include "mivra/wren/wrensupport.h"
#include "plugin/corvaneclient.h"
#include "plugin/gui/corvanegui.h"
#include "plugin/gui/layoutscript.h"
#include "tests/mivra/wren/bridgefixture.h"
#include "tests/plugin/gui/scriptreadback.h"

namespace {

using mivra::ScriptExportRegistry;
using mivra::UIElement;

struct RealAndStandIn {
    RealAndStandIn() {
        const std::string printed = mivra::testutil::printedBy([&] {
            editor = mivra::mallocNew<plugin::CorvaneGUI>(*client);
            standIn.wren.addModuleSource("plugin", plugin::layoutScript());
            standIn.wren.runPluginMethod("createUI");
        });
        EXPECT_EQ(printed, "");
    }
    ~RealAndStandIn() {
        mivra::destroyFree(editor);
        mivra::destroyClient(client);
    }
    const ScriptExportRegistry& real() const { return editor->scripting()->exports(); }
    const ScriptExportRegistry& stand() const { return standIn.wren.exports(); }

    mivra::Client* client = plugin::createCorvaneClient();
    plugin::CorvaneGUI* editor = nullptr;
    mivra::testutil::Bridge standIn;
};

// The registry's index of the class of `element` (its exact class), or -1.
int classIndexOf(const ScriptExportRegistry& registry, const UIElement& element) {
    for (size_t i = 0; i < registry.size(); ++i)
        if (registry[i].concreteClassInfo() == typeid(element)) return int(i);
    return -1;
}

TEST(BridgeStandIns, DeclareTheRealClassesWithTheirPropertiesInOrder) {
    RealAndStandIn e;
    ASSERT_EQ(e.stand().size(), e.real().size());
    for (size_t c = 0; c < e.real().size(); ++c) {
        const mivra::ScriptExportClass &real = e.real()[c], &stand = e.stand()[c];
        SCOPED_TRACE(std::string(real.fullClassName()));
        EXPECT_EQ(stand.fullClassName(), real.fullClassName());
        EXPECT_STREQ(stand.wrenClassNameZ(), real.wrenClassNameZ());
        ASSERT_EQ(stand.properties().size(), real.properties().size());
        for (size_t p = 0; p < real.properties().size(); ++p) {
            EXPECT_EQ(stand.properties()[p].name, real.properties()[p].name) << "property " << p;
            EXPECT_EQ(stand.properties()[p].kind, real.properties()[p].kind) << real.properties()[p].name;
            EXPECT_EQ(stand.properties()[p].index, real.properties()[p].index) << real.properties()[p].name;
        }
    }
}

TEST(BridgeStandIns, HoldTheRealWidgetsAndTheirValuesAfterCreateUI) {
    RealAndStandIn e;
    constexpr uint32_t kLayers = UIElement::drawsRaw | UIElement::drawsPBR | UIElement::animated;
    for (const char* id : mivra::testutil::kStubEditorIds) {
        SCOPED_TRACE(id);
        UIElement* real = e.editor->getElementById(id);
        UIElement* stand = e.standIn.editor.root->getElementById(id);
        ASSERT_NE(real, nullptr);
        ASSERT_NE(stand, nullptr);
        const int c = classIndexOf(e.real(), *real);
        ASSERT_GE(c, 0);
        ASSERT_EQ(classIndexOf(e.stand(), *stand), c);
        EXPECT_EQ(stand->flags() & kLayers, real->flags() & kLayers);
        EXPECT_EQ(stand->zOrder(), real->zOrder());
        for (const mivra::ScriptPropertyDesc& p : e.real()[size_t(c)].properties()) {
            const std::string name(p.name);
            EXPECT_EQ(plugin::testutil::readScriptProperty(e.stand(), *stand, name),
                      plugin::testutil::readScriptProperty(e.real(), *real, name))
                << name;
        }
    }
}

} // namespace
