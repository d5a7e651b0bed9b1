/*
 * Returns the embedded layout script bytes to callers as C text.
 */
#include "plugin/gui/layoutscript.h"

#include <cstddef>

namespace plugin {

extern const unsigned char kLayoutScript[];
extern const std::size_t kLayoutScriptSize;

const char* layoutScript() { return reinterpret_cast<const char*>(kLayoutScript); }

} // namespace plugin
