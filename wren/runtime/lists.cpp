/*
 * Growable value arrays: newList and listAppend enlarge the items block through listReserve,
 * listInsert appends and then shifts the tail up by one, and listRemoveAt shifts the tail down and
 * halves a block that has become mostly empty.
 */
#include "wren/runtime/lists.h"

#include <cstring>

#include "wren/runtime/heap.h"

namespace wren {

List* newList(WrenVM* vm, uint32_t capacity) {
  auto* list = newObject<List>(vm, Kind::List, vm->listClass);
  list->items = nullptr;
  list->count = 0;
  list->capacity = 0;
  if (capacity > 0) {
    // Keeps the new list rooted while its items block is allocated.
    TempRoot keep(vm, list);
    listReserve(vm, list, capacity);
  }
  return list;
}

void listReserve(WrenVM* vm, List* list, uint32_t capacity) {
  if (capacity <= list->capacity) return;
  list->items = resizeArray(vm, list->items, list->capacity, capacity);
  list->capacity = capacity;
}

void listAppend(WrenVM* vm, List* list, Value v) {
  if (list->count == list->capacity) {
    // Capacity goes 0, 4, 8, 16 and so on; v is rooted across the reallocation because it is not
    // in the list yet.
    uint32_t grown = list->capacity < 4 ? 4 : list->capacity * 2;
    TempRoot keep(vm, v);
    listReserve(vm, list, grown);
  }
  list->items[list->count++] = v;
}

void listInsert(WrenVM* vm, List* list, uint32_t index, Value v) {
  // Appending grows the block and bumps count; the memmove then shifts the items from index up by
  // one over the appended copy. An index equal to the old count moves nothing.
  listAppend(vm, list, v);
  std::memmove(static_cast<void*>(list->items + index + 1), list->items + index,
               (list->count - 1 - index) * sizeof(Value));
  list->items[index] = v;
}

Value listRemoveAt(WrenVM* vm, List* list, uint32_t index) {
  Value removed = list->items[index];
  std::memmove(static_cast<void*>(list->items + index), list->items + index + 1,
               (list->count - index - 1) * sizeof(Value));
  list->count--;
  // Give memory back when the list has shrunk a lot.
  if (list->capacity > 16 && list->count < list->capacity / 4) {
    // With capacity 64, removing items down to 15 halves the capacity to 32.
    list->items = resizeArray(vm, list->items, list->capacity, list->capacity / 2);
    list->capacity /= 2;
  }
  return removed;
}

}  // namespace wren
