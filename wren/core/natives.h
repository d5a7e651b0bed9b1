// Helpers for the core library's C++ methods.
//
// A native receives the receiver and its arguments in args[0..n] (in the caller's frame) and
// leaves its result in args[0]. Argument checks produce the language's messages: "<What> must
// be a number.", "<What> must be an integer.", "<What> out of bounds.".
#pragma once

#include <string_view>

#include "wren/runtime/vm.h"

namespace wren::core {

inline Outcome done(Value* args, Value v) {
  args[0] = v;
  return Outcome::Done;
}
inline Outcome doneNum(Value* args, double d) { return done(args, Value::num(d)); }
inline Outcome doneBool(Value* args, bool b) { return done(args, Value::boolean(b)); }
inline Outcome doneNull(Value* args) { return done(args, Value::null()); }

bool checkNum(WrenVM* vm, Value v, const char* what);
bool checkInt(WrenVM* vm, Value v, const char* what);
bool checkString(WrenVM* vm, Value v, const char* what);
// Whether v is a finite whole number of at least 0 (a repeat count).
bool isCount(Value v);
// A position among `count` items (negative counts from the end).
bool checkIndex(WrenVM* vm, Value v, uint32_t count, const char* what, uint32_t* index);
// The items a range selects among `count`: the first, how many, and the direction.
struct Slice {
  uint32_t start;
  uint32_t length;
  int step;  // 1 or -1
};
bool rangeSlice(WrenVM* vm, const Range* range, uint32_t count, Slice* slice);

// Built-in equality (Object.==, Object.same, List.indexOf): numbers by their bits (0 and -0
// differ, a NaN is itself), strings and ranges by contents, the rest by identity.
bool valuesEqual(Value a, Value b);

Range* newRange(WrenVM* vm, double from, double to, bool inclusive);

// A class the prelude defines (the core library is broken without it: a fatal stop).
Class* coreClass(WrenVM* vm, const char* name);

// Binds the natives of each part of the core library.
void bindObjectNatives(WrenVM* vm);   // Object, Class and the Object metaclass
void bindValueNatives(WrenVM* vm);    // Bool, Null, System
void bindNumNatives(WrenVM* vm);
void bindStringNatives(WrenVM* vm);
void bindListNatives(WrenVM* vm);
void bindMapNatives(WrenVM* vm);
void bindRangeNatives(WrenVM* vm);
void bindFnNatives(WrenVM* vm);
void bindFiberNatives(WrenVM* vm);

// The core library's part written in the language itself.
extern const char* const kPrelude;

}  // namespace wren::core
