// The VM record and the operations shared by the interpreter, the core library and the
// embedding API.
//
// A VM owns everything it allocates: the heap objects (through the host's allocator, counted
// for the collector's threshold), the module registry, the method-signature table that
// call sites and classes share, and the fibers. One fiber runs at a time; the host's slot
// array lives on a fiber's stack too (the running one during a foreign call, otherwise a
// fiber kept for the host).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "wren/include/wren.h"
#include "wren/runtime/objects.h"
#include "wren/runtime/pool.h"
#include "wren/runtime/symbols.h"

struct WrenHandle {
  wren::Value value;
  WrenHandle* prev;
  WrenHandle* next;
  // A call handle names a signature rather than a value.
  uint32_t symbol;
  int argc;
  bool isCall;
};

namespace wren {

// Signatures the VM itself calls by number.
struct CommonSymbols {
  uint32_t iterate;
  uint32_t iteratorValue;
  uint32_t toString;
  uint32_t equals;
  uint32_t call0;
};

// Largest number of stack values a script's calls may hold unless the host sets another
// limit: those of the running fiber and of the fibers waiting on it ("Stack overflow." past it).
constexpr size_t kDefaultStackLimit = 4 * 1024 * 1024;
// Registers beyond a frame that slow paths use to set up a method call.
constexpr int kScratchRegs = 4;
// The step count of a VM without a step limit: more than any run can take.
constexpr int64_t kNoStepLimit = INT64_MAX / 2;

}  // namespace wren

struct WrenVM {
  WrenConfiguration config;

  // Heap (heap.cpp).
  wren::GcObject** objects = nullptr;
  size_t objectCount = 0;
  size_t objectCapacity = 0;
  size_t bytesAllocated = 0;
  size_t nextCollection = 0;  // the collection runs past this: the heap limit or a young one
  size_t heapLimit = 0;       // what the heap settings give
  bool collectAlways = false;
  wren::ObjectPool pool;
  std::vector<wren::GcObject*> gray;
  std::vector<wren::Value> tempRoots;        // values natives hold across allocations
  std::vector<wren::GcObject*> compileRoots;  // objects of code being compiled

  // Core classes.
  wren::Class* objectClass = nullptr;
  wren::Class* classClass = nullptr;
  wren::Class* boolClass = nullptr;
  wren::Class* nullClass = nullptr;
  wren::Class* numClass = nullptr;
  wren::Class* stringClass = nullptr;
  wren::Class* listClass = nullptr;
  wren::Class* mapClass = nullptr;
  wren::Class* rangeClass = nullptr;
  wren::Class* fnClass = nullptr;
  wren::Class* fiberClass = nullptr;
  wren::Class* systemClass = nullptr;
  wren::Class* mapEntryClass = nullptr;

  wren::Module* coreModule = nullptr;
  std::unordered_map<std::string, wren::Module*> modules;
  wren::Module* lastImported = nullptr;

  wren::SymbolTable methodNames;
  wren::CommonSymbols sym{};

  wren::Fiber* fiber = nullptr;  // running fiber, or null
  // A native that switches fibers leaves here the value the next fiber resumes with.
  wren::Value switchValue;

  // The host's slot array: apiSlotCount values from apiSlots, on apiFiber's stack.
  wren::Fiber* apiFiber = nullptr;
  wren::Value* apiSlots = nullptr;
  int apiSlotCount = 0;
  bool inForeignCall = false;

  WrenHandle* handles = nullptr;

  // Backward jumps and calls left before "Step limit exceeded." (counted down always).
  int64_t stepsLeft = wren::kNoStepLimit;
  // Stack values a chain of calling fibers may hold together (see Fiber::callerValues).
  size_t stackLimit = wren::kDefaultStackLimit;
};

namespace wren {

// The class of any value.
inline Class* classOf(WrenVM* vm, Value v) {
  if (v.isNum()) return vm->numClass;
  if (v.isObject()) return v.asObject()->cls;
  if (v.isNull()) return vm->nullClass;
  return vm->boolClass;
}

// Roots a value while the scope allocates.
class TempRoot {
public:
  TempRoot(WrenVM* vm, Value v) : vm_(vm) { vm->tempRoots.push_back(v); }
  TempRoot(WrenVM* vm, const GcObject* o) : vm_(vm) { vm->tempRoots.push_back(objectValue(o)); }
  ~TempRoot() { vm_->tempRoots.pop_back(); }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

private:
  WrenVM* vm_;
};

// Method tables (classes.cpp).
const Method* findMethod(const Class* cls, uint32_t symbol);
void addMethod(WrenVM* vm, Class* cls, const Method& method);
Class* newClass(WrenVM* vm, Class* superclass, int ownFields, String* name, ClassRole role);
// A class with no metaclass yet (the three roots of the core classes).
Class* newBareClass(WrenVM* vm, Class* superclass, String* name, ClassRole role);
void inheritMethods(WrenVM* vm, Class* cls, Class* superclass);
void bindNative(WrenVM* vm, Class* cls, const char* signature, NativeFn fn);
uint32_t methodSymbol(WrenVM* vm, std::string_view signature);

// Errors (errors.cpp). Each sets the running fiber's error and returns Outcome::Error.
Outcome fail(WrenVM* vm, Value error);
Outcome failText(WrenVM* vm, std::string_view text);
Outcome failFormat(WrenVM* vm, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "X does not implement 'sig'."
Outcome methodMissing(WrenVM* vm, Class* cls, uint32_t symbol);

}  // namespace wren
