#pragma once
// Our declarations of the Objective-C runtime, Foundation and AppKit interface that this system
// uses, laid out as on x86-64.
//
// An object is a pointer whose first word is its class (`isa`); a class is itself an object whose
// class is its metaclass, where the class methods live. A message send looks the selector up in
// the receiver's class and its superclasses and jumps to the method with the caller's arguments
// untouched, so every call site casts `objc_msgSend` to the exact prototype of the method, as
// the platform requires; the three senders are therefore declared without parameters, and
// `sendThrough` below is the one place that casts them. A result that x86-64 returns in memory
// (a struct above 16 bytes, such as NSRect) needs `objc_msgSend_stret`.
//
// The calls are listed once, as tables of (result, name, parameters): the Cocoa loader binds them
// at run time, the stand-in library defines them, and a host program that links the stand-in
// declares them from the same tables.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/cocoa/coregraphicsapi.h"

typedef struct objc_object* id;
typedef struct objc_class* Class;
typedef const struct objc_selector* SEL;
typedef struct objc_method* Method;
typedef struct objc_ivar* Ivar;
typedef struct objc_protocol Protocol;
typedef void (*IMP)(void); // cast to the method's exact prototype before calling
typedef signed char BOOL;
constexpr BOOL YES = 1;
constexpr BOOL NO = 0;

// The receiver of a send to the superclass: the object, and the class where the lookup starts.
struct objc_super {
    id receiver;
    Class super_class;
};

typedef long NSInteger;
typedef unsigned long NSUInteger;
typedef unsigned short unichar;
typedef double NSTimeInterval;
typedef CGPoint NSPoint;
typedef CGSize NSSize;
typedef CGRect NSRect;

// ---- AppKit values the editor relies on --------------------------------------------------

// Event types.
constexpr NSUInteger NSEventTypeLeftMouseDown = 1;
constexpr NSUInteger NSEventTypeLeftMouseUp = 2;
constexpr NSUInteger NSEventTypeRightMouseDown = 3;
constexpr NSUInteger NSEventTypeRightMouseUp = 4;
constexpr NSUInteger NSEventTypeMouseMoved = 5;
constexpr NSUInteger NSEventTypeLeftMouseDragged = 6;
constexpr NSUInteger NSEventTypeRightMouseDragged = 7;
constexpr NSUInteger NSEventTypeMouseEntered = 8;
constexpr NSUInteger NSEventTypeMouseExited = 9;
constexpr NSUInteger NSEventTypeKeyDown = 10;
constexpr NSUInteger NSEventTypeKeyUp = 11;
constexpr NSUInteger NSEventTypeScrollWheel = 22;
constexpr NSUInteger NSEventTypeOtherMouseDown = 25;
constexpr NSUInteger NSEventTypeOtherMouseUp = 26;
constexpr NSUInteger NSEventTypeOtherMouseDragged = 27;

// Modifier flags of an event.
constexpr NSUInteger NSEventModifierFlagShift = 0x20000;
constexpr NSUInteger NSEventModifierFlagControl = 0x40000;
constexpr NSUInteger NSEventModifierFlagOption = 0x80000;
constexpr NSUInteger NSEventModifierFlagCommand = 0x100000;

// Tracking-area options.
constexpr NSUInteger NSTrackingMouseEnteredAndExited = 0x01;
constexpr NSUInteger NSTrackingMouseMoved = 0x02;
constexpr NSUInteger NSTrackingActiveAlways = 0x80;

constexpr NSUInteger NSWindowStyleMaskBorderless = 0;
constexpr NSUInteger NSBackingStoreBuffered = 2;
constexpr NSInteger NSApplicationActivationPolicyRegular = 0;
constexpr NSUInteger NSEventMaskAny = ~NSUInteger(0);

static_assert(sizeof(BOOL) == 1 && sizeof(objc_super) == 16 && sizeof(NSRect) == 32);

// ---- Calls ---------------------------------------------------------------------------------

#define PLATFORM_OBJC_FUNCTIONS(X)                                                                                 \
    X(void, objc_registerClassPair, (Class cls))                                                                   \
    X(BOOL, class_addIvar, (Class cls, const char* name, size_t size, uint8_t alignment, const char* types))      \
    X(BOOL, class_addMethod, (Class cls, SEL name, IMP imp, const char* types))                                   \
    X(BOOL, class_addProtocol, (Class cls, Protocol * protocol))                                                   \
    X(BOOL, class_conformsToProtocol, (Class cls, Protocol * protocol))                                            \
    X(Method, class_getInstanceMethod, (Class cls, SEL name))                                                      \
    X(IMP, method_setImplementation, (Method m, IMP imp))                                                          \
    X(Class, objc_allocateClassPair, (Class superclass, const char* name, size_t extraBytes))                     \
    X(void, objc_disposeClassPair, (Class cls))                                                                    \
    X(Protocol*, objc_allocateProtocol, (const char* name))                                                        \
    X(void, objc_registerProtocol, (Protocol * protocol))                                                          \
    X(Protocol*, objc_getProtocol, (const char* name))                                                             \
    X(void, protocol_addMethodDescription,                                                                         \
      (Protocol * protocol, SEL name, const char* types, BOOL isRequiredMethod, BOOL isInstanceMethod))           \
    X(Class, objc_getClass, (const char* name))                                                                    \
    X(Class, objc_lookUpClass, (const char* name))                                                                 \
    X(void, objc_msgSend, (void))                                                                                  \
    X(void, objc_msgSendSuper, (void))                                                                             \
    X(void, objc_msgSend_stret, (void))                                                                            \
    X(const char*, object_getClassName, (id object))                                                               \
    X(Ivar, object_getInstanceVariable, (id object, const char* name, void** outValue))                           \
    X(Ivar, object_setInstanceVariable, (id object, const char* name, void* value))                               \
    X(SEL, sel_registerName, (const char* name))

#define PLATFORM_FOUNDATION_FUNCTIONS(X)                                                                           \
    X(void*, NSAllocateMemoryPages, (NSUInteger bytes))                                                            \
    X(void, NSDeallocateMemoryPages, (void* pointer, NSUInteger bytes))                                            \
    X(void, NSLog, (id format, ...))

// Bound after the loader has made its strings.
#define PLATFORM_APPKIT_FUNCTIONS(X) X(BOOL, NSApplicationLoad, (void))

namespace platform {

// Whether x86-64 returns an R in memory, through a hidden first argument.
template <typename R>
constexpr bool kReturnedInMemory = [] {
    if constexpr (std::is_class_v<R>) return sizeof(R) > 16;
    else return false;
}();

// Sends `op` with `args` to `receiver` (an id, a Class, or an objc_super* for `msgSendSuper`)
// through the given sender cast to R(receiver, SEL, args...). Pass arguments of the method's
// exact types (NSUInteger, not int): the sender passes registers on as they are.
template <typename R, typename Receiver, typename... Args>
R sendThrough(void (*msgSend)(void), void (*msgSendStret)(void), Receiver receiver, SEL op, Args... args) {
    void (*sender)(void) = kReturnedInMemory<R> ? msgSendStret : msgSend;
    return reinterpret_cast<R (*)(Receiver, SEL, Args...)>(sender)(receiver, op, args...);
}

} // namespace platform
