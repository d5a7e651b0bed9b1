// The small internal interface of the VM that a host needs beyond the public one: finding a
// loaded module and its variables, making an instance without running a constructor, making
// a foreign object of a given class, setting the current fiber's error, and the collector's
// stress mode for tests. Module and class pointers stay valid as long as the module is
// loaded (modules are never unloaded before the VM is freed).
#ifndef WREN_INTERNAL_H
#define WREN_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

#include "wren/include/wren.h"

namespace wren {
struct ObjModule;
struct ObjClass;
}  // namespace wren

// The loaded module of that name, or null.
WREN_API wren::ObjModule* wrenFindModule(WrenVM* vm, const char* name);
// Puts the module-level variable of that name in slot; false (slot untouched) if absent.
WREN_API bool wrenGetModuleVariable(WrenVM* vm, wren::ObjModule* module, const char* name, int slot);
// The class in slot, or null when the slot holds something else.
WREN_API wren::ObjClass* wrenGetSlotClass(WrenVM* vm, int slot);
// Whether cls is a foreign class (its objects carry a host payload and no fields).
WREN_API bool wrenClassIsForeign(wren::ObjClass* cls);
// The number of fields an instance of cls has, inherited ones included; 0 for a foreign class.
WREN_API int wrenClassFieldCount(wren::ObjClass* cls);
// Puts a new instance of cls in slot; no constructor runs and every field is null.
WREN_API void wrenSetSlotNewInstance(WrenVM* vm, int slot, wren::ObjClass* cls);
// Puts a new foreign object of the foreign class cls in slot; returns its zeroed payload.
WREN_API void* wrenSetSlotNewForeignOfClass(WrenVM* vm, int slot, wren::ObjClass* cls, size_t size);
// Stores the value in valueSlot into field `field` of the instance in instanceSlot; false if
// the slot holds no instance or the field does not exist.
WREN_API bool wrenSetInstanceField(WrenVM* vm, int instanceSlot, int field, int valueSlot);
// Makes a new string of the bytes the current fiber's error.
WREN_API void wrenSetFiberError(WrenVM* vm, const char* text, size_t length);
// Stress mode: a collection before every allocation that grows memory.
WREN_API void wrenSetCollectOnEveryAllocation(WrenVM* vm, bool enabled);
// Limits the backward jumps and calls that may still run (0: no limit); past it every
// further one raises the runtime error "Step limit exceeded.".
WREN_API void wrenSetStepLimit(WrenVM* vm, int64_t steps);
// Limits the stack a script's calls may hold, in values (8 bytes each), counting those of the
// running fiber and of every fiber waiting on it through call() or try() (0: the default, 4M
// values; at least 1024); a call past it fails with the runtime error "Stack overflow.".
WREN_API void wrenSetStackLimit(WrenVM* vm, size_t values);
// Prints the bytecode of every function of a module to standard output.
WREN_API void wrenDumpModule(WrenVM* vm, const char* module);

#endif
