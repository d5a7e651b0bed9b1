#pragma once
// Our declarations of the Component Manager part of CoreServices that this system uses, laid
// out as on x86-64. An older host opens an Audio Unit through the Component Manager: it calls
// the component's entry point with a selector and a parameter block, and keeps one pointer of
// instance storage per opened instance.

#include <cstddef>

#include "platform/carbon/mactypes.h"

struct ComponentRecord {
    long data[1];
};
struct ComponentInstanceRecord {
    long data[1];
};
typedef ComponentRecord* Component;
typedef ComponentInstanceRecord* ComponentInstance;

struct ComponentDescription {
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
};

// The parameter block of a Component Manager call. `what` is the selector; the call's
// arguments follow as 64-bit words, in the order of the published call.
struct ComponentParameters {
    UInt8 flags;
    UInt8 paramSize;
    SInt16 what;
    UInt32 padding;
    long params[1];
};

// Selectors that every component answers.
constexpr SInt16 kComponentOpenSelect = -1;
constexpr SInt16 kComponentCloseSelect = -2;
constexpr SInt16 kComponentCanDoSelect = -3;
constexpr SInt16 kComponentVersionSelect = -4;

constexpr OSStatus badComponentInstance = OSStatus(0x80008001);
constexpr OSStatus badComponentSelector = OSStatus(0x80008002);
constexpr OSErr invalidComponentID = -3000;

static_assert(sizeof(ComponentDescription) == 20);
static_assert(offsetof(ComponentParameters, what) == 2 && offsetof(ComponentParameters, params) == 8);
static_assert(sizeof(ComponentParameters) == 16);
static_assert(sizeof(ComponentInstanceRecord) == 8);

#define PLATFORM_CORESERVICES_FUNCTIONS(X)                                                                        \
    X(void, SetComponentInstanceStorage, (ComponentInstance aComponentInstance, Handle theStorage))               \
    X(Handle, GetComponentInstanceStorage, (ComponentInstance aComponentInstance))                                \
    X(OSErr, GetComponentInfo,                                                                                    \
      (Component aComponent, ComponentDescription * cd, Handle componentName, Handle componentInfo,               \
       Handle componentIcon))
