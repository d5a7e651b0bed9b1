#pragma once
// The AudioComponent side of the adapter: the per-instance record the factory hands to the host,
// with its open, close and lookup functions. Each method the lookup returns takes the record
// first, then the arguments of the published call, and reaches the instance's `AUClient`.

#include "platform/carbon/audiounitapi.h"

namespace mivra {

class AUClient;

struct PlugInInstance {
    AudioComponentPlugInInterface iface;
    AUClient* adapter; // null until Open
};
static_assert(offsetof(PlugInInstance, adapter) == sizeof(AudioComponentPlugInInterface));

// A new record from the C allocator, interface filled in and no adapter yet.
PlugInInstance* newPlugInInstance();

OSStatus audioComponentOpen(void* self, AudioComponentInstance instance);
OSStatus audioComponentClose(void* self);
AudioComponentMethod audioComponentLookup(SInt16 selector);

} // namespace mivra
