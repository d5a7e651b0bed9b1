// Public C interface of our Wren-compatible scripting VM.
//
// A host creates a VM from a configuration, interprets source text in named
// modules, and exchanges values with scripts through a slot array and
// persistent handles. Foreign classes and methods are bound by host callbacks
// when a class definition runs. The VM has no global state: each WrenVM owns
// everything it allocates.
#ifndef WREN_H
#define WREN_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define WREN_VERSION_MAJOR 0
#define WREN_VERSION_MINOR 4
#define WREN_VERSION_PATCH 0
#define WREN_VERSION_STRING "0.4.0"
#define WREN_VERSION_NUMBER (WREN_VERSION_MAJOR * 1000000 + WREN_VERSION_MINOR * 1000 + WREN_VERSION_PATCH)

#if defined(__GNUC__)
#define WREN_API __attribute__((visibility("default")))
#else
#define WREN_API
#endif

typedef struct WrenVM WrenVM;
typedef struct WrenHandle WrenHandle;

// Allocates (memory null), resizes or frees (newSize 0) a block. A null answer to a request
// stops the process; a C++ host may throw instead, and the VM it was called in is then left to
// be freed with wrenFreeVM and nothing else (wrenNewVM frees its VM itself).
typedef void* (*WrenReallocateFn)(void* memory, size_t newSize, void* userData);
typedef void (*WrenForeignMethodFn)(WrenVM* vm);
typedef void (*WrenFinalizerFn)(void* data);
// Turns an import name into the canonical module name; the result is freed by the VM
// through the reallocator.
typedef const char* (*WrenResolveModuleFn)(WrenVM* vm, const char* importer, const char* name);

struct WrenLoadModuleResult;
typedef void (*WrenLoadModuleCompleteFn)(WrenVM* vm, const char* name, struct WrenLoadModuleResult result);

typedef struct WrenLoadModuleResult {
  const char* source;                  // null: the module was not found
  WrenLoadModuleCompleteFn onComplete; // called once the VM no longer needs the source
  void* userData;
} WrenLoadModuleResult;

typedef WrenLoadModuleResult (*WrenLoadModuleFn)(WrenVM* vm, const char* name);
typedef WrenForeignMethodFn (*WrenBindForeignMethodFn)(WrenVM* vm, const char* module, const char* className,
                                                       bool isStatic, const char* signature);
typedef void (*WrenWriteFn)(WrenVM* vm, const char* text);

typedef enum {
  WREN_ERROR_COMPILE,
  WREN_ERROR_RUNTIME,
  WREN_ERROR_STACK_TRACE
} WrenErrorType;

typedef void (*WrenErrorFn)(WrenVM* vm, WrenErrorType type, const char* module, int line, const char* message);

// Host side of the prefix operator "$" on strings. Slot 0 holds the receiver on entry and
// the result on success; returning false means the current fiber's error has been set.
typedef bool (*WrenDollarOperatorFn)(WrenVM* vm);

typedef struct {
  WrenForeignMethodFn allocate;
  WrenFinalizerFn finalize;
} WrenForeignClassMethods;

typedef WrenForeignClassMethods (*WrenBindForeignClassFn)(WrenVM* vm, const char* module, const char* className);

typedef struct {
  WrenReallocateFn reallocateFn;
  WrenResolveModuleFn resolveModuleFn;
  WrenLoadModuleFn loadModuleFn;
  WrenBindForeignMethodFn bindForeignMethodFn;
  WrenBindForeignClassFn bindForeignClassFn;
  WrenWriteFn writeFn;
  WrenErrorFn errorFn;
  WrenDollarOperatorFn dollarOperatorFn;
  // Bytes allocated before the first collection (0: 10 MiB).
  size_t initialHeapSize;
  // Lower bound of the collection threshold after a collection (0: 1 MiB).
  size_t minHeapSize;
  // Threshold after a collection, as extra percent of the live bytes (0: 50).
  int heapGrowthPercent;
  // Nonzero: ';' may end a statement, a variable definition or an import.
  unsigned char allowSemicolons;
  void* userData;
} WrenConfiguration;

typedef enum {
  WREN_RESULT_SUCCESS,
  WREN_RESULT_COMPILE_ERROR,
  WREN_RESULT_RUNTIME_ERROR
} WrenInterpretResult;

typedef enum {
  WREN_TYPE_BOOL,
  WREN_TYPE_NUM,
  WREN_TYPE_FOREIGN,
  WREN_TYPE_LIST,
  WREN_TYPE_MAP,
  WREN_TYPE_NULL,
  WREN_TYPE_STRING,
  WREN_TYPE_UNKNOWN
} WrenType;

WREN_API int wrenGetVersionNumber(void);
WREN_API void wrenInitConfiguration(WrenConfiguration* configuration);
WREN_API WrenVM* wrenNewVM(WrenConfiguration* configuration);
WREN_API void wrenFreeVM(WrenVM* vm);
WREN_API void wrenCollectGarbage(WrenVM* vm);
WREN_API WrenInterpretResult wrenInterpret(WrenVM* vm, const char* module, const char* source);
WREN_API WrenHandle* wrenMakeCallHandle(WrenVM* vm, const char* signature);
WREN_API WrenInterpretResult wrenCall(WrenVM* vm, WrenHandle* method);
WREN_API void wrenReleaseHandle(WrenVM* vm, WrenHandle* handle);

WREN_API int wrenGetSlotCount(WrenVM* vm);
WREN_API void wrenEnsureSlots(WrenVM* vm, int numSlots);
WREN_API WrenType wrenGetSlotType(WrenVM* vm, int slot);
WREN_API bool wrenGetSlotBool(WrenVM* vm, int slot);
WREN_API const char* wrenGetSlotBytes(WrenVM* vm, int slot, int* length);
WREN_API double wrenGetSlotDouble(WrenVM* vm, int slot);
WREN_API void* wrenGetSlotForeign(WrenVM* vm, int slot);
WREN_API const char* wrenGetSlotString(WrenVM* vm, int slot);
WREN_API WrenHandle* wrenGetSlotHandle(WrenVM* vm, int slot);
WREN_API void wrenSetSlotBool(WrenVM* vm, int slot, bool value);
WREN_API void wrenSetSlotBytes(WrenVM* vm, int slot, const char* bytes, size_t length);
WREN_API void wrenSetSlotDouble(WrenVM* vm, int slot, double value);
WREN_API void* wrenSetSlotNewForeign(WrenVM* vm, int slot, int classSlot, size_t size);
WREN_API void wrenSetSlotNewList(WrenVM* vm, int slot);
WREN_API void wrenSetSlotNewMap(WrenVM* vm, int slot);
WREN_API void wrenSetSlotNull(WrenVM* vm, int slot);
WREN_API void wrenSetSlotString(WrenVM* vm, int slot, const char* text);
WREN_API void wrenSetSlotHandle(WrenVM* vm, int slot, WrenHandle* handle);
WREN_API int wrenGetListCount(WrenVM* vm, int slot);
WREN_API void wrenGetListElement(WrenVM* vm, int listSlot, int index, int elementSlot);
WREN_API void wrenSetListElement(WrenVM* vm, int listSlot, int index, int elementSlot);
WREN_API void wrenInsertInList(WrenVM* vm, int listSlot, int index, int elementSlot);
WREN_API int wrenGetMapCount(WrenVM* vm, int slot);
WREN_API bool wrenGetMapContainsKey(WrenVM* vm, int mapSlot, int keySlot);
WREN_API void wrenGetMapValue(WrenVM* vm, int mapSlot, int keySlot, int valueSlot);
WREN_API void wrenSetMapValue(WrenVM* vm, int mapSlot, int keySlot, int valueSlot);
WREN_API void wrenRemoveMapValue(WrenVM* vm, int mapSlot, int keySlot, int removedValueSlot);
WREN_API void wrenGetVariable(WrenVM* vm, const char* module, const char* name, int slot);
WREN_API bool wrenHasVariable(WrenVM* vm, const char* module, const char* name);
WREN_API bool wrenHasModule(WrenVM* vm, const char* module);
WREN_API void wrenAbortFiber(WrenVM* vm, int slot);
WREN_API void* wrenGetUserData(WrenVM* vm);
WREN_API void wrenSetUserData(WrenVM* vm, void* userData);

#ifdef __cplusplus
}
#endif

#endif
