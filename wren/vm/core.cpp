// The core library: bootstrapping of Object and Class, the core module's Wren source, and
// the primitives of Object, Class, Bool, Null, Fn and System.
#include "wren/vm/core.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace wren {

// Interns the signature text as a method symbol and stores the native function in that slot of
// cls's method table, so every call with that exact signature, such as "==(_)", reaches fn.
void bindPrimitive(WrenVM* vm, ObjClass* cls, const char* signature, Primitive fn) {
  Method method;
  method.type = MethodType::Primitive;
  method.as.primitive = fn;
  bindMethod(vm, cls, methodSymbol(vm, signature), method);
}

// Same as bindPrimitive, but the slot is tagged as a foreign method, so it is called through the
// host-facing foreign function type rather than the primitive calling convention.
void bindForeignPrimitive(WrenVM* vm, ObjClass* cls, const char* signature, WrenForeignMethodFn fn) {
  Method method;
  method.type = MethodType::Foreign;
  method.as.foreign = fn;
  bindMethod(vm, cls, methodSymbol(vm, signature), method);
}

// ---- Validation ----------------------------------------------------------------------------

static void setErrorf(WrenVM* vm, const char* argName, const char* what) {
  // The "$" slots take C strings, so this joins the argument name and the message with a space,
  // e.g. "Index must be an integer.".
  setErrorValue(vm, stringFormat(vm, "$ $", argName, what));
}

bool validateNum(WrenVM* vm, Value arg, const char* argName) {
  if (isNum(arg)) return true;
  setErrorf(vm, argName, "must be a number.");
  return false;
}

bool validateIntValue(WrenVM* vm, double value, const char* argName) {
  // A number passes when truncation leaves it unchanged: 3.0 passes and 2.5 fails; NaN fails
  // because it never equals itself, while an infinity passes here and is left to later bounds
  // checks.
  if (std::trunc(value) == value) return true;
  setErrorf(vm, argName, "must be an integer.");
  return false;
}

bool validateInt(WrenVM* vm, Value arg, const char* argName) {
  // Short-circuits, so a non-number reports only "must be a number." and never reaches the integer
  // check.
  return validateNum(vm, arg, argName) && validateIntValue(vm, asNum(arg), argName);
}

bool validateKey(WrenVM* vm, Value arg) {
  if (isValidMapKey(arg)) return true;
  setError(vm, "Key must be a value type.");
  return false;
}

bool validateString(WrenVM* vm, Value arg, const char* argName) {
  if (isString(arg)) return true;
  setErrorf(vm, argName, "must be a string.");
  return false;
}

// Negative values count back from the end. With count 5, -1 becomes 4 and -6 becomes -1, which
// fails the bounds test. UINT32_MAX is the failure sentinel, so a valid index is always below it.
uint32_t validateIndexValue(WrenVM* vm, uint32_t count, double value, const char* argName) {
  if (!validateIntValue(vm, value, argName)) return UINT32_MAX;
  if (value < 0) value = count + value;
  if (value >= 0 && value < count) return static_cast<uint32_t>(value);
  setErrorf(vm, argName, "out of bounds.");
  return UINT32_MAX;
}

uint32_t validateIndex(WrenVM* vm, Value arg, uint32_t count, const char* argName) {
  if (!validateNum(vm, arg, argName)) return UINT32_MAX;
  return validateIndexValue(vm, count, asNum(arg), argName);
}

uint32_t calculateRange(WrenVM* vm, ObjRange* range, uint32_t* length, int* step) {
  *step = 0;
  // An empty range just past the end is allowed.
  if (range->from == *length && range->to == (range->isInclusive ? -1.0 : static_cast<double>(*length))) {
    *length = 0;
    return 0;
  }
  // The start goes through the normal index check, so it may be negative and must fall inside the
  // sequence.
  uint32_t from = validateIndexValue(vm, *length, range->from, "Range start");
  if (from == UINT32_MAX) return UINT32_MAX;
  double value = range->to;
  if (!validateIntValue(vm, value, "Range end")) return UINT32_MAX;
  // The end is wrapped by hand rather than through validateIndexValue, because an exclusive end
  // may sit one past the last element.
  if (value < 0) value = *length + value;
  if (!range->isInclusive) {
    // An exclusive range whose end equals its start, such as 2...2, selects nothing but still
    // returns a valid start.
    if (value == from) {
      *length = 0;
      return from;
    }
    // Make the end inclusive, in the direction of the range.
    value += value >= from ? -1 : 1;
  }
  // Example with length 5: 1...4 becomes the inclusive end 3, giving length 3 and step 1; 3..1
  // gives length 3 and step -1; 0..5 fails here.
  if (value < 0 || value >= *length) {
    setError(vm, "Range end out of bounds.");
    return UINT32_MAX;
  }
  uint32_t to = static_cast<uint32_t>(value);
  *length = (from > to ? from - to : to - from) + 1;
  *step = from < to ? 1 : -1;
  return from;
}

// ---- Object and Class ----------------------------------------------------------------------

DEF_PRIMITIVE(object_not) { RETURN_VAL(kFalseVal); }
// args[0] is the receiver and args[1] the right operand; this is the default equality that classes
// can override.
DEF_PRIMITIVE(object_eqeq) { RETURN_BOOL(valuesEqual(args[0], args[1])); }
DEF_PRIMITIVE(object_bangeq) { RETURN_BOOL(!valuesEqual(args[0], args[1])); }
// Walks from the receiver's class up the superclass chain, so an instance is its own class and
// also every ancestor of that class.
DEF_PRIMITIVE(object_is) {
  if (!isClass(args[1])) RETURN_ERROR("Right operand must be a class.");
  ObjClass* target = asClass(args[1]);
  for (ObjClass* c = getClass(vm, args[0]); c != nullptr; c = c->superclass) {
    if (c == target) RETURN_BOOL(true);
  }
  RETURN_BOOL(false);
}
// The "@" slot takes a Value string, so an instance of a class named Foo prints as "instance of
// Foo".
DEF_PRIMITIVE(object_toString) {
  ObjClass* cls = getClass(vm, args[0]);
  RETURN_VAL(stringFormat(vm, "instance of @", objVal(cls->name)));
}
DEF_PRIMITIVE(object_type) { RETURN_VAL(objVal(getClass(vm, args[0]))); }
// Bound as a static method on Object's metaclass, so args[0] is the Object class itself and the
// two values being compared are args[1] and args[2].
DEF_PRIMITIVE(object_same) { RETURN_BOOL(valuesEqual(args[1], args[2])); }

DEF_PRIMITIVE(class_name) { RETURN_VAL(objVal(asClass(args[0])->name)); }
DEF_PRIMITIVE(class_supertype) {
  ObjClass* cls = asClass(args[0]);
  // Only a class with no superclass, such as Object, answers null here.
  if (cls->superclass == nullptr) RETURN_NULL();
  RETURN_VAL(objVal(cls->superclass));
}
DEF_PRIMITIVE(class_toString) { RETURN_VAL(objVal(asClass(args[0])->name)); }
DEF_PRIMITIVE(class_attributes) { RETURN_VAL(asClass(args[0])->attributes); }

static void initializeObjectCore(WrenVM* vm, ObjClass* objectClass) {
  bindPrimitive(vm, objectClass, "!", prim_object_not);
  bindPrimitive(vm, objectClass, "==(_)", prim_object_eqeq);
  bindPrimitive(vm, objectClass, "!=(_)", prim_object_bangeq);
  bindPrimitive(vm, objectClass, "is(_)", prim_object_is);
  bindPrimitive(vm, objectClass, "toString", prim_object_toString);
  bindPrimitive(vm, objectClass, "type", prim_object_type);
}

static void initializeClassCore(WrenVM* vm, ObjClass* classClass) {
  bindPrimitive(vm, classClass, "name", prim_class_name);
  bindPrimitive(vm, classClass, "supertype", prim_class_supertype);
  bindPrimitive(vm, classClass, "toString", prim_class_toString);
  bindPrimitive(vm, classClass, "attributes", prim_class_attributes);
}

// ---- Bool, Null, Fn, System ----------------------------------------------------------------

DEF_PRIMITIVE(bool_not) { RETURN_BOOL(!asBool(args[0])); }
// Builds a new string on each call.
DEF_PRIMITIVE(bool_toString) { RETURN_VAL(newString(vm, asBool(args[0]) ? "true" : "false")); }
DEF_PRIMITIVE(null_not) { RETURN_VAL(kTrueVal); }
DEF_PRIMITIVE(null_toString) { RETURN_VAL(newStringLength(vm, "null", 4)); }

// Only checks that the argument is a closure; Fn.new(fn) returns that same closure object rather
// than a copy.
DEF_PRIMITIVE(fn_new) {
  if (!isClosure(args[1])) RETURN_ERROR("Argument must be a function.");
  RETURN_VAL(args[1]);
}
DEF_PRIMITIVE(fn_arity) { RETURN_NUM(asClosure(args[0])->fn->arity); }
DEF_PRIMITIVE(fn_toString) { RETURN_VAL(newStringLength(vm, "<fn>", 4)); }

// std::clock measures processor time used by the process, so this is CPU seconds rather than
// wall-clock time.
DEF_PRIMITIVE(system_clock) { RETURN_NUM(static_cast<double>(std::clock()) / CLOCKS_PER_SEC); }
DEF_PRIMITIVE(system_gc) {
  collectGarbage(vm);
  RETURN_NULL();
}
// Output is dropped when the host supplied no write callback, yet the string is still returned, so
// the call looks the same either way.
DEF_PRIMITIVE(system_writeString) {
  if (vm->config.writeFn != nullptr) vm->config.writeFn(vm, asString(args[1])->value);
  RETURN_VAL(args[1]);
}
DEF_PRIMITIVE(system_isDebugBuild) { RETURN_VAL(kFalseVal); }

// Each new object is kept rooted while the next allocation runs, so a collection triggered by that
// allocation cannot free it. The roots are popped in reverse order once the module variable holds
// the class.
static ObjClass* defineClass(WrenVM* vm, ObjModule* module, const char* name) {
  Value nameString = newString(vm, name);
  pushRoot(vm, asObj(nameString));
  // The class is created with zero fields.
  ObjClass* cls = newSingleClass(vm, 0, asString(nameString));
  pushRoot(vm, &cls->obj);
  defineVariable(vm, module, name, std::strlen(name), objVal(cls), nullptr);
  popRoot(vm);
  popRoot(vm);
  return cls;
}

static ObjClass* coreClass(WrenVM* vm, ObjModule* core, const char* name) {
  return asClass(findVariable(vm, core, name));
}

void initializeCore(WrenVM* vm) {
  ObjModule* core = newModule(vm, nullptr);
  pushRoot(vm, &core->obj);
  // The core module is registered under the null key; the module is rooted while mapSet runs,
  // because until then nothing else refers to it.
  mapSet(vm, vm->modules, kNullVal, objVal(core));
  popRoot(vm);

  // Object and Class are made by hand: each is needed to make the other. Object's methods
  // are bound before Class copies them down.
  vm->objectClass = defineClass(vm, core, "Object");
  // Object's metaclass is built by hand like Object itself, since the normal class path would need
  // Class to exist already.
  Value metaName = newString(vm, "Object metaclass");
  pushRoot(vm, asObj(metaName));
  ObjClass* objectMetaclass = newSingleClass(vm, 0, asString(metaName));
  popRoot(vm);
  vm->objectClass->obj.classObj = objectMetaclass;
  initializeObjectCore(vm, vm->objectClass);
  vm->classClass = defineClass(vm, core, "Class");
  bindSuperclass(vm, vm->classClass, vm->objectClass);
  initializeClassCore(vm, vm->classClass);
  // This closes the metaclass loop: Object's metaclass is an instance of Class, and Class is its
  // own class, so class-level lookups end at Class.
  objectMetaclass->obj.classObj = vm->classClass;
  vm->classClass->obj.classObj = vm->classClass;
  // Making Object's metaclass a subclass of Class lets Object respond to name, supertype and
  // toString like any other class.
  bindSuperclass(vm, objectMetaclass, vm->classClass);
  bindPrimitive(vm, objectMetaclass, "same(_,_)", prim_object_same);

  // Runs the core Wren source in the null-named module. Its classes, such as Bool and List, exist
  // only after this, so every lookup below must follow it. Without them no script can run, so
  // failure aborts the process.
  WrenInterpretResult result = interpretInModule(vm, nullptr, kCoreModuleSource);
  if (result != WREN_RESULT_SUCCESS) {
    std::fprintf(stderr, "wren: the core module failed to load\n");
    std::abort();
  }

  vm->boolClass = coreClass(vm, core, "Bool");
  vm->fiberClass = coreClass(vm, core, "Fiber");
  vm->fnClass = coreClass(vm, core, "Fn");
  vm->nullClass = coreClass(vm, core, "Null");
  vm->numClass = coreClass(vm, core, "Num");
  vm->stringClass = coreClass(vm, core, "String");
  vm->listClass = coreClass(vm, core, "List");
  vm->mapClass = coreClass(vm, core, "Map");
  vm->rangeClass = coreClass(vm, core, "Range");

  bindPrimitive(vm, vm->boolClass, "!", prim_bool_not);
  bindPrimitive(vm, vm->boolClass, "toString", prim_bool_toString);
  bindPrimitive(vm, vm->nullClass, "!", prim_null_not);
  bindPrimitive(vm, vm->nullClass, "toString", prim_null_toString);
  // Bound on Fn's metaclass, so it is reached as the static Fn.new(_).
  bindPrimitive(vm, vm->fnClass->obj.classObj, "new(_)", prim_fn_new);
  bindPrimitive(vm, vm->fnClass, "arity", prim_fn_arity);
  bindPrimitive(vm, vm->fnClass, "toString", prim_fn_toString);
  // Fn.call(...) of every arity runs the receiver itself.
  char signature[kMaxMethodSignature];
  // Binds call(), call(_), call(_,_) and so on, up to and including kMaxParameters arguments. Each
  // is marked as a function call, so the interpreter runs the closure itself instead of a native
  // function.
  for (int arity = 0; arity <= kMaxParameters; arity++) {
    int n = std::snprintf(signature, sizeof signature, "call(");
    for (int i = 0; i < arity; i++) n += std::snprintf(signature + n, sizeof signature - n, i == 0 ? "_" : ",_");
    std::snprintf(signature + n, sizeof signature - n, ")");
    Method method;
    method.type = MethodType::FunctionCall;
    bindMethod(vm, vm->fnClass, methodSymbol(vm, signature), method);
  }
  // System's methods are static, so they are bound on its metaclass, not on the class.
  ObjClass* systemMeta = coreClass(vm, core, "System")->obj.classObj;
  bindPrimitive(vm, systemMeta, "clock", prim_system_clock);
  bindPrimitive(vm, systemMeta, "gc()", prim_system_gc);
  bindPrimitive(vm, systemMeta, "writeString_(_)", prim_system_writeString);
  bindPrimitive(vm, systemMeta, "isDebugBuild", prim_system_isDebugBuild);

  // These initializers read vm->numClass, vm->listClass and the other class pointers, so they must
  // run after the lookups above.
  initializeNumCore(vm);
  initializeStringCore(vm);
  initializeCollectionsCore(vm);
  initializeFiberCore(vm);

  // Objects made while the core module compiled predate their classes.
  for (Obj* obj = vm->first; obj != nullptr; obj = obj->next) {
    // Objects that already have a class are left alone. Of the rest, only the listed object types
    // are patched; any other type keeps a null class.
    if (obj->classObj != nullptr) continue;
    switch (obj->type) {
      case ObjType::String: obj->classObj = vm->stringClass; break;
      case ObjType::Fn:
      case ObjType::Closure: obj->classObj = vm->fnClass; break;
      case ObjType::Fiber: obj->classObj = vm->fiberClass; break;
      case ObjType::List: obj->classObj = vm->listClass; break;
      case ObjType::Map: obj->classObj = vm->mapClass; break;
      case ObjType::Range: obj->classObj = vm->rangeClass; break;
      default: break;
    }
  }

}

}  // namespace wren
