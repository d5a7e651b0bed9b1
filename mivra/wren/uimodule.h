#pragma once
// Module "ui", the scripting API of the layout script: its source text and the host functions
// behind its foreign methods. The functions find the editor and the registry through the bridge
// in the VM's user data.

#include "wren/include/wren.h"

namespace mivra {

// The module's source, a constant.
extern const char uiModuleSource[];

// The host function of a foreign method of module "ui", or null: the four static size getters
// of class "UI" and the ten methods of class "Element" (whose static flag is not looked at).
WrenForeignMethodFn wrenUIBindForeignMethod(const char* className, bool isStatic, const char* signature);

// The allocator of foreign class "Element": an 8-byte payload holding no widget.
WrenForeignMethodFn wrenUIElementAllocator();

} // namespace mivra
