#pragma once
// Reads a widget's script-visible property back by name, through the same descriptions the
// scripting bridge writes through, and the table of what the editor's layout script sets.

#include <string>
#include <variant>
#include <vector>

#include "mivra/gui/element.h"
#include "mivra/wren/scriptexport.h"

namespace plugin::testutil {

// A number (every numeric kind, booleans as 0 and 1) or a colour.
using ScriptValue = std::variant<double, mivra::RGBA>;

// What property `name` of `element` holds; "zOrder" and "visibility" are the element's own. Fails
// the current test (and returns 0) when the element's class or the name is not exported.
ScriptValue readScriptProperty(const mivra::ScriptExportRegistry& registry, mivra::UIElement& element,
                               const std::string& name);

struct ScriptSetting {
    const char* id;
    const char* property;
    ScriptValue expected;
};

// Every setting of the layout script's `createUI`, as the widgets store it.
const std::vector<ScriptSetting>& layoutScriptSettings();

// Checks every row of layoutScriptSettings() on the tree under `root` (numbers to 1e-6).
void expectLayoutScriptSettings(const mivra::ScriptExportRegistry& registry, mivra::UIElement& root);

} // namespace plugin::testutil
