// Maps (see Map in objects.h for the layout).
//
// Whole-number keys from 1 up live in the dense array while it stays at least half full,
// which makes counting keys (the common case for "map as array") as cheap as list slots.
// All other keys are hashed into an array of key/value slots (linear probing, at most three
// quarters used, removed keys included), so a lookup by the same key object touches the key's
// hash and one slot. Iteration visits the dense part in key order, then the slots in array
// order; an iterator is a position in that sequence.
//
// Keys compare by value: equal numbers (so 0 and -0 are one key, and a NaN is found by its
// own bits), equal strings, equal ranges, and identical bools, null and classes.
#pragma once

#include "wren/runtime/vm.h"

namespace wren {

Map* newMap(WrenVM* vm);
// Whether the value may be a key (a number, string, range, bool, null or class).
bool isValidKey(Value key);
bool keysEqual(Value a, Value b);
// The value, or undefined when the key is absent.
Value mapGet(Map* map, Value key);
void mapSet(WrenVM* vm, Map* map, Value key, Value value);
// The removed value, or undefined when the key was absent.
Value mapRemove(WrenVM* vm, Map* map, Value key);
void mapClear(WrenVM* vm, Map* map);
uint32_t mapCount(const Map* map);

// Iteration: positions run from 0 to mapEnd(map) (exclusive); mapNext gives the first
// occupied position at or after `from`, or -1.
int64_t mapNext(const Map* map, int64_t from);
int64_t mapEnd(const Map* map);
// Key and value at an occupied position.
void mapAt(const Map* map, int64_t position, Value* key, Value* value);

}  // namespace wren
