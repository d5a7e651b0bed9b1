/*
 * Defines the runtime, Foundation and AppKit function pointers and the two process-wide strings,
 * which the loader fills in while binding.
 */
#include "platform/cocoa/cocoa.h"

namespace platform {

PLATFORM_OBJC_FUNCTIONS(MIVRA_DEFINE_BOUND_FUNCTION)
PLATFORM_FOUNDATION_FUNCTIONS(MIVRA_DEFINE_BOUND_FUNCTION)
PLATFORM_APPKIT_FUNCTIONS(MIVRA_DEFINE_BOUND_FUNCTION)

id NSRunLoopCommonModes = nullptr;
id kCAContentsFormatRGBA8Uint = nullptr;

id makeNSString(const char16_t* characters, NSUInteger length) {
    return msgSend<id>(objc_getClass("NSString"), "stringWithCharacters:length:",
                       reinterpret_cast<const unichar*>(characters), length);
}

namespace {

// A string for the whole process: made autoreleased, then kept with a reference of its own.
template <size_t N>
id makeLastingString(const char16_t (&text)[N]) {
    // N counts the terminating zero, so N - 1 characters are copied; the retain keeps the string
    // alive after its autorelease.
    return msgSend<id>(makeNSString(text, N - 1), "retain");
}

} // namespace

void CocoaLoader::loadSymbols() {
    // Bound first, because makeLastingString sends messages through objc_getClass,
    // sel_registerName and objc_msgSend.
    PLATFORM_OBJC_FUNCTIONS(MIVRA_BIND_FUNCTION)
    PLATFORM_FOUNDATION_FUNCTIONS(MIVRA_BIND_FUNCTION)
    NSRunLoopCommonModes = makeLastingString(u"kCFRunLoopCommonModes");
    kCAContentsFormatRGBA8Uint = makeLastingString(u"RGBA8");
    PLATFORM_APPKIT_FUNCTIONS(MIVRA_BIND_FUNCTION)
}

void acquireCocoaFunctions() {
    mivra::acquireLoader<CocoaLoader>();
}

} // namespace platform
