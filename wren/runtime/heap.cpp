/*
 * Routes every block through the host's reallocation function while keeping a byte count, and runs
 * a mark-and-sweep collector over the VM's registry of objects. allocateObject first lets
 * mayCollect decide whether to collect, then takes small objects from the pool and large ones from
 * the host, registering each one. collect marks from markRoots through the gray stack, runs
 * finalizers for every dead object, then frees and compacts the registry. Last, it sets the heap
 * limit and the next trigger from the bytes still live. Owned blocks are counted but never trigger
 * a collection; only object allocation does.
 */
#include "wren/runtime/heap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "wren/runtime/functions.h"
#include "wren/runtime/symbols.h"

namespace wren {

void* systemReallocate(void* memory, size_t newSize, void*) {
  if (newSize == 0) {
    std::free(memory);
    return nullptr;
  }
  return std::realloc(memory, newSize);
}

namespace {

void* hostResize(WrenVM* vm, void* block, size_t size) {
  void* result = vm->config.reallocateFn(block, size, vm->config.userData);
  // Allocation failure aborts the process, so callers never see null for a nonzero size.
  if (result == nullptr && size != 0) {
    std::fputs("wren: out of memory\n", stderr);
    std::abort();
  }
  return result;
}

}  // namespace

void* rawAllocate(WrenVM* vm, size_t size) {
  // Zero bytes allocates nothing and counts nothing.
  if (size == 0) return nullptr;
  vm->bytesAllocated += size;
  return hostResize(vm, nullptr, size);
}

void* rawResize(WrenVM* vm, void* block, size_t oldSize, size_t newSize) {
  if (newSize == 0) {
    rawFree(vm, block, oldSize);
    return nullptr;
  }
  vm->bytesAllocated = vm->bytesAllocated - oldSize + newSize;
  return hostResize(vm, block, newSize);
}

void rawFree(WrenVM* vm, void* block, size_t size) {
  if (block == nullptr) return;
  vm->bytesAllocated -= size;
  vm->config.reallocateFn(block, 0, vm->config.userData);
}

namespace {

// The least a program allocates between two young collections.
constexpr size_t kYoungBudget = 4 * 1024 * 1024;

// The young budget is at least as much as is live. At 1 MB live the next trigger is 5 MB; at 10 MB
// live it is 20 MB.
size_t youngLimit(size_t live) { return live + std::max(kYoungBudget, live); }

void collect(WrenVM* vm, bool young);

}  // namespace

size_t firstCollection(const WrenVM* vm) { return std::min(vm->heapLimit, youngLimit(vm->bytesAllocated)); }

void mayCollect(WrenVM* vm, size_t bytes) {
  size_t after = vm->bytesAllocated + bytes;
  // A collection whose allocation still fits under heapLimit is young and keeps the limit. Past
  // the limit it is full and recomputes the limit.
  if (vm->collectAlways || after > vm->nextCollection) collect(vm, after <= vm->heapLimit);
}

GcObject* allocateObject(WrenVM* vm, size_t size, Kind kind, Class* cls) {
  mayCollect(vm, size);
  // The registry grows after the possible collection, which may have compacted it enough. It
  // starts at 1024 entries and doubles.
  if (vm->objectCount == vm->objectCapacity) {
    size_t capacity = vm->objectCapacity < 1024 ? 1024 : vm->objectCapacity * 2;
    vm->objects = resizeArray(vm, vm->objects, vm->objectCapacity, capacity);
    vm->objectCapacity = capacity;
  }
  GcObject* o;
  if (size <= ObjectPool::kMaxPooled) {
    o = static_cast<GcObject*>(vm->pool.take(vm, size));
    // Pooled objects are counted here by their object size; large ones are counted inside
    // rawAllocate.
    vm->bytesAllocated += size;
  } else {
    o = static_cast<GcObject*>(rawAllocate(vm, size));
  }
  // Only the header is filled in. The object is registered but not reachable, so until the caller
  // stores or roots it (as with TempRoot), the next allocation's collection would free it.
  o->cls = cls;
  o->kind = kind;
  o->marked = false;
  o->pad16 = 0;
  o->aux = 0;
  vm->objects[vm->objectCount++] = o;
  return o;
}

size_t objectSize(const GcObject* o) {
  switch (o->kind) {
    // Plus one for the terminating byte stored after the characters.
    case Kind::String: return sizeof(String) + static_cast<const String*>(o)->length + 1;
    case Kind::List: return sizeof(List);
    case Kind::Map: return sizeof(Map);
    case Kind::Range: return sizeof(Range);
    // For instances, aux is the field count; blacken reads the same count.
    case Kind::Instance: return sizeof(Instance) + o->aux * sizeof(Value);
    case Kind::Foreign: return sizeof(Foreign) + static_cast<const Foreign*>(o)->size;
    case Kind::Class: return sizeof(Class);
    case Kind::Module: return sizeof(Module);
    case Kind::Proto: return sizeof(Proto);
    case Kind::Closure: return sizeof(Closure) + static_cast<const Closure*>(o)->captureCount * sizeof(Cell*);
    case Kind::Cell: return sizeof(Cell);
    case Kind::Fiber: return sizeof(Fiber);
  }
  return 0;
}

namespace {

// Frees the blocks an object owns (not the object itself).
void freeOwned(WrenVM* vm, GcObject* o) {
  switch (o->kind) {
    case Kind::List: {
      auto* list = static_cast<List*>(o);
      freeArray(vm, list->items, list->capacity);
      break;
    }
    case Kind::Map: {
      auto* map = static_cast<Map*>(o);
      freeArray(vm, map->dense, map->denseCapacity);
      freeArray(vm, map->slots, map->slotCapacity);
      break;
    }
    case Kind::Class: {
      auto* cls = static_cast<Class*>(o);
      if (cls->methods != nullptr) freeArray(vm, cls->methods, size_t{cls->methodMask} + 1);
      break;
    }
    case Kind::Module: {
      auto* module = static_cast<Module*>(o);
      freeArray(vm, module->vars, module->varCapacity);
      freeArray(vm, module->firstUse, module->varCapacity);
      // The name table is a plain heap object, released with delete rather than through the
      // counted allocator.
      delete module->varNames;
      break;
    }
    case Kind::Proto: {
      auto* p = static_cast<Proto*>(o);
      freeArray(vm, p->code, p->codeLength);
      freeArray(vm, p->consts, p->constCount);
      freeArray(vm, p->protos, p->protoCount);
      freeArray(vm, p->sites, p->siteCount);
      freeArray(vm, p->captures, p->captureCount);
      freeArray(vm, p->lines, p->lineCount);
      freeArray(vm, p->fieldOperands, p->fieldOperandCount);
      // Each class entry's method array is freed before the array that holds the entries.
      for (uint32_t i = 0; i < p->classCount; i++) freeArray(vm, p->classes[i].methods, p->classes[i].methodCount);
      freeArray(vm, p->classes, p->classCount);
      break;
    }
    case Kind::Fiber: {
      auto* f = static_cast<Fiber*>(o);
      freeArray(vm, f->stack, static_cast<size_t>(f->stackEnd - f->stack));
      freeArray(vm, f->frames, f->frameCapacity);
      break;
    }
    default: break;
  }
}

void freeObject(WrenVM* vm, GcObject* o) {
  freeOwned(vm, o);
  // The size must match the one used at allocation so the pool and the counter receive back
  // exactly what they gave.
  size_t size = objectSize(o);
  if (size <= ObjectPool::kMaxPooled) {
    vm->bytesAllocated -= size;
    vm->pool.give(o, size);
  } else {
    rawFree(vm, o, size);
  }
}

void finalize(GcObject* o) {
  if (o->kind != Kind::Foreign || o->cls == nullptr || o->cls->finalize == nullptr) return;
  o->cls->finalize(static_cast<Foreign*>(o)->data());
}

// The mark flag is set on push, so each object enters the gray stack at most once and cycles end.
inline void markObject(WrenVM* vm, GcObject* o) {
  if (o == nullptr || o->marked) return;
  o->marked = true;
  vm->gray.push_back(o);
}

inline void markValue(WrenVM* vm, Value v) {
  if (v.isObject()) markObject(vm, v.asObject());
}

void markValues(WrenVM* vm, const Value* values, size_t count) {
  for (size_t i = 0; i < count; i++) markValue(vm, values[i]);
}

// Nulls the values in [from, to) but those in [keepFrom, keepTo) (a range on the same stack).
void clearDead(Value* from, Value* to, const Value* keepFrom, const Value* keepTo) {
  for (Value* v = from; v < to; v++) {
    if (v < keepFrom || v >= keepTo) *v = Value::null();
  }
}

void blacken(WrenVM* vm, GcObject* o) {
  markObject(vm, o->cls);
  switch (o->kind) {
    case Kind::String:
    case Kind::Range:
    case Kind::Foreign: break;
    case Kind::List: {
      auto* list = static_cast<List*>(o);
      markValues(vm, list->items, list->count);
      break;
    }
    case Kind::Map: {
      auto* map = static_cast<Map*>(o);
      // Dense entries are scanned to capacity, not to a count, and every slot's key and value is
      // visited.
      markValues(vm, map->dense, map->denseCapacity);
      for (uint32_t i = 0; i < map->slotCapacity; i++) {
        markValue(vm, map->slots[i].key);
        markValue(vm, map->slots[i].value);
      }
      break;
    }
    case Kind::Instance: markValues(vm, static_cast<Instance*>(o)->fields(), o->aux); break;
    case Kind::Class: {
      auto* cls = static_cast<Class*>(o);
      markObject(vm, cls->superclass);
      markObject(vm, cls->name);
      markValue(vm, cls->attributes);
      if (cls->methods != nullptr) {
        for (uint32_t i = 0; i <= cls->methodMask; i++) {
          const Method& m = cls->methods[i];
          // Only code and constructor methods carry a closure; the other kinds' union member is
          // not read as one.
          if (m.kind == MethodKind::Code || m.kind == MethodKind::Construct) markObject(vm, m.closure);
        }
      }
      break;
    }
    case Kind::Module: {
      auto* module = static_cast<Module*>(o);
      markObject(vm, module->name);
      markObject(vm, module->lastBody);
      markValues(vm, module->vars, module->varCount);
      break;
    }
    case Kind::Proto: {
      auto* p = static_cast<Proto*>(o);
      markValues(vm, p->consts, p->constCount);
      for (uint32_t i = 0; i < p->protoCount; i++) markObject(vm, p->protos[i]);
      // A cached class stays alive while the cache names it: a new class at the same
      // address must never match a stale entry.
      for (uint32_t i = 0; i < p->siteCount; i++) markObject(vm, p->sites[i].cls);
      markObject(vm, p->module);
      markObject(vm, p->name);
      break;
    }
    case Kind::Closure: {
      auto* c = static_cast<Closure*>(o);
      markObject(vm, c->proto);
      markObject(vm, c->owner);
      for (uint32_t i = 0; i < c->captureCount; i++) markObject(vm, c->captures()[i]);
      break;
    }
    case Kind::Cell: markValue(vm, static_cast<Cell*>(o)->value); break;
    case Kind::Fiber: {
      auto* f = static_cast<Fiber*>(o);
      // Only live registers are marked: each frame's, at the instruction it is in, and the
      // running frame's scratch registers (the arguments of a call in progress). Every other
      // slot below the stack top is cleared, so that none can hold a freed object when its
      // register is taken again and scanned before the code writes it. The host's slots are
      // the exception: a foreign method may take more of them than its caller has live
      // registers there, and they are roots of their own (markRoots), so they stay as written.
      const Value* keepFrom = f->stack;
      const Value* keepTo = f->stack;
      if (vm->apiFiber == f && vm->apiSlots != nullptr) {
        keepFrom = vm->apiSlots;
        keepTo = vm->apiSlots + vm->apiSlotCount;
      }
      Value* cursor = f->stack;
      for (uint32_t i = 0; i < f->frameCount; i++) {
        const Frame& frame = f->frames[i];
        const Proto* proto = frame.closure->proto;
        // pc points past the instruction being run, so one is subtracted; a frame that has not
        // started uses offset 0.
        auto offset = static_cast<uint32_t>(frame.pc > proto->code ? frame.pc - proto->code - 1 : 0);
        if (cursor < frame.base) clearDead(cursor, frame.base, keepFrom, keepTo);
        Value* liveEnd = frame.base + liveAt(proto, offset);
        markValues(vm, frame.base, static_cast<size_t>(liveEnd - frame.base));
        // Frames can overlap, since a callee's base can lie inside its caller's registers, so the
        // cursor only moves forward.
        if (liveEnd > cursor) cursor = liveEnd;
        markObject(vm, frame.closure);
      }
      if (f->frameCount > 0) {
        const Frame& top = f->frames[f->frameCount - 1];
        Value* scratch = top.base + top.closure->proto->maxRegs;
        // With top base 100, 20 registers and 8 live, slots 100 to 107 were marked above, 108 to
        // 119 are cleared here, and 120 up to stackTop are marked next as scratch.
        if (cursor < scratch) clearDead(cursor, scratch, keepFrom, keepTo);
        if (scratch > cursor) cursor = scratch;
      }
      if (cursor < f->stackTop) markValues(vm, cursor, static_cast<size_t>(f->stackTop - cursor));
      // What lies above the top is dead; cleared, it can never show a freed object later.
      clearDead(f->stackTop, f->highWater, keepFrom, keepTo);
      // Resetting the high water makes the next collection clear only what rose above the top
      // since this one.
      f->highWater = f->stackTop;
      markObject(vm, f->caller);
      markObject(vm, f->entry);
      markValue(vm, f->error);
      break;
    }
  }
}

void markRoots(WrenVM* vm) {
  Class* core[] = {vm->objectClass, vm->classClass, vm->boolClass,   vm->nullClass,  vm->numClass,
                   vm->stringClass, vm->listClass,  vm->mapClass,    vm->rangeClass, vm->fnClass,
                   vm->fiberClass,  vm->systemClass, vm->mapEntryClass};
  for (Class* cls : core) markObject(vm, cls);
  markObject(vm, vm->coreModule);
  for (auto& [name, module] : vm->modules) markObject(vm, module);
  markObject(vm, vm->lastImported);
  markObject(vm, vm->fiber);
  markObject(vm, vm->apiFiber);
  for (WrenHandle* h = vm->handles; h != nullptr; h = h->next) markValue(vm, h->value);
  if (vm->apiSlots != nullptr) markValues(vm, vm->apiSlots, static_cast<size_t>(vm->apiSlotCount));
  markValue(vm, vm->switchValue);
  // Temporary roots and compiler roots keep objects alive while native code or the compiler still
  // hold them only in C++ variables.
  for (Value v : vm->tempRoots) markValue(vm, v);
  for (GcObject* o : vm->compileRoots) markObject(vm, o);
}

void collect(WrenVM* vm, bool young) {
  size_t before = vm->bytesAllocated;
  markRoots(vm);
  while (!vm->gray.empty()) {
    GcObject* o = vm->gray.back();
    vm->gray.pop_back();
    blacken(vm, o);
  }
  for (size_t i = 0; i < vm->objectCount; i++) {
    // Every dead object's finalizer runs before anything is freed, so a finalizer never sees
    // memory freed in this sweep.
    if (!vm->objects[i]->marked) finalize(vm->objects[i]);
  }
  size_t kept = 0;
  for (size_t i = 0; i < vm->objectCount; i++) {
    GcObject* o = vm->objects[i];
    if (o->marked) {
      o->marked = false;
      // Survivors are compacted in order and unmarked for the next cycle.
      vm->objects[kept++] = o;
    } else {
      freeObject(vm, o);
    }
  }
  vm->objectCount = kept;

  // Only the live bytes count toward the next threshold; owned blocks were recounted as the
  // sweep freed the dead ones.
  size_t live = vm->bytesAllocated;
  if (!young) {
    // live/100 truncates. At 20 MB live and 50 percent growth the limit becomes 30 MB, never below
    // minHeapSize.
    size_t next = live + live / 100 * static_cast<size_t>(vm->config.heapGrowthPercent);
    vm->heapLimit = std::max(next, vm->config.minHeapSize);
  }
  bool mostlyGarbage = live <= before / 2;
  // With 10 MB before and 3 MB live, the next trigger is the lesser of heapLimit and 7 MB; if more
  // than half survived, only heapLimit counts.
  vm->nextCollection = mostlyGarbage ? std::min(vm->heapLimit, youngLimit(live)) : vm->heapLimit;
}

}  // namespace

void collectGarbage(WrenVM* vm) { collect(vm, false); }

void freeAllObjects(WrenVM* vm) {
  // All finalizers run before any object is freed.
  for (size_t i = 0; i < vm->objectCount; i++) finalize(vm->objects[i]);
  // Pooled objects go with their pages.
  for (size_t i = 0; i < vm->objectCount; i++) {
    GcObject* o = vm->objects[i];
    size_t size = objectSize(o);
    if (size <= ObjectPool::kMaxPooled) {
      // Pooled objects only release their owned blocks and their count here; their memory goes
      // back when the pool releases its pages.
      freeOwned(vm, o);
      vm->bytesAllocated -= size;
    } else {
      freeObject(vm, o);
    }
  }
  vm->pool.release(vm);
  freeArray(vm, vm->objects, vm->objectCapacity);
  vm->objects = nullptr;
  vm->objectCount = vm->objectCapacity = 0;
}

}  // namespace wren
