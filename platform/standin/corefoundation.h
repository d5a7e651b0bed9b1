#pragma once
// The CoreFoundation stand-in as a host program sees it: the framework's calls (linked
// directly; the plug-in reaches the same library through its loader), plus the stand-in's own
// controls for tests.

#include "platform/carbon/corefoundationapi.h"
#include "platform/standin/export.h"

PLATFORM_CF_FUNCTIONS(STANDIN_DECLARE_FUNCTION)
PLATFORM_CF_HOST_FUNCTIONS(STANDIN_DECLARE_FUNCTION)

// The standard callbacks for collections of CoreFoundation objects.
STANDIN_EXPORT const CFArrayCallBacks kCFTypeArrayCallBacks;
STANDIN_EXPORT const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
STANDIN_EXPORT const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

// Objects alive now (made by Create and Copy calls and not yet released to a count of zero).
// Bundles and other objects that live for the whole process are not counted.
STANDIN_EXPORT CFIndex StandinCFLiveObjectCount(void);
STANDIN_EXPORT CFIndex StandinCFLiveObjectCountOfType(CFTypeID type);

// Blocks from CFAllocatorAllocate not yet given back.
STANDIN_EXPORT CFIndex StandinCFLiveBlockCount(void);

// Makes the bundle at `path` known under `identifier` for CFBundleGetBundleWithIdentifier.
// Registering an identifier again moves it to the new path. Registered bundles live until the
// process ends.
STANDIN_EXPORT void StandinCFBundleRegister(const char* identifier, const char* path);
