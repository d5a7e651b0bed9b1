// CFData: an immutable copy of a byte range.

#include <cstdio>
#include <vector>

#include "platform/standin/corefoundation/object.h"

struct CFDataObject : standin::CFObject {
    // Copies the caller's bytes, so the buffer may be freed or changed as soon as CFDataCreate
    // returns.
    CFDataObject(const UInt8* bytes, CFIndex length) : CFObject(standin::kTypeData), bytes(bytes, bytes + length) {}

    bool equals(const CFObject& other) const override {
        return bytes == static_cast<const CFDataObject&>(other).bytes;
    }

    // Hashes the content, so two objects with equal bytes, which equals treats as equal, hash
    // alike.
    CFHashCode hash() const override {
        return standin::hashBytes(bytes.data(), bytes.size());
    }

    std::string describe() const override {
        std::string text = "<";
        char hex[3];
        for (size_t i = 0; i < bytes.size(); ++i) {
            // A space goes before every fourth byte after the first group: bytes 01 02 03 04 05
            // give <01020304 05>.
            if (i > 0 && i % 4 == 0) text += ' ';
            std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
            text += hex;
        }
        return text + ">";
    }

    const std::vector<UInt8> bytes;
};

namespace {

const CFDataObject& dataOf(CFDataRef data, const char* caller) {
    return standin::objectAs<CFDataObject>(data, standin::kTypeData, caller);
}

} // namespace

CFTypeID CFDataGetTypeID(void) {
    return standin::kTypeData;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
    // A negative length, or null bytes with a length above zero, gives null; length zero with null
    // bytes makes empty data.
    if (length < 0 || (bytes == nullptr && length > 0)) return nullptr;
    return new CFDataObject(bytes, length);
}

const UInt8* CFDataGetBytePtr(CFDataRef theData) {
    const CFDataObject& data = dataOf(theData, "CFDataGetBytePtr");
    // Empty data still returns a non-null pointer, to this static byte, so callers never receive
    // null from a valid object.
    static const UInt8 empty = 0;
    return data.bytes.empty() ? &empty : data.bytes.data();
}

CFIndex CFDataGetLength(CFDataRef theData) {
    return CFIndex(dataOf(theData, "CFDataGetLength").bytes.size());
}
