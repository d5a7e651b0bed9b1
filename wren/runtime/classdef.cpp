// Running a class definition: a new class (and metaclass) from a class template of the
// running code, its methods bound as closures over the defining frame, foreign parts bound
// through the host.
#include <cstring>
#include <string>

#include "wren/runtime/functions.h"
#include "wren/runtime/heap.h"
#include "wren/runtime/interpreter.h"
#include "wren/runtime/modules.h"
#include "wren/runtime/strings.h"

namespace wren {

namespace {

// Copies count elements byte for byte into a VM array; a count of 0 yields null, so callers always
// keep the count beside the pointer.
template <typename T>
T* duplicate(WrenVM* vm, const T* from, size_t count) {
  if (count == 0) return nullptr;
  T* to = allocateArray<T>(vm, count);
  std::memcpy(static_cast<void*>(to), from, count * sizeof(T));
  return to;
}

// Adds `delta` to every instance field number in the code of a method and of the functions
// inside it (not those of methods of classes defined inside it: those have their own class).
void shiftFields(Proto* proto, int delta) {
  // Each fieldOperands entry is the index of a code word that holds a field number; with delta 2,
  // field 0 becomes 2.
  for (uint32_t i = 0; i < proto->fieldOperandCount; i++) {
    proto->code[proto->fieldOperands[i]] = static_cast<uint16_t>(proto->code[proto->fieldOperands[i]] + delta);
  }
  // fieldBase now records the base the code counts from, and fieldBaseFixed marks that a class
  // runs it, so withFieldBase copies it next time instead of patching it.
  proto->fieldBase += delta;
  proto->fieldBaseFixed = true;
  for (uint32_t i = 0; i < proto->protoCount; i++) {
    if (!proto->protos[i]->isMethod) shiftFields(proto->protos[i], delta);
  }
}

// Deep-copies code and tables so that patching the copy's field numbers leaves the original
// untouched.
Proto* cloneProto(WrenVM* vm, Proto* from) {
  Proto* p = newProto(vm);
  // Kept reachable because every allocation below may trigger a collection.
  TempRoot keep(vm, p);
  p->fieldBase = from->fieldBase;
  p->module = from->module;
  p->name = from->name;
  p->maxRegs = from->maxRegs;
  p->frameSize = from->frameSize;
  p->arity = from->arity;
  p->isMethod = from->isMethod;
  p->constructorLine = from->constructorLine;
  p->code = duplicate(vm, from->code, from->codeLength);
  p->codeLength = from->codeLength;
  p->consts = duplicate(vm, from->consts, from->constCount);
  p->constCount = from->constCount;
  p->sites = duplicate(vm, from->sites, from->siteCount);
  p->siteCount = from->siteCount;
  // The cached class and method of each call site are cleared so the copy starts unfilled.
  for (uint32_t i = 0; i < p->siteCount; i++) {
    p->sites[i].cls = nullptr;
    p->sites[i].method = nullptr;
  }
  p->captures = duplicate(vm, from->captures, from->captureCount);
  p->captureCount = from->captureCount;
  p->lines = duplicate(vm, from->lines, from->lineCount);
  p->lineCount = from->lineCount;
  p->fieldOperands = duplicate(vm, from->fieldOperands, from->fieldOperandCount);
  p->fieldOperandCount = from->fieldOperandCount;
  p->classes = duplicate(vm, from->classes, from->classCount);
  p->classCount = from->classCount;
  for (uint32_t i = 0; i < p->classCount; i++) {
    p->classes[i].methods = duplicate(vm, from->classes[i].methods, from->classes[i].methodCount);
  }
  // Nested methods stay shared because shiftFields never patches them; other nested functions are
  // cloned since it does.
  p->protos = allocateArray<Proto*>(vm, from->protoCount);
  for (uint32_t i = 0; i < from->protoCount; i++) p->protos[i] = from->protos[i];
  p->protoCount = from->protoCount;
  for (uint32_t i = 0; i < from->protoCount; i++) {
    if (!from->protos[i]->isMethod) p->protos[i] = cloneProto(vm, from->protos[i]);
  }
  return p;
}

// The method's code with field numbers counted from `base`: patched in place the first
// time, copied when another class already runs it with a different base.
Proto* withFieldBase(WrenVM* vm, Proto* proto, int base) {
  // Example: code with base 0 run first by a class whose superclass has 2 fields is patched in
  // place to base 2; a later class with base 3 gets a clone shifted by 1.
  if (proto->fieldBase == base) {
    proto->fieldBaseFixed = true;
    return proto;
  }
  if (proto->fieldBaseFixed) proto = cloneProto(vm, proto);
  shiftFields(proto, base - proto->fieldBase);
  return proto;
}

// A module with no name is reported as "core".
const char* moduleNameOf(const Module* module) { return module->name != nullptr ? module->name->bytes() : "core"; }

}  // namespace

Instance* newInstance(WrenVM* vm, Class* cls) {
  auto count = static_cast<uint32_t>(cls->fieldCount);
  auto* o = newObject<Instance>(vm, Kind::Instance, cls, count * sizeof(Value));
  // aux holds the field count, which defineClass checks before writing attribute fields.
  o->aux = count;
  for (uint32_t i = 0; i < count; i++) o->fields()[i] = Value::null();
  return o;
}

Foreign* newForeign(WrenVM* vm, Class* cls, size_t size) {
  auto* o = newObject<Foreign>(vm, Kind::Foreign, cls, size);
  o->size = size;
  // The payload starts zeroed; a size of 0 skips the memset.
  if (size > 0) std::memset(o->data(), 0, size);
  return o;
}

// Each failure sets the fiber error through failFormat and returns false, leaving result unset.
bool defineClass(WrenVM* vm, Closure* code, Value* registers, uint32_t index, Value superclass, Value* result) {
  Proto* proto = code->proto;
  const ClassTemplate& t = proto->classes[index];
  auto* name = as<String>(proto->consts[t.nameConst]);
  if (!isKind(superclass, Kind::Class)) {
    failFormat(vm, "Class '%s' cannot inherit from a non-class object.", name->bytes());
    return false;
  }
  auto* super = as<Class>(superclass);
  if (super->role == ClassRole::Sealed || super->role == ClassRole::Meta) {
    failFormat(vm, "Class '%s' cannot inherit from built-in class '%s'.", name->bytes(), super->name->bytes());
    return false;
  }
  if (super->role == ClassRole::Foreign) {
    failFormat(vm, "Class '%s' cannot inherit from foreign class '%s'.", name->bytes(), super->name->bytes());
    return false;
  }
  // A foreign class gets no own fields, and it may not inherit any, so its objects carry only the
  // host payload.
  if (t.isForeign && super->fieldCount > 0) {
    failFormat(vm, "Foreign class '%s' may not inherit from a class with fields.", name->bytes());
    return false;
  }
  // Counts inherited fields as well: 250 inherited plus 10 declared exceeds the 255 the message
  // names.
  if (super->fieldCount + static_cast<int>(t.fieldCount) > kMaxFields) {
    failFormat(vm, "Class '%s' may not have more than 255 fields, including inherited ones.", name->bytes());
    return false;
  }
  Class* cls = newClass(vm, super, t.isForeign ? 0 : static_cast<int>(t.fieldCount), name,
                        t.isForeign ? ClassRole::Foreign : ClassRole::Plain);
  TempRoot keep(vm, cls);
  const char* moduleName = moduleNameOf(proto->module);
  // With no binder, allocate and finalize stay as newClass left them.
  if (t.isForeign && vm->config.bindForeignClassFn != nullptr) {
    WrenForeignClassMethods methods = vm->config.bindForeignClassFn(vm, moduleName, name->bytes());
    cls->allocate = methods.allocate;
    cls->finalize = methods.finalize;
  }

  // Own fields are numbered after inherited ones: with a 3-field superclass, own field 0 becomes
  // 3.
  int fieldBase = super->fieldCount;
  for (uint32_t i = 0; i < t.methodCount; i++) {
    const MethodTemplate& m = t.methods[i];
    bool isStatic = (m.flags & kMethodStatic) != 0;
    // Static methods go to the metaclass.
    Class* target = isStatic ? cls->cls : cls;
    Method entry{};
    entry.symbol = m.symbol;
    if (m.flags & kMethodForeign) {
      continue;  // bound by BindForeign, at the method's own line
    } else if (m.flags & (kMethodFieldGetter | kMethodFieldSetter)) {
      entry.kind = (m.flags & kMethodFieldGetter) ? MethodKind::FieldGet : MethodKind::FieldSet;
      // Getters and setters need no code; they read or write the shifted field directly.
      entry.field = static_cast<uint16_t>(fieldBase + m.field);
    } else {
      Proto* body = withFieldBase(vm, proto->protos[m.proto], fieldBase);
      TempRoot keepBody(vm, body);
      Closure* c = newClosure(vm, body, target);
      for (uint32_t k = 0; k < body->captureCount; k++) {
        const CaptureSource& source = body->captures[k];
        // A register capture must hold a Cell of the defining frame; any other capture is taken
        // from the enclosing closure's captures.
        c->captures()[k] = source.fromRegister ? as<Cell>(registers[source.index]) : code->captures()[source.index];
      }
      entry.kind = MethodKind::Code;
      entry.closure = c;
      TempRoot keepClosure(vm, c);
      addMethod(vm, target, entry);
      // An initializer is also installed on the metaclass under the constructor symbol, sharing
      // the same closure.
      if (m.flags & kMethodInitializer) {
        Method ctor{};
        ctor.symbol = m.constructorSymbol;
        ctor.kind = MethodKind::Construct;
        ctor.closure = c;
        addMethod(vm, cls->cls, ctor);
      }
      continue;
    }
    addMethod(vm, target, entry);
  }

  // Attributes are attached only when core defines a ClassAttributes class; a holder with fewer
  // than two fields is attached with its fields left null.
  if (t.selfAttributes != kNoConstant || t.methodAttributes != kNoConstant) {
    Value holderClass = moduleVariable(vm->coreModule, "ClassAttributes");
    if (isKind(holderClass, Kind::Class)) {
      Instance* holder = newInstance(vm, as<Class>(holderClass));
      if (holder->aux >= 2) {
        holder->fields()[0] = t.selfAttributes != kNoConstant ? proto->consts[t.selfAttributes] : Value::null();
        holder->fields()[1] = t.methodAttributes != kNoConstant ? proto->consts[t.methodAttributes] : Value::null();
      }
      cls->attributes = objectValue(holder);
    }
  }
  *result = objectValue(cls);
  return true;
}

// Runs once per foreign method skipped by defineClass; the signature is the name of the method's
// symbol.
bool bindForeignMethod(WrenVM* vm, Closure* code, Class* cls, uint32_t index, uint32_t method) {
  const MethodTemplate& m = code->proto->classes[index].methods[method];
  bool isStatic = (m.flags & kMethodStatic) != 0;
  const char* moduleName = moduleNameOf(code->proto->module);
  const std::string& signature = vm->methodNames.name(m.symbol);
  WrenForeignMethodFn fn = nullptr;
  if (vm->config.bindForeignMethodFn != nullptr) {
    fn = vm->config.bindForeignMethodFn(vm, moduleName, cls->name->bytes(), isStatic, signature.c_str());
  }
  // A missing binder and a binder returning null both end in this runtime error.
  if (fn == nullptr) {
    // A static method belongs to the metaclass, which the message names.
    failFormat(vm, "Could not find foreign method '%s' for class %s in module '%s'.", signature.c_str(),
               (isStatic ? cls->cls : cls)->name->bytes(), moduleName);
    return false;
  }
  Method entry{};
  entry.symbol = m.symbol;
  entry.kind = MethodKind::Foreign;
  entry.foreign = fn;
  addMethod(vm, isStatic ? cls->cls : cls, entry);
  return true;
}

}  // namespace wren
