#pragma once
// The text of the generated module "widgets": one script class per registered widget class,
// named after it and derived from `UIElement`, with a getter, a setter and a chaining setter per
// exported property, each calling the accessors of module "ui" with the class's index and the
// property's index.

#include "mivra/core/vec.h"
#include "mivra/wren/scriptexport.h"

namespace mivra {

// Replaces the contents of `out` (its storage is kept) with the module's text and a zero byte,
// which the length counts.
void writeWidgetModule(const ScriptExportRegistry& registry, Vec<char>& out);

} // namespace mivra
