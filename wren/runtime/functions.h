// Compiled functions, closures, cells and fibers: creation and the line table.
#pragma once

#include "wren/runtime/vm.h"

namespace wren {

Proto* newProto(WrenVM* vm);
Closure* newClosure(WrenVM* vm, Proto* proto, Class* owner);
Cell* newCell(WrenVM* vm, Value v);
// A fiber ready to run `entry` from its first instruction.
Fiber* newFiber(WrenVM* vm, Closure* entry);
// The source line of the instruction at code offset `pc`.
int lineAt(const Proto* proto, uint32_t pc);
// Registers live at code offset `pc` (all of the frame's when the code keeps no table).
uint32_t liveAt(const Proto* proto, uint32_t pc);

// Makes room for `count` values from `from` on the fiber's stack (moving it if needed, and
// fixing every pointer into it). Returns false when the stack would exceed its limit, which
// counts the values of the fibers waiting on this one too.
bool ensureStack(WrenVM* vm, Fiber* fiber, Value* from, size_t count, Value** moved);
// Adds a frame; returns false when the frame array cannot grow.
Frame* pushFrame(WrenVM* vm, Fiber* fiber);

}  // namespace wren
