// Classes and their method tables.
//
// A method table is open-addressed by signature number and holds every method a class
// answers to, inherited ones included: a subclass starts from a copy of its superclass's
// table, so a lookup never walks the hierarchy. A class is complete before any code can call
// it, so call sites may keep pointers to table entries.
#include <cstring>

#include "wren/runtime/heap.h"
#include "wren/runtime/strings.h"
#include "wren/runtime/vm.h"

namespace wren {

namespace {

constexpr uint32_t kEmptySymbol = UINT32_MAX;

inline uint32_t slotOf(uint32_t symbol, uint32_t mask) { return (symbol * 2654435761u) & mask; }

void resizeTable(WrenVM* vm, Class* cls, uint32_t capacity) {
  Method* old = cls->methods;
  uint32_t oldCapacity = old != nullptr ? cls->methodMask + 1 : 0;
  Method* table = allocateArray<Method>(vm, capacity);
  for (uint32_t i = 0; i < capacity; i++) {
    table[i].symbol = kEmptySymbol;
    table[i].kind = MethodKind::None;
    table[i].any = nullptr;
  }
  uint32_t mask = capacity - 1;
  for (uint32_t i = 0; i < oldCapacity; i++) {
    if (old[i].symbol == kEmptySymbol) continue;
    uint32_t s = slotOf(old[i].symbol, mask);
    while (table[s].symbol != kEmptySymbol) s = (s + 1) & mask;
    table[s] = old[i];
  }
  if (old != nullptr) freeArray(vm, old, oldCapacity);
  cls->methods = table;
  cls->methodMask = mask;
}

}  // namespace

uint32_t methodSymbol(WrenVM* vm, std::string_view signature) { return vm->methodNames.intern(signature); }

const Method* findMethod(const Class* cls, uint32_t symbol) {
  if (cls->methods == nullptr) return nullptr;
  uint32_t mask = cls->methodMask;
  for (uint32_t s = slotOf(symbol, mask);; s = (s + 1) & mask) {
    const Method& m = cls->methods[s];
    if (m.symbol == symbol) return &m;
    if (m.symbol == kEmptySymbol) return nullptr;
  }
}

void addMethod(WrenVM* vm, Class* cls, const Method& method) {
  if (cls->methods == nullptr) resizeTable(vm, cls, 8);
  uint32_t mask = cls->methodMask;
  for (uint32_t s = slotOf(method.symbol, mask);; s = (s + 1) & mask) {
    Method& m = cls->methods[s];
    if (m.symbol == method.symbol) {
      m = method;
      return;
    }
    if (m.symbol == kEmptySymbol) break;
  }
  // At most half full, so probes stay short.
  if ((cls->methodCount + 1) * 2 > cls->methodMask + 1) resizeTable(vm, cls, (cls->methodMask + 1) * 2);
  mask = cls->methodMask;
  uint32_t s = slotOf(method.symbol, mask);
  while (cls->methods[s].symbol != kEmptySymbol) s = (s + 1) & mask;
  cls->methods[s] = method;
  cls->methodCount++;
}

void inheritMethods(WrenVM* vm, Class* cls, Class* superclass) {
  if (superclass == nullptr || superclass->methods == nullptr) return;
  for (uint32_t i = 0; i <= superclass->methodMask; i++) {
    if (superclass->methods[i].symbol != kEmptySymbol) addMethod(vm, cls, superclass->methods[i]);
  }
}

Class* newBareClass(WrenVM* vm, Class* superclass, String* name, ClassRole role) {
  TempRoot keepName(vm, name);
  auto* cls = newObject<Class>(vm, Kind::Class, nullptr);
  cls->superclass = superclass;
  cls->name = name;
  cls->methods = nullptr;
  cls->methodMask = 0;
  cls->methodCount = 0;
  cls->attributes = Value::null();
  cls->fieldCount = superclass != nullptr ? superclass->fieldCount : 0;
  cls->role = role;
  cls->allocate = nullptr;
  cls->finalize = nullptr;
  TempRoot keep(vm, cls);
  inheritMethods(vm, cls, superclass);
  return cls;
}

Class* newClass(WrenVM* vm, Class* superclass, int ownFields, String* name, ClassRole role) {
  TempRoot keepName(vm, name);
  std::string metaName = std::string(view(name)) + " metaclass";
  String* metaString = newString(vm, metaName);
  // Metaclasses inherit Class, not the superclass's metaclass: static methods are not inherited.
  Class* meta = newBareClass(vm, vm->classClass, metaString, ClassRole::Meta);
  meta->cls = vm->classClass;
  TempRoot keepMeta(vm, meta);
  Class* cls = newBareClass(vm, superclass, name, role);
  cls->cls = meta;
  cls->fieldCount += ownFields;
  return cls;
}

void bindNative(WrenVM* vm, Class* cls, const char* signature, NativeFn fn) {
  Method m{};
  m.symbol = methodSymbol(vm, signature);
  m.kind = MethodKind::Native;
  m.native = fn;
  addMethod(vm, cls, m);
}

}  // namespace wren
