// The internal interface (wren/include/wren_internal.h). Its module and class handles are
// our Module and Class objects under the names that header gives them.
#include "wren/include/wren_internal.h"

#include "wren/runtime/heap.h"
#include "wren/runtime/interpreter.h"
#include "wren/runtime/modules.h"
#include "wren/runtime/strings.h"

using namespace wren;

namespace {

// Exposes VM internals to a host through the internal header's functions: finding a module,
// copying its variables into API slots, inspecting and instantiating classes, writing instance
// fields, and setting a fiber's error and the VM's collection, step and stack limits. The header's
// module and class handles are reinterpreted as runtime Module and Class pointers by two helpers.
// Values pass in and out through vm->apiSlots, indexed directly by slot(), so callers must pass
// indices within the slots they have set up.
Module* moduleOf(wren::ObjModule* m) { return reinterpret_cast<Module*>(m); }
Class* classOf(wren::ObjClass* c) { return reinterpret_cast<Class*>(c); }
Value& slot(WrenVM* vm, int index) { return vm->apiSlots[index]; }

}  // namespace

wren::ObjModule* wrenFindModule(WrenVM* vm, const char* name) {
  return reinterpret_cast<wren::ObjModule*>(findModule(vm, name));
}

bool wrenGetModuleVariable(WrenVM* vm, wren::ObjModule* module, const char* name, int index) {
  Value v = moduleVariable(moduleOf(module), name);
  // An undefined result means the module has no variable of that name, and the slot is then left
  // as it was.
  if (v.isUndefined()) return false;
  slot(vm, index) = v;
  return true;
}

wren::ObjClass* wrenGetSlotClass(WrenVM* vm, int index) {
  Value v = slot(vm, index);
  // Any value that is not a class gives nullptr, so a caller can test a slot's kind through this
  // call.
  return isKind(v, Kind::Class) ? reinterpret_cast<wren::ObjClass*>(as<Class>(v)) : nullptr;
}

bool wrenClassIsForeign(wren::ObjClass* cls) { return classOf(cls)->role == ClassRole::Foreign; }

int wrenClassFieldCount(wren::ObjClass* cls) {
  Class* c = classOf(cls);
  // Foreign classes report zero whatever fieldCount holds.
  return c->role == ClassRole::Foreign ? 0 : c->fieldCount;
}

void wrenSetSlotNewInstance(WrenVM* vm, int index, wren::ObjClass* cls) {
  slot(vm, index) = objectValue(newInstance(vm, classOf(cls)));
}

void* wrenSetSlotNewForeignOfClass(WrenVM* vm, int index, wren::ObjClass* cls, size_t size) {
  Foreign* object = newForeign(vm, classOf(cls), size);
  slot(vm, index) = objectValue(object);
  // The new object is stored in the slot before its raw storage of size bytes is handed back for
  // the host to fill.
  return object->data();
}

bool wrenSetInstanceField(WrenVM* vm, int instanceSlot, int field, int valueSlot) {
  Value v = slot(vm, instanceSlot);
  if (!isKind(v, Kind::Instance)) return false;
  Instance* instance = as<Instance>(v);
  // aux bounds the field index; a negative or too-large index returns false without writing. For
  // example, field 3 of an instance whose aux is 3 fails.
  if (field < 0 || static_cast<uint32_t>(field) >= instance->aux) return false;
  instance->fields()[field] = slot(vm, valueSlot);
  return true;
}

void wrenSetFiberError(WrenVM* vm, const char* text, size_t length) {
  vm->fiber->error = stringValue(vm, std::string_view(text, length));
}

void wrenSetCollectOnEveryAllocation(WrenVM* vm, bool enabled) { vm->collectAlways = enabled; }

void wrenSetStepLimit(WrenVM* vm, int64_t steps) {
  // Zero or a negative count removes the limit by storing kNoStepLimit.
  vm->stepsLeft = steps > 0 ? steps : kNoStepLimit;
}

void wrenSetStackLimit(WrenVM* vm, size_t values) {
  // Below a few pages of values the host's own slots could no longer grow.
  constexpr size_t kLeast = 1024;
  // Zero picks the default; any other value under 1024 is raised to it. For example, 100 becomes
  // 1024 and 5000 stays 5000.
  vm->stackLimit = values == 0 ? kDefaultStackLimit : values < kLeast ? kLeast : values;
}
