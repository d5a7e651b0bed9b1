#pragma once
// Checks a widget class's script export table: its full name and its properties' names and
// kinds, in list order.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "mivra/wren/scriptexport.h"

namespace velmor::testutil {

struct ExpectedProperty {
    const char* name;
    mivra::ScriptPropertyKind kind;
};

template <typename Widget>
void expectExportTable(std::string_view fullName, std::initializer_list<ExpectedProperty> expected) {
    mivra::ScriptExportRegistry registry;
    registry.registerClass<Widget>();
    ASSERT_EQ(registry.size(), 1u);
    EXPECT_EQ(registry[0].fullClassName(), fullName);
    const auto props = registry[0].properties();
    ASSERT_EQ(props.size(), expected.size());
    size_t i = 0;
    for (const ExpectedProperty& e : expected) {
        EXPECT_EQ(props[i].name, e.name) << i;
        EXPECT_EQ(props[i].kind, e.kind) << i;
        ++i;
    }
}

} // namespace velmor::testutil
