// Memory accounting and the mark-and-sweep collector.
//
// Every allocation goes through reallocate(), which counts live bytes and starts a
// collection once they pass the threshold (or, in stress mode, at every allocation that
// grows memory). Marking uses an explicit gray stack, so deep object graphs need no deep
// native recursion. Objects never move.
#include <cstdio>
#include <cstdlib>

#include "wren/vm/compiler.h"
#include "wren/vm/vm.h"

namespace wren {

// Every size change goes through here: allocation (oldSize 0), growth, shrinking and freeing
// (newSize 0). The count is updated before any collection, so the pending growth already counts
// toward nextGC. Because size_t arithmetic wraps, a shrink still leaves the right total.
void* reallocate(WrenVM* vm, void* memory, size_t oldSize, size_t newSize) {
  vm->bytesAllocated = vm->bytesAllocated + newSize - oldSize;
  if (newSize > oldSize) {
    // Only growth can start a collection, so the frees made during a sweep never re-enter the
    // collector. The collection runs before the block is obtained, so an object that is not yet
    // reachable must be rooted with pushRoot beforehand, as the allocating functions in value.cpp
    // do.
    if (vm->gcEveryAllocation || vm->bytesAllocated >= vm->nextGC) collectGarbage(vm);
  }
  void* result = vm->config.reallocateFn(memory, newSize, vm->config.userData);
  // A null result is an error only when bytes were requested; a zero-size call is a free.
  if (result == nullptr && newSize > 0) {
    std::fprintf(stderr, "wren: out of memory\n");
    std::abort();
  }
  return result;
}

void grayObj(WrenVM* vm, Obj* obj) {
  // Setting isDark before pushing means each object enters the gray stack at most once per
  // collection. This makes cycles terminate and keeps the stack no larger than the number of live
  // objects.
  if (obj == nullptr || obj->isDark) return;
  obj->isDark = true;
  if (vm->grayCount >= vm->grayCapacity) {
    // Capacity starts at 64 and then doubles: 64, 128, 256 and so on.
    int cap = vm->grayCapacity < 64 ? 64 : vm->grayCapacity * 2;
    // The gray stack is the collector's own memory: not counted, never collecting.
    vm->gray = static_cast<Obj**>(vm->config.reallocateFn(vm->gray, sizeof(Obj*) * cap, vm->config.userData));
    if (vm->gray == nullptr) {
      std::fprintf(stderr, "wren: out of memory\n");
      std::abort();
    }
    vm->grayCapacity = cap;
  }
  vm->gray[vm->grayCount++] = obj;
}

void grayValue(WrenVM* vm, Value value) {
  if (isObj(value)) grayObj(vm, asObj(value));
}

// Only the first count entries are marked; slots past count are never read.
void grayBuffer(WrenVM* vm, Buffer<Value>& buffer) {
  for (int i = 0; i < buffer.count; i++) grayValue(vm, buffer.data[i]);
}

static void graySymbols(WrenVM* vm, SymbolTable& table) {
  for (int i = 0; i < table.names.count; i++) grayObj(vm, &table.names.data[i]->obj);
}

// Marks everything the object refers to. Each referenced object is pushed gray here and blackened
// later by the loop in collectGarbage, not by recursion.
static void blacken(WrenVM* vm, Obj* obj) {
  // Modules and upvalues are created with no class, and so is a class until newClass sets it;
  // grayObj ignores null.
  grayObj(vm, reinterpret_cast<Obj*>(obj->classObj));
  switch (obj->type) {
    case ObjType::Class: {
      ObjClass* c = reinterpret_cast<ObjClass*>(obj);
      grayObj(vm, reinterpret_cast<Obj*>(c->superclass));
      for (int i = 0; i < c->methods.count; i++) {
        // Only Block methods hold a closure; the other method kinds have no heap object to mark.
        if (c->methods.data[i].type == MethodType::Block) grayObj(vm, &c->methods.data[i].as.closure->obj);
      }
      grayObj(vm, reinterpret_cast<Obj*>(c->name));
      grayValue(vm, c->attributes);
      break;
    }
    case ObjType::Closure: {
      ObjClosure* c = reinterpret_cast<ObjClosure*>(obj);
      grayObj(vm, &c->fn->obj);
      for (int i = 0; i < c->fn->numUpvalues; i++) grayObj(vm, reinterpret_cast<Obj*>(c->upvalues[i]));
      break;
    }
    case ObjType::Fiber: {
      ObjFiber* f = reinterpret_cast<ObjFiber*>(obj);
      // Only the slots below stackTop are live; slots above it may hold stale values from earlier
      // calls.
      for (Value* slot = f->stack; slot < f->stackTop; slot++) grayValue(vm, *slot);
      for (int i = 0; i < f->numFrames; i++) grayObj(vm, &f->frames[i].closure->obj);
      for (ObjUpvalue* u = f->openUpvalues; u != nullptr; u = u->next) grayObj(vm, &u->obj);
      grayObj(vm, reinterpret_cast<Obj*>(f->caller));
      grayValue(vm, f->error);
      break;
    }
    case ObjType::Fn: {
      ObjFn* fn = reinterpret_cast<ObjFn*>(obj);
      grayBuffer(vm, fn->constants);
      grayObj(vm, reinterpret_cast<Obj*>(fn->module));
      break;
    }
    case ObjType::Instance: {
      ObjInstance* inst = reinterpret_cast<ObjInstance*>(obj);
      // The field count comes from the class, which is also what newInstance used to size the
      // trailing field array.
      for (int i = 0; i < inst->obj.classObj->numFields; i++) grayValue(vm, inst->fields[i]);
      break;
    }
    case ObjType::List: grayBuffer(vm, reinterpret_cast<ObjList*>(obj)->elements); break;
    case ObjType::Map: {
      ObjMap* m = reinterpret_cast<ObjMap*>(obj);
      for (uint32_t i = 0; i < m->capacity; i++) {
        // Skips both empty slots and tombstones, which share the undefined key.
        if (isUndefined(m->entries[i].key)) continue;
        grayValue(vm, m->entries[i].key);
        grayValue(vm, m->entries[i].value);
      }
      break;
    }
    case ObjType::Module: {
      ObjModule* m = reinterpret_cast<ObjModule*>(obj);
      grayBuffer(vm, m->variables);
      graySymbols(vm, m->variableNames);
      grayObj(vm, reinterpret_cast<Obj*>(m->name));
      break;
    }
    case ObjType::Upvalue: grayValue(vm, reinterpret_cast<ObjUpvalue*>(obj)->closed); break;
    case ObjType::Foreign:
    case ObjType::Range:
    case ObjType::String: break;
  }
}

void finalizeForeign(WrenVM* vm, ObjForeign* foreign) {
  // If no class ever declared a finalizer, the name was never added and nothing runs. The bounds
  // check covers classes whose method table is shorter than that symbol.
  int symbol = symbolTableFind(vm->methodNames, "<finalize>", 10);
  if (symbol == -1) return;
  ObjClass* cls = foreign->obj.classObj;
  if (symbol >= cls->methods.count || cls->methods.data[symbol].type != MethodType::Foreign) return;
  auto finalizer = reinterpret_cast<WrenFinalizerFn>(cls->methods.data[symbol].as.foreign);
  finalizer(foreign->data);
}

void collectGarbage(WrenVM* vm) {
  // Only the count is reset; the gray stack's storage is kept from one collection to the next.
  vm->grayCount = 0;
  if (vm->modules != nullptr) grayObj(vm, &vm->modules->obj);
  graySymbols(vm, vm->methodNames);
  for (int i = 0; i < vm->numTempRoots; i++) grayObj(vm, vm->tempRoots[i]);
  grayObj(vm, reinterpret_cast<Obj*>(vm->fiber));
  grayObj(vm, reinterpret_cast<Obj*>(vm->lastModule));
  for (WrenHandle* h = vm->handles; h != nullptr; h = h->next) grayValue(vm, h->value);
  markCompiler(vm, vm->compiler);
  while (vm->grayCount > 0) blacken(vm, vm->gray[--vm->grayCount]);

  // Finalizers run before anything is freed, so a foreign object's class is still there.
  for (Obj* obj = vm->first; obj != nullptr; obj = obj->next) {
    if (!obj->isDark && obj->type == ObjType::Foreign) finalizeForeign(vm, reinterpret_cast<ObjForeign*>(obj));
  }
  // link points at whichever pointer refers to obj, so an unreachable object is unlinked by
  // overwriting that pointer, with no separate previous pointer.
  Obj** link = &vm->first;
  while (*link != nullptr) {
    Obj* obj = *link;
    if (!obj->isDark) {
      *link = obj->next;
      freeObj(vm, obj);
    } else {
      // Survivors are turned white again so the next collection starts with every object unmarked.
      obj->isDark = false;
      link = &obj->next;
    }
  }
  // Division comes before multiplication. With 10,000 live bytes and heapGrowthPercent 50, growth
  // is 100 * 50 = 5,000 and nextGC is 15,000. Under 100 live bytes growth is 0, and the
  // minHeapSize floor below applies.
  size_t growth = vm->bytesAllocated / 100 * static_cast<size_t>(vm->config.heapGrowthPercent);
  vm->nextGC = vm->bytesAllocated + growth;
  if (vm->nextGC < vm->config.minHeapSize) vm->nextGC = vm->config.minHeapSize;
}

}  // namespace wren
