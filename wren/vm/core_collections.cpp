// Primitives of List, Map and Range.
#include "wren/vm/core.h"

namespace wren {

namespace {
// Each helper casts args[0], the receiver, without checking its type; they rely on their
// primitives being bound to List, Map or Range.
ObjList* list(Value* args) { return asList(args[0]); }
ObjMap* map(Value* args) { return asMap(args[0]); }
ObjRange* range(Value* args) { return asRange(args[0]); }
}  // namespace

// ---- List ----------------------------------------------------------------------------------

DEF_PRIMITIVE(list_filled) {
  if (!validateInt(vm, args[1], "Size")) return false;
  if (asNum(args[1]) < 0) RETURN_ERROR("Size cannot be negative.");
  // 256 MiB of elements at most: a larger list is a script error, not an exhausted host.
  if (asNum(args[1]) > (1 << 25)) RETURN_ERROR("Size is too large.");
  int size = static_cast<int>(asNum(args[1]));
  ObjList* l = newList(vm, size);
  // Every slot holds the same value, so List.filled(3, []) gives three references to one single
  // inner list.
  for (int i = 0; i < size; i++) l->elements.data[i] = args[2];
  RETURN_VAL(objVal(l));
}
DEF_PRIMITIVE(list_new) { RETURN_VAL(objVal(newList(vm, 0))); }
// Appends at the current count and returns the added element, not the list.
DEF_PRIMITIVE(list_add) {
  listInsert(vm, list(args), args[1], list(args)->elements.count);
  RETURN_VAL(args[1]);
}
// Unlike add, this returns the receiver, so repeated calls can chain on the same list.
DEF_PRIMITIVE(list_addCore) {
  listInsert(vm, list(args), args[1], list(args)->elements.count);
  RETURN_VAL(args[0]);
}
DEF_PRIMITIVE(list_clear) {
  bufferClear(vm, list(args)->elements);
  RETURN_NULL();
}
DEF_PRIMITIVE(list_count) { RETURN_NUM(list(args)->elements.count); }
DEF_PRIMITIVE(list_insert) {
  ObjList* l = list(args);
  // The index may be one past the end, to append.
  uint32_t index = validateIndex(vm, args[1], l->elements.count + 1, "Index");
  if (index == UINT32_MAX) return false;
  listInsert(vm, l, args[2], static_cast<int>(index));
  RETURN_VAL(args[2]);
}
// The iterator is the element index. For 3 elements: null gives 0, 0 gives 1, 1 gives 2, and 2
// gives false, which ends the loop. An empty list stops at once.
DEF_PRIMITIVE(list_iterate) {
  ObjList* l = list(args);
  if (isNull(args[1])) {
    if (l->elements.count == 0) RETURN_BOOL(false);
    RETURN_NUM(0);
  }
  if (!validateInt(vm, args[1], "Iterator")) return false;
  double index = asNum(args[1]);
  if (index < 0 || index >= l->elements.count - 1) RETURN_BOOL(false);
  RETURN_NUM(index + 1);
}
DEF_PRIMITIVE(list_iteratorValue) {
  ObjList* l = list(args);
  uint32_t index = validateIndex(vm, args[1], l->elements.count, "Iterator");
  if (index == UINT32_MAX) return false;
  RETURN_VAL(l->elements.data[index]);
}
// Accepts negative indices like subscripting and returns the removed element.
DEF_PRIMITIVE(list_removeAt) {
  ObjList* l = list(args);
  uint32_t index = validateIndex(vm, args[1], l->elements.count, "Index");
  if (index == UINT32_MAX) return false;
  RETURN_VAL(listRemoveAt(vm, l, static_cast<int>(index)));
}
// Removes by value: it looks the value up with listIndexOf and returns null when that reports -1.
DEF_PRIMITIVE(list_remove) {
  ObjList* l = list(args);
  int index = listIndexOf(l, args[1]);
  if (index == -1) RETURN_NULL();
  RETURN_VAL(listRemoveAt(vm, l, index));
}
DEF_PRIMITIVE(list_indexOf) { RETURN_NUM(listIndexOf(list(args), args[1])); }
// Both indices are validated before anything is written, so a failed swap leaves the list
// unchanged.
DEF_PRIMITIVE(list_swap) {
  ObjList* l = list(args);
  uint32_t a = validateIndex(vm, args[1], l->elements.count, "Index 0");
  if (a == UINT32_MAX) return false;
  uint32_t b = validateIndex(vm, args[2], l->elements.count, "Index 1");
  if (b == UINT32_MAX) return false;
  Value tmp = l->elements.data[a];
  l->elements.data[a] = l->elements.data[b];
  l->elements.data[b] = tmp;
  RETURN_NULL();
}
// A number selects one element. A range builds a new list by walking from start by step: for [a,
// b, c, d], the range 3..1 gives start 3, count 3 and step -1, producing [d, c, b].
DEF_PRIMITIVE(list_subscript) {
  ObjList* l = list(args);
  if (isNum(args[1])) {
    uint32_t index = validateIndex(vm, args[1], l->elements.count, "Subscript");
    if (index == UINT32_MAX) return false;
    RETURN_VAL(l->elements.data[index]);
  }
  if (!isRange(args[1])) RETURN_ERROR("Subscript must be a number or a range.");
  int step;
  uint32_t count = l->elements.count;
  uint32_t start = calculateRange(vm, asRange(args[1]), &count, &step);
  if (start == UINT32_MAX) return false;
  ObjList* result = newList(vm, static_cast<int>(count));
  for (uint32_t i = 0; i < count; i++) result->elements.data[i] = l->elements.data[start + static_cast<int>(i) * step];
  RETURN_VAL(objVal(result));
}
// Only numeric indices are accepted; a range here fails validation with "Subscript must be a
// number.".
DEF_PRIMITIVE(list_subscriptSetter) {
  ObjList* l = list(args);
  uint32_t index = validateIndex(vm, args[1], l->elements.count, "Subscript");
  if (index == UINT32_MAX) return false;
  l->elements.data[index] = args[2];
  RETURN_VAL(args[2]);
}

// ---- Map -----------------------------------------------------------------------------------

DEF_PRIMITIVE(map_new) { RETURN_VAL(objVal(newMap(vm))); }
// A missing key answers null, so an absent key and a key stored with null look alike; containsKey
// tells them apart.
DEF_PRIMITIVE(map_subscript) {
  if (!validateKey(vm, args[1])) return false;
  Value value = mapGet(map(args), args[1]);
  if (isUndefined(value)) RETURN_NULL();
  RETURN_VAL(value);
}
DEF_PRIMITIVE(map_subscriptSetter) {
  if (!validateKey(vm, args[1])) return false;
  mapSet(vm, map(args), args[1], args[2]);
  RETURN_VAL(args[2]);
}
// Same store as the setter, but it returns the map itself so calls can chain.
DEF_PRIMITIVE(map_addCore) {
  if (!validateKey(vm, args[1])) return false;
  mapSet(vm, map(args), args[1], args[2]);
  RETURN_VAL(args[0]);
}
DEF_PRIMITIVE(map_clear) {
  mapClear(vm, map(args));
  RETURN_NULL();
}
DEF_PRIMITIVE(map_containsKey) {
  if (!validateKey(vm, args[1])) return false;
  RETURN_BOOL(!isUndefined(mapGet(map(args), args[1])));
}
DEF_PRIMITIVE(map_count) { RETURN_NUM(map(args)->count); }
DEF_PRIMITIVE(map_remove) {
  if (!validateKey(vm, args[1])) return false;
  RETURN_VAL(mapRemoveKey(vm, map(args), args[1]));
}
// The iterator is a slot index into the entries array, not a count, and empty slots (undefined
// key) are skipped. With capacity 8 and keys in slots 2 and 5: null gives 2, 2 gives 5, and 5
// gives false.
DEF_PRIMITIVE(map_iterate) {
  ObjMap* m = map(args);
  if (m->count == 0) RETURN_BOOL(false);
  uint32_t index = 0;
  if (!isNull(args[1])) {
    if (!validateInt(vm, args[1], "Iterator")) return false;
    if (asNum(args[1]) < 0) RETURN_BOOL(false);
    if (asNum(args[1]) >= m->capacity) RETURN_BOOL(false);
    index = static_cast<uint32_t>(asNum(args[1])) + 1;
  }
  for (; index < m->capacity; index++) {
    if (!isUndefined(m->entries[index].key)) RETURN_NUM(index);
  }
  RETURN_BOOL(false);
}
// Shared by the key and value accessors: the iterator must name an occupied slot inside the
// entries array, or an error is set and null is returned.
static MapEntry* mapIteratorEntry(WrenVM* vm, Value* args) {
  ObjMap* m = map(args);
  uint32_t index = validateIndex(vm, args[1], m->capacity, "Iterator");
  if (index == UINT32_MAX) return nullptr;
  MapEntry* entry = &m->entries[index];
  if (isUndefined(entry->key)) {
    setError(vm, "Invalid map iterator.");
    return nullptr;
  }
  return entry;
}
DEF_PRIMITIVE(map_keyIteratorValue) {
  MapEntry* entry = mapIteratorEntry(vm, args);
  if (entry == nullptr) return false;
  RETURN_VAL(entry->key);
}
DEF_PRIMITIVE(map_valueIteratorValue) {
  MapEntry* entry = mapIteratorEntry(vm, args);
  if (entry == nullptr) return false;
  RETURN_VAL(entry->value);
}

// ---- Range ---------------------------------------------------------------------------------

DEF_PRIMITIVE(range_from) { RETURN_NUM(range(args)->from); }
DEF_PRIMITIVE(range_to) { RETURN_NUM(range(args)->to); }
// fmin and fmax ignore direction, so 5..1 has min 1 and max 5.
DEF_PRIMITIVE(range_min) { RETURN_NUM(std::fmin(range(args)->from, range(args)->to)); }
DEF_PRIMITIVE(range_max) { RETURN_NUM(std::fmax(range(args)->from, range(args)->to)); }
DEF_PRIMITIVE(range_isInclusive) { RETURN_BOOL(range(args)->isInclusive); }
// Steps by 1 toward the end. For 1..3 it yields 1, 2, 3; for 1...3 it rejects 3 and stops after 2.
// Only numbers are required, so 1.5..3 yields 1.5 and 2.5. An inclusive 2..2 yields only 2.
DEF_PRIMITIVE(range_iterate) {
  ObjRange* r = range(args);
  // An empty exclusive range.
  if (r->from == r->to && !r->isInclusive) RETURN_BOOL(false);
  if (isNull(args[1])) RETURN_NUM(r->from);
  if (!validateNum(vm, args[1], "Iterator")) return false;
  double iterator = asNum(args[1]);
  if (r->from < r->to) {
    iterator++;
    if (iterator > r->to) RETURN_BOOL(false);
  } else {
    iterator--;
    if (iterator < r->to) RETURN_BOOL(false);
  }
  if (!r->isInclusive && iterator == r->to) RETURN_BOOL(false);
  RETURN_NUM(iterator);
}
// The iterator already is the current number, so it is returned unchanged.
DEF_PRIMITIVE(range_iteratorValue) { RETURN_VAL(args[1]); }
DEF_PRIMITIVE(range_toString) {
  ObjRange* r = range(args);
  Value from = numToString(vm, r->from);
  // from stays rooted while the second conversion and the format allocate. The result reads like
  // "1..3" or "1...3" depending on isInclusive.
  pushRoot(vm, asObj(from));
  Value to = numToString(vm, r->to);
  pushRoot(vm, asObj(to));
  Value result = stringFormat(vm, "@$@", from, r->isInclusive ? ".." : "...", to);
  popRoot(vm);
  popRoot(vm);
  RETURN_VAL(result);
}

void initializeCollectionsCore(WrenVM* vm) {
  ObjClass* l = vm->listClass;
  // Constructors are bound on the metaclass, so they are called as List.filled(_,_) and
  // List.new().
  bindPrimitive(vm, l->obj.classObj, "filled(_,_)", prim_list_filled);
  bindPrimitive(vm, l->obj.classObj, "new()", prim_list_new);
  bindPrimitive(vm, l, "[_]", prim_list_subscript);
  bindPrimitive(vm, l, "[_]=(_)", prim_list_subscriptSetter);
  bindPrimitive(vm, l, "add(_)", prim_list_add);
  bindPrimitive(vm, l, "addCore_(_)", prim_list_addCore);
  bindPrimitive(vm, l, "clear()", prim_list_clear);
  bindPrimitive(vm, l, "count", prim_list_count);
  bindPrimitive(vm, l, "insert(_,_)", prim_list_insert);
  bindPrimitive(vm, l, "iterate(_)", prim_list_iterate);
  bindPrimitive(vm, l, "iteratorValue(_)", prim_list_iteratorValue);
  bindPrimitive(vm, l, "removeAt(_)", prim_list_removeAt);
  bindPrimitive(vm, l, "remove(_)", prim_list_remove);
  bindPrimitive(vm, l, "indexOf(_)", prim_list_indexOf);
  bindPrimitive(vm, l, "swap(_,_)", prim_list_swap);

  ObjClass* m = vm->mapClass;
  bindPrimitive(vm, m->obj.classObj, "new()", prim_map_new);
  bindPrimitive(vm, m, "[_]", prim_map_subscript);
  bindPrimitive(vm, m, "[_]=(_)", prim_map_subscriptSetter);
  bindPrimitive(vm, m, "addCore_(_,_)", prim_map_addCore);
  bindPrimitive(vm, m, "clear()", prim_map_clear);
  bindPrimitive(vm, m, "containsKey(_)", prim_map_containsKey);
  bindPrimitive(vm, m, "count", prim_map_count);
  bindPrimitive(vm, m, "remove(_)", prim_map_remove);
  bindPrimitive(vm, m, "iterate(_)", prim_map_iterate);
  bindPrimitive(vm, m, "keyIteratorValue_(_)", prim_map_keyIteratorValue);
  bindPrimitive(vm, m, "valueIteratorValue_(_)", prim_map_valueIteratorValue);

  ObjClass* r = vm->rangeClass;
  bindPrimitive(vm, r, "from", prim_range_from);
  bindPrimitive(vm, r, "to", prim_range_to);
  bindPrimitive(vm, r, "min", prim_range_min);
  bindPrimitive(vm, r, "max", prim_range_max);
  bindPrimitive(vm, r, "isInclusive", prim_range_isInclusive);
  bindPrimitive(vm, r, "iterate(_)", prim_range_iterate);
  bindPrimitive(vm, r, "iteratorValue(_)", prim_range_iteratorValue);
  bindPrimitive(vm, r, "toString", prim_range_toString);
}

}  // namespace wren
