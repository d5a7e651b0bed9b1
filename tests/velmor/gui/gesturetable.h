#pragma once
// The rows of the widgets' gesture tables: widgets built on a bench, a mouse action, and what the
// host hears from it (begin, automate and end calls, in order, as the recording host logs them).

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/mivra/pbrwidgets/widgetbench.h"

namespace velmor::testutil {

struct GestureCase {
    const char* name;
    std::function<void(mivra::testutil::WidgetBench&)> build;
    std::function<void(mivra::testutil::WidgetBench&)> act;
    std::vector<std::string> expected;
};

inline void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

// Only the action is heard: what building the widgets told the host is cleared first.
inline void expectHostHears(const GestureCase& c) {
    mivra::testutil::WidgetBench bench;
    c.build(bench);
    bench.hostLog().clear();
    c.act(bench);
    EXPECT_EQ(bench.hostLog(), c.expected);
}

} // namespace velmor::testutil
