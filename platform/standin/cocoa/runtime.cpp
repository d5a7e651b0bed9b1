// Classes, selectors, methods, instance variables and protocols, and the lookup that the
// message senders call.

#include "platform/standin/cocoa/runtime.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_set>

namespace standin {

// Writes the formatted message to standard error after a fixed prefix and aborts, so it never
// returns to its caller.
void fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::fputs("Cocoa stand-in: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

namespace {

// One shared_mutex guards the class and protocol tables and every class's methods, ivars and
// protocol list. Selectors have their own mutex because interning them touches no class.
struct Tables {
    std::shared_mutex mutex;
    // Classes by name: registered ones and those still being built (their names are taken).
    std::unordered_map<std::string, Class> classes;
    std::unordered_map<std::string, Protocol*> protocols;

    std::mutex selectorMutex;
    std::unordered_set<std::string> selectors;
};

Tables& tables() {
    // Never deleted, so no destructor run at exit can pull the tables away from a lookup still
    // under way.
    static Tables* t = new Tables; // lives until the process ends, as classes do
    return *t;
}

// Looks only at this class's own table. Each entry is held by unique_ptr, so an objc_method
// pointer handed out stays valid as the map grows.
objc_method* findOwnMethod(Class cls, SEL op) {
    auto found = cls->methods.find(op);
    return found == cls->methods.end() ? nullptr : found->second.get();
}

// The caller must hold the mutex. The walk goes from cls up to the root, so a subclass's method
// shadows its superclass's. The root metaclass's superclass is the root class, so a class-method
// search ends among the root's instance methods.
objc_method* findMethodLocked(Class cls, SEL op) {
    for (; cls != nullptr; cls = cls->superclass)
        if (objc_method* method = findOwnMethod(cls, op)) return method;
    return nullptr;
}

// Classes under construction are in the table but answer null until objc_registerClassPair.
Class findClassLocked(const char* name) {
    if (name == nullptr) return nullptr;
    auto found = tables().classes.find(name);
    return found != tables().classes.end() && found->second->registered ? found->second : nullptr;
}

// A new class and its metaclass, not yet registered; null when the name is taken.
Class allocateClassLocked(Class superclass, const char* name) {
    auto& classes = tables().classes;
    if (name == nullptr || classes.count(name) != 0) return nullptr;
    Class cls = new objc_class;
    Class meta = new objc_class;
    cls->name = meta->name = name;
    meta->meta = true;
    cls->isa = meta;
    if (superclass == nullptr) { // a new root class
        meta->isa = meta;
        meta->superclass = cls;
    } else {
        // Example: for a subclass of NSView, the metaclass's isa is NSView's metaclass's isa (the
        // root metaclass), and its superclass is NSView's metaclass.
        meta->isa = superclass->isa->isa;
        meta->superclass = superclass->isa;
        cls->superclass = superclass;
        cls->instanceSize = superclass->instanceSize;
        cls->constructState = superclass->constructState;
        cls->destroyState = superclass->destroyState;
        // objc_disposeClassPair checks this count so a class with subclasses is not deleted.
        ++superclass->subclassCount;
    }
    // A root class with no size still gets room for its isa word.
    if (cls->instanceSize == 0) cls->instanceSize = sizeof(objc_object);
    classes[name] = cls;
    return cls;
}

// Prints "-[Class selector]" for an instance and "+" for a class, which is the receiver's
// metaclass.
[[noreturn]] void failUnrecognized(Class cls, SEL op) {
    fail("%c[%s %s]: unrecognized selector sent to %s", cls->meta ? '+' : '-', cls->name.c_str(), selectorName(op),
         cls->meta ? "class" : "instance");
}

} // namespace

// A shared lock lets many senders look up at once; only definitions take the lock exclusively.
objc_method* findMethod(Class cls, SEL op) {
    std::shared_lock lock(tables().mutex);
    return findMethodLocked(cls, op);
}

bool isKindOf(id object, Class cls) {
    for (Class c = classOf(object); c != nullptr; c = c->superclass)
        if (c == cls) return true;
    return false;
}

// Built-in classes are registered at once. The size and state functions given here replace the
// inherited ones, and a taken name is fatal.
Class defineClass(const char* name, Class superclass, size_t instanceSize, void (*construct)(void*),
                  void (*destroy)(void*)) {
    std::unique_lock lock(tables().mutex);
    Class cls = allocateClassLocked(superclass, name);
    if (cls == nullptr) fail("the built-in class %s is defined twice", name);
    cls->instanceSize = instanceSize;
    cls->constructState = construct;
    cls->destroyState = destroy;
    // builtIn keeps objc_disposeClassPair from deleting the class.
    cls->builtIn = cls->isa->builtIn = true;
    cls->registered = cls->isa->registered = true;
    return cls;
}

BuiltinClasses& builtins() {
    static BuiltinClasses classes;
    return classes;
}

} // namespace standin

using namespace standin;

// ---- What the senders call (hidden; reached from msgsend.S) -------------------------------

extern "C" IMP standinLookUpImplementation(id receiver, SEL op) {
    Class cls = classOf(receiver);
    objc_method* method = findMethod(cls, op);
    if (method == nullptr) failUnrecognized(cls, op);
    // Acquire pairs with the exchange in method_setImplementation, so a sender sees a replaced
    // implementation complete.
    return method->imp.load(std::memory_order_acquire);
}

extern "C" IMP standinLookUpSuperImplementation(const objc_super* super, SEL op) {
    // The search starts at super_class itself, not at its superclass.
    if (super->super_class == nullptr) fail("objc_msgSendSuper: no superclass given for %s", selectorName(op));
    objc_method* method = findMethod(super->super_class, op);
    if (method == nullptr) failUnrecognized(super->super_class, op);
    return method->imp.load(std::memory_order_acquire);
}

// ---- Selectors and classes -------------------------------------------------------------------

SEL sel_registerName(const char* name) {
    if (name == nullptr) fail("sel_registerName: null name");
    Tables& t = tables();
    std::lock_guard lock(t.selectorMutex);
    // Nodes of an unordered_set never move, so the interned text keeps its address.
    return reinterpret_cast<SEL>(t.selectors.emplace(name).first->c_str());
}

Class objc_getClass(const char* name) {
    std::shared_lock lock(tables().mutex);
    return findClassLocked(name);
}

Class objc_lookUpClass(const char* name) {
    return objc_getClass(name);
}

const char* object_getClassName(id object) {
    return object == nullptr ? "nil" : classOf(object)->name.c_str();
}

Class objc_allocateClassPair(Class superclass, const char* name, size_t extraBytes) {
    std::unique_lock lock(tables().mutex);
    // A metaclass or unregistered superclass gives null instead of aborting, as does a taken name.
    if (superclass != nullptr && (superclass->meta || !superclass->registered)) return nullptr;
    return allocateClassLocked(superclass, name);
}

void objc_registerClassPair(Class cls) {
    std::unique_lock lock(tables().mutex);
    if (cls == nullptr || cls->meta || cls->registered) fail("objc_registerClassPair: not a class under construction");
    // Both class and metaclass are marked. From then on, class_addIvar refuses the class and
    // objc_getClass finds it.
    cls->registered = cls->isa->registered = true;
}

void objc_disposeClassPair(Class cls) {
    std::unique_lock lock(tables().mutex);
    if (cls == nullptr || cls->meta || cls->builtIn) fail("objc_disposeClassPair: not a class made at run time");
    // Instances come from the per-class tally kept in allocate and destroy, which leaves out
    // immortal ones.
    if (cls->liveInstances.load() != 0 || cls->subclassCount != 0)
        fail("objc_disposeClassPair: %s still has instances or subclasses", cls->name.c_str());
    tables().classes.erase(cls->name);
    if (cls->superclass != nullptr) --cls->superclass->subclassCount;
    delete cls->isa;
    delete cls;
}

BOOL class_addMethod(Class cls, SEL name, IMP imp, const char* types) {
    if (cls == nullptr || name == nullptr || imp == nullptr) return NO;
    std::unique_lock lock(tables().mutex);
    // Only the class's own table is checked, so overriding an inherited method succeeds. Replacing
    // a method the class already has needs method_setImplementation.
    if (findOwnMethod(cls, name) != nullptr) return NO; // the class has its own already
    auto method = std::make_unique<objc_method>();
    method->name = name;
    method->types = types != nullptr ? types : "";
    method->imp.store(imp);
    cls->methods.emplace(name, std::move(method));
    return YES;
}

Method class_getInstanceMethod(Class cls, SEL name) {
    if (cls == nullptr || name == nullptr) return nullptr;
    return findMethod(cls, name);
}

IMP method_setImplementation(Method m, IMP imp) {
    if (m == nullptr || imp == nullptr) return nullptr;
    return m->imp.exchange(imp, std::memory_order_acq_rel);
}

BOOL class_addIvar(Class cls, const char* name, size_t size, uint8_t alignment, const char* types) {
    // alignment is a power of two given as its exponent, so 3 means 8 bytes; 16 and above are
    // refused.
    if (cls == nullptr || name == nullptr || cls->meta || alignment >= 16) return NO;
    std::unique_lock lock(tables().mutex);
    if (cls->registered) return NO; // the layout of a registered class is fixed
    // The name must be unused along the whole superclass chain, so findIvar finds exactly one
    // match.
    for (Class c = cls; c != nullptr; c = c->superclass)
        for (const auto& ivar : c->ivars)
            if (ivar->name == name) return NO;
    size_t align = size_t(1) << alignment;
    auto ivar = std::make_unique<objc_ivar>();
    ivar->name = name;
    ivar->types = types != nullptr ? types : "";
    // Example: instanceSize 20 and alignment 3 give align 8 and offset (20+7)&~7 = 24.
    // instanceSize then becomes 24 plus size.
    ivar->offset = ptrdiff_t((cls->instanceSize + align - 1) & ~(align - 1));
    ivar->size = size;
    cls->instanceSize = size_t(ivar->offset) + size;
    cls->ivars.push_back(std::move(ivar));
    return YES;
}

namespace {

objc_ivar* findIvar(id object, const char* name) {
    if (object == nullptr || name == nullptr) return nullptr;
    std::shared_lock lock(tables().mutex);
    for (Class c = classOf(object); c != nullptr; c = c->superclass)
        for (const auto& ivar : c->ivars)
            if (ivar->name == name) return ivar.get();
    return nullptr;
}

} // namespace

Ivar object_getInstanceVariable(id object, const char* name, void** outValue) {
    objc_ivar* ivar = findIvar(object, name);
    if (ivar != nullptr && outValue != nullptr) {
        *outValue = nullptr;
        // Copies at most a pointer's width. The byte-order copy leaves a smaller ivar in the
        // low-addressed bytes of the zeroed outValue.
        std::memcpy(outValue, reinterpret_cast<char*>(object) + ivar->offset, std::min(ivar->size, sizeof(void*)));
    }
    return ivar;
}

Ivar object_setInstanceVariable(id object, const char* name, void* value) {
    objc_ivar* ivar = findIvar(object, name);
    if (ivar != nullptr)
        std::memcpy(reinterpret_cast<char*>(object) + ivar->offset, &value, std::min(ivar->size, sizeof(void*)));
    return ivar;
}

// ---- Protocols ---------------------------------------------------------------------------------

Protocol* objc_getProtocol(const char* name) {
    if (name == nullptr) return nullptr;
    std::shared_lock lock(tables().mutex);
    auto found = tables().protocols.find(name);
    return found != tables().protocols.end() && found->second->registered ? found->second : nullptr;
}

Protocol* objc_allocateProtocol(const char* name) {
    if (name == nullptr) return nullptr;
    std::unique_lock lock(tables().mutex);
    auto& protocols = tables().protocols;
    if (protocols.count(name) != 0) return nullptr;
    auto* protocol = new objc_protocol;
    // Each protocol becomes an object of class Protocol, which therefore must already be
    // registered.
    protocol->isa = builtins().protocol;
    protocol->name = name;
    protocols[name] = protocol;
    return protocol;
}

void objc_registerProtocol(Protocol* protocol) {
    std::unique_lock lock(tables().mutex);
    if (protocol == nullptr || protocol->registered) fail("objc_registerProtocol: not a protocol under construction");
    protocol->registered = true;
}

void protocol_addMethodDescription(Protocol* protocol, SEL name, const char* types, BOOL isRequiredMethod,
                                   BOOL isInstanceMethod) {
    if (protocol == nullptr || name == nullptr) return;
    std::unique_lock lock(tables().mutex);
    // Adding to a registered protocol is silently ignored rather than fatal.
    if (protocol->registered) return; // a registered protocol is fixed
    protocol->methods.push_back({name, types != nullptr ? types : "", isRequiredMethod != NO, isInstanceMethod != NO});
}

BOOL class_addProtocol(Class cls, Protocol* protocol) {
    if (cls == nullptr || protocol == nullptr) return NO;
    std::unique_lock lock(tables().mutex);
    // A protocol already on the list answers NO without being added twice.
    for (Protocol* p : cls->protocols)
        if (p == protocol) return NO;
    cls->protocols.push_back(protocol);
    return YES;
}

BOOL class_conformsToProtocol(Class cls, Protocol* protocol) {
    if (cls == nullptr || protocol == nullptr) return NO;
    std::shared_lock lock(tables().mutex);
    // Only the class's own list is searched; NSObject's conformsToProtocol: walks the superclasses
    // itself.
    for (Protocol* p : cls->protocols)
        if (p == protocol) return YES;
    return NO;
}
