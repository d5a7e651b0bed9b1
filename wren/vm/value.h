// Values and heap objects of the VM.
//
// A Value is 64 bits, NaN-tagged: every double that is not a quiet NaN with our tag pattern
// is a number, stored as itself, so arithmetic needs no unboxing. The remaining NaN space
// holds the singletons (null, false, true, undefined) and, with the sign bit set, a 48-bit
// pointer to a heap object. All heap objects start with an Obj header that links them into
// the collector's list of every object and points at their class.
#pragma once

#include <cstdint>
#include <cstring>

#include "wren/include/wren.h"

namespace wren {

using Value = uint64_t;

constexpr uint64_t kSignBit = 1ull << 63;
constexpr uint64_t kQuietNaN = 0x7ffc000000000000ull;
constexpr uint64_t kCanonicalNaN = 0x7ff8000000000000ull;

enum : uint64_t { kTagNaN = 0, kTagNull = 1, kTagFalse = 2, kTagTrue = 3, kTagUndefined = 4 };

constexpr Value kNullVal = kQuietNaN | kTagNull;
constexpr Value kFalseVal = kQuietNaN | kTagFalse;
constexpr Value kTrueVal = kQuietNaN | kTagTrue;
// Marks a module variable that was used before its definition, and an empty map slot.
constexpr Value kUndefinedVal = kQuietNaN | kTagUndefined;

enum class ObjType : uint8_t {
  String, List, Map, Range, Fn, Closure, Upvalue, Fiber, Class, Instance, Foreign, Module
};

struct ObjClass;


struct Obj {
  ObjType type;
  bool isDark;
  ObjClass* classObj;
  Obj* next;
};

inline bool isNum(Value v) { return (v & kQuietNaN) != kQuietNaN; }
inline bool isObj(Value v) { return (v & (kQuietNaN | kSignBit)) == (kQuietNaN | kSignBit); }
inline bool isNull(Value v) { return v == kNullVal; }
inline bool isBool(Value v) { return v == kTrueVal || v == kFalseVal; }
inline bool isUndefined(Value v) { return v == kUndefinedVal; }
inline bool isFalsy(Value v) { return v == kFalseVal || v == kNullVal; }

inline double asNum(Value v) {
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}
inline Value numVal(double d) {
  Value v;
  std::memcpy(&v, &d, sizeof d);
  return v;
}
// Numbers from outside may carry any NaN payload; one in our tag space would read as a tag.
inline Value safeNumVal(double d) {
  Value v = numVal(d);
  return (v & kQuietNaN) == kQuietNaN ? kCanonicalNaN : v;
}
inline Value boolVal(bool b) { return b ? kTrueVal : kFalseVal; }
inline bool asBool(Value v) { return v == kTrueVal; }
inline Obj* asObj(Value v) { return reinterpret_cast<Obj*>(static_cast<uintptr_t>(v & ~(kSignBit | kQuietNaN))); }
inline Value objVal(const void* o) { return kSignBit | kQuietNaN | static_cast<uint64_t>(reinterpret_cast<uintptr_t>(o)); }
inline bool isObjType(Value v, ObjType t) { return isObj(v) && asObj(v)->type == t; }

// A growable array whose memory is counted by the collector.
template <typename T>
struct Buffer {
  T* data = nullptr;
  int count = 0;
  int capacity = 0;
};

struct ObjString {
  Obj obj;
  uint32_t length;
  uint32_t hash;
  char value[];  // length bytes and a terminating zero
};

// Names indexed by a dense symbol number, with a hash index for lookups by name.
struct SymbolTable {
  Buffer<ObjString*> names;
  int* index = nullptr;  // open addressing: symbol + 1, 0 for empty
  int indexCapacity = 0;
};

struct ObjUpvalue {
  Obj obj;
  Value* value;  // the stack slot while open, &closed once closed
  Value closed;
  ObjUpvalue* next;  // open upvalues of a fiber, sorted by stack address, highest first
};

struct ObjModule;

struct FnDebug {
  char* name;
  Buffer<int> sourceLines;  // line of each byte of code
};

struct ObjFn {
  Obj obj;
  Buffer<uint8_t> code;
  Buffer<Value> constants;
  ObjModule* module;
  int maxSlots;
  int numUpvalues;
  int arity;
  FnDebug* debug;
};

struct ObjClosure {
  Obj obj;
  ObjFn* fn;
  ObjUpvalue* upvalues[];
};

struct CallFrame {
  const uint8_t* ip;
  ObjClosure* closure;
  Value* stackStart;
};

enum class FiberState : uint8_t { Try, Root, Other };

struct ObjFiber {
  Obj obj;
  Value* stack;
  Value* stackTop;
  int stackCapacity;
  CallFrame* frames;
  int numFrames;
  int frameCapacity;
  ObjUpvalue* openUpvalues;
  ObjFiber* caller;
  Value error;
  FiberState state;
  bool started;
};

using Primitive = bool (*)(WrenVM* vm, Value* args);

enum class MethodType : uint8_t {
  None,
  Primitive,       // native: writes its result to args[0], false on error or fiber switch
  FunctionCall,    // Fn.call(...): the receiver closure is invoked with the arguments
  Foreign,
  Block,
};

struct Method {
  MethodType type = MethodType::None;
  union {
    Primitive primitive;
    WrenForeignMethodFn foreign;
    ObjClosure* closure;
  } as{};
};

struct ObjClass {
  Obj obj;
  ObjClass* superclass;
  int numFields;  // -1 for foreign classes
  Buffer<Method> methods;
  ObjString* name;
  Value attributes;
};

struct ObjForeign {
  Obj obj;
  size_t size;
  alignas(16) uint8_t data[];
};

struct ObjInstance {
  Obj obj;
  Value fields[];
};

struct ObjList {
  Obj obj;
  Buffer<Value> elements;
};

struct MapEntry {
  Value key;  // kUndefinedVal: empty; value false marks a tombstone
  Value value;
};

struct ObjMap {
  Obj obj;
  uint32_t capacity;
  uint32_t count;
  MapEntry* entries;
};

struct ObjModule {
  Obj obj;
  Buffer<Value> variables;
  SymbolTable variableNames;
  ObjString* name;  // null for the core module
};

struct ObjRange {
  Obj obj;
  double from;
  double to;
  bool isInclusive;
};

inline ObjString* asString(Value v) { return reinterpret_cast<ObjString*>(asObj(v)); }
inline ObjList* asList(Value v) { return reinterpret_cast<ObjList*>(asObj(v)); }
inline ObjMap* asMap(Value v) { return reinterpret_cast<ObjMap*>(asObj(v)); }
inline ObjRange* asRange(Value v) { return reinterpret_cast<ObjRange*>(asObj(v)); }
inline ObjFn* asFn(Value v) { return reinterpret_cast<ObjFn*>(asObj(v)); }
inline ObjClosure* asClosure(Value v) { return reinterpret_cast<ObjClosure*>(asObj(v)); }
inline ObjFiber* asFiber(Value v) { return reinterpret_cast<ObjFiber*>(asObj(v)); }
inline ObjClass* asClass(Value v) { return reinterpret_cast<ObjClass*>(asObj(v)); }
inline ObjInstance* asInstance(Value v) { return reinterpret_cast<ObjInstance*>(asObj(v)); }
inline ObjForeign* asForeign(Value v) { return reinterpret_cast<ObjForeign*>(asObj(v)); }
inline ObjModule* asModule(Value v) { return reinterpret_cast<ObjModule*>(asObj(v)); }
inline bool isString(Value v) { return isObjType(v, ObjType::String); }
inline bool isClass(Value v) { return isObjType(v, ObjType::Class); }
inline bool isClosure(Value v) { return isObjType(v, ObjType::Closure); }
inline bool isRange(Value v) { return isObjType(v, ObjType::Range); }
inline bool isList(Value v) { return isObjType(v, ObjType::List); }
inline bool isMap(Value v) { return isObjType(v, ObjType::Map); }
inline bool isFiber(Value v) { return isObjType(v, ObjType::Fiber); }
inline bool isForeign(Value v) { return isObjType(v, ObjType::Foreign); }
inline bool isInstance(Value v) { return isObjType(v, ObjType::Instance); }

// ---- Memory -------------------------------------------------------------------------------
void* reallocate(WrenVM* vm, void* memory, size_t oldSize, size_t newSize);

template <typename T>
void bufferWrite(WrenVM* vm, Buffer<T>& b, const T& v) {
  if (b.count >= b.capacity) {
    int cap = b.capacity < 8 ? 8 : b.capacity * 2;
    b.data = static_cast<T*>(reallocate(vm, b.data, sizeof(T) * b.capacity, sizeof(T) * cap));
    b.capacity = cap;
  }
  b.data[b.count++] = v;
}
template <typename T>
void bufferFill(WrenVM* vm, Buffer<T>& b, const T& v, int n) {
  for (int i = 0; i < n; i++) bufferWrite(vm, b, v);
}
template <typename T>
void bufferClear(WrenVM* vm, Buffer<T>& b) {
  reallocate(vm, b.data, sizeof(T) * b.capacity, 0);
  b = Buffer<T>{};
}
template <typename T>
void bufferReserve(WrenVM* vm, Buffer<T>& b, int cap) {
  if (cap <= b.capacity) return;
  b.data = static_cast<T*>(reallocate(vm, b.data, sizeof(T) * b.capacity, sizeof(T) * cap));
  b.capacity = cap;
}

// ---- Symbol tables -------------------------------------------------------------------------
void symbolTableClear(WrenVM* vm, SymbolTable& t);
int symbolTableAdd(WrenVM* vm, SymbolTable& t, const char* name, size_t length);
int symbolTableEnsure(WrenVM* vm, SymbolTable& t, const char* name, size_t length);
int symbolTableFind(const SymbolTable& t, const char* name, size_t length);

// ---- Object creation -----------------------------------------------------------------------
void initObj(WrenVM* vm, Obj* obj, ObjType type, ObjClass* classObj);
ObjClass* newSingleClass(WrenVM* vm, int numFields, ObjString* name);
ObjClass* newClass(WrenVM* vm, ObjClass* superclass, int numFields, ObjString* name);
void bindSuperclass(WrenVM* vm, ObjClass* subclass, ObjClass* superclass);
void bindMethod(WrenVM* vm, ObjClass* cls, int symbol, Method method);
ObjClosure* newClosure(WrenVM* vm, ObjFn* fn);
ObjFiber* newFiber(WrenVM* vm, ObjClosure* closure);
void ensureFiberStack(WrenVM* vm, ObjFiber* fiber, int needed);
ObjFn* newFunction(WrenVM* vm, ObjModule* module, int maxSlots);
void setFunctionName(WrenVM* vm, ObjFn* fn, const char* name, size_t length);
Value newInstance(WrenVM* vm, ObjClass* cls);
ObjForeign* newForeign(WrenVM* vm, ObjClass* cls, size_t size);
ObjList* newList(WrenVM* vm, int numElements);
void listInsert(WrenVM* vm, ObjList* list, Value value, int index);
Value listRemoveAt(WrenVM* vm, ObjList* list, int index);
int listIndexOf(ObjList* list, Value value);
ObjMap* newMap(WrenVM* vm);
Value mapGet(ObjMap* map, Value key);
void mapSet(WrenVM* vm, ObjMap* map, Value key, Value value);
void mapClear(WrenVM* vm, ObjMap* map);
Value mapRemoveKey(WrenVM* vm, ObjMap* map, Value key);
ObjModule* newModule(WrenVM* vm, ObjString* name);
Value newRange(WrenVM* vm, double from, double to, bool isInclusive);
ObjUpvalue* newUpvalue(WrenVM* vm, Value* value);

ObjString* allocateString(WrenVM* vm, size_t length);
void hashString(ObjString* s);
Value newStringLength(WrenVM* vm, const char* text, size_t length);
Value newString(WrenVM* vm, const char* text);
Value newStringFromRange(WrenVM* vm, ObjString* source, int start, uint32_t count, int step);
Value numToString(WrenVM* vm, double value);
Value stringFromCodePoint(WrenVM* vm, int value);
Value stringFromByte(WrenVM* vm, uint8_t value);
Value stringCodePointAt(WrenVM* vm, ObjString* string, uint32_t index);
Value stringFormat(WrenVM* vm, const char* format, ...);
uint32_t stringFind(ObjString* haystack, ObjString* needle, uint32_t start);
inline bool stringEqualsCString(const ObjString* a, const char* b, size_t length) {
  return a->length == length && std::memcmp(a->value, b, length) == 0;
}

// Value-type equality (numbers, strings and ranges by value, other objects by identity).
bool valuesEqual(Value a, Value b);
inline bool valuesSame(Value a, Value b) { return a == b; }
uint32_t hashValue(Value v);
bool isValidMapKey(Value v);

void freeObj(WrenVM* vm, Obj* obj);
ObjClass* getClass(WrenVM* vm, Value value);

// ---- UTF-8 ---------------------------------------------------------------------------------
int utf8EncodeNumBytes(int value);
int utf8Encode(int value, uint8_t* bytes);
int utf8Decode(const uint8_t* bytes, uint32_t length);
int utf8DecodeNumBytes(uint8_t byte);

}  // namespace wren
