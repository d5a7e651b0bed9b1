/*
 * Binds the Core Foundation calls and fills the three standard callback records. These records
 * start zeroed and hold their retain, release, describe, equal and hash pointers only once
 * loadSymbols has run past the bind step.
 */
#include "platform/carbon/corefoundation.h"

namespace platform {

PLATFORM_CF_FUNCTIONS(MIVRA_DEFINE_BOUND_FUNCTION)

CFArrayCallBacks kCFTypeArrayCallBacks{};
CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks{};
CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks{};

namespace {

// These wrap CFRetain and CFRelease in the callback signature, which adds an allocator argument
// that they ignore.
const void* myRetainCallBack(CFAllocatorRef, const void* value) {
    CFRetain(value);
    return value;
}

void myReleaseCallBack(CFAllocatorRef, const void* value) {
    CFRelease(value);
}

} // namespace

void CoreFoundationLoader::loadSymbols() {
    PLATFORM_CF_FUNCTIONS(MIVRA_BIND_FUNCTION)
    kCFTypeArrayCallBacks = {0, myRetainCallBack, myReleaseCallBack, CFCopyDescription, CFEqual};
    kCFTypeDictionaryKeyCallBacks = {0, myRetainCallBack, myReleaseCallBack, CFCopyDescription, CFEqual, CFHash};
    kCFTypeDictionaryValueCallBacks = {0, myRetainCallBack, myReleaseCallBack, CFCopyDescription, CFEqual};
}

void acquireCoreFoundationFunctions() {
    mivra::acquireLoader<CoreFoundationLoader>();
}

} // namespace platform
