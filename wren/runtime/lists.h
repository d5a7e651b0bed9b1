// Lists: growable arrays of values.
#pragma once

#include "wren/runtime/vm.h"

namespace wren {

// Largest list a script may build at once ("Size is too large." past it).
constexpr uint32_t kMaxListSize = 1u << 25;

List* newList(WrenVM* vm, uint32_t capacity);
void listReserve(WrenVM* vm, List* list, uint32_t capacity);
void listAppend(WrenVM* vm, List* list, Value v);
void listInsert(WrenVM* vm, List* list, uint32_t index, Value v);
Value listRemoveAt(WrenVM* vm, List* list, uint32_t index);

}  // namespace wren
