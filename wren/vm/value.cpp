// Heap objects: creation, the collections' storage, strings and equality.
#include "wren/vm/value.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "wren/vm/vm.h"

namespace wren {

// ---- Symbol tables -------------------------------------------------------------------------

static uint32_t hashBytes(const char* s, size_t length) {
  // FNV-1a.
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < length; i++) {
    h ^= static_cast<uint8_t>(s[i]);
    h *= 16777619u;
  }
  // The same function hashes string objects through hashString and lookup keys in symbolTableFind,
  // so a C string and an ObjString with equal bytes get equal hashes.
  return h;
}

// Frees the names buffer and the index array. The name strings are heap objects and are left to
// the collector.
void symbolTableClear(WrenVM* vm, SymbolTable& t) {
  bufferClear(vm, t.names);
  reallocate(vm, t.index, sizeof(int) * t.indexCapacity, 0);
  t.index = nullptr;
  t.indexCapacity = 0;
}

static void symbolIndexInsert(SymbolTable& t, ObjString* name, int symbol) {
  // The mask needs a power-of-two capacity, and symbolTableAdd only uses 16 and its doublings. A
  // slot stores symbol + 1 so that 0 can mean empty; symbol 0 is stored as 1.
  uint32_t mask = static_cast<uint32_t>(t.indexCapacity - 1);
  uint32_t i = name->hash & mask;
  while (t.index[i] != 0) i = (i + 1) & mask;
  t.index[i] = symbol + 1;
}

int symbolTableFind(const SymbolTable& t, const char* name, size_t length) {
  // An empty table has no index array, so it has to be checked before masking.
  if (t.indexCapacity == 0) return -1;
  uint32_t mask = static_cast<uint32_t>(t.indexCapacity - 1);
  uint32_t i = hashBytes(name, length) & mask;
  while (t.index[i] != 0) {
    // The stored value minus one gives the symbol, which indexes names.
    ObjString* s = t.names.data[t.index[i] - 1];
    if (stringEqualsCString(s, name, length)) return t.index[i] - 1;
    i = (i + 1) & mask;
  }
  return -1;
}

int symbolTableAdd(WrenVM* vm, SymbolTable& t, const char* name, size_t length) {
  // There is no duplicate check here: adding an existing name gives it a second symbol. Callers
  // that want one symbol per name use symbolTableEnsure.
  ObjString* s = asString(newStringLength(vm, name, length));
  // bufferWrite may grow names and start a collection before s is reachable through the table, so
  // s is rooted across it.
  pushRoot(vm, &s->obj);
  bufferWrite(vm, t.names, s);
  popRoot(vm);
  int symbol = t.names.count - 1;
  // Keeps the index under half full. The first add gets 16 slots; adding the 8th name (count 8, 18
  // > 16) doubles it to 32.
  if ((t.names.count + 1) * 2 > t.indexCapacity) {
    int oldCap = t.indexCapacity;
    int cap = oldCap == 0 ? 16 : oldCap * 2;
    // The old index is freed before the new one is allocated. It holds only positions, so it is
    // rebuilt from names, which already includes the new string.
    reallocate(vm, t.index, sizeof(int) * oldCap, 0);
    t.index = static_cast<int*>(reallocate(vm, nullptr, 0, sizeof(int) * cap));
    std::memset(t.index, 0, sizeof(int) * cap);
    t.indexCapacity = cap;
    for (int i = 0; i < t.names.count; i++) symbolIndexInsert(t, t.names.data[i], i);
  } else {
    // Without a resize only the new name is inserted; after a resize the rebuild has already
    // inserted it.
    symbolIndexInsert(t, s, symbol);
  }
  return symbol;
}

// A known name returns its existing symbol, so repeated calls with the same name agree.
int symbolTableEnsure(WrenVM* vm, SymbolTable& t, const char* name, size_t length) {
  int existing = symbolTableFind(t, name, length);
  if (existing != -1) return existing;
  return symbolTableAdd(vm, t, name, length);
}

// ---- Objects -------------------------------------------------------------------------------

void initObj(WrenVM* vm, Obj* obj, ObjType type, ObjClass* classObj) {
  // Every object is pushed onto the front of vm->first, the list the sweep walks, and starts
  // unmarked.
  obj->type = type;
  obj->isDark = false;
  obj->classObj = classObj;
  obj->next = vm->first;
  vm->first = obj;
}

template <typename T>
static T* allocateObj(WrenVM* vm, size_t extra = 0) {
  // extra covers the arrays stored after the struct: upvalue pointers, fields, foreign data or
  // string bytes. The memory is not initialised, so each constructor sets every field.
  return static_cast<T*>(reallocate(vm, nullptr, 0, sizeof(T) + extra));
}

ObjClass* newSingleClass(WrenVM* vm, int numFields, ObjString* name) {
  ObjClass* cls = allocateObj<ObjClass>(vm);
  // The class's own class is left null; newClass sets it to the metaclass, and gives metaclasses
  // Class.
  initObj(vm, &cls->obj, ObjType::Class, nullptr);
  cls->superclass = nullptr;
  cls->numFields = numFields;
  cls->name = name;
  cls->methods = Buffer<Method>{};
  cls->attributes = kNullVal;
  return cls;
}

void bindSuperclass(WrenVM* vm, ObjClass* subclass, ObjClass* superclass) {
  // Field counts add up: a superclass with 2 fields and a subclass declaring 3 give 5. Methods
  // bound later on the subclass overwrite the copied ones in the same symbol slot.
  subclass->superclass = superclass;
  // A foreign class keeps -1: it has no fields of its own, and none inherited.
  if (subclass->numFields != -1) subclass->numFields += superclass->numFields;
  // Copy-down inheritance: the subclass starts with every method of its superclass.
  for (int i = 0; i < superclass->methods.count; i++) bindMethod(vm, subclass, i, superclass->methods.data[i]);
}

ObjClass* newClass(WrenVM* vm, ObjClass* superclass, int numFields, ObjString* name) {
  // The metaclass first.
  Value metaName = stringFormat(vm, "@ metaclass", objVal(name));
  // Each new object is rooted before the next allocation: the name during the metaclass
  // allocation, the metaclass while cls is made and bound, and cls while bindSuperclass grows its
  // method table.
  pushRoot(vm, asObj(metaName));
  ObjClass* metaclass = newSingleClass(vm, 0, asString(metaName));
  metaclass->obj.classObj = vm->classClass;
  popRoot(vm);
  pushRoot(vm, &metaclass->obj);
  // Metaclasses inherit Class, not the superclass's metaclass: statics are not inherited.
  bindSuperclass(vm, metaclass, vm->classClass);
  ObjClass* cls = newSingleClass(vm, numFields, name);
  pushRoot(vm, &cls->obj);
  cls->obj.classObj = metaclass;
  bindSuperclass(vm, cls, superclass);
  // These two pops match the metaclass and cls; the name's root was popped already.
  popRoot(vm);
  popRoot(vm);
  return cls;
}

void bindMethod(WrenVM* vm, ObjClass* cls, int symbol, Method method) {
  // The table grows to cover symbol and gaps are filled with default Methods. With 3 methods and
  // symbol 5, three entries are added and the last is then overwritten.
  if (symbol >= cls->methods.count) {
    Method none;
    bufferReserve(vm, cls->methods, symbol + 1);
    bufferFill(vm, cls->methods, none, symbol - cls->methods.count + 1);
  }
  cls->methods.data[symbol] = method;
}

ObjClosure* newClosure(WrenVM* vm, ObjFn* fn) {
  // The upvalue pointers are a trailing array sized by the function's upvalue count.
  ObjClosure* c = allocateObj<ObjClosure>(vm, sizeof(ObjUpvalue*) * fn->numUpvalues);
  initObj(vm, &c->obj, ObjType::Closure, vm->fnClass);
  c->fn = fn;
  // The pointers stay null until the caller sets them; grayObj skips null, so a collection in
  // between does no harm.
  for (int i = 0; i < fn->numUpvalues; i++) c->upvalues[i] = nullptr;
  return c;
}

ObjFiber* newFiber(WrenVM* vm, ObjClosure* closure) {
  // Allocate the arrays first, so the fiber is never half made when a collection runs.
  int stackCap = 1;
  if (closure != nullptr) {
    int need = closure->fn->maxSlots + 1;
    while (stackCap < need) stackCap *= 2;
  }
  Value* stack = static_cast<Value*>(reallocate(vm, nullptr, 0, sizeof(Value) * stackCap));
  // Starts with four frames; frameCapacity records this so freeObj frees the same size.
  CallFrame* frames = static_cast<CallFrame*>(reallocate(vm, nullptr, 0, sizeof(CallFrame) * 4));
  ObjFiber* f = allocateObj<ObjFiber>(vm);
  initObj(vm, &f->obj, ObjType::Fiber, vm->fiberClass);
  f->stack = stack;
  f->stackTop = stack;
  f->stackCapacity = stackCap;
  f->frames = frames;
  f->frameCapacity = 4;
  f->numFrames = 0;
  f->openUpvalues = nullptr;
  f->caller = nullptr;
  f->error = kNullVal;
  f->state = FiberState::Other;
  f->started = false;
  if (closure != nullptr) {
    *f->stackTop++ = objVal(closure);
    CallFrame* frame = &f->frames[f->numFrames++];
    frame->closure = closure;
    frame->ip = closure->fn->code.data;
    frame->stackStart = f->stack;
  }
  return f;
}

void ensureFiberStack(WrenVM* vm, ObjFiber* fiber, int needed) {
  // Capacity doubles from its current value: 8 with 20 needed gives 32. The loop needs a capacity
  // of at least 1, which newFiber ensures.
  if (fiber->stackCapacity >= needed) return;
  int cap = fiber->stackCapacity;
  while (cap < needed) cap *= 2;
  Value* old = fiber->stack;
  fiber->stack = static_cast<Value*>(reallocate(vm, fiber->stack, sizeof(Value) * fiber->stackCapacity,
                                                sizeof(Value) * cap));
  fiber->stackCapacity = cap;
  // If the block moved, the pointers into it still point into the old storage, so each one is
  // rebased by its offset.
  if (fiber->stack != old) {
    // Everything that points into the stack moves with it.
    auto move = [&](Value* p) { return fiber->stack + (p - old); };
    // apiStack is moved only when it pointed into this fiber's stack; otherwise it is left alone.
    if (vm->apiStack >= old && vm->apiStack <= fiber->stackTop) vm->apiStack = move(vm->apiStack);
    for (int i = 0; i < fiber->numFrames; i++) fiber->frames[i].stackStart = move(fiber->frames[i].stackStart);
    for (ObjUpvalue* u = fiber->openUpvalues; u != nullptr; u = u->next) u->value = move(u->value);
    fiber->stackTop = move(fiber->stackTop);
  }
}

ObjFn* newFunction(WrenVM* vm, ObjModule* module, int maxSlots) {
  // The debug record is plain memory, not a heap object, so it has no mark bit and is freed
  // together with the function in freeObj.
  FnDebug* debug = static_cast<FnDebug*>(reallocate(vm, nullptr, 0, sizeof(FnDebug)));
  debug->name = nullptr;
  debug->sourceLines = Buffer<int>{};
  ObjFn* fn = allocateObj<ObjFn>(vm);
  initObj(vm, &fn->obj, ObjType::Fn, vm->fnClass);
  fn->code = Buffer<uint8_t>{};
  fn->constants = Buffer<Value>{};
  fn->module = module;
  // maxSlots is what newFiber uses to size the stack of a fiber started with this function.
  fn->maxSlots = maxSlots;
  fn->numUpvalues = 0;
  fn->arity = 0;
  fn->debug = debug;
  return fn;
}

void setFunctionName(WrenVM* vm, ObjFn* fn, const char* name, size_t length) {
  // The name is copied with a terminating NUL. freeObj frees strlen + 1 bytes, so that size
  // matches only if the name has no embedded NUL.
  fn->debug->name = static_cast<char*>(reallocate(vm, nullptr, 0, length + 1));
  std::memcpy(fn->debug->name, name, length);
  fn->debug->name[length] = '\0';
}

Value newInstance(WrenVM* vm, ObjClass* cls) {
  ObjInstance* inst = allocateObj<ObjInstance>(vm, sizeof(Value) * cls->numFields);
  initObj(vm, &inst->obj, ObjType::Instance, cls);
  // Fields start as null. The count comes from the class and includes inherited fields once
  // bindSuperclass has run.
  for (int i = 0; i < cls->numFields; i++) inst->fields[i] = kNullVal;
  return objVal(inst);
}

ObjForeign* newForeign(WrenVM* vm, ObjClass* cls, size_t size) {
  ObjForeign* f = allocateObj<ObjForeign>(vm, size);
  initObj(vm, &f->obj, ObjType::Foreign, cls);
  // size is kept so freeObj can free sizeof(ObjForeign) + size; the data starts zeroed.
  f->size = size;
  std::memset(f->data, 0, size);
  return f;
}

ObjList* newList(WrenVM* vm, int numElements) {
  Value* elements = nullptr;
  // Element storage is allocated before the list object, so a collection during that allocation
  // never meets a list with unset fields. Zero elements means no storage.
  if (numElements > 0) elements = static_cast<Value*>(reallocate(vm, nullptr, 0, sizeof(Value) * numElements));
  ObjList* list = allocateObj<ObjList>(vm);
  initObj(vm, &list->obj, ObjType::List, vm->listClass);
  list->elements.data = elements;
  list->elements.capacity = numElements;
  list->elements.count = numElements;
  for (int i = 0; i < numElements; i++) elements[i] = kNullVal;
  return list;
}

void listInsert(WrenVM* vm, ObjList* list, Value value, int index) {
  // bufferWrite may grow the storage and collect, and value is not in the list yet, so it is
  // rooted.
  if (isObj(value)) pushRoot(vm, asObj(value));
  // Appends a placeholder to make room, then shifts. Inserting x at 1 into [a,b,c] gives
  // [a,b,c,null], then [a,b,b,c], then [a,x,b,c]. An index equal to the old count appends.
  bufferWrite(vm, list->elements, kNullVal);
  if (isObj(value)) popRoot(vm);
  for (int i = list->elements.count - 1; i > index; i--) list->elements.data[i] = list->elements.data[i - 1];
  list->elements.data[index] = value;
}

Value listRemoveAt(WrenVM* vm, ObjList* list, int index) {
  Value removed = list->elements.data[index];
  // Shifts the later elements left over the removed slot.
  for (int i = index; i < list->elements.count - 1; i++) list->elements.data[i] = list->elements.data[i + 1];
  list->elements.count--;
  // Shrink when much smaller than the storage.
  if (list->elements.capacity / 4 > list->elements.count && list->elements.capacity > 16) {
    // Example: capacity 64 and count 15 after removal give 16 > 15 and 64 > 16, so capacity halves
    // to 32. A capacity of 16 never shrinks.
    int cap = list->elements.capacity / 2;
    // The removed value is no longer in the list, so it is rooted while the reallocation may
    // collect.
    if (isObj(removed)) pushRoot(vm, asObj(removed));
    list->elements.data = static_cast<Value*>(reallocate(vm, list->elements.data,
                                                         sizeof(Value) * list->elements.capacity, sizeof(Value) * cap));
    if (isObj(removed)) popRoot(vm);
    list->elements.capacity = cap;
  }
  return removed;
}

int listIndexOf(ObjList* list, Value value) {
  for (int i = 0; i < list->elements.count; i++) {
    // valuesEqual matches strings and ranges by content, so the first equal element is found, not
    // necessarily the same object; the result is -1 when there is none.
    if (valuesEqual(list->elements.data[i], value)) return i;
  }
  return -1;
}

ObjModule* newModule(WrenVM* vm, ObjString* name) {
  ObjModule* m = allocateObj<ObjModule>(vm);
  // Module objects have no class.
  initObj(vm, &m->obj, ObjType::Module, nullptr);
  m->variables = Buffer<Value>{};
  m->variableNames = SymbolTable{};
  m->name = name;
  return m;
}

Value newRange(WrenVM* vm, double from, double to, bool isInclusive) {
  ObjRange* r = allocateObj<ObjRange>(vm);
  initObj(vm, &r->obj, ObjType::Range, vm->rangeClass);
  r->from = from;
  r->to = to;
  r->isInclusive = isInclusive;
  return objVal(r);
}

ObjUpvalue* newUpvalue(WrenVM* vm, Value* value) {
  ObjUpvalue* u = allocateObj<ObjUpvalue>(vm);
  initObj(vm, &u->obj, ObjType::Upvalue, nullptr);
  // value points at the captured variable; ensureFiberStack rebases it while the upvalue is on a
  // fiber's open list. closed starts as null.
  u->value = value;
  u->closed = kNullVal;
  u->next = nullptr;
  return u;
}

// ---- Maps ----------------------------------------------------------------------------------
// Open addressing with linear probing; removed entries become tombstones (undefined key,
// true value) so that probe sequences stay intact.

constexpr uint32_t kMapMinCapacity = 8;

ObjMap* newMap(WrenVM* vm) {
  ObjMap* m = allocateObj<ObjMap>(vm);
  initObj(vm, &m->obj, ObjType::Map, vm->mapClass);
  // No entries exist until the first mapSet, which raises capacity 0 to kMapMinCapacity.
  m->capacity = 0;
  m->count = 0;
  m->entries = nullptr;
  return m;
}

static uint32_t hashBits(uint64_t x) {
  // A 64-bit finaliser (MurmurHash3's): integers stored as doubles differ only in their high
  // bits, which must reach the low bits that pick the slot.
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  // Only the low 32 bits are kept after mixing.
  return static_cast<uint32_t>(x);
}

uint32_t hashValue(Value v) {
  if (isNum(v)) {
    double d = asNum(v);
    // -0 == 0 is true, so this turns -0 into +0. Both then hash alike, matching valuesEqual, which
    // calls them equal.
    if (d == 0) d = 0;  // 0 and -0 are equal keys
    return hashBits(numVal(d));
  }
  // Other non-object values, such as booleans and null, hash by their bits.
  if (!isObj(v)) return hashBits(v);
  Obj* o = asObj(v);
  switch (o->type) {
    case ObjType::String: return reinterpret_cast<ObjString*>(o)->hash;
    case ObjType::Range: {
      ObjRange* r = reinterpret_cast<ObjRange*>(o);
      // XORs the hashes of both bounds with the inclusive flag, so ranges that valuesEqual calls
      // equal hash alike.
      return hashBits(numVal(r->from)) ^ hashBits(numVal(r->to)) ^ (r->isInclusive ? 1u : 0u);
    }
    // A class hashes by its name. Two classes with the same name share a hash but stay distinct
    // keys, because mapKeysEqual compares classes by identity.
    case ObjType::Class: return hashValue(objVal(reinterpret_cast<ObjClass*>(o)->name));
    // Any other object hashes by its address.
    default: return hashBits(reinterpret_cast<uintptr_t>(o));
  }
}

// Every non-object value is a valid key. Among objects only strings, ranges and classes are, which
// are the types hashValue does not hash by address.
bool isValidMapKey(Value v) {
  if (!isObj(v)) return true;
  ObjType t = asObj(v)->type;
  return t == ObjType::String || t == ObjType::Range || t == ObjType::Class;
}

static bool mapKeysEqual(Value a, Value b) {
  // A class key equals only the same class object.
  if (isObj(a) && isObj(b) && asObj(a)->type == ObjType::Class) return a == b;
  return valuesEqual(a, b);
}

// Finds the entry for key, or where it would be inserted (the first tombstone on the way).
static bool findEntry(MapEntry* entries, uint32_t capacity, Value key, MapEntry** result) {
  // With no storage the key is not found, and result is left untouched.
  if (capacity == 0) return false;
  // Capacities are powers of two.
  uint32_t mask = capacity - 1;
  // Empty slots hold an undefined key with a false value, tombstones an undefined key with a true
  // value. Example with capacity 8: a key hashing to slot 3, a tombstone, before an empty slot 4.
  // The tombstone is remembered, slot 4 ends the search, and result is slot 3, so an insert reuses
  // it.
  uint32_t start = hashValue(key) & mask;
  uint32_t index = start;
  MapEntry* tombstone = nullptr;
  do {
    MapEntry* e = &entries[index];
    if (isUndefined(e->key)) {
      if (isFalsy(e->value)) {
        *result = tombstone != nullptr ? tombstone : e;
        return false;
      }
      if (tombstone == nullptr) tombstone = e;
    } else if (mapKeysEqual(e->key, key)) {
      *result = e;
      return true;
    }
    // After a full cycle with no empty slot, result is the first tombstone, or null if there is
    // none.
    index = (index + 1) & mask;
  } while (index != start);
  *result = tombstone;
  return false;
}

static bool insertEntry(MapEntry* entries, uint32_t capacity, Value key, Value value) {
  MapEntry* e = nullptr;
  // For an existing key the value is replaced, and false is returned so the count stays the same.
  if (findEntry(entries, capacity, key, &e)) {
    e->value = value;
    return false;
  }
  // A new key goes into the first tombstone on its probe path, or else the empty slot that ended
  // it.
  e->key = key;
  e->value = value;
  return true;
}

static void resizeMap(WrenVM* vm, ObjMap* map, uint32_t capacity) {
  // The new array starts with every slot empty.
  MapEntry* entries = static_cast<MapEntry*>(reallocate(vm, nullptr, 0, sizeof(MapEntry) * capacity));
  for (uint32_t i = 0; i < capacity; i++) {
    entries[i].key = kUndefinedVal;
    entries[i].value = kFalseVal;
  }
  for (uint32_t i = 0; i < map->capacity; i++) {
    MapEntry* e = &map->entries[i];
    // Only live entries are rehashed, since a slot depends on the capacity; tombstones are
    // dropped, so a resize also clears them out.
    if (!isUndefined(e->key)) insertEntry(entries, capacity, e->key, e->value);
  }
  // The old array is freed only after its entries are copied.
  reallocate(vm, map->entries, sizeof(MapEntry) * map->capacity, 0);
  map->entries = entries;
  map->capacity = capacity;
}

Value mapGet(ObjMap* map, Value key) {
  MapEntry* e = nullptr;
  if (findEntry(map->entries, map->capacity, key, &e)) return e->value;
  // A missing key gives undefined, not null, so a stored null can still be told apart.
  return kUndefinedVal;
}

void mapSet(WrenVM* vm, ObjMap* map, Value key, Value value) {
  // Grows before passing three quarters full. Capacity 8 with count 6 gives 7 > 6 and doubles to
  // 16; from capacity 0 any set gives 0, which is raised to 8.
  if (map->count + 1 > map->capacity * 3 / 4) {
    uint32_t cap = map->capacity * 2;
    if (cap < kMapMinCapacity) cap = kMapMinCapacity;
    // The key and value may not be reachable from anything yet, and resizeMap allocates, so both
    // are rooted across it and popped in reverse order.
    if (isObj(key)) pushRoot(vm, asObj(key));
    if (isObj(value)) pushRoot(vm, asObj(value));
    resizeMap(vm, map, cap);
    if (isObj(value)) popRoot(vm);
    if (isObj(key)) popRoot(vm);
  }
  // count grows only when the key was new.
  if (insertEntry(map->entries, map->capacity, key, value)) map->count++;
}

// Frees the storage; the map then behaves like a fresh one.
void mapClear(WrenVM* vm, ObjMap* map) {
  reallocate(vm, map->entries, sizeof(MapEntry) * map->capacity, 0);
  map->entries = nullptr;
  map->capacity = 0;
  map->count = 0;
}

Value mapRemoveKey(WrenVM* vm, ObjMap* map, Value key) {
  MapEntry* e = nullptr;
  // A missing key gives null, so this result can't tell a missing key from a stored null.
  if (!findEntry(map->entries, map->capacity, key, &e)) return kNullVal;
  Value value = e->value;
  // The slot becomes a tombstone, not empty, so keys whose probes passed through it are still
  // found.
  e->key = kUndefinedVal;
  e->value = kTrueVal;
  map->count--;
  // Removing the last entry frees the storage entirely.
  if (map->count == 0) {
    mapClear(vm, map);
  } else if (map->capacity > kMapMinCapacity && map->count < map->capacity / 4) {
    // The removed value is no longer in the map, so it is rooted while the resize allocates.
    if (isObj(value)) pushRoot(vm, asObj(value));
    uint32_t cap = map->capacity / 2;
    if (cap < kMapMinCapacity) cap = kMapMinCapacity;
    resizeMap(vm, map, cap);
    if (isObj(value)) popRoot(vm);
  }
  return value;
}

// ---- Strings -------------------------------------------------------------------------------

ObjString* allocateString(WrenVM* vm, size_t length) {
  // One extra byte holds the trailing NUL, so value is also a C string.
  ObjString* s = allocateObj<ObjString>(vm, length + 1);
  initObj(vm, &s->obj, ObjType::String, vm->stringClass);
  s->length = static_cast<uint32_t>(length);
  // The hash is 0 until hashString runs; each string constructor here hashes after filling, and
  // equality and maps rely on that hash.
  s->hash = 0;
  s->value[length] = '\0';
  return s;
}

void hashString(ObjString* s) { s->hash = hashBytes(s->value, s->length); }

Value newStringLength(WrenVM* vm, const char* text, size_t length) {
  ObjString* s = allocateString(vm, length);
  // Length 0 copies nothing; the NUL written by allocateString makes the empty string.
  if (length > 0) std::memcpy(s->value, text, length);
  hashString(s);
  return objVal(s);
}

Value newString(WrenVM* vm, const char* text) { return newStringLength(vm, text, std::strlen(text)); }

// The code points starting at count byte indices from start (step +1 or -1). An index in the
// middle of a sequence contributes nothing; an invalid byte is copied as it is.
Value newStringFromRange(WrenVM* vm, ObjString* source, int start, uint32_t count, int step) {
  const uint8_t* from = reinterpret_cast<const uint8_t*>(source->value);
  // Returns the bytes index contributes: 0 for a continuation byte, the encoded length for a valid
  // sequence, and 1 for an invalid byte, which sets codePoint to -1.
  auto sequenceAt = [&](int index, int* codePoint) {
    if ((from[index] & 0xc0) == 0x80) return 0;
    *codePoint = utf8Decode(from + index, source->length - index);
    return *codePoint != -1 ? utf8EncodeNumBytes(*codePoint) : 1;
  };
  size_t length = 0;
  int cp;
  // A first pass sizes the result so one allocation is enough. For "héllo" (bytes h, C3, A9, l, l,
  // o) with start 0, count 3 and step 1, indices 0, 1 and 2 give 1, 2 and 0 bytes: length 3,
  // result "hé".
  for (uint32_t i = 0; i < count; i++) length += sequenceAt(start + static_cast<int>(i) * step, &cp);
  ObjString* result = allocateString(vm, length);
  uint8_t* to = reinterpret_cast<uint8_t*>(result->value);
  for (uint32_t i = 0; i < count; i++) {
    int index = start + static_cast<int>(i) * step;
    int n = sequenceAt(index, &cp);
    if (n == 0) continue;
    // Valid sequences are re-encoded to the same bytes, and invalid bytes are copied as they are.
    if (cp != -1) to += utf8Encode(cp, to);
    else *to++ = from[index];
  }
  hashString(result);
  return objVal(result);
}

Value numToString(WrenVM* vm, double value) {
  if (std::isnan(value)) return newStringLength(vm, "nan", 3);
  if (std::isinf(value)) return value > 0 ? newStringLength(vm, "infinity", 8) : newStringLength(vm, "-infinity", 9);
  char buffer[32];
  // %.14g gives 14 significant digits: 0.1 + 0.2 prints "0.3", 3.0 prints "3" and 1e20 prints
  // "1e+20".
  int length = std::snprintf(buffer, sizeof buffer, "%.14g", value);
  return newStringLength(vm, buffer, length);
}

Value stringFromCodePoint(WrenVM* vm, int value) {
  int length = utf8EncodeNumBytes(value);
  ObjString* s = allocateString(vm, length);
  utf8Encode(value, reinterpret_cast<uint8_t*>(s->value));
  hashString(s);
  return objVal(s);
}

Value stringFromByte(WrenVM* vm, uint8_t value) {
  ObjString* s = allocateString(vm, 1);
  s->value[0] = static_cast<char>(value);
  hashString(s);
  return objVal(s);
}

Value stringCodePointAt(WrenVM* vm, ObjString* string, uint32_t index) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(string->value) + index;
  // Decoding is limited to the bytes left after index. An incomplete or invalid sequence gives a
  // one-byte string of that byte.
  int cp = utf8Decode(bytes, string->length - index);
  if (cp == -1) return stringFromByte(vm, bytes[0]);
  return stringFromCodePoint(vm, cp);
}

// Formats with "$" (a C string) and "@" (a string Value) as the only placeholders.
Value stringFormat(WrenVM* vm, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Two passes read the same arguments, first to size the result and then to copy it, so va_start
  // is called twice. "@ metaclass" with "Foo" needs 3 + 10 = 13 bytes.
  size_t total = 0;
  for (const char* c = format; *c != '\0'; c++) {
    if (*c == '$') total += std::strlen(va_arg(args, const char*));
    else if (*c == '@') total += asString(va_arg(args, Value))->length;
    else total++;
  }
  va_end(args);
  ObjString* result = allocateString(vm, total);
  va_start(args, format);
  char* out = result->value;
  for (const char* c = format; *c != '\0'; c++) {
    if (*c == '$') {
      const char* s = va_arg(args, const char*);
      size_t n = std::strlen(s);
      std::memcpy(out, s, n);
      out += n;
    } else if (*c == '@') {
      ObjString* s = asString(va_arg(args, Value));
      std::memcpy(out, s->value, s->length);
      out += s->length;
    } else {
      *out++ = *c;
    }
  }
  va_end(args);
  hashString(result);
  return objVal(result);
}

uint32_t stringFind(ObjString* haystack, ObjString* needle, uint32_t start) {
  // An empty needle is found at start, even when start is past the end.
  if (needle->length == 0) return start;
  // UINT32_MAX means not found. A haystack of length 5, a needle of length 2 and start 4 give 6 >
  // 5, so nothing is searched.
  if (start + needle->length > haystack->length) return UINT32_MAX;
  uint32_t last = haystack->length - needle->length;
  const char first = needle->value[0];
  for (uint32_t i = start; i <= last; i++) {
    // The first byte is compared before calling memcmp.
    if (haystack->value[i] == first && std::memcmp(haystack->value + i, needle->value, needle->length) == 0) return i;
  }
  return UINT32_MAX;
}

// ---- Equality ------------------------------------------------------------------------------

bool valuesEqual(Value a, Value b) {
  // Numbers are compared by value before bits, so NaN is unequal to itself and 0 equals -0 despite
  // their different bits.
  if (isNum(a) && isNum(b)) return asNum(a) == asNum(b);
  if (a == b) return true;
  if (!isObj(a) || !isObj(b)) return false;
  Obj* x = asObj(a);
  Obj* y = asObj(b);
  if (x->type != y->type) return false;
  if (x->type == ObjType::String) {
    ObjString* s = reinterpret_cast<ObjString*>(x);
    ObjString* t = reinterpret_cast<ObjString*>(y);
    // Hash and length give quick rejections before the bytes are compared.
    return s->hash == t->hash && s->length == t->length && std::memcmp(s->value, t->value, s->length) == 0;
  }
  if (x->type == ObjType::Range) {
    ObjRange* r = reinterpret_cast<ObjRange*>(x);
    ObjRange* s = reinterpret_cast<ObjRange*>(y);
    return r->from == s->from && r->to == s->to && r->isInclusive == s->isInclusive;
  }
  // Other objects are equal only when identical, which a == b already handled.
  return false;
}

ObjClass* getClass(WrenVM* vm, Value value) {
  if (isNum(value)) return vm->numClass;
  if (isObj(value)) return asObj(value)->classObj;
  // The low three bits are the tag; any other tag gives null.
  switch (value & 7) {
    case kTagFalse:
    case kTagTrue: return vm->boolClass;
    case kTagNull: return vm->nullClass;
    default: return nullptr;
  }
}

// ---- Freeing -------------------------------------------------------------------------------

void freeObj(WrenVM* vm, Obj* obj) {
  // Each case frees exactly the size that was allocated, so bytesAllocated returns to its earlier
  // value. Freeing passes newSize 0 and so never starts a collection.
  switch (obj->type) {
    case ObjType::Class: {
      ObjClass* c = reinterpret_cast<ObjClass*>(obj);
      bufferClear(vm, c->methods);
      reallocate(vm, c, sizeof(ObjClass), 0);
      return;
    }
    case ObjType::Closure: {
      ObjClosure* c = reinterpret_cast<ObjClosure*>(obj);
      // The size is recomputed from the function's upvalue count, as newClosure did.
      reallocate(vm, c, sizeof(ObjClosure) + sizeof(ObjUpvalue*) * c->fn->numUpvalues, 0);
      return;
    }
    case ObjType::Fiber: {
      ObjFiber* f = reinterpret_cast<ObjFiber*>(obj);
      reallocate(vm, f->stack, sizeof(Value) * f->stackCapacity, 0);
      reallocate(vm, f->frames, sizeof(CallFrame) * f->frameCapacity, 0);
      reallocate(vm, f, sizeof(ObjFiber), 0);
      return;
    }
    case ObjType::Fn: {
      ObjFn* fn = reinterpret_cast<ObjFn*>(obj);
      bufferClear(vm, fn->code);
      bufferClear(vm, fn->constants);
      // strlen + 1 matches the length + 1 that setFunctionName allocated.
      if (fn->debug->name != nullptr) reallocate(vm, fn->debug->name, std::strlen(fn->debug->name) + 1, 0);
      bufferClear(vm, fn->debug->sourceLines);
      reallocate(vm, fn->debug, sizeof(FnDebug), 0);
      reallocate(vm, fn, sizeof(ObjFn), 0);
      return;
    }
    case ObjType::Foreign: {
      ObjForeign* f = reinterpret_cast<ObjForeign*>(obj);
      reallocate(vm, f, sizeof(ObjForeign) + f->size, 0);
      return;
    }
    case ObjType::Instance: {
      ObjInstance* i = reinterpret_cast<ObjInstance*>(obj);
      // Uses the class's field count, as newInstance did.
      reallocate(vm, i, sizeof(ObjInstance) + sizeof(Value) * i->obj.classObj->numFields, 0);
      return;
    }
    case ObjType::List: {
      ObjList* l = reinterpret_cast<ObjList*>(obj);
      bufferClear(vm, l->elements);
      reallocate(vm, l, sizeof(ObjList), 0);
      return;
    }
    case ObjType::Map: {
      ObjMap* m = reinterpret_cast<ObjMap*>(obj);
      reallocate(vm, m->entries, sizeof(MapEntry) * m->capacity, 0);
      reallocate(vm, m, sizeof(ObjMap), 0);
      return;
    }
    case ObjType::Module: {
      ObjModule* m = reinterpret_cast<ObjModule*>(obj);
      bufferClear(vm, m->variables);
      symbolTableClear(vm, m->variableNames);
      reallocate(vm, m, sizeof(ObjModule), 0);
      return;
    }
    case ObjType::Range: reallocate(vm, obj, sizeof(ObjRange), 0); return;
    case ObjType::String: {
      ObjString* s = reinterpret_cast<ObjString*>(obj);
      // length + 1, as in allocateString.
      reallocate(vm, s, sizeof(ObjString) + s->length + 1, 0);
      return;
    }
    case ObjType::Upvalue: reallocate(vm, obj, sizeof(ObjUpvalue), 0); return;
  }
}

// ---- UTF-8 ---------------------------------------------------------------------------------

int utf8EncodeNumBytes(int value) {
  // Returns the number of UTF-8 bytes for a code point; 0 above 0x10ffff, which readUnicodeEscape
  // reports as an error.
  if (value <= 0x7f) return 1;
  if (value <= 0x7ff) return 2;
  if (value <= 0xffff) return 3;
  if (value <= 0x10ffff) return 4;
  return 0;
}

// Returns the number of bytes written. For 0xe9: 0xc0 | (0xe9 >> 6) = 0xc3 and 0x80 | (0xe9 &
// 0x3f) = 0xa9.
int utf8Encode(int value, uint8_t* bytes) {
  if (value <= 0x7f) {
    bytes[0] = static_cast<uint8_t>(value);
    return 1;
  }
  if (value <= 0x7ff) {
    bytes[0] = static_cast<uint8_t>(0xc0 | (value >> 6));
    bytes[1] = static_cast<uint8_t>(0x80 | (value & 0x3f));
    return 2;
  }
  if (value <= 0xffff) {
    bytes[0] = static_cast<uint8_t>(0xe0 | (value >> 12));
    bytes[1] = static_cast<uint8_t>(0x80 | ((value >> 6) & 0x3f));
    bytes[2] = static_cast<uint8_t>(0x80 | (value & 0x3f));
    return 3;
  }
  bytes[0] = static_cast<uint8_t>(0xf0 | ((value >> 18) & 0x07));
  bytes[1] = static_cast<uint8_t>(0x80 | ((value >> 12) & 0x3f));
  bytes[2] = static_cast<uint8_t>(0x80 | ((value >> 6) & 0x3f));
  bytes[3] = static_cast<uint8_t>(0x80 | (value & 0x3f));
  return 4;
}

// Decodes the sequence at bytes; -1 when it is not a complete, valid sequence.
int utf8Decode(const uint8_t* bytes, uint32_t length) {
  // length counts the bytes available from bytes, so decoding never reads past them.
  if (length == 0) return -1;
  if (bytes[0] <= 0x7f) return bytes[0];
  int value;
  uint32_t remaining;
  if ((bytes[0] & 0xe0) == 0xc0) {
    value = bytes[0] & 0x1f;
    remaining = 1;
  } else if ((bytes[0] & 0xf0) == 0xe0) {
    value = bytes[0] & 0x0f;
    remaining = 2;
  } else if ((bytes[0] & 0xf8) == 0xf0) {
    value = bytes[0] & 0x07;
    remaining = 3;
  } else {
    return -1;
  }
  // All continuation bytes must fit within length: a C3 as the last byte has length 1 and fails.
  if (remaining > length - 1) return -1;
  for (uint32_t i = 1; i <= remaining; i++) {
    if ((bytes[i] & 0xc0) != 0x80) return -1;
    // Example C3 A9: value starts as 0x03, then (0x03 << 6) | 0x29 = 0xe9.
    value = (value << 6) | (bytes[i] & 0x3f);
  }
  return value;
}

// Counts bytes from the lead byte alone, without checking the rest. A stray continuation byte or
// an invalid byte counts as 1, so iteration always advances.
int utf8DecodeNumBytes(uint8_t byte) {
  if ((byte & 0xc0) == 0x80) return 1;  // a continuation byte on its own
  if ((byte & 0xf8) == 0xf0) return 4;
  if ((byte & 0xf0) == 0xe0) return 3;
  if ((byte & 0xe0) == 0xc0) return 2;
  return 1;
}

}  // namespace wren
