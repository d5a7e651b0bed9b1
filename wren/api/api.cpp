// The public C interface (wren/include/wren.h).
//
// The host's slots are values on a fiber's stack: during a foreign method they are the
// method's receiver and arguments on the running fiber; otherwise they live at the bottom of
// a fiber kept for the host, on which wrenCall runs a two-instruction stub (call the method,
// return) so that calls from the host take the same path as calls from scripts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "wren/compiler/compile.h"
#include "wren/compiler/opcodes.h"
#include "wren/core/core.h"
#include "wren/runtime/functions.h"
#include "wren/runtime/heap.h"
#include "wren/runtime/interpreter.h"
#include "wren/runtime/lists.h"
#include "wren/runtime/modules.h"
#include "wren/runtime/strings.h"
#include "wren/runtime/table.h"

using namespace wren;

namespace {

// Defaults for configuration fields left zero: a 10 MiB first heap limit, a 1 MiB minimum and 50%
// growth.
constexpr size_t kDefaultInitialHeap = 10 * 1024 * 1024;
constexpr size_t kDefaultMinHeap = 1024 * 1024;
constexpr int kDefaultHeapGrowth = 50;

// Valid indices are 0 to apiSlotCount - 1, as set up by wrenEnsureSlots or by a foreign call.
Value& slot(WrenVM* vm, int index) { return vm->apiSlots[index]; }

// Stack room for `count` slots from the host's first one, all of them live for the collector.
void growSlots(WrenVM* vm, int count) {
  if (count <= vm->apiSlotCount) return;
  Fiber* fiber = vm->apiFiber;
  Value* moved;
  // Reserves kScratchRegs beyond the slots, the extra room a frame needs on top of its registers.
  // The stack may move, so apiSlots is taken from moved rather than kept.
  if (!ensureStack(vm, fiber, vm->apiSlots, static_cast<size_t>(count) + kScratchRegs, &moved)) {
    std::fputs("wren: too many slots\n", stderr);
    std::abort();
  }
  vm->apiSlots = moved;
  // New slots start null, so the collector never scans leftover stack words.
  for (int i = vm->apiSlotCount; i < count; i++) vm->apiSlots[i] = Value::null();
  vm->apiSlotCount = count;
  // stackTop is raised to cover every slot; it is never lowered here.
  if (fiber->stackTop < vm->apiSlots + count) fiber->stackTop = vm->apiSlots + count;
  if (fiber->highWater < fiber->stackTop) fiber->highWater = fiber->stackTop;
}

// A null module name is looked up as the empty name, as in wrenInterpret.
Module* moduleNamed(WrenVM* vm, const char* name) { return findModule(vm, name != nullptr ? name : ""); }

}  // namespace

int wrenGetVersionNumber(void) { return WREN_VERSION_NUMBER; }

void wrenInitConfiguration(WrenConfiguration* config) {
  // Zeroing first leaves every field without a default here at zero or null.
  std::memset(config, 0, sizeof *config);
  config->reallocateFn = systemReallocate;
  config->initialHeapSize = kDefaultInitialHeap;
  config->minHeapSize = kDefaultMinHeap;
  config->heapGrowthPercent = kDefaultHeapGrowth;
}

WrenVM* wrenNewVM(WrenConfiguration* configuration) {
  WrenConfiguration config;
  // The host's configuration is copied, so later changes to it have no effect. Zero fields, and a
  // negative growth percent, then get the defaults.
  if (configuration != nullptr) {
    config = *configuration;
  } else {
    wrenInitConfiguration(&config);
  }
  if (config.reallocateFn == nullptr) config.reallocateFn = systemReallocate;
  if (config.initialHeapSize == 0) config.initialHeapSize = kDefaultInitialHeap;
  if (config.minHeapSize == 0) config.minHeapSize = kDefaultMinHeap;
  if (config.heapGrowthPercent <= 0) config.heapGrowthPercent = kDefaultHeapGrowth;
  // The VM itself is allocated through the host's reallocate function with its userData, and
  // placement-constructed in that memory.
  void* memory = config.reallocateFn(nullptr, sizeof(WrenVM), config.userData);
  if (memory == nullptr) {
    std::fputs("wren: out of memory\n", stderr);
    std::abort();
  }
  WrenVM* vm = nullptr;
  try {
    vm = new (memory) WrenVM();
  } catch (...) {
    // If the constructor throws, its memory is returned through the same function before the
    // exception goes on.
    config.reallocateFn(memory, 0, config.userData);
    throw;
  }
  vm->config = config;
  vm->heapLimit = config.initialHeapSize;
  // heapLimit starts at the initial size, and firstCollection works from the VM as set up above,
  // so config must be assigned first.
  vm->nextCollection = firstCollection(vm);
  try {
    core::loadCore(vm);
  } catch (...) {  // a host allocator that throws (running out of memory): nothing is left behind
    wrenFreeVM(vm);
    throw;
  }
  return vm;
}

void wrenFreeVM(WrenVM* vm) {
  // Handles are raw allocations, freed one by one before the objects.
  while (vm->handles != nullptr) {
    WrenHandle* next = vm->handles->next;
    rawFree(vm, vm->handles, sizeof(WrenHandle));
    vm->handles = next;
  }
  freeAllObjects(vm);
  // The allocator and userData are read before the destructor runs, since vm->config is gone
  // afterwards.
  WrenReallocateFn reallocate = vm->config.reallocateFn;
  void* userData = vm->config.userData;
  vm->~WrenVM();
  reallocate(vm, 0, userData);
}

void wrenCollectGarbage(WrenVM* vm) { collectGarbage(vm); }

WrenInterpretResult wrenInterpret(WrenVM* vm, const char* module, const char* source) {
  const char* name = module != nullptr ? module : "";
  // Running code for a new module name creates the module; a known name reuses it.
  Module* m = findModule(vm, name);
  if (m == nullptr) m = addModule(vm, name);
  Closure* body = compileModule(vm, m, source);
  if (body == nullptr) return WREN_RESULT_COMPILE_ERROR;
  Fiber* fiber = newFiber(vm, body);
  vm->tempRoots.pop_back();
  fiber->entryKind = FiberEntry::Root;
  fiber->state = FiberState::Active;
  vm->fiber = fiber;
  // The host's slot fiber is dropped, so the next wrenEnsureSlots outside a foreign call starts a
  // fresh one with no slots.
  vm->apiFiber = nullptr;
  vm->apiSlots = nullptr;
  vm->apiSlotCount = 0;
  // A runtime error in any fiber run here gives WREN_RESULT_RUNTIME_ERROR.
  return runFibers(vm) ? WREN_RESULT_SUCCESS : WREN_RESULT_RUNTIME_ERROR;
}

WrenHandle* wrenMakeCallHandle(WrenVM* vm, const char* signature) {
  // Parameters are the '_' between the last "(...)" and those inside a leading "[...]".
  size_t length = std::strlen(signature);
  // For example, "name" has 0 parameters, "call(_,_)" has 2, and "[_,_]=(_)" has 3: one inside the
  // last parentheses and two in the brackets.
  int argc = 0;
  if (length > 0 && signature[length - 1] == ')') {
    for (size_t i = length - 1; i > 0 && signature[i] != '('; i--) argc += signature[i] == '_';
  }
  if (signature[0] == '[') {
    for (size_t i = 0; i < length && signature[i] != ']'; i++) argc += signature[i] == '_';
  }
  Proto* stub = newProto(vm);
  // Each TempRoot keeps its object reachable while later allocations here may run the collector.
  TempRoot keep(vm, stub);
  // Call the method on register 0 with the arguments after it, then return register 0.
  const uint16_t code[] = {static_cast<uint16_t>(Op::Call), 0, 0, 0, static_cast<uint16_t>(Op::Return), 0};
  stub->codeLength = sizeof code / sizeof code[0];
  stub->code = allocateArray<uint16_t>(vm, stub->codeLength);
  std::memcpy(stub->code, code, sizeof code);
  stub->siteCount = 1;
  stub->sites = allocateArray<CallSite>(vm, 1);
  stub->sites[0] = CallSite{nullptr, nullptr, methodSymbol(vm, signature), static_cast<uint16_t>(argc), 0};
  // One register for the receiver plus one per argument: with argc 2, maxRegs is 3 and frameSize
  // is 3 + kScratchRegs.
  stub->maxRegs = static_cast<uint16_t>(argc + 1);
  stub->frameSize = static_cast<uint16_t>(stub->maxRegs + kScratchRegs);
  stub->name = newString(vm, signature);
  Closure* closure = newClosure(vm, stub, nullptr);
  TempRoot keepClosure(vm, closure);
  auto* handle = static_cast<WrenHandle*>(rawAllocate(vm, sizeof(WrenHandle)));
  handle->value = objectValue(closure);
  // The handle keeps the symbol and argc, and joins the head of the VM's doubly linked handle
  // list, which wrenFreeVM frees.
  handle->symbol = stub->sites[0].symbol;
  handle->argc = argc;
  handle->isCall = true;
  handle->prev = nullptr;
  handle->next = vm->handles;
  if (vm->handles != nullptr) vm->handles->prev = handle;
  vm->handles = handle;
  return handle;
}

WrenInterpretResult wrenCall(WrenVM* vm, WrenHandle* method) {
  Fiber* fiber = vm->apiFiber;
  // Calls into the VM from inside a foreign method are not supported.
  if (fiber == nullptr || !method->isCall || vm->inForeignCall) return WREN_RESULT_RUNTIME_ERROR;
  auto* stub = as<Closure>(method->value);
  // Makes sure the receiver and every argument slot exist, with any the host did not set left
  // null.
  growSlots(vm, stub->proto->maxRegs);
  // The stub's frame starts at the host's slot 0: receiver and arguments are its registers.
  fiber->frameCount = 0;
  Frame* frame = pushFrame(vm, fiber);
  frame->pc = stub->proto->code;
  frame->base = vm->apiSlots;
  frame->closure = stub;
  // The return lands in apiSlots, so the result is read from slot 0 after the call.
  frame->ret = vm->apiSlots;
  frame->flags = kFrameHostEntry;
  unlinkCaller(fiber);
  // Clears the previous call's error.
  fiber->error = Value::null();
  fiber->entryKind = FiberEntry::Root;
  fiber->state = FiberState::Active;
  vm->fiber = fiber;
  bool ok = runFibers(vm);
  return ok ? WREN_RESULT_SUCCESS : WREN_RESULT_RUNTIME_ERROR;
}

void wrenReleaseHandle(WrenVM* vm, WrenHandle* handle) {
  // Unlinks the handle from the doubly linked list, moving the head when this handle was first;
  // the handle must not be used afterwards.
  if (handle->prev != nullptr) handle->prev->next = handle->next;
  if (handle->next != nullptr) handle->next->prev = handle->prev;
  if (vm->handles == handle) vm->handles = handle->next;
  rawFree(vm, handle, sizeof(WrenHandle));
}

int wrenGetSlotCount(WrenVM* vm) { return vm->apiSlotCount; }

void wrenEnsureSlots(WrenVM* vm, int numSlots) {
  // During a foreign method the slots are the method's own frame, so they are only grown.
  if (!vm->inForeignCall) {
    // Outside a foreign method the slots live on a fiber of their own, started afresh when
    // the last one still has work in it (a call that suspended or failed).
    Fiber* fiber = vm->apiFiber;
    if (fiber == nullptr || fiber->frameCount > 0) {
      fiber = newFiber(vm, nullptr);
      vm->apiFiber = fiber;
      vm->apiSlots = fiber->stack;
      vm->apiSlotCount = 0;
    }
  }
  growSlots(vm, numSlots);
}

WrenType wrenGetSlotType(WrenVM* vm, int index) {
  Value v = slot(vm, index);
  // Bool, number and null are told apart before objects. Object kinds other than the four listed,
  // and any other non-object value, report unknown.
  if (v.isBool()) return WREN_TYPE_BOOL;
  if (v.isNum()) return WREN_TYPE_NUM;
  if (v.isNull()) return WREN_TYPE_NULL;
  if (!v.isObject()) return WREN_TYPE_UNKNOWN;
  switch (v.asObject()->kind) {
    case Kind::Foreign: return WREN_TYPE_FOREIGN;
    case Kind::List: return WREN_TYPE_LIST;
    case Kind::Map: return WREN_TYPE_MAP;
    case Kind::String: return WREN_TYPE_STRING;
    default: return WREN_TYPE_UNKNOWN;
  }
}

bool wrenGetSlotBool(WrenVM* vm, int index) { return slot(vm, index).isTrue(); }

const char* wrenGetSlotBytes(WrenVM* vm, int index, int* length) {
  // The slot must hold a string; the pointer refers to the string's own bytes, and length is their
  // count.
  String* s = as<String>(slot(vm, index));
  *length = static_cast<int>(s->length);
  return s->bytes();
}

double wrenGetSlotDouble(WrenVM* vm, int index) { return slot(vm, index).asNum(); }
void* wrenGetSlotForeign(WrenVM* vm, int index) { return as<Foreign>(slot(vm, index))->data(); }
const char* wrenGetSlotString(WrenVM* vm, int index) { return as<String>(slot(vm, index))->bytes(); }

WrenHandle* wrenGetSlotHandle(WrenVM* vm, int index) {
  auto* handle = static_cast<WrenHandle*>(rawAllocate(vm, sizeof(WrenHandle)));
  handle->value = slot(vm, index);
  // isCall false keeps this handle out of wrenCall; the slot's value is stored as it stands.
  handle->symbol = 0;
  handle->argc = 0;
  handle->isCall = false;
  handle->prev = nullptr;
  handle->next = vm->handles;
  if (vm->handles != nullptr) vm->handles->prev = handle;
  vm->handles = handle;
  return handle;
}

void wrenSetSlotBool(WrenVM* vm, int index, bool value) { slot(vm, index) = Value::boolean(value); }

void wrenSetSlotBytes(WrenVM* vm, int index, const char* bytes, size_t length) {
  slot(vm, index) = stringValue(vm, std::string_view(bytes, length));
}

void wrenSetSlotDouble(WrenVM* vm, int index, double value) { slot(vm, index) = Value::fromHostDouble(value); }

void* wrenSetSlotNewForeign(WrenVM* vm, int index, int classSlot, size_t size) {
  // classSlot must hold a class. The returned pointer is the new object's data area of size bytes,
  // for the host to fill.
  Foreign* object = newForeign(vm, as<Class>(slot(vm, classSlot)), size);
  slot(vm, index) = objectValue(object);
  return object->data();
}

void wrenSetSlotNewList(WrenVM* vm, int index) { slot(vm, index) = objectValue(newList(vm, 0)); }
void wrenSetSlotNewMap(WrenVM* vm, int index) { slot(vm, index) = objectValue(newMap(vm)); }
void wrenSetSlotNull(WrenVM* vm, int index) { slot(vm, index) = Value::null(); }
void wrenSetSlotString(WrenVM* vm, int index, const char* text) { slot(vm, index) = stringValue(vm, text); }
void wrenSetSlotHandle(WrenVM* vm, int index, WrenHandle* handle) { slot(vm, index) = handle->value; }

int wrenGetListCount(WrenVM* vm, int index) { return static_cast<int>(as<List>(slot(vm, index))->count); }

namespace {

// A list position from the host: negative counts from the end.
uint32_t listPosition(const List* list, int index, uint32_t count) {
  // For example, with count 3, index -1 gives 2 and -3 gives 0; non-negative indices pass through.
  return index < 0 ? static_cast<uint32_t>(static_cast<int64_t>(count) + index) : static_cast<uint32_t>(index);
}

}  // namespace

void wrenGetListElement(WrenVM* vm, int listSlot, int index, int elementSlot) {
  List* list = as<List>(slot(vm, listSlot));
  slot(vm, elementSlot) = list->items[listPosition(list, index, list->count)];
}

void wrenSetListElement(WrenVM* vm, int listSlot, int index, int elementSlot) {
  List* list = as<List>(slot(vm, listSlot));
  list->items[listPosition(list, index, list->count)] = slot(vm, elementSlot);
}

// For example, in a 3-item list, -1 maps to position 3, after the last item.
void wrenInsertInList(WrenVM* vm, int listSlot, int index, int elementSlot) {
  List* list = as<List>(slot(vm, listSlot));
  // -1 appends: negative positions count from the end of the grown list.
  listInsert(vm, list, listPosition(list, index, list->count + 1), slot(vm, elementSlot));
}

int wrenGetMapCount(WrenVM* vm, int index) { return static_cast<int>(mapCount(as<Map>(slot(vm, index)))); }

bool wrenGetMapContainsKey(WrenVM* vm, int mapSlot, int keySlot) {
  Value key = slot(vm, keySlot);
  // Keys that fail isValidKey are reported absent without a lookup.
  return isValidKey(key) && !mapGet(as<Map>(slot(vm, mapSlot)), key).isUndefined();
}

void wrenGetMapValue(WrenVM* vm, int mapSlot, int keySlot, int valueSlot) {
  Value key = slot(vm, keySlot);
  Value v = isValidKey(key) ? mapGet(as<Map>(slot(vm, mapSlot)), key) : Value::undefined();
  // A missing key and a stored null both yield null.
  slot(vm, valueSlot) = v.isUndefined() ? Value::null() : v;
}

void wrenSetMapValue(WrenVM* vm, int mapSlot, int keySlot, int valueSlot) {
  Value key = slot(vm, keySlot);
  // Invalid keys are ignored, and nothing is stored.
  if (!isValidKey(key)) return;
  mapSet(vm, as<Map>(slot(vm, mapSlot)), key, slot(vm, valueSlot));
}

void wrenRemoveMapValue(WrenVM* vm, int mapSlot, int keySlot, int removedValueSlot) {
  Value key = slot(vm, keySlot);
  Value v = isValidKey(key) ? mapRemove(vm, as<Map>(slot(vm, mapSlot)), key) : Value::undefined();
  // A negative removedValueSlot discards the removed value; a missing or invalid key gives null.
  if (removedValueSlot >= 0) slot(vm, removedValueSlot) = v.isUndefined() ? Value::null() : v;
}

void wrenGetVariable(WrenVM* vm, const char* module, const char* name, int index) {
  Module* m = moduleNamed(vm, module);
  // An unknown module or variable yields null in the slot.
  Value v = m != nullptr ? moduleVariable(m, name) : Value::undefined();
  slot(vm, index) = v.isUndefined() ? Value::null() : v;
}

bool wrenHasVariable(WrenVM* vm, const char* module, const char* name) {
  Module* m = moduleNamed(vm, module);
  return m != nullptr && !moduleVariable(m, name).isUndefined();
}

bool wrenHasModule(WrenVM* vm, const char* module) { return moduleNamed(vm, module) != nullptr; }

// Stores the slot's value as the running fiber's error.
void wrenAbortFiber(WrenVM* vm, int index) { vm->fiber->error = slot(vm, index); }

void* wrenGetUserData(WrenVM* vm) { return vm->config.userData; }
void wrenSetUserData(WrenVM* vm, void* userData) { vm->config.userData = userData; }
