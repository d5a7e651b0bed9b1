// Map: everything but the views on keys and values and the text form (in the prelude).
// Iterators are positions in the map's iteration order counted from 1, so that every live
// iterator is a positive number.
#include "wren/core/natives.h"
#include "wren/runtime/interpreter.h"
#include "wren/runtime/table.h"

namespace wren::core {

namespace {

Map* self(const Value* args) { return as<Map>(args[0]); }

bool checkKey(WrenVM* vm, Value key) {
  // Keys that isValidKey refuses are rejected here, with the error set.
  if (isValidKey(key)) return true;
  failText(vm, "Key must be a value type.");
  return false;
}

Outcome mapNew(WrenVM* vm, Value* args) { return done(args, objectValue(newMap(vm))); }

Outcome subscript(WrenVM* vm, Value* args) {
  if (!checkKey(vm, args[1])) return Outcome::Error;
  Value v = mapGet(self(args), args[1]);
  // A missing key reads as null, just as a key mapped to null does; containsKey tells the two
  // apart.
  return done(args, v.isUndefined() ? Value::null() : v);
}

Outcome subscriptSet(WrenVM* vm, Value* args) {
  if (!checkKey(vm, args[1])) return Outcome::Error;
  mapSet(vm, self(args), args[1], args[2]);
  return done(args, args[2]);
}

Outcome clear(WrenVM* vm, Value* args) {
  mapClear(vm, self(args));
  return doneNull(args);
}

Outcome containsKey(WrenVM* vm, Value* args) {
  if (!checkKey(vm, args[1])) return Outcome::Error;
  // This tests for undefined rather than null, so a key mapped to null still counts as present.
  return doneBool(args, !mapGet(self(args), args[1]).isUndefined());
}

Outcome count(WrenVM*, Value* args) { return doneNum(args, mapCount(self(args))); }

Outcome remove(WrenVM* vm, Value* args) {
  if (!checkKey(vm, args[1])) return Outcome::Error;
  Value v = mapRemove(vm, self(args), args[1]);
  return done(args, v.isUndefined() ? Value::null() : v);
}

Outcome iterate(WrenVM* vm, Value* args) {
  int64_t from = 0;
  // An iterator i stands for position i-1. mapNext(map, i) therefore searches from the position
  // after it, and a null iterator searches from 0.
  if (!args[1].isNull()) {
    if (!checkInt(vm, args[1], "Iterator")) return Outcome::Error;
    double i = args[1].asNum();
    // Out-of-range iterators end the loop instead of raising an error. Iterator values are
    // position + 1, so the highest an iterator can be is mapEnd.
    if (i < 0 || i > static_cast<double>(mapEnd(self(args)))) return doneBool(args, false);
    from = static_cast<int64_t>(i);
  }
  int64_t next = mapNext(self(args), from);
  // The result is stored as position + 1. With entries at positions 0 and 2, the sequence is 1, 3,
  // then false.
  return next < 0 ? doneBool(args, false) : doneNum(args, static_cast<double>(next + 1));
}

// The entry an iterator stands for; false with the error set.
bool entryAt(WrenVM* vm, Value* args, Value* key, Value* value) {
  if (!checkInt(vm, args[1], "Iterator")) return false;
  double i = args[1].asNum();
  Map* map = self(args);
  // Iterator 0 is never valid, because positions count from 1.
  if (i < 1 || i > static_cast<double>(mapEnd(map))) {
    failText(vm, "Iterator out of bounds.");
    return false;
  }
  auto position = static_cast<int64_t>(i) - 1;
  // If the position no longer holds an entry, for example because it was removed during iteration,
  // mapNext skips past it.
  if (mapNext(map, position) != position) {
    failText(vm, "Invalid map iterator.");
    return false;
  }
  mapAt(map, position, key, value);
  return true;
}

Outcome keyAt(WrenVM* vm, Value* args) {
  Value key, value;
  if (!entryAt(vm, args, &key, &value)) return Outcome::Error;
  return done(args, key);
}

Outcome valueAt(WrenVM* vm, Value* args) {
  Value key, value;
  if (!entryAt(vm, args, &key, &value)) return Outcome::Error;
  return done(args, value);
}

// A MapEntry made without running its constructor (the map keeps the key and value alive
// while it is allocated).
Outcome entry(WrenVM* vm, Value* args) {
  Value key, value;
  if (!entryAt(vm, args, &key, &value)) return Outcome::Error;
  Instance* made = newInstance(vm, vm->mapEntryClass);
  // Field 0 holds the key and field 1 the value, which relies on loadCore's check that MapEntry
  // has exactly two fields.
  made->fields()[0] = key;
  made->fields()[1] = value;
  return done(args, objectValue(made));
}

}  // namespace

void bindMapNatives(WrenVM* vm) {
  Class* map = vm->mapClass;
  bindNative(vm, map->cls, "new()", mapNew);
  bindNative(vm, map, "[_]", subscript);
  bindNative(vm, map, "[_]=(_)", subscriptSet);
  bindNative(vm, map, "clear()", clear);
  bindNative(vm, map, "containsKey(_)", containsKey);
  bindNative(vm, map, "count", count);
  bindNative(vm, map, "remove(_)", remove);
  bindNative(vm, map, "iterate(_)", iterate);
  // iteratorValue builds a MapEntry, while keyAt_ and valueAt_ return one part of the entry
  // without allocating.
  bindNative(vm, map, "iteratorValue(_)", entry);
  bindNative(vm, map, "keyAt_(_)", keyAt);
  bindNative(vm, map, "valueAt_(_)", valueAt);
}

}  // namespace wren::core
