/*
 * Builds the factory-preset array and supplies its CFArray callbacks, which keep each record's own
 * reference count beside the AUPreset the host reads. Retain adds one to the count and retains the
 * name. Release takes one away and releases the name, and frees the record through its allocator
 * when the count reaches zero. makeFactoryPresetArray makes each record with a count of 1 and lets
 * the array's append retain it. It then drops its own reference, so the array holds the last one
 * and releasing the array frees every record.
 */
#include "mivra/au/presetarray.h"

#include "mivra/au/dfxutil.h"
#include "mivra/client/preset.h"
#include "platform/carbon/corefoundation.h"

namespace mivra {
namespace {

// CFArray hands records over as const void*, but the callbacks must change the count, so the const
// is cast away here.
CFAUPreset* recordOf(const void* record) {
    return static_cast<CFAUPreset*>(const_cast<void*>(record));
}

const CFArrayCallBacks kPresetArrayCallBacks = {0, CFAUPresetArrayRetainCallBack, CFAUPresetArrayReleaseCallBack,
                                                CFAUPresetArrayCopyDescriptionCallBack, CFAUPresetArrayEqualCallBack};

} // namespace

const void* CFAUPresetArrayRetainCallBack(CFAllocatorRef, const void* record) {
    if (record == nullptr) return record;
    CFAUPreset* p = recordOf(record);
    if (p->preset.presetName) platform::CFRetain(p->preset.presetName);
    p->retainCount += 1;
    return record;
}

void CFAUPresetArrayReleaseCallBack(CFAllocatorRef, const void* record) {
    if (record == nullptr) return;
    CFAUPreset* p = recordOf(record);
    // A record whose count is already below 1 is left untouched, so an extra release neither
    // drives the count negative nor frees the record twice.
    if (p->retainCount < 1) return;
    if (p->preset.presetName) platform::CFRelease(p->preset.presetName);
    p->retainCount -= 1;
    if (p->retainCount == 0) {
        p->preset.presetName = nullptr;
        p->preset.presetNumber = 0;
        platform::CFAllocatorDeallocate(p->allocator, p);
    }
}

// The format string is made, used and released here; the text returned is a new string the caller
// releases. The number is passed as int to match %d.
CFStringRef CFAUPresetArrayCopyDescriptionCallBack(const void* record) {
    const CFAUPreset* p = recordOf(record);
    CFStringRef format = makeCFString("AUPreset:\npreset number = %d\npreset name = %@");
    CFStringRef text =
        platform::CFStringCreateWithFormat(nullptr, nullptr, format, int(p->preset.presetNumber), p->preset.presetName);
    platform::CFRelease(format);
    return text;
}

// Two records are equal when their numbers match and their names compare equal. A null name equals
// only another null name, so CFStringCompare never sees null.
Boolean CFAUPresetArrayEqualCallBack(const void* a, const void* b) {
    const CFAUPreset* p = recordOf(a);
    const CFAUPreset* q = recordOf(b);
    if (p->preset.presetNumber != q->preset.presetNumber) return false;
    if (p->preset.presetName == nullptr || q->preset.presetName == nullptr)
        return p->preset.presetName == q->preset.presetName;
    return platform::CFStringCompare(p->preset.presetName, q->preset.presetName, 0) == kCFCompareEqualTo;
}

CFArrayRef makeFactoryPresetArray(PresetBank& bank) {
    const int n = bank.numPresets();
    CFMutableArrayRef array = platform::CFArrayCreateMutable(nullptr, n, &kPresetArrayCallBacks);
    if (array == nullptr) return nullptr;
    for (int i = 0; i < n; ++i) {
        CFStringRef name = makeCFString(bank.preset(i)->name());
        // A record that cannot be allocated is skipped, so the array can be shorter than the bank,
        // but each record still carries its bank index as its number.
        auto* record = static_cast<CFAUPreset*>(platform::CFAllocatorAllocate(nullptr, sizeof(CFAUPreset), 0));
        if (record != nullptr) {
            record->preset.presetNumber = i;
            // The record owns a copy of the name; the made string is released below in every case.
            // A name that is not valid UTF-8 leaves the record's name null.
            record->preset.presetName = name ? platform::CFStringCreateCopy(nullptr, name) : nullptr;
            record->zero = 0;
            record->allocator = nullptr;
            record->retainCount = 1;
            platform::CFArrayAppendValue(array, record);
            CFAUPresetArrayReleaseCallBack(nullptr, record); // the array holds the only reference now
        }
        if (name) platform::CFRelease(name);
    }
    return array;
}

} // namespace mivra
