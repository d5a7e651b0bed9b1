#pragma once
// The factory-preset array a host reads: a CFArray of reference-counted `CFAUPreset` records
// under the record's own array callbacks. A record starts with the platform's AUPreset, which
// is what the host reads of it.

#include <cstddef>
#include <cstdint>

#include "platform/carbon/audiounitapi.h"

namespace mivra {

class PresetBank;

struct CFAUPreset {
    AUPreset preset;          // number and name (owned)
    uint32_t zero;            // always 0
    CFAllocatorRef allocator; // frees the record; null, the default
    int64_t retainCount;
};
static_assert(sizeof(CFAUPreset) == 40 && offsetof(CFAUPreset, preset.presetName) == 8 &&
              offsetof(CFAUPreset, allocator) == 24 && offsetof(CFAUPreset, retainCount) == 32);

// A new array of every preset of the bank, in bank order; null when the array cannot be made.
CFArrayRef makeFactoryPresetArray(PresetBank& bank);

// The array callbacks of the records.
const void* CFAUPresetArrayRetainCallBack(CFAllocatorRef allocator, const void* record);
void CFAUPresetArrayReleaseCallBack(CFAllocatorRef allocator, const void* record);
CFStringRef CFAUPresetArrayCopyDescriptionCallBack(const void* record);
Boolean CFAUPresetArrayEqualCallBack(const void* a, const void* b);

} // namespace mivra
