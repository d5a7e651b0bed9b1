#pragma once
// Reading a Component Manager parameter block: after the 8-byte header come 64-bit argument
// words; word 0 is the CanDo selector's question, words 1 onward the arguments of the published
// call in their published order.

#include <cstddef>
#include <cstring>

#include "platform/carbon/coreservicesapi.h"

namespace mivra {

struct ComponentWords {
    const ComponentParameters* params;

    long at(int k) const {
        long word;
        std::memcpy(&word, reinterpret_cast<const char*>(params) + offsetof(ComponentParameters, params) + 8 * k,
                    sizeof word);
        return word;
    }
    template <typename T>
    T pointer(int k) const {
        return reinterpret_cast<T>(at(k));
    }
    UInt32 u32(int k) const { return UInt32(at(k)); }
    // A float argument travels in the low half of its word.
    float f32(int k) const {
        long word = at(k);
        float value;
        std::memcpy(&value, &word, sizeof value);
        return value;
    }
};

} // namespace mivra
