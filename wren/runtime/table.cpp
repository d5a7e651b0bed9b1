#include "wren/runtime/table.h"

#include <cstring>

#include "wren/runtime/heap.h"
#include "wren/runtime/strings.h"

namespace wren {

namespace {

constexpr uint32_t kMinEntries = 4;
constexpr uint32_t kMinDense = 4;
constexpr uint64_t kEmpty = 0;
constexpr uint64_t kRemoved = 1;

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
    return static_cast<uint32_t>(mix(bitsOf(r->from) ^ mix(bitsOf(r->to) + (r->inclusive ? 1 : 0))));
  }
  return static_cast<uint32_t>(mix(key.bits()));
}

// The dense slot of a whole-number key within the dense part.
bool denseSlot(const Map* map, Value key, uint32_t* slot) {
  if (!key.isNum()) return false;
  double d = key.asNum();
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
  if (!(d >= 1 && d <= 2147483648.0)) return false;
  auto k = static_cast<uint64_t>(d);
  if (static_cast<double>(k) != d) return false;
  *n = k;
  return true;
}

// The index slot holding entry `entry`'s key, or -1 when the key is not hashed.
int64_t findSlot(const Map* map, Value key, uint32_t hash) {
  if (map->hashedCount == 0) return -1;
  uint32_t mask = map->indexMask;
  for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
    uint64_t s = map->index[i];
    if (s == kEmpty) return -1;
    if (s != kRemoved && static_cast<uint32_t>(s >> 32) == hash &&
        keysEqual(map->entries[static_cast<uint32_t>(s) - 2].key, key)) {
      return i;
    }
  }
}

void indexEntry(Map* map, uint32_t hash, uint32_t entry) {
  uint32_t mask = map->indexMask;
  uint32_t i = hash & mask;
  while (map->index[i] != kEmpty && map->index[i] != kRemoved) i = (i + 1) & mask;
  map->index[i] = (static_cast<uint64_t>(hash) << 32) | (entry + 2);
}

uint32_t bitLength(uint64_t n) {
  uint32_t bits = 0;
  while ((uint64_t{1} << bits) < n) bits++;
  return bits;  // smallest b with 2^b >= n
}

// Called when the entry array is full. Moves counting-number keys into a larger dense part
// when more than half of it would be used, then squeezes removed entries out of the rest
// and sizes the entry array and index for what remains.
void rebuild(WrenVM* vm, Map* map, Value pending) {
  // Counting-number keys above the dense part, by the smallest power of two covering them.
  uint32_t above[33] = {};
  uint64_t n;
  for (uint32_t i = 0; i < map->entryCount; i++) {
    if (countingNumber(map->entries[i].key, &n) && n > map->denseCapacity) above[bitLength(n)]++;
  }
  if (countingNumber(pending, &n) && n > map->denseCapacity) above[bitLength(n)]++;
  uint64_t total = map->denseCount;
  uint32_t best = map->denseCapacity;
  for (uint32_t bits = 0; bits <= 31; bits++) {
    total += above[bits];
    uint64_t size = uint64_t{1} << bits;
    if (size > map->denseCapacity && size >= kMinDense && total > size / 2) best = static_cast<uint32_t>(size);
  }
  if (best > map->denseCapacity) {
    uint32_t old = map->denseCapacity;
    map->dense = resizeArray(vm, map->dense, old, best);
    for (uint32_t i = old; i < best; i++) map->dense[i] = Value::undefined();
    map->denseCapacity = best;
    for (uint32_t i = 0; i < map->entryCount; i++) {
      MapEntryRecord& e = map->entries[i];
      uint32_t slot;
      if (!e.key.isUndefined() && denseSlot(map, e.key, &slot)) {
        map->dense[slot] = e.value;
        map->denseCount++;
        e.key = Value::undefined();
        map->hashedCount--;
        map->numberKeys--;
      }
    }
  }

  uint32_t need = map->hashedCount + 1;
  uint32_t capacity = kMinEntries;
  while (capacity < need + need / 2) capacity *= 2;
  auto* entries = allocateArray<MapEntryRecord>(vm, capacity);
  uint32_t kept = 0;
  for (uint32_t i = 0; i < map->entryCount; i++) {
    if (!map->entries[i].key.isUndefined()) entries[kept++] = map->entries[i];
  }
  freeArray(vm, map->entries, map->entryCapacity);
  if (map->indexed) freeArray(vm, map->index, size_t{map->indexMask} + 1);
  map->entries = entries;
  map->entryCapacity = capacity;
  map->entryCount = kept;
  uint32_t slots = capacity * 2;
  map->index = allocateArray<uint64_t>(vm, slots);
  std::memset(map->index, 0, slots * sizeof(uint64_t));
  map->indexMask = slots - 1;
  map->indexed = true;
  for (uint32_t i = 0; i < kept; i++) indexEntry(map, hashKey(entries[i].key), i);
}

}  // namespace

Map* newMap(WrenVM* vm) {
  auto* map = newObject<Map>(vm, Kind::Map, vm->mapClass);
  map->dense = nullptr;
  map->denseCapacity = 0;
  map->denseCount = 0;
  map->entries = nullptr;
  map->entryCount = 0;
  map->entryCapacity = 0;
  map->index = nullptr;
  map->indexMask = 0;
  map->hashedCount = 0;
  map->numberKeys = 0;
  map->indexed = false;
  return map;
}

bool isValidKey(Value key) {
  if (key.isNum() || key.isNull() || key.isBool()) return true;
  if (!key.isObject()) return false;
  Kind k = key.asObject()->kind;
  return k == Kind::String || k == Kind::Range || k == Kind::Class;
}

bool keysEqual(Value a, Value b) {
  if (a.same(b)) return true;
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
  return false;
}

Value mapGet(Map* map, Value key) {
  uint32_t slot;
  if (denseSlot(map, key, &slot)) return map->dense[slot];
  int64_t i = findSlot(map, key, hashKey(key));
  if (i < 0) return Value::undefined();
  return map->entries[static_cast<uint32_t>(map->index[i]) - 2].value;
}

void mapSet(WrenVM* vm, Map* map, Value key, Value value) {
  uint32_t slot;
  if (denseSlot(map, key, &slot)) {
    if (map->dense[slot].isUndefined()) map->denseCount++;
    map->dense[slot] = value;
    return;
  }
  uint32_t hash = hashKey(key);
  int64_t found = findSlot(map, key, hash);
  if (found >= 0) {
    map->entries[static_cast<uint32_t>(map->index[found]) - 2].value = value;
    return;
  }
  if (map->entryCount == map->entryCapacity) {
    TempRoot keepKey(vm, key);
    TempRoot keepValue(vm, value);
    rebuild(vm, map, key);
    if (denseSlot(map, key, &slot)) {
      map->dense[slot] = value;
      map->denseCount++;
      return;
    }
  }
  uint32_t entry = map->entryCount++;
  map->entries[entry] = {key, value};
  indexEntry(map, hash, entry);
  map->hashedCount++;
  if (key.isNum()) map->numberKeys++;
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
  int64_t i = findSlot(map, key, hashKey(key));
  if (i < 0) return Value::undefined();
  MapEntryRecord& e = map->entries[static_cast<uint32_t>(map->index[i]) - 2];
  Value v = e.value;
  if (e.key.isNum()) map->numberKeys--;
  e.key = Value::undefined();
  e.value = Value::null();
  map->index[i] = kRemoved;
  map->hashedCount--;
  return v;
}

void mapClear(WrenVM* vm, Map* map) {
  freeArray(vm, map->dense, map->denseCapacity);
  freeArray(vm, map->entries, map->entryCapacity);
  if (map->indexed) freeArray(vm, map->index, size_t{map->indexMask} + 1);
  map->dense = nullptr;
  map->denseCapacity = map->denseCount = 0;
  map->entries = nullptr;
  map->entryCount = map->entryCapacity = 0;
  map->index = nullptr;
  map->indexMask = 0;
  map->indexed = false;
  map->hashedCount = map->numberKeys = 0;
}

uint32_t mapCount(const Map* map) { return map->denseCount + map->hashedCount; }

int64_t mapEnd(const Map* map) { return int64_t{map->denseCapacity} + map->entryCount; }

int64_t mapNext(const Map* map, int64_t from) {
  if (from < 0) from = 0;
  for (int64_t p = from; p < map->denseCapacity; p++) {
    if (!map->dense[p].isUndefined()) return p;
  }
  for (int64_t p = from > map->denseCapacity ? from : map->denseCapacity; p < mapEnd(map); p++) {
    if (!map->entries[p - map->denseCapacity].key.isUndefined()) return p;
  }
  return -1;
}

void mapAt(const Map* map, int64_t position, Value* key, Value* value) {
  if (position < map->denseCapacity) {
    *key = Value::num(static_cast<double>(position + 1));
    *value = map->dense[position];
    return;
  }
  const MapEntryRecord& e = map->entries[position - map->denseCapacity];
  *key = e.key;
  *value = e.value;
}

}  // namespace wren
