// The public C API: VM lifetime, interpretation, slots, handles and calls from the host.
#include <cstdlib>

#include "wren/include/wren.h"
#include "wren/include/wren_internal.h"
#include "wren/vm/compiler.h"
#include "wren/vm/vm.h"

using namespace wren;

namespace {

// A size of 0 frees the block and returns null. Otherwise realloc both allocates, when memory is
// null, and resizes.
void* defaultReallocate(void* memory, size_t newSize, void* /*userData*/) {
  if (newSize == 0) {
    std::free(memory);
    return nullptr;
  }
  return std::realloc(memory, newSize);
}

// The index is relative to vm->apiStack, so callers must first have made the slots available, for
// example with wrenEnsureSlots.
Value& slot(WrenVM* vm, int index) { return vm->apiStack[index]; }

// An object value is rooted while the handle is allocated, because reallocate may start a
// collection. Handles form a doubly linked list with the newest at vm->handles.
WrenHandle* makeHandle(WrenVM* vm, Value value) {
  if (isObj(value)) pushRoot(vm, asObj(value));
  auto* handle = static_cast<WrenHandle*>(reallocate(vm, nullptr, 0, sizeof(WrenHandle)));
  if (isObj(value)) popRoot(vm);
  handle->value = value;
  handle->prev = nullptr;
  handle->next = vm->handles;
  if (vm->handles != nullptr) vm->handles->prev = handle;
  vm->handles = handle;
  return handle;
}

}  // namespace

extern "C" {

int wrenGetVersionNumber(void) { return WREN_VERSION_NUMBER; }

// The defaults are a 10 MiB first collection threshold, a 1 MiB minimum heap and 50 percent
// growth.
void wrenInitConfiguration(WrenConfiguration* config) {
  config->reallocateFn = defaultReallocate;
  config->resolveModuleFn = nullptr;
  config->loadModuleFn = nullptr;
  config->bindForeignMethodFn = nullptr;
  config->bindForeignClassFn = nullptr;
  config->writeFn = nullptr;
  config->errorFn = nullptr;
  config->dollarOperatorFn = nullptr;
  config->initialHeapSize = 1024 * 1024 * 10;
  config->minHeapSize = 1024 * 1024;
  config->heapGrowthPercent = 50;
  config->allowSemicolons = 0;
  config->userData = nullptr;
}

// Fields the host left at zero or null fall back to the defaults. The VM itself is allocated
// through the configured function, because reallocate needs a VM. It is zeroed before any field is
// set, so every pointer starts out null.
WrenVM* wrenNewVM(WrenConfiguration* config) {
  WrenConfiguration c;
  wrenInitConfiguration(&c);
  if (config != nullptr) {
    c = *config;
    if (c.reallocateFn == nullptr) c.reallocateFn = defaultReallocate;
    if (c.initialHeapSize == 0) c.initialHeapSize = 1024 * 1024 * 10;
    if (c.minHeapSize == 0) c.minHeapSize = 1024 * 1024;
    if (c.heapGrowthPercent <= 0) c.heapGrowthPercent = 50;
  }
  auto* vm = static_cast<WrenVM*>(c.reallocateFn(nullptr, sizeof(WrenVM), c.userData));
  if (vm == nullptr) std::abort();
  std::memset(static_cast<void*>(vm), 0, sizeof(WrenVM));
  vm->config = c;
  vm->nextGC = c.initialHeapSize;
  // INT64_MAX stands for no step limit, the same value wrenSetStepLimit uses for a limit that is
  // not positive.
  vm->stepsLeft = INT64_MAX;
  vm->methodNames = SymbolTable{};
  vm->modules = newMap(vm);
  initializeCore(vm);
  return vm;
}

void wrenFreeVM(WrenVM* vm) {
  // Finalizers first, while every class is still there.
  for (Obj* o = vm->first; o != nullptr; o = o->next) {
    if (o->type == ObjType::Foreign) finalizeForeign(vm, reinterpret_cast<ObjForeign*>(o));
  }
  // Objects are freed only after all finalizers have run, and the handles only after the objects.
  // The gray stack and the VM go last, through the configured function directly.
  Obj* obj = vm->first;
  while (obj != nullptr) {
    Obj* next = obj->next;
    freeObj(vm, obj);
    obj = next;
  }
  vm->first = nullptr;
  symbolTableClear(vm, vm->methodNames);
  WrenHandle* handle = vm->handles;
  while (handle != nullptr) {
    WrenHandle* next = handle->next;
    reallocate(vm, handle, sizeof(WrenHandle), 0);
    handle = next;
  }
  vm->config.reallocateFn(vm->gray, 0, vm->config.userData);
  vm->config.reallocateFn(vm, 0, vm->config.userData);
}

void wrenCollectGarbage(WrenVM* vm) { collectGarbage(vm); }

WrenInterpretResult wrenInterpret(WrenVM* vm, const char* module, const char* source) {
  return interpretInModule(vm, module, source);
}

// Underscores are counted inside the trailing parentheses and inside a leading bracket pair.
// "update(_,_)" gives 2, "[_]=(_)" gives 1 + 1 = 2, and a getter "name" gives 0; the receiver adds
// one more to the arity.
WrenHandle* wrenMakeCallHandle(WrenVM* vm, const char* signature) {
  size_t length = std::strlen(signature);
  // Count the parameters: the underscores of the parameter lists.
  int numParams = 0;
  if (length > 0 && signature[length - 1] == ')') {
    for (size_t i = length - 1; i > 0 && signature[i] != '('; i--) {
      if (signature[i] == '_') numParams++;
    }
  }
  if (length > 0 && signature[0] == '[') {
    for (size_t i = 0; i < length && signature[i] != ']'; i++) {
      if (signature[i] == '_') numParams++;
    }
  }
  int symbol = symbolTableEnsure(vm, vm->methodNames, signature, length);
  // A stub that calls the method on the receiver and arguments already in place.
  ObjFn* fn = newFunction(vm, getCoreModule(vm), numParams + 1);
  pushRoot(vm, &fn->obj);
  bufferWrite(vm, fn->code, static_cast<uint8_t>(static_cast<int>(OpCode::CALL_0) + numParams));
  bufferWrite(vm, fn->code, static_cast<uint8_t>((symbol >> 8) & 0xff));
  bufferWrite(vm, fn->code, static_cast<uint8_t>(symbol & 0xff));
  bufferWrite(vm, fn->code, static_cast<uint8_t>(OpCode::RETURN));
  bufferWrite(vm, fn->code, static_cast<uint8_t>(OpCode::END));
  bufferFill(vm, fn->debug->sourceLines, 0, 5);
  setFunctionName(vm, fn, signature, length);
  fn->arity = numParams + 1;
  ObjClosure* closure = newClosure(vm, fn);
  // fn stays rooted while the closure is allocated, and the closure while the handle is allocated.
  // Both roots are popped only after makeHandle returns.
  pushRoot(vm, &closure->obj);
  WrenHandle* handle = makeHandle(vm, objVal(closure));
  popRoot(vm);
  popRoot(vm);
  return handle;
}

// Slots 0 up to arity minus 1 must already hold the receiver and arguments. The fiber's stack is
// cut to exactly those values before the call.
WrenInterpretResult wrenCall(WrenVM* vm, WrenHandle* method) {
  ObjClosure* closure = asClosure(method->value);
  ObjFiber* fiber = vm->fiber;
  // Drop slots beyond the receiver and arguments.
  fiber->stackTop = vm->apiStack + closure->fn->arity;
  callFunction(vm, fiber, closure, closure->fn->arity);
  vm->apiStack = nullptr;
  WrenInterpretResult result = runInterpreter(vm, fiber);
  // The result is in slot 0 of the fiber that finished.
  vm->apiStack = vm->fiber != nullptr ? vm->fiber->stack : nullptr;
  return result;
}

// Unlinks the handle from both neighbours, and moves the list head on when it was the first.
void wrenReleaseHandle(WrenVM* vm, WrenHandle* handle) {
  if (handle->prev != nullptr) handle->prev->next = handle->next;
  if (handle->next != nullptr) handle->next->prev = handle->prev;
  if (vm->handles == handle) vm->handles = handle->next;
  reallocate(vm, handle, sizeof(WrenHandle), 0);
}

// No slots exist until wrenEnsureSlots or a call from the VM has set apiStack.
int wrenGetSlotCount(WrenVM* vm) {
  if (vm->apiStack == nullptr) return 0;
  return static_cast<int>(vm->fiber->stackTop - vm->apiStack);
}

// Outside a call from the VM, a new fiber supplies the slots. Slots only grow here: asking for
// fewer does nothing.
void wrenEnsureSlots(WrenVM* vm, int numSlots) {
  if (vm->apiStack == nullptr) {
    vm->fiber = newFiber(vm, nullptr);
    vm->apiStack = vm->fiber->stack;
  }
  ObjFiber* fiber = vm->fiber;
  int current = static_cast<int>(fiber->stackTop - vm->apiStack);
  if (current >= numSlots) return;
  // The fiber's stack must hold everything below apiStack as well: with apiStack 10 values up and
  // 3 slots wanted, 13 are ensured.
  int needed = static_cast<int>(vm->apiStack - fiber->stack) + numSlots;
  ensureFiberStack(vm, fiber, needed);
  // New slots start as null.
  for (Value* v = fiber->stackTop; v < vm->apiStack + numSlots; v++) *v = kNullVal;
  fiber->stackTop = vm->apiStack + numSlots;
}

// Any other object, such as a class, instance, closure or fiber, is reported as unknown.
WrenType wrenGetSlotType(WrenVM* vm, int index) {
  Value v = slot(vm, index);
  if (isBool(v)) return WREN_TYPE_BOOL;
  if (isNum(v)) return WREN_TYPE_NUM;
  if (isForeign(v)) return WREN_TYPE_FOREIGN;
  if (isList(v)) return WREN_TYPE_LIST;
  if (isMap(v)) return WREN_TYPE_MAP;
  if (isNull(v)) return WREN_TYPE_NULL;
  if (isString(v)) return WREN_TYPE_STRING;
  return WREN_TYPE_UNKNOWN;
}

bool wrenGetSlotBool(WrenVM* vm, int index) { return asBool(slot(vm, index)); }

// Gives the length separately, so the bytes may contain zeros.
const char* wrenGetSlotBytes(WrenVM* vm, int index, int* length) {
  ObjString* s = asString(slot(vm, index));
  *length = static_cast<int>(s->length);
  return s->value;
}

double wrenGetSlotDouble(WrenVM* vm, int index) { return asNum(slot(vm, index)); }
void* wrenGetSlotForeign(WrenVM* vm, int index) { return asForeign(slot(vm, index))->data; }
const char* wrenGetSlotString(WrenVM* vm, int index) { return asString(slot(vm, index))->value; }
WrenHandle* wrenGetSlotHandle(WrenVM* vm, int index) { return makeHandle(vm, slot(vm, index)); }

void wrenSetSlotBool(WrenVM* vm, int index, bool value) { slot(vm, index) = boolVal(value); }
void wrenSetSlotBytes(WrenVM* vm, int index, const char* bytes, size_t length) {
  Value s = newStringLength(vm, bytes, length);
  slot(vm, index) = s;
}
void wrenSetSlotDouble(WrenVM* vm, int index, double value) { slot(vm, index) = safeNumVal(value); }

void* wrenSetSlotNewForeign(WrenVM* vm, int index, int classSlot, size_t size) {
  ObjForeign* foreign = newForeign(vm, asClass(slot(vm, classSlot)), size);
  slot(vm, index) = objVal(foreign);
  return foreign->data;
}

void wrenSetSlotNewList(WrenVM* vm, int index) {
  Value list = objVal(newList(vm, 0));
  slot(vm, index) = list;
}
void wrenSetSlotNewMap(WrenVM* vm, int index) {
  Value map = objVal(newMap(vm));
  slot(vm, index) = map;
}
void wrenSetSlotNull(WrenVM* vm, int index) { slot(vm, index) = kNullVal; }
void wrenSetSlotString(WrenVM* vm, int index, const char* text) {
  Value s = newString(vm, text);
  slot(vm, index) = s;
}
void wrenSetSlotHandle(WrenVM* vm, int index, WrenHandle* handle) { slot(vm, index) = handle->value; }

int wrenGetListCount(WrenVM* vm, int index) { return asList(slot(vm, index))->elements.count; }

// A negative index counts from the end: -1 with 4 elements gives 3.
static int listIndex(ObjList* list, int index) { return index < 0 ? list->elements.count + index : index; }

void wrenGetListElement(WrenVM* vm, int listSlot, int index, int elementSlot) {
  ObjList* list = asList(slot(vm, listSlot));
  slot(vm, elementSlot) = list->elements.data[listIndex(list, index)];
}
void wrenSetListElement(WrenVM* vm, int listSlot, int index, int elementSlot) {
  ObjList* list = asList(slot(vm, listSlot));
  list->elements.data[listIndex(list, index)] = slot(vm, elementSlot);
}
void wrenInsertInList(WrenVM* vm, int listSlot, int index, int elementSlot) {
  ObjList* list = asList(slot(vm, listSlot));
  // Negative indices count back from the end after the insertion: -1 appends.
  if (index < 0) index = list->elements.count + 1 + index;
  listInsert(vm, list, slot(vm, elementSlot), index);
}

int wrenGetMapCount(WrenVM* vm, int index) { return static_cast<int>(asMap(slot(vm, index))->count); }
// A value that cannot be a map key is reported as absent without a lookup.
bool wrenGetMapContainsKey(WrenVM* vm, int mapSlot, int keySlot) {
  Value key = slot(vm, keySlot);
  if (!isValidMapKey(key)) return false;
  return !isUndefined(mapGet(asMap(slot(vm, mapSlot)), key));
}
void wrenGetMapValue(WrenVM* vm, int mapSlot, int keySlot, int valueSlot) {
  Value value = mapGet(asMap(slot(vm, mapSlot)), slot(vm, keySlot));
  // A missing key reads as null.
  slot(vm, valueSlot) = isUndefined(value) ? kNullVal : value;
}
void wrenSetMapValue(WrenVM* vm, int mapSlot, int keySlot, int valueSlot) {
  Value key = slot(vm, keySlot);
  if (!isValidMapKey(key)) return;
  mapSet(vm, asMap(slot(vm, mapSlot)), key, slot(vm, valueSlot));
}
void wrenRemoveMapValue(WrenVM* vm, int mapSlot, int keySlot, int removedValueSlot) {
  Value key = slot(vm, keySlot);
  Value removed = isValidMapKey(key) ? mapRemoveKey(vm, asMap(slot(vm, mapSlot)), key) : kNullVal;
  // A negative removedValueSlot discards the removed value.
  if (removedValueSlot >= 0) slot(vm, removedValueSlot) = removed;
}

// The name string is rooted while getModule runs, because the lookup may allocate.
static ObjModule* moduleByName(WrenVM* vm, const char* name) {
  Value nameValue = newString(vm, name);
  pushRoot(vm, asObj(nameValue));
  ObjModule* module = getModule(vm, nameValue);
  popRoot(vm);
  return module;
}

void wrenGetVariable(WrenVM* vm, const char* module, const char* name, int index) {
  ObjModule* m = moduleByName(vm, module);
  // A missing module or variable both read as null.
  Value value = m != nullptr ? findVariable(vm, m, name) : kUndefinedVal;
  slot(vm, index) = isUndefined(value) ? kNullVal : value;
}

bool wrenHasVariable(WrenVM* vm, const char* module, const char* name) {
  ObjModule* m = moduleByName(vm, module);
  return m != nullptr && symbolTableFind(m->variableNames, name, std::strlen(name)) != -1;
}

bool wrenHasModule(WrenVM* vm, const char* module) { return moduleByName(vm, module) != nullptr; }

void wrenAbortFiber(WrenVM* vm, int index) { vm->fiber->error = slot(vm, index); }
void* wrenGetUserData(WrenVM* vm) { return vm->config.userData; }
void wrenSetUserData(WrenVM* vm, void* userData) { vm->config.userData = userData; }

}  // extern "C"

// ---- The internal interface ------------------------------------------------------------------

wren::ObjModule* wrenFindModule(WrenVM* vm, const char* name) { return moduleByName(vm, name); }

// Returns false, leaving the slot unchanged, when the module has no such variable.
bool wrenGetModuleVariable(WrenVM* vm, wren::ObjModule* module, const char* name, int index) {
  int symbol = symbolTableFind(module->variableNames, name, std::strlen(name));
  if (symbol == -1) return false;
  slot(vm, index) = module->variables.data[symbol];
  return true;
}

wren::ObjClass* wrenGetSlotClass(WrenVM* vm, int index) {
  Value v = slot(vm, index);
  return isClass(v) ? asClass(v) : nullptr;
}

// Foreign classes are marked by a negative numFields, which wrenClassFieldCount reports as 0.
bool wrenClassIsForeign(wren::ObjClass* cls) { return cls->numFields < 0; }

int wrenClassFieldCount(wren::ObjClass* cls) { return cls->numFields < 0 ? 0 : cls->numFields; }

void wrenSetSlotNewInstance(WrenVM* vm, int index, wren::ObjClass* cls) {
  Value instance = newInstance(vm, cls);
  slot(vm, index) = instance;
}

void* wrenSetSlotNewForeignOfClass(WrenVM* vm, int index, wren::ObjClass* cls, size_t size) {
  ObjForeign* foreign = newForeign(vm, cls, size);
  slot(vm, index) = objVal(foreign);
  return foreign->data;
}

bool wrenSetInstanceField(WrenVM* vm, int instanceSlot, int field, int valueSlot) {
  Value v = slot(vm, instanceSlot);
  if (!isInstance(v)) return false;
  ObjInstance* instance = asInstance(v);
  // The value must be an instance, and the field index must lie within its class's numFields;
  // otherwise nothing is written.
  if (field < 0 || field >= instance->obj.classObj->numFields) return false;
  instance->fields[field] = slot(vm, valueSlot);
  return true;
}

void wrenSetFiberError(WrenVM* vm, const char* text, size_t length) {
  Value error = newStringLength(vm, text, length);
  vm->fiber->error = error;
}

void wrenSetCollectOnEveryAllocation(WrenVM* vm, bool enabled) { vm->gcEveryAllocation = enabled; }

// Zero or a negative count removes the limit.
void wrenSetStepLimit(WrenVM* vm, int64_t steps) { vm->stepsLeft = steps > 0 ? steps : INT64_MAX; }

void wrenDumpModule(WrenVM* vm, const char* module) {
  ObjModule* m = moduleByName(vm, module);
  if (m == nullptr) return;
  // Walks every heap object and dumps each function of that module, in heap-list order.
  for (Obj* obj = vm->first; obj != nullptr; obj = obj->next) {
    if (obj->type == ObjType::Fn && reinterpret_cast<ObjFn*>(obj)->module == m) {
      dumpCode(vm, reinterpret_cast<ObjFn*>(obj));
    }
  }
}
