#pragma once
// The plug-in library's only exported symbols: the two ways an Audio Unit host opens it. A host
// finds them with dlsym; a program that links the adapter in (a test, a benchmark) calls them
// directly.

#include "platform/carbon/audiounitapi.h"

#define MIVRA_EXPORT extern "C" __attribute__((visibility("default")))

// The AudioComponent way: a new instance's method table.
MIVRA_EXPORT AudioComponentPlugInInterface* mivraAUComponentFactoryFunction(const AudioComponentDescription*);
// The Component Manager way: one call per selector, `storage` the instance's own.
MIVRA_EXPORT OSStatus mivraAUEntryPoint(ComponentParameters* params, void* storage);
