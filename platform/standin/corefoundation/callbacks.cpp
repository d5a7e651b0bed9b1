// The standard collection callbacks that CoreFoundation exports as data.

#include "platform/standin/corefoundation/object.h"

namespace {

// Returns CFRetain's result, which arrays and dictionaries store in place of the value they were
// given.
const void* retainValue(CFAllocatorRef, const void* value) {
    return CFRetain(value);
}

void releaseValue(CFAllocatorRef, const void* value) {
    CFRelease(value);
}

} // namespace

// Version 0, then retain, release, copyDescription and equal; the key callbacks add CFHash so
// dictionary keys are found by content.
const CFArrayCallBacks kCFTypeArrayCallBacks = {0, retainValue, releaseValue, CFCopyDescription, CFEqual};
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0,        retainValue, releaseValue,
                                                                CFCopyDescription, CFEqual,     CFHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, retainValue, releaseValue, CFCopyDescription,
                                                                    CFEqual};
