#pragma once
// The stand-in's object model and the helpers that its classes share.
//
// Every instance is one calloc'd block: a hidden header (a check word that tells a live object
// from a stray pointer, and the atomic retain count), then the object itself, whose first word
// is its class. Built-in classes keep C++ state in the object (a struct derived from
// objc_object, constructed in place at allocation); subclasses made at run time append their
// instance variables after it. Releasing the last reference sends `dealloc`, whose root
// implementation destroys the state and frees the block. Objects that live for the whole
// process (singletons) are immortal: retain and release leave them alone and they are not
// counted.

#include <string>
#include <string_view>
#include <vector>

#include "platform/standin/cocoa/runtime.h"

namespace standin {

// A new instance of `cls` with a retain count of 1 (the caller owns it).
id allocateInstance(Class cls);
// A new instance that retain and release leave alone and that is not counted; it lives until
// `destroyImmortal` (at most the life of the process, or of its thread).
id allocateImmortal(Class cls);
void destroyImmortal(id object);

id retain(id object);
void release(id object);
// Hands the caller's reference to the innermost autorelease pool of this thread.
id autorelease(id object);

// A method that answers its receiver (`self`, `init`, an NSString's `description`).
id returnSelf(id self, SEL);

// The object's C++ state as its built-in class defines it.
template <typename State>
State& stateOf(id object) {
    return *static_cast<State*>(object);
}

// An autorelease pool for the extent of a scope: what is autoreleased inside is released at
// its end (after every callback into code outside the stand-in).
class AutoreleaseScope {
public:
    AutoreleaseScope();
    ~AutoreleaseScope();
    AutoreleaseScope(const AutoreleaseScope&) = delete;
    AutoreleaseScope& operator=(const AutoreleaseScope&) = delete;

private:
    void* token_;
};

// ---- Foundation values (foundation.cpp) -----------------------------------------------------

// New autoreleased NSStrings.
id makeString(std::u16string_view text);
id makeStringFromUTF8(std::string_view text);
// The UTF-8 text of an NSString (nil gives "(null)").
std::string utf8Of(id string);
// The UTF-8 text of an object's `description`.
std::string describe(id object);
// A new autoreleased NSArray holding (and retaining) `objects`.
id makeArray(const std::vector<id>& objects);

// ---- Registration of the built-in classes, in dependency order --------------------------------
void registerObjectClasses();     // NSObject, Protocol, NSAutoreleasePool
void registerFoundationClasses(); // NSString, NSArray
void registerRunLoopClasses();    // NSDate, NSRunLoop, NSTimer
void registerGraphicsClasses();   // NSGraphicsContext, NSColorSpace
void registerViewClasses();       // NSResponder, NSView, CALayer, NSTrackingArea
void registerWindowClasses();     // NSWindow, NSApplication
void registerEventClasses();      // NSEvent, NSCursor

} // namespace standin
