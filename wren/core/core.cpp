// Building the core library in a new VM.
//
// Object, Class and Object's metaclass are made by hand (each needs the others to exist).
// Then the prelude, written in the language, runs in the core module and declares every
// other core class with its script-written methods; the C++ natives are bound to those
// classes afterwards, and the built-in value classes are sealed. Objects made before their
// class existed (the prelude's strings, closures, the fiber that ran it) get it then.
#include "wren/core/core.h"

#include <cstdio>
#include <cstdlib>

#include "wren/compiler/compile.h"
#include "wren/core/natives.h"
#include "wren/runtime/functions.h"
#include "wren/runtime/heap.h"
#include "wren/runtime/interpreter.h"
#include "wren/runtime/modules.h"
#include "wren/runtime/strings.h"

namespace wren::core {

void bindClassNatives(WrenVM* vm);
void bindObjectStatics(WrenVM* vm);

Class* coreClass(WrenVM* vm, const char* name) {
  Value v = moduleVariable(vm->coreModule, name);
  if (!isKind(v, Kind::Class)) {
    std::fprintf(stderr, "wren: the core library lacks class %s\n", name);
    std::abort();
  }
  return as<Class>(v);
}

namespace {

void defineCoreVariable(WrenVM* vm, const char* name, Class* cls) {
  int index;
  int firstUse;
  defineModuleVariable(vm, vm->coreModule, name, objectValue(cls), &index, &firstUse);
}

}  // namespace

void loadCore(WrenVM* vm) {
  vm->objectClass = newBareClass(vm, nullptr, newString(vm, "Object"), ClassRole::Plain);
  bindObjectNatives(vm);
  vm->classClass = newBareClass(vm, vm->objectClass, newString(vm, "Class"), ClassRole::Sealed);
  bindClassNatives(vm);
  Class* objectMeta = newBareClass(vm, vm->classClass, newString(vm, "Object metaclass"), ClassRole::Meta);
  vm->objectClass->cls = objectMeta;
  objectMeta->cls = vm->classClass;
  vm->classClass->cls = vm->classClass;
  bindObjectStatics(vm);

  vm->coreModule = newModule(vm, nullptr);
  defineCoreVariable(vm, "Object", vm->objectClass);
  defineCoreVariable(vm, "Class", vm->classClass);

  Closure* prelude = compileModule(vm, vm->coreModule, kPrelude);
  if (prelude == nullptr) {
    std::fputs("wren: the core library does not compile\n", stderr);
    std::abort();
  }
  Fiber* fiber = newFiber(vm, prelude);
  vm->tempRoots.pop_back();
  fiber->entryKind = FiberEntry::Root;
  fiber->state = FiberState::Active;
  vm->fiber = fiber;
  if (!runFibers(vm)) {
    std::fputs("wren: the core library failed to run\n", stderr);
    std::abort();
  }

  vm->boolClass = coreClass(vm, "Bool");
  vm->nullClass = coreClass(vm, "Null");
  vm->numClass = coreClass(vm, "Num");
  vm->stringClass = coreClass(vm, "String");
  vm->listClass = coreClass(vm, "List");
  vm->mapClass = coreClass(vm, "Map");
  vm->rangeClass = coreClass(vm, "Range");
  vm->fnClass = coreClass(vm, "Fn");
  vm->fiberClass = coreClass(vm, "Fiber");
  vm->systemClass = coreClass(vm, "System");
  vm->mapEntryClass = coreClass(vm, "MapEntry");
  if (vm->mapEntryClass->fieldCount != 2) {
    std::fputs("wren: the core library's MapEntry must have a key and a value field\n", stderr);
    std::abort();
  }

  for (size_t i = 0; i < vm->objectCount; i++) {
    GcObject* o = vm->objects[i];
    if (o->cls != nullptr) continue;
    switch (o->kind) {
      case Kind::String: o->cls = vm->stringClass; break;
      case Kind::List: o->cls = vm->listClass; break;
      case Kind::Map: o->cls = vm->mapClass; break;
      case Kind::Range: o->cls = vm->rangeClass; break;
      case Kind::Closure: o->cls = vm->fnClass; break;
      case Kind::Fiber: o->cls = vm->fiberClass; break;
      default: break;
    }
  }

  bindValueNatives(vm);
  bindNumNatives(vm);
  bindStringNatives(vm);
  bindListNatives(vm);
  bindMapNatives(vm);
  bindRangeNatives(vm);
  bindFnNatives(vm);
  bindFiberNatives(vm);

  for (Class* sealed : {vm->boolClass, vm->nullClass, vm->numClass, vm->stringClass, vm->listClass, vm->mapClass,
                        vm->rangeClass, vm->fnClass, vm->fiberClass}) {
    sealed->role = ClassRole::Sealed;
  }
}

}  // namespace wren::core
