#pragma once
// The editor's layout script (module "plugin"), compiled into the library from layout.wren.

namespace plugin {

// The script's source text, zero-terminated.
const char* layoutScript();

} // namespace plugin
