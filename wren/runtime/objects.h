// Layouts of the heap objects.
//
// Every heap object starts with a 16-byte header: its class (what a script sees as `.type`),
// its kind (which C++ layout follows) and the collector's mark. Variable parts (string bytes,
// instance fields, closure captures, foreign payloads) follow the header in the same block;
// growable parts (list items, map tables, fiber stacks, code) are separate blocks owned by
// the object. The collector keeps its own registry of objects, so no header holds a link.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wren/include/wren.h"
#include "wren/runtime/value.h"

namespace wren {

enum class Kind : uint8_t { String, List, Map, Range, Instance, Foreign, Class, Module, Proto, Closure, Cell, Fiber };

struct Class;
struct Module;
struct Proto;
struct Closure;
struct Fiber;

struct GcObject {
  Class* cls;
  Kind kind;
  bool marked;
  uint16_t pad16;
  uint32_t aux;  // per kind: an instance's field count
};
static_assert(sizeof(GcObject) == 16);

// Immutable bytes with a trailing zero; the hash is computed on first use (0: not yet).
struct String : GcObject {
  uint32_t length;
  uint32_t hash;
  char* bytes() { return reinterpret_cast<char*>(this + 1); }
  const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
};

struct List : GcObject {
  Value* items;
  uint32_t count;
  uint32_t capacity;
};

struct Range : GcObject {
  double from;
  double to;
  bool inclusive;
};

// A map keeps whole-number keys 1..denseCapacity in a plain array (Value::undefined() marks
// a hole), so counting keys need no hashing; every other key lives in an open-addressed
// array of slots. See table.h.
struct MapSlot {
  Value key;  // undefined: never used; Value::fromBits(kRemovedKey): removed
  Value value;
};

struct Map : GcObject {
  Value* dense;
  uint32_t denseCapacity;
  uint32_t denseCount;
  MapSlot* slots;
  uint32_t slotCapacity;  // 0 or a power of two
  uint32_t hashedCount;   // live keys in the slots
  uint32_t usedSlots;     // live and removed
};

struct Instance : GcObject {
  Value* fields() { return reinterpret_cast<Value*>(this + 1); }
};

struct Foreign : GcObject {
  size_t size;
  unsigned char* data() { return reinterpret_cast<unsigned char*>(this + 1); }
};

// What a method table entry runs.
enum class MethodKind : uint8_t {
  None,
  Native,     // C++ core method
  Code,       // a compiled closure
  Foreign,    // host function
  FieldGet,   // `name { _field }`: reads field `field` of the receiver without a call frame
  FieldSet,   // `name=(v) { _field = v }`
  Construct,  // metaclass constructor: allocate an instance, then run the initializer closure
  FnCall,     // Fn.call(...): runs the receiver closure itself
};

enum class Outcome : uint8_t { Done, Error, Switch };
using NativeFn = Outcome (*)(WrenVM* vm, Value* args);

struct Method {
  uint32_t symbol;
  MethodKind kind;
  uint8_t pad;
  uint16_t field;
  union {
    NativeFn native;
    Closure* closure;
    WrenForeignMethodFn foreign;
    void* any;
  };
};
static_assert(sizeof(Method) == 16);

enum class ClassRole : uint8_t {
  Plain,    // user classes, Object, Sequence and friends: instances carry fields
  Foreign,  // instances are Foreign objects with a host payload
  Sealed,   // built-in value classes that no class may extend
  Meta,     // metaclasses
};

// Fields an instance may have, inherited ones included.
constexpr int kMaxFields = 255;

struct Class : GcObject {
  Class* superclass;
  String* name;
  Method* methods;      // open-addressed by symbol, inherited methods included
  uint32_t methodMask;  // capacity - 1
  uint32_t methodCount;
  Value attributes;     // null or the ClassAttributes object
  int32_t fieldCount;   // fields of an instance, inherited ones included
  ClassRole role;
  WrenForeignMethodFn allocate;
  WrenFinalizerFn finalize;
};

class SymbolTable;

struct Module : GcObject {
  String* name;  // null for the core module
  Value* vars;
  uint32_t varCount;
  uint32_t varCapacity;
  SymbolTable* varNames;
  int32_t* firstUse;  // line of the first use of a variable that is still undefined
  Proto* lastBody;    // the code last compiled into it (for wrenDumpModule)
};

// Per call site: the class last seen and the method it resolved to.
struct CallSite {
  Class* cls;
  const Method* method;
  uint32_t symbol;
  uint16_t argc;
  uint16_t pad;
};

// Where a closure's capture i comes from when it is made: a boxed register of the enclosing
// frame, or one of the enclosing closure's own captures.
struct CaptureSource {
  uint16_t index;
  bool fromRegister;
};

// How a class definition statement makes its class (see DefClass).
enum MethodTemplateFlags : uint8_t {
  kMethodStatic = 1,
  kMethodForeign = 2,
  kMethodFieldGetter = 4,
  kMethodFieldSetter = 8,
  kMethodInitializer = 16,
};

struct MethodTemplate {
  uint32_t symbol;
  uint32_t proto;            // nested function of the defining code (unused when foreign)
  uint32_t constructorSymbol;  // initializers: the metaclass constructor's signature
  uint16_t field;            // accessors: the field, counted within the class's own fields
  uint8_t flags;
  uint8_t pad;
};

struct ClassTemplate {
  uint32_t nameConst;
  uint32_t fieldCount;          // the class's own fields
  uint32_t selfAttributes;      // constant holding the class attributes map, or kNoConstant
  uint32_t methodAttributes;    // constant holding the method attributes map, or kNoConstant
  MethodTemplate* methods;
  uint32_t methodCount;
  bool isForeign;
};

constexpr uint32_t kNoConstant = UINT32_MAX;

// From code offset `pc` on (until the next mark): the source line, and how many registers
// hold live values (those above are stale temporaries the collector must not keep alive).
struct LineMark {
  uint32_t pc;
  int32_t line;
  uint32_t live;
};

// A compiled function: code, constants, nested functions and what a closure of it captures.
struct Proto : GcObject {
  uint16_t* code;
  uint32_t codeLength;
  uint32_t constCount;
  Value* consts;
  Proto** protos;
  uint32_t protoCount;
  uint32_t siteCount;
  CallSite* sites;
  CaptureSource* captures;
  uint32_t captureCount;
  uint32_t lineCount;
  LineMark* lines;
  uint32_t* fieldOperands;  // code offsets holding instance field numbers, relative to fieldBase
  uint32_t fieldOperandCount;
  int32_t fieldBase;        // inherited fields the field numbers in the code account for
  ClassTemplate* classes;
  uint32_t classCount;
  int32_t constructorLine;  // initializers: the line stack traces give the metaclass constructor
  Module* module;           // null for the host's call stubs
  String* name;             // for stack traces
  uint16_t maxRegs;
  uint16_t frameSize;       // maxRegs and the scratch registers above them
  uint8_t arity;
  bool fieldBaseFixed;      // some class already runs this code with fieldBase
  bool isMethod;            // a method (its field numbers belong to its own class)
};

struct Cell : GcObject {
  Value value;
};

struct Closure : GcObject {
  Proto* proto;
  Class* owner;  // class whose method this is (or is inside): `super` and field layout
  uint32_t captureCount;
  uint32_t pad;
  Cell** captures() { return reinterpret_cast<Cell**>(this + 1); }
};

enum FrameFlags : uint32_t {
  kFrameConstructor = 1,  // an initializer run by a metaclass constructor (shown as two trace lines)
  kFrameHostEntry = 2,    // entered from wrenCall: the run ends when it returns
  kFrameModuleBody = 4,   // an imported module's body
  kFrameAllocating = 8,   // a foreign constructor whose object the host is still allocating
};

struct Frame {
  const uint16_t* pc;
  Value* base;
  Closure* closure;
  Value* ret;  // where the result goes in the caller
  uint32_t flags;
  uint32_t pad;
};

enum class FiberState : uint8_t { Fresh, Active, Suspended, Done, Failed };
// How a fiber was entered, which decides where an error goes.
enum class FiberEntry : uint8_t { Root, Call, Try };

struct Fiber : GcObject {
  Value* stack;
  Value* stackEnd;  // one past the allocation
  Value* stackTop;  // values below are live (the collector scans them)
  Value* highWater; // the highest stackTop since the last collection (above it all is null)
  Frame* frames;
  uint32_t frameCount;
  uint32_t frameCapacity;
  Fiber* caller;
  Closure* entry;   // the function it runs
  Value error;      // null unless it failed
  Value* resumeSlot;  // where the value passed to call/transfer goes when it resumes
  size_t callerValues;  // stack values held by the fibers waiting on this one (its callers)
  FiberState state;
  FiberEntry entryKind;
  // Fibers whose caller this is; never too few (one collected while linked is not taken off),
  // so at 0 this fiber is on no other fiber's chain of callers.
  uint32_t callees;
};

inline Value objectValue(const GcObject* o) { return Value::object(o); }

template <typename T>
inline T* as(Value v) {
  return static_cast<T*>(v.asObject());
}

inline bool isKind(Value v, Kind k) { return v.isObject() && v.asObject()->kind == k; }

}  // namespace wren
