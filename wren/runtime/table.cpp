/*
 * Implements maps in two parts: whole-number keys 1..denseCapacity sit in the dense array at key
 * minus 1, and every other key goes into a linearly probed slot array where a removed key leaves a
 * marker. When a new hashed key would push the slots past three quarters used, mapSet calls
 * rebuild, which may move counting-number keys into a larger dense part before laying out fresh
 * slots. Iteration positions cover the dense array first and the slots after it.
 */
#include "wren/runtime/table.h"

#include <cstring>

#include "wren/runtime/heap.h"
#include "wren/runtime/strings.h"

namespace wren {

namespace {

constexpr uint32_t kMinSlots = 8;
constexpr uint32_t kMinDense = 4;
// Marks a slot whose key was removed: probing goes on past it.
constexpr uint64_t kRemovedKey = Value::kTagBase | 5;

uint64_t mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ull;
  x ^= x >> 33;
  return x;
}

uint64_t bitsOf(double d) { return Value::num(d).bits(); }

uint32_t hashKey(Value key) {
  if (key.isNum()) {
    double d = key.asNum();
    if (d == 0) d = 0;  // 0 and -0 are one key
    return static_cast<uint32_t>(mix(bitsOf(d)));
  }
  if (isKind(key, Kind::String)) return stringHash(as<String>(key));
  if (isKind(key, Kind::Range)) {
    Range* r = as<Range>(key);
    // Mixes both ends and the inclusive flag, so 1..3 and 1...3 normally hash apart; keysEqual
    // still decides whether two keys are equal.
    return static_cast<uint32_t>(mix(bitsOf(r->from) ^ mix(bitsOf(r->to) + (r->inclusive ? 1 : 0))));
  }
  // A class by its name, not its address: where the allocator placed it must not change the
  // order a map's keys iterate in from one run to the next.
  if (isKind(key, Kind::Class) && as<Class>(key)->name != nullptr) return stringHash(as<Class>(key)->name);
  // Null, booleans and unnamed classes hash by their raw bits.
  return static_cast<uint32_t>(mix(key.bits()));
}

bool isFree(const MapSlot& s) { return s.key.isUndefined(); }
bool isRemoved(const MapSlot& s) { return s.key.bits() == kRemovedKey; }
bool isLive(const MapSlot& s) { return !isFree(s) && !isRemoved(s); }

// The dense slot of a whole-number key within the dense part.
bool denseSlot(const Map* map, Value key, uint32_t* slot) {
  if (!key.isNum()) return false;
  double d = key.asNum();
  // The negated test also rejects NaN; with denseCapacity 4, key 3 maps to slot 2, while 2.5 and 5
  // are left to the slots.
  if (!(d >= 1 && d <= map->denseCapacity)) return false;
  auto n = static_cast<uint32_t>(d);
  if (n != d) return false;
  *slot = n - 1;
  return true;
}

// The whole number a key is, if it is one of at least 1 (a candidate for the dense part).
bool countingNumber(Value key, uint64_t* n) {
  if (!key.isNum()) return false;
  double d = key.asNum();
  // The cap at 2^31 keeps bitLength at most 31, inside the 33 entries of above[].
  if (!(d >= 1 && d <= 2147483648.0)) return false;
  auto k = static_cast<uint64_t>(d);
  if (static_cast<double>(k) != d) return false;
  *n = k;
  return true;
}

// The slot holding the key, or -1.
int64_t findSlot(const Map* map, Value key) {
  // Also covers a map that has no slot array yet (slotCapacity 0, slots null).
  if (map->hashedCount == 0) return -1;
  uint32_t mask = map->slotCapacity - 1;
  // The probe ends at a free slot, and one exists because rebuild and mapSet keep live plus
  // removed slots at most three quarters of the capacity; removed markers are stepped over.
  for (uint32_t i = hashKey(key) & mask;; i = (i + 1) & mask) {
    const MapSlot& s = map->slots[i];
    if (s.key.same(key)) return i;
    if (isFree(s)) return -1;
    if (!isRemoved(s) && keysEqual(s.key, key)) return i;
  }
}

void place(MapSlot* slots, uint32_t capacity, Value key, Value value) {
  uint32_t mask = capacity - 1;
  uint32_t i = hashKey(key) & mask;
  while (!isFree(slots[i])) i = (i + 1) & mask;
  slots[i] = {key, value};
}

uint32_t bitLength(uint64_t n) {
  uint32_t bits = 0;
  while ((uint64_t{1} << bits) < n) bits++;
  return bits;  // smallest b with 2^b >= n
}

// Called when one more key would fill the slots past three quarters. Moves counting-number
// keys into a larger dense part when more than half of it would be used, then lays the
// remaining keys out again in slots sized for them (removed keys vanish).
void rebuild(WrenVM* vm, Map* map, Value pending) {
  // Counting-number keys above the dense part, by the smallest power of two covering them.
  uint32_t above[33] = {};
  uint64_t n;
  for (uint32_t i = 0; i < map->slotCapacity; i++) {
    const MapSlot& s = map->slots[i];
    if (isLive(s) && countingNumber(s.key, &n) && n > map->denseCapacity) above[bitLength(n)]++;
  }
  if (countingNumber(pending, &n) && n > map->denseCapacity) above[bitLength(n)]++;
  uint64_t total = map->denseCount;
  uint32_t best = map->denseCapacity;
  for (uint32_t bits = 0; bits <= 31; bits++) {
    total += above[bits];
    uint64_t size = uint64_t{1} << bits;
    // Picks the largest power of two, at least kMinDense, that would be more than half full. With
    // keys 1, 2 and 3 hashed and 4 pending on an empty dense part, the total reaches 4 at size 4
    // (4 > 2) but stays 4 at size 8, so best is 4.
    if (size > map->denseCapacity && size >= kMinDense && total > size / 2) best = static_cast<uint32_t>(size);
  }
  if (best > map->denseCapacity) {
    uint32_t old = map->denseCapacity;
    map->dense = resizeArray(vm, map->dense, old, best);
    for (uint32_t i = old; i < best; i++) map->dense[i] = Value::undefined();
    map->denseCapacity = best;
    for (uint32_t i = 0; i < map->slotCapacity; i++) {
      MapSlot& s = map->slots[i];
      uint32_t d;
      if (isLive(s) && denseSlot(map, s.key, &d)) {
        map->dense[d] = s.value;
        map->denseCount++;
        // The moved key leaves a removed marker, which the layout just below drops.
        s.key = Value::fromBits(kRemovedKey);
        map->hashedCount--;
      }
    }
  }

  uint32_t need = map->hashedCount + 1;
  uint32_t capacity = kMinSlots;
  while (capacity * 3 < need * 8) capacity *= 2;  // at most 3/8 used: room to double before the next rebuild
  auto* slots = allocateArray<MapSlot>(vm, capacity);
  for (uint32_t i = 0; i < capacity; i++) slots[i] = {Value::undefined(), Value::null()};
  for (uint32_t i = 0; i < map->slotCapacity; i++) {
    if (isLive(map->slots[i])) place(slots, capacity, map->slots[i].key, map->slots[i].value);
  }
  freeArray(vm, map->slots, map->slotCapacity);
  map->slots = slots;
  map->slotCapacity = capacity;
  map->usedSlots = map->hashedCount;
}

}  // namespace

Map* newMap(WrenVM* vm) {
  auto* map = newObject<Map>(vm, Kind::Map, vm->mapClass);
  map->dense = nullptr;
  map->denseCapacity = 0;
  map->denseCount = 0;
  map->slots = nullptr;
  map->slotCapacity = 0;
  map->hashedCount = 0;
  map->usedSlots = 0;
  return map;
}

bool isValidKey(Value key) {
  if (key.isNum() || key.isNull() || key.isBool()) return true;
  if (!key.isObject()) return false;
  Kind k = key.asObject()->kind;
  // Only these kinds may be keys; other objects, such as lists and maps, are refused.
  return k == Kind::String || k == Kind::Range || k == Kind::Class;
}

bool keysEqual(Value a, Value b) {
  if (a.same(b)) return true;
  // Numbers compare by value, so 0 and -0 match, in line with hashKey folding them together.
  if (a.isNum()) return b.isNum() && a.asNum() == b.asNum();
  if (!a.isObject() || !b.isObject()) return false;
  GcObject* x = a.asObject();
  GcObject* y = b.asObject();
  if (x->kind != y->kind) return false;
  if (x->kind == Kind::String) return stringsEqual(static_cast<String*>(x), static_cast<String*>(y));
  if (x->kind == Kind::Range) {
    auto* r = static_cast<Range*>(x);
    auto* s = static_cast<Range*>(y);
    return r->from == s->from && r->to == s->to && r->inclusive == s->inclusive;
  }
  // Classes reach this line only when they are different objects, so two classes are equal only
  // when identical.
  return false;
}

Value mapGet(Map* map, Value key) {
  uint32_t slot;
  if (denseSlot(map, key, &slot)) return map->dense[slot];
  int64_t i = findSlot(map, key);
  return i < 0 ? Value::undefined() : map->slots[i].value;
}

void mapSet(WrenVM* vm, Map* map, Value key, Value value) {
  uint32_t slot;
  if (denseSlot(map, key, &slot)) {
    if (map->dense[slot].isUndefined()) map->denseCount++;
    map->dense[slot] = value;
    return;
  }
  int64_t found = findSlot(map, key);
  if (found >= 0) {
    map->slots[found].value = value;
    return;
  }
  // The count includes removed markers; with slotCapacity 0 the test always passes, so the first
  // hashed key builds the initial 8 slots.
  if ((map->usedSlots + 1) * 4 > map->slotCapacity * 3) {
    TempRoot keepKey(vm, key);
    TempRoot keepValue(vm, value);
    rebuild(vm, map, key);
    // Rebuild may have grown the dense part to cover the new key; the key was absent, so its dense
    // entry is a hole and the count rises.
    if (denseSlot(map, key, &slot)) {
      map->dense[slot] = value;
      map->denseCount++;
      return;
    }
  }
  uint32_t mask = map->slotCapacity - 1;
  uint32_t i = hashKey(key) & mask;
  while (isLive(map->slots[i])) i = (i + 1) & mask;
  if (isFree(map->slots[i])) map->usedSlots++;
  map->slots[i] = {key, value};
  map->hashedCount++;
}

Value mapRemove(WrenVM* vm, Map* map, Value key) {
  (void)vm;
  uint32_t slot;
  if (denseSlot(map, key, &slot)) {
    Value v = map->dense[slot];
    if (!v.isUndefined()) {
      map->dense[slot] = Value::undefined();
      map->denseCount--;
    }
    return v;
  }
  int64_t i = findSlot(map, key);
  if (i < 0) return Value::undefined();
  MapSlot& s = map->slots[i];
  Value v = s.value;
  // The removed marker keeps later keys that probed past this slot reachable; usedSlots stays up
  // until the next rebuild reclaims it.
  s.key = Value::fromBits(kRemovedKey);
  s.value = Value::null();
  map->hashedCount--;
  return v;
}

void mapClear(WrenVM* vm, Map* map) {
  freeArray(vm, map->dense, map->denseCapacity);
  freeArray(vm, map->slots, map->slotCapacity);
  map->dense = nullptr;
  map->denseCapacity = map->denseCount = 0;
  map->slots = nullptr;
  map->slotCapacity = map->hashedCount = map->usedSlots = 0;
}

uint32_t mapCount(const Map* map) { return map->denseCount + map->hashedCount; }

int64_t mapEnd(const Map* map) { return int64_t{map->denseCapacity} + map->slotCapacity; }

int64_t mapNext(const Map* map, int64_t from) {
  if (from < 0) from = 0;
  // With denseCapacity 4 and 8 slots, positions 0..3 are keys 1..4 and positions 4..11 are
  // slots[0..7]; -1 means no entry remains.
  for (int64_t p = from; p < map->denseCapacity; p++) {
    if (!map->dense[p].isUndefined()) return p;
  }
  for (int64_t p = from > map->denseCapacity ? from : map->denseCapacity; p < mapEnd(map); p++) {
    if (isLive(map->slots[p - map->denseCapacity])) return p;
  }
  return -1;
}

void mapAt(const Map* map, int64_t position, Value* key, Value* value) {
  if (position < map->denseCapacity) {
    *key = Value::num(static_cast<double>(position + 1));
    *value = map->dense[position];
    return;
  }
  const MapSlot& s = map->slots[position - map->denseCapacity];
  *key = s.key;
  *value = s.value;
}

}  // namespace wren
