// Shared helpers of the core library's native methods (primitives).
//
// A primitive receives the receiver and arguments in args[0..n]; it writes its result to
// args[0] and returns true, or sets the fiber's error (or switches fibers) and returns false.
#pragma once

#include <cmath>

#include "wren/vm/vm.h"

namespace wren {

#define DEF_PRIMITIVE(name) static bool prim_##name(WrenVM* vm, Value* args)
#define RETURN_VAL(value) \
  do {                    \
    args[0] = (value);    \
    return true;          \
  } while (false)
#define RETURN_NUM(value) RETURN_VAL(numVal(value))
#define RETURN_BOOL(value) RETURN_VAL(boolVal(value))
#define RETURN_NULL() RETURN_VAL(kNullVal)
#define RETURN_ERROR(message)   \
  do {                          \
    setError(vm, message);      \
    return false;               \
  } while (false)

void bindPrimitive(WrenVM* vm, ObjClass* cls, const char* signature, Primitive fn);
void bindForeignPrimitive(WrenVM* vm, ObjClass* cls, const char* signature, WrenForeignMethodFn fn);

bool validateNum(WrenVM* vm, Value arg, const char* argName);
bool validateIntValue(WrenVM* vm, double value, const char* argName);
bool validateInt(WrenVM* vm, Value arg, const char* argName);
bool validateKey(WrenVM* vm, Value arg);
bool validateString(WrenVM* vm, Value arg, const char* argName);
// Returns the index (negative counts from the end) or UINT32_MAX after setting an error.
uint32_t validateIndexValue(WrenVM* vm, uint32_t count, double value, const char* argName);
uint32_t validateIndex(WrenVM* vm, Value arg, uint32_t count, const char* argName);
// Resolves a range subscript of a sequence of length *length: returns the first index and
// sets *length to the element count and *step to +1 or -1; UINT32_MAX on error.
uint32_t calculateRange(WrenVM* vm, ObjRange* range, uint32_t* length, int* step);

void initializeNumCore(WrenVM* vm);
void initializeStringCore(WrenVM* vm);
void initializeCollectionsCore(WrenVM* vm);
void initializeFiberCore(WrenVM* vm);

}  // namespace wren
