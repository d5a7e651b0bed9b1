/*
 * Creates the runtime's function objects (prototypes, closures, cells and fibers) and keeps each
 * fiber's value stack and frame array. newFiber sizes a stack for its entry closure's registers
 * plus scratch, puts the closure in slot 0 and opens the first frame over it. ensureStack grows a
 * stack by moving it, so every pointer into it is rebased in the same step: frames, top, high
 * water, the resume slot and the host's slots. Caller links keep a per-fiber count of callees,
 * which lets onCallerChain skip the walk for fibers nobody waits on. Line and liveness queries
 * binary-search the proto's sorted line marks.
 */
#include "wren/runtime/functions.h"

#include <algorithm>
#include <cstring>

#include "wren/runtime/heap.h"

namespace wren {

Proto* newProto(WrenVM* vm) {
  auto* p = newObject<Proto>(vm, Kind::Proto, nullptr);
  // Zeroes everything after the GcObject header, so every count starts at 0 and every array
  // pointer at null, while the header newObject filled in stays intact.
  std::memset(static_cast<void*>(reinterpret_cast<char*>(p) + sizeof(GcObject)), 0, sizeof(Proto) - sizeof(GcObject));
  return p;
}

Closure* newClosure(WrenVM* vm, Proto* proto, Class* owner) {
  uint32_t count = proto->captureCount;
  // The capture pointers trail the Closure itself, so they are requested as extra bytes on top of
  // sizeof(Closure).
  auto* c = newObject<Closure>(vm, Kind::Closure, vm->fnClass, count * sizeof(Cell*));
  c->proto = proto;
  c->owner = owner;
  c->captureCount = count;
  c->pad = 0;
  // Captures start null; the collector's markObject skips null, so a collection that scans the
  // closure before they are filled is harmless.
  for (uint32_t i = 0; i < count; i++) c->captures()[i] = nullptr;
  return c;
}

Cell* newCell(WrenVM* vm, Value v) {
  auto* cell = newObject<Cell>(vm, Kind::Cell, nullptr);
  cell->value = v;
  return cell;
}

Fiber* newFiber(WrenVM* vm, Closure* entry) {
  auto* f = newObject<Fiber>(vm, Kind::Fiber, vm->fiberClass);
  f->stack = f->stackEnd = f->stackTop = f->highWater = nullptr;
  f->frames = nullptr;
  f->frameCount = f->frameCapacity = 0;
  f->caller = nullptr;
  f->entry = entry;
  f->error = Value::null();
  f->resumeSlot = nullptr;
  f->callerValues = 0;
  f->state = FiberState::Fresh;
  f->entryKind = FiberEntry::Call;
  f->callees = 0;
  TempRoot keep(vm, f);
  size_t size = 16;
  // A fiber without an entry gets 16 slots. With an entry, the stack must at least cover the
  // entry's registers plus the scratch area, because stackTop is set there below.
  if (entry != nullptr) size = std::max<size_t>(size, entry->proto->maxRegs + kScratchRegs);
  f->stack = allocateArray<Value>(vm, size);
  for (size_t i = 0; i < size; i++) f->stack[i] = Value::null();
  f->stackEnd = f->stack + size;
  f->stackTop = f->stack;
  f->frames = allocateArray<Frame>(vm, 4);
  f->frameCapacity = 4;
  if (entry != nullptr) {
    // Slot 0 holds the running closure; base and ret both point at it.
    f->stack[0] = objectValue(entry);
    Frame& frame = f->frames[0];
    frame.pc = entry->proto->code;
    frame.base = f->stack;
    frame.closure = entry;
    frame.ret = f->stack;
    frame.flags = 0;
    frame.pad = 0;
    f->frameCount = 1;
    // highWater starts at the top, so the collector clears only slots that later rise above it.
    f->stackTop = f->stack + entry->proto->maxRegs + kScratchRegs;
  }
  f->highWater = f->stackTop;
  return f;
}

bool fiberEnded(const Fiber* fiber) { return fiber->state == FiberState::Done || fiber->state == FiberState::Failed; }

void linkCaller(Fiber* fiber, Fiber* caller) {
  fiber->caller = caller;
  caller->callees++;
}

Fiber* unlinkCaller(Fiber* fiber) {
  Fiber* caller = fiber->caller;
  if (caller == nullptr) return nullptr;
  fiber->caller = nullptr;
  caller->callees--;
  return fiberEnded(caller) ? nullptr : caller;
}

bool onCallerChain(const Fiber* running, const Fiber* target) {
  if (target == running) return true;
  // Every fiber above the running one is some fiber's caller.
  if (target->callees == 0) return false;
  for (const Fiber* f = running->caller; f != nullptr; f = f->caller) {
    if (f == target) return true;
  }
  return false;
}

namespace {

const LineMark* markAt(const Proto* proto, uint32_t pc) {
  const LineMark* begin = proto->lines;
  const LineMark* end = proto->lines + proto->lineCount;
  // upper_bound returns the first mark whose pc exceeds the offset, so the mark before it covers
  // the offset. With marks at 0, 4 and 9, offset 6 stops at 9 and steps back to 4. An offset
  // before every mark falls back to the first one.
  const LineMark* at = std::upper_bound(begin, end, pc, [](uint32_t p, const LineMark& m) { return p < m.pc; });
  return at == begin ? begin : at - 1;
}

}  // namespace

int lineAt(const Proto* proto, uint32_t pc) { return proto->lineCount == 0 ? 0 : markAt(proto, pc)->line; }

uint32_t liveAt(const Proto* proto, uint32_t pc) {
  return proto->lineCount == 0 ? proto->maxRegs : markAt(proto, pc)->live;
}

bool ensureStack(WrenVM* vm, Fiber* fiber, Value* from, size_t count, Value** moved) {
  size_t need = static_cast<size_t>(from - fiber->stack) + count;
  size_t capacity = static_cast<size_t>(fiber->stackEnd - fiber->stack);
  if (need <= capacity) {
    *moved = from;
    return true;
  }
  // The limit shrinks by the values already held by waiting fibers; when those reach stackLimit,
  // the limit is 0 and any growth fails.
  size_t limit = vm->stackLimit > fiber->callerValues ? vm->stackLimit - fiber->callerValues : 0;
  if (need > limit) return false;
  // At least doubles, capped at the limit. With capacity 64, need 70 and limit 800, the new
  // capacity is 128.
  size_t grown = std::min(std::max(need, capacity * 2), limit);
  Value* old = fiber->stack;
  Value* stack = resizeArray(vm, old, capacity, grown);
  for (size_t i = capacity; i < grown; i++) stack[i] = Value::null();
  // Each pointer keeps its offset from the stack start. ret, the resume slot and the host's slots
  // are rebased only when they point into the old block.
  auto rebase = [&](Value* p) { return p == nullptr ? nullptr : stack + (p - old); };
  auto inOld = [&](Value* p) { return p != nullptr && p >= old && p < old + capacity; };
  for (uint32_t i = 0; i < fiber->frameCount; i++) {
    Frame& f = fiber->frames[i];
    f.base = rebase(f.base);
    if (inOld(f.ret)) f.ret = rebase(f.ret);
  }
  fiber->stackTop = rebase(fiber->stackTop);
  fiber->highWater = rebase(fiber->highWater);
  if (inOld(fiber->resumeSlot)) fiber->resumeSlot = rebase(fiber->resumeSlot);
  if (vm->apiFiber == fiber && inOld(vm->apiSlots)) vm->apiSlots = rebase(vm->apiSlots);
  fiber->stack = stack;
  fiber->stackEnd = stack + grown;
  *moved = stack + (from - old);
  return true;
}

Frame* pushFrame(WrenVM* vm, Fiber* fiber) {
  // Doubles from the starting capacity of 4. The array can move, so a Frame pointer returned
  // earlier is invalid after a later push. The new frame's fields are left for the caller to set.
  if (fiber->frameCount == fiber->frameCapacity) {
    uint32_t grown = fiber->frameCapacity * 2;
    fiber->frames = resizeArray(vm, fiber->frames, fiber->frameCapacity, grown);
    fiber->frameCapacity = grown;
  }
  return &fiber->frames[fiber->frameCount++];
}

}  // namespace wren
