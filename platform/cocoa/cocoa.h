#pragma once
// The Cocoa loader: the Objective-C runtime, Foundation and AppKit calls of the view factory and
// the editor's window, bound once per process by `acquireCocoaFunctions`, and the typed message
// sends built on them.

#include "mivra/core/sharedlib.h"
#include "platform/cocoa/cocoaapi.h"

namespace platform {

PLATFORM_OBJC_FUNCTIONS(MIVRA_DECLARE_BOUND_FUNCTION)
PLATFORM_FOUNDATION_FUNCTIONS(MIVRA_DECLARE_BOUND_FUNCTION)
PLATFORM_APPKIT_FUNCTIONS(MIVRA_DECLARE_BOUND_FUNCTION)

// Strings that the frameworks export as data, made by the loader instead; they live until the
// process ends.
extern id NSRunLoopCommonModes;       // "kCFRunLoopCommonModes"
extern id kCAContentsFormatRGBA8Uint; // "RGBA8"

// Core Image pixel formats.
constexpr int kCIFormatARGB8 = 23;
constexpr int kCIFormatRGBA16 = 27;
constexpr int kCIFormatRGBAh = 31;
constexpr int kCIFormatRGBAf = 34;

class CocoaLoader : public mivra::SharedLibLoader {
public:
    static constexpr const char* kPath = MIVRA_FRAMEWORK_PATH("Cocoa");
    explicit CocoaLoader(const char* path = kPath) : SharedLibLoader(path) {}
    void loadSymbols() override;
};

// Binds every function above and makes the strings, the first time only; safe from any thread.
void acquireCocoaFunctions();

// Sends the message named `selector` (looked up at every send) to an object or a class and
// returns its result of type R, through the bound senders.
template <typename R = void, typename Receiver, typename... Args>
R msgSend(Receiver receiver, const char* selector, Args... args) {
    return sendThrough<R>(objc_msgSend, objc_msgSend_stret, receiver, sel_registerName(selector), args...);
}

// The same message to the superclass's implementation (results in registers only).
template <typename R = void, typename... Args>
R msgSendSuper(id receiver, Class superclass, const char* selector, Args... args) {
    static_assert(!kReturnedInMemory<R>, "no super sender for results returned in memory");
    objc_super super{receiver, superclass};
    return sendThrough<R>(objc_msgSendSuper, objc_msgSendSuper, &super, sel_registerName(selector), args...);
}

// A new NSString of UTF-16 characters, autoreleased.
id makeNSString(const char16_t* characters, NSUInteger length);

} // namespace platform
