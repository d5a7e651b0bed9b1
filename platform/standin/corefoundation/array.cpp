// CFArray: an ordered list of values under the caller's callbacks, which decide how a value is
// retained, released, described and compared. Without callbacks the values are bare pointers.

#include <vector>

#include "platform/standin/corefoundation/object.h"

// Holds its own copy of the callbacks, so the caller's structure need not outlive the array; when
// none are given every callback is null and values are stored, compared and dropped as bare
// pointers.
struct CFArrayObject : standin::CFObject {
    CFArrayObject(const CFArrayCallBacks* given, bool isMutable)
        : CFObject(standin::kTypeArray), callBacks(given ? *given : CFArrayCallBacks{}), isMutable(isMutable) {}

    // Releases each stored value once, balancing the retain that append did when it stored it.
    ~CFArrayObject() override {
        if (callBacks.release)
            for (const void* value : values) callBacks.release(nullptr, value);
    }

    void append(const void* value) {
        // Stores the result of retain rather than the argument, so whatever retain hands back is
        // what later gets released.
        values.push_back(callBacks.retain ? callBacks.retain(nullptr, value) : value);
    }

    bool equals(const CFObject& other) const override {
        const auto& o = static_cast<const CFArrayObject&>(other);
        if (values.size() != o.values.size()) return false;
        for (size_t i = 0; i < values.size(); ++i) {
            // Uses this array's equal callback for both sides; arrays of different sizes were
            // already ruled out above.
            bool same = callBacks.equal ? callBacks.equal(values[i], o.values[i]) : values[i] == o.values[i];
            if (!same) return false;
        }
        return true;
    }

    // The count is the hash, so equal arrays, which always have equal counts, hash alike.
    CFHashCode hash() const override { return CFHashCode(values.size()); }

    std::string describe() const override {
        std::string text = "(\n";
        for (size_t i = 0; i < values.size(); ++i) {
            text += "    " + standin::describeValue(callBacks.copyDescription, values[i]);
            // Every value but the last is followed by a comma: two values described as a and b
            // give "(\n    a,\n    b\n)".
            text += i + 1 < values.size() ? ",\n" : "\n";
        }
        return text + ")";
    }

    const CFArrayCallBacks callBacks;
    const bool isMutable;
    std::vector<const void*> values;
};

namespace {

const CFArrayObject& arrayOf(CFArrayRef array, const char* caller) {
    return standin::objectAs<CFArrayObject>(array, standin::kTypeArray, caller);
}

} // namespace

CFTypeID CFArrayGetTypeID(void) {
    return standin::kTypeArray;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues, const CFArrayCallBacks* callBacks) {
    // A negative count, or a count above zero with no list, gives null; a count of zero makes an
    // empty array even when the list is null.
    if (numValues < 0 || (values == nullptr && numValues > 0)) return nullptr;
    auto* array = new CFArrayObject(callBacks, false);
    array->values.reserve(size_t(numValues));
    for (CFIndex i = 0; i < numValues; ++i) array->append(values[i]);
    return array;
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity, const CFArrayCallBacks* callBacks) {
    if (capacity < 0) return nullptr;
    auto* array = new CFArrayObject(callBacks, true);
    // Reserves at most 1024 slots, so a huge capacity allocates nothing large up front; appending
    // still grows past it.
    array->values.reserve(size_t(capacity < 1024 ? capacity : 1024)); // a hint only
    return array;
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value) {
    // Called only for its type check; the reference it returns is not needed.
    arrayOf(theArray, "CFArrayAppendValue");
    // Only arrays made by CFArrayCreateMutable pass; one made by CFArrayCreate fails here.
    if (!theArray->isMutable) standin::fail("CFArrayAppendValue: the array is immutable");
    theArray->append(value);
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
    return CFIndex(arrayOf(theArray, "CFArrayGetCount").values.size());
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
    const CFArrayObject& array = arrayOf(theArray, "CFArrayGetValueAtIndex");
    // Valid indexes run from 0 to the count minus one; anything else, including any index into an
    // empty array, fails.
    if (idx < 0 || size_t(idx) >= array.values.size())
        standin::fail("CFArrayGetValueAtIndex: index %ld out of 0..%zu", idx, array.values.size());
    return array.values[size_t(idx)];
}
