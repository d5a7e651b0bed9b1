// Allocation, reference counting, autorelease pools and the root class NSObject.

#include "platform/standin/cocoa/objects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace standin {
namespace {

// The header sits directly before every object in one calloc'd block. Because of alignas(16),
// sizeof is a multiple of 16, so the object starts at a 16-byte offset from the block. The check
// word is zeroed when the object is destroyed. Immortal objects keep their count at 1, and nothing
// adjusts it.
struct alignas(16) ObjectHeader {
    static constexpr uint64_t kCheck = 0x4f626a4f626a6563; // "ObjObjec"
    uint64_t check;
    std::atomic<long> retainCount;
    bool immortal;
};

// Tally of non-immortal objects alive on all threads, read by StandinObjcLiveObjectCount. It is
// updated with relaxed ordering because it is only a count.
std::atomic<long> liveObjects{0};

// Steps back sizeof(ObjectHeader) bytes to the header and calls fail, naming the caller, when the
// check word differs. A destroyed object has a zero check word, so it fails here.
ObjectHeader& headerOf(id object, const char* caller) {
    auto* header = reinterpret_cast<ObjectHeader*>(reinterpret_cast<char*>(object) - sizeof(ObjectHeader));
    uint64_t check;
    std::memcpy(&check, &header->check, sizeof check); // a stray pointer is not read as a header first
    if (check != ObjectHeader::kCheck) fail("%s: %p is not a live object", caller, static_cast<void*>(object));
    return *header;
}

// Metaclasses and classes not yet registered are refused. calloc zero-fills the block, so instance
// variables that run-time subclasses append start at zero. isa is written after constructState, so
// whatever the state constructor writes into its objc_object base cannot leave the class pointer
// wrong.
id allocate(Class cls, bool immortal) {
    if (cls == nullptr || cls->meta || !cls->registered) fail("alloc: not a registered class");
    void* block = std::calloc(1, sizeof(ObjectHeader) + cls->instanceSize);
    if (block == nullptr) fail("out of memory allocating an instance of %s", cls->name.c_str());
    // The count starts at 1: one release finds 1 before its decrement and sends dealloc.
    auto* header = new (block) ObjectHeader{ObjectHeader::kCheck, {1}, immortal};
    auto object = reinterpret_cast<id>(header + 1);
    if (cls->constructState != nullptr) cls->constructState(object);
    object->isa = cls;
    if (!immortal) {
        cls->liveInstances.fetch_add(1, std::memory_order_relaxed);
        liveObjects.fetch_add(1, std::memory_order_relaxed);
    }
    return object;
}

// The root `dealloc`: destroys the state and frees the block.
void destroy(id object) {
    ObjectHeader& header = headerOf(object, "dealloc");
    Class cls = classOf(object);
    if (cls->destroyState != nullptr) cls->destroyState(object);
    // The check word is cleared before the block is freed, so headerOf no longer takes this
    // pointer for a live object.
    header.check = 0;
    if (!header.immortal) {
        cls->liveInstances.fetch_sub(1, std::memory_order_relaxed);
        liveObjects.fetch_sub(1, std::memory_order_relaxed);
    }
    // The header's address is the start of the calloc'd block, which is what free needs.
    std::free(&header);
}

// ---- Autorelease pools ------------------------------------------------------------------------

// The thread's autoreleased objects, oldest first, and where each pushed pool begins.
struct ThreadPools {
    std::vector<id> objects;
    std::vector<size_t> marks;

    // Releases from the newest entry down to index begin. A dealloc may autorelease more objects
    // onto this same vector, and the size test on every pass catches them as well.
    void releaseFrom(size_t begin) {
        // Releasing may autorelease more into the same pool: loop until it is empty.
        while (objects.size() > begin) {
            id object = objects.back();
            objects.pop_back();
            release(object);
        }
    }
    // At thread exit no pool can be popped any more, so the marks are dropped and everything left
    // on the thread is released.
    ~ThreadPools() {
        marks.clear();
        releaseFrom(0);
    }
};

ThreadPools& pools() {
    thread_local ThreadPools p;
    return p;
}

} // namespace

id allocateInstance(Class cls) {
    return allocate(cls, false);
}

id allocateImmortal(Class cls) {
    return allocate(cls, true);
}

// Only immortal objects may be destroyed this way; a counted object ends through release.
void destroyImmortal(id object) {
    if (!headerOf(object, "destroyImmortal").immortal) fail("destroyImmortal: %p is not immortal", static_cast<void*>(object));
    destroy(object);
}

id retain(id object) {
    // nil and class objects pass through unchanged, because classes carry no header or count.
    if (object == nullptr || isClassObject(object)) return object;
    ObjectHeader& header = headerOf(object, "retain");
    if (!header.immortal) header.retainCount.fetch_add(1, std::memory_order_relaxed);
    return object;
}

void release(id object) {
    if (object == nullptr || isClassObject(object)) return;
    ObjectHeader& header = headerOf(object, "release");
    if (header.immortal) return;
    // fetch_sub returns the count from before the decrement. 1 means this was the last reference,
    // so dealloc is sent as a message and subclass overrides run. 0 or less means more releases
    // than retains, and the call aborts.
    long before = header.retainCount.fetch_sub(1, std::memory_order_acq_rel);
    if (before <= 0) fail("release: %s %p released more often than retained", object_getClassName(object),
                          static_cast<void*>(object));
    if (before == 1) send(object, "dealloc");
}

id returnSelf(id self, SEL) {
    return self;
}

id autorelease(id object) {
    if (object == nullptr || isClassObject(object)) return object;
    // Called only to reject a pointer that is not a live object; the header itself is not used.
    headerOf(object, "autorelease");
    // Nothing requires a pushed pool. An object autoreleased with none open waits until
    // StandinAutoreleaseDrain or thread exit.
    pools().objects.push_back(object);
    return object;
}

AutoreleaseScope::AutoreleaseScope() : token_(StandinAutoreleasePoolPush()) {}
AutoreleaseScope::~AutoreleaseScope() {
    StandinAutoreleasePoolPop(token_);
}

namespace {

// ---- NSObject ----------------------------------------------------------------------------------

id classAlloc(Class cls, SEL) {
    return allocateInstance(cls);
}

// alloc and init are sent as messages, so a subclass override of either applies.
id classNew(Class cls, SEL) {
    return send<id>(send<id>(cls, "alloc"), "init");
}

id classSelf(Class cls, SEL) {
    return reinterpret_cast<id>(cls);
}

id objectRetain(id self, SEL) {
    return retain(self);
}

void objectRelease(id self, SEL) {
    release(self);
}

id objectAutorelease(id self, SEL) {
    return autorelease(self);
}

NSUInteger objectRetainCount(id self, SEL) {
    return NSUInteger(StandinObjcRetainCount(self));
}

void objectDealloc(id self, SEL) {
    destroy(self);
}

Class objectClass(id self, SEL) {
    return classOf(self);
}

Class objectSuperclass(id self, SEL) {
    // A class receiver answers its own superclass rather than its metaclass's superclass.
    return isClassObject(self) ? reinterpret_cast<Class>(self)->superclass : classOf(self)->superclass;
}

BOOL objectIsKindOfClass(id self, SEL, Class cls) {
    return isKindOf(self, cls) ? YES : NO;
}

BOOL objectRespondsToSelector(id self, SEL, SEL op) {
    return findMethod(classOf(self), op) != nullptr ? YES : NO;
}

// Walks up the superclass chain, since class_conformsToProtocol looks only at protocols added to
// that one class.
BOOL classConformsToProtocol(Class cls, Protocol* protocol) {
    for (; cls != nullptr; cls = cls->superclass)
        if (class_conformsToProtocol(cls, protocol)) return YES;
    return NO;
}

BOOL objectConformsToProtocol(id self, SEL, Protocol* protocol) {
    return classConformsToProtocol(classOf(self), protocol);
}

BOOL classConformsToProtocolMethod(Class cls, SEL, Protocol* protocol) {
    return classConformsToProtocol(cls, protocol);
}

BOOL objectIsEqual(id self, SEL, id other) {
    return self == other ? YES : NO;
}

NSUInteger objectHash(id self, SEL) {
    // Derived from the address alone, which matches isEqual's pointer identity: equal objects are
    // the same pointer and hash alike.
    return NSUInteger(reinterpret_cast<uintptr_t>(self) >> 4);
}

id objectDescription(id self, SEL) {
    // A class name too long for 256 bytes is truncated by snprintf.
    char text[256];
    std::snprintf(text, sizeof text, "<%s: %p>", object_getClassName(self), static_cast<void*>(self));
    return makeStringFromUTF8(text);
}

id classDescription(Class cls, SEL) {
    return makeStringFromUTF8(cls->name);
}

// ---- NSAutoreleasePool -------------------------------------------------------------------------

struct PoolState : objc_object {
    // The depth that StandinAutoreleasePoolPush answered, not an address.
    void* token = nullptr;
};

id poolInit(id self, SEL) {
    stateOf<PoolState>(self).token = StandinAutoreleasePoolPush();
    return self;
}

// Draining a pool releases its objects and the pool itself, as `release` and `drain` do.
void poolDrain(id self, SEL) {
    StandinAutoreleasePoolPop(stateOf<PoolState>(self).token);
    // The pool is destroyed directly rather than released, so it is freed whatever its retain
    // count.
    destroy(self);
}

} // namespace

void registerObjectClasses() {
    // The root class has no superclass and no state beyond objc_object. It is stored in
    // builtins().object before anything else, because every other built-in class derives from it.
    Class object = defineClass("NSObject", nullptr, sizeof(objc_object), nullptr, nullptr);
    builtins().object = object;
    addClassMethod(object, "alloc", classAlloc, "@#:");
    addClassMethod(object, "new", classNew, "@#:");
    addClassMethod(object, "class", classSelf, "#@:");
    addClassMethod(object, "description", classDescription, "@@:");
    addClassMethod(object, "conformsToProtocol:", classConformsToProtocolMethod, "c@:@");
    addMethod(object, "init", returnSelf, "@@:");
    addMethod(object, "self", returnSelf, "@@:");
    addMethod(object, "retain", objectRetain, "@@:");
    addMethod(object, "release", objectRelease, "v@:");
    addMethod(object, "autorelease", objectAutorelease, "@@:");
    addMethod(object, "retainCount", objectRetainCount, "Q@:");
    addMethod(object, "dealloc", objectDealloc, "v@:");
    addMethod(object, "class", objectClass, "#@:");
    addMethod(object, "superclass", objectSuperclass, "#@:");
    addMethod(object, "isKindOfClass:", objectIsKindOfClass, "c@:#");
    addMethod(object, "respondsToSelector:", objectRespondsToSelector, "c@::");
    addMethod(object, "conformsToProtocol:", objectConformsToProtocol, "c@:@");
    addMethod(object, "isEqual:", objectIsEqual, "c@:@");
    addMethod(object, "hash", objectHash, "Q@:");
    addMethod(object, "description", objectDescription, "@@:");

    // objc_allocateProtocol gives each protocol this class as its isa.
    builtins().protocol = defineClass("Protocol", object);

    Class pool = defineClass<PoolState>("NSAutoreleasePool", object);
    addMethod(pool, "init", poolInit, "@@:");
    addMethod(pool, "drain", poolDrain, "v@:");
    addMethod(pool, "release", poolDrain, "v@:");
}

namespace {

// The built-in classes exist once the library is loaded, before any caller can ask for them.
__attribute__((constructor)) void registerBuiltinClasses() {
    // Called in dependency order, so each group finds the classes it builds on.
    registerObjectClasses();
    registerFoundationClasses();
    registerRunLoopClasses();
    registerGraphicsClasses();
    registerViewClasses();
    registerWindowClasses();
    registerEventClasses();
}

} // namespace
} // namespace standin

using namespace standin;

long StandinObjcLiveObjectCount(void) {
    return liveObjects.load(std::memory_order_relaxed);
}

long StandinObjcLiveInstanceCount(Class cls) {
    return cls == nullptr ? 0 : cls->liveInstances.load(std::memory_order_relaxed);
}

long StandinObjcRetainCount(id object) {
    if (object == nullptr) return 0;
    // Class objects and immortal objects report the largest long, because their counts are not
    // kept.
    if (isClassObject(object)) return long(~0ul >> 1);
    ObjectHeader& header = headerOf(object, "retainCount");
    return header.immortal ? long(~0ul >> 1) : header.retainCount.load(std::memory_order_relaxed);
}

void* StandinAutoreleasePoolPush(void) {
    ThreadPools& p = pools();
    p.marks.push_back(p.objects.size());
    // The token is the new depth, 1 for the outermost pool. The mark records where this pool's
    // objects begin in the thread's vector.
    return reinterpret_cast<void*>(p.marks.size());
}

void StandinAutoreleasePoolPop(void* token) {
    ThreadPools& p = pools();
    size_t depth = reinterpret_cast<size_t>(token);
    // Example: a push gives 1 and a nested push gives 2. Popping 1 cuts the marks to none and
    // releases from the first mark, taking pool 2 with it. A later pop of 2 then fails here.
    if (depth == 0 || depth > p.marks.size()) fail("autorelease pool popped twice or on another thread");
    size_t begin = p.marks[depth - 1];
    p.marks.resize(depth - 1); // pools pushed inside it and not popped go with it
    p.releaseFrom(begin);
}

void StandinAutoreleaseDrain(void) {
    ThreadPools& p = pools();
    // Releases objects autoreleased while no pool was open. It is refused while a pool is pushed,
    // because that would release objects belonging to the open pool.
    if (!p.marks.empty()) fail("StandinAutoreleaseDrain: an autorelease pool is still pushed");
    p.releaseFrom(0);
}
