// Compiled functions, closures, cells and fibers: creation and the line table.
#pragma once

#include "wren/runtime/vm.h"

namespace wren {

Proto* newProto(WrenVM* vm);
Closure* newClosure(WrenVM* vm, Proto* proto, Class* owner);
Cell* newCell(WrenVM* vm, Value v);
// A fiber ready to run `entry` from its first instruction.
Fiber* newFiber(WrenVM* vm, Closure* entry);
// Whether a fiber has finished or failed: it can never run again (its stack is released).
bool fiberEnded(const Fiber* fiber);
// Callers: a fiber entered by call or try waits for the fiber it entered, its callee, to end
// or yield. The links never form a loop (see onCallerChain), so walking up them ends.
void linkCaller(Fiber* fiber, Fiber* caller);
// Cuts the fiber from its caller and answers the caller to go back to: null when it had none,
// or when that one has ended since (a transfer resumed it while it still waited).
Fiber* unlinkCaller(Fiber* fiber);
// Whether `target` is the running fiber or waits on it through a chain of calls: calling it
// would close a loop of callers.
bool onCallerChain(const Fiber* running, const Fiber* target);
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
