#pragma once
// The stand-in's Objective-C runtime: classes, metaclasses, selectors, methods, instance
// variables and protocols, and the method lookup behind the message senders.
//
// Classes form the platform's shape: a class's `isa` is its metaclass, where its class methods
// live; a metaclass's superclass is the superclass's metaclass; the root class's metaclass has
// the root class as superclass (so classes answer the root's instance methods) and itself as
// `isa`. A selector is the address of its interned name. The tables are guarded by one
// reader-writer lock: every send takes it shared for the lookup, class building takes it
// exclusive. Classes live until the process ends unless disposed of.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/standin/cocoa.h"

struct objc_object {
    Class isa;
};

struct objc_method {
    SEL name;
    std::string types;
    std::atomic<IMP> imp;
};

struct objc_ivar {
    std::string name;
    std::string types;
    ptrdiff_t offset;
    size_t size;
};

struct objc_protocol : objc_object {
    struct MethodDescription {
        SEL name;
        std::string types;
        bool required;
        bool instance;
    };
    std::string name;
    bool registered = false;
    std::vector<MethodDescription> methods;
};

struct objc_class : objc_object {
    Class superclass = nullptr;
    std::string name;
    bool meta = false;
    bool registered = false;
    bool builtIn = false;     // made by the stand-in itself; never disposed of
    size_t instanceSize = 0;  // bytes of an instance, from `isa` on
    std::unordered_map<SEL, std::unique_ptr<objc_method>> methods;
    std::vector<std::unique_ptr<objc_ivar>> ivars;
    std::vector<Protocol*> protocols;
    int subclassCount = 0;
    // The C++ state of the nearest built-in class (constructed in place at allocation,
    // destroyed at deallocation); null for classes without state.
    void (*constructState)(void* object) = nullptr;
    void (*destroyState)(void* object) = nullptr;
    std::atomic<long> liveInstances{0}; // instances of exactly this class
};

namespace standin {

[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The class of an object (its metaclass for a class).
inline Class classOf(id object) { return object->isa; }
inline bool isClassObject(id object) { return object->isa->meta; }
inline const char* selectorName(SEL op) { return reinterpret_cast<const char*>(op); }

// The method that a send of `op` to an instance of `cls` runs; null when none.
objc_method* findMethod(Class cls, SEL op);

// Builds a class of the stand-in: registered at once, with `State` (derived from objc_object)
// constructed in every instance. Methods are added with `addMethod` and `addClassMethod`.
Class defineClass(const char* name, Class superclass, size_t instanceSize, void (*construct)(void*),
                  void (*destroy)(void*));

template <typename State>
Class defineClass(const char* name, Class superclass) {
    return defineClass(
        name, superclass, sizeof(State), [](void* object) { new (object) State(); },
        [](void* object) { static_cast<State*>(object)->~State(); });
}

inline Class defineClass(const char* name, Class superclass) {
    return defineClass(name, superclass, superclass->instanceSize, superclass->constructState,
                       superclass->destroyState);
}

template <typename Function>
void addMethod(Class cls, const char* selector, Function function, const char* types) {
    class_addMethod(cls, sel_registerName(selector), reinterpret_cast<IMP>(function), types);
}

template <typename Function>
void addClassMethod(Class cls, const char* selector, Function function, const char* types) {
    addMethod(cls->isa, selector, function, types);
}

// Sends `selector` with `args` through the stand-in's own senders, as a caller of the
// platform would.
template <typename R = void, typename Receiver, typename... Args>
R send(Receiver receiver, const char* selector, Args... args) {
    return platform::sendThrough<R>(objc_msgSend, objc_msgSend_stret, receiver, sel_registerName(selector), args...);
}

template <typename R = void, typename... Args>
R sendSuper(id receiver, Class superclass, const char* selector, Args... args) {
    static_assert(!platform::kReturnedInMemory<R>, "no super sender for results returned in memory");
    objc_super super{receiver, superclass};
    return platform::sendThrough<R>(objc_msgSendSuper, objc_msgSendSuper, &super, sel_registerName(selector), args...);
}

// Whether the object's class is `cls` or inherits from it.
bool isKindOf(id object, Class cls);

// The runtime's built-in classes, known once the library has loaded.
struct BuiltinClasses {
    Class object = nullptr;   // NSObject
    Class protocol = nullptr; // Protocol
};
BuiltinClasses& builtins();

} // namespace standin
