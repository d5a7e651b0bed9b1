#pragma once
// The stand-in's object model. Every CoreFoundation object is a CFObject: a check word that
// tells a real object from a stray pointer, its type, and an atomic retain count. Each type
// supplies equality, hashing and a description; CFEqual, CFHash and CFCopyDescription dispatch
// on them. Objects made for the whole process (bundles) are immortal: retain and release leave
// them alone and the live counters leave them out.
//
// Misuse that real CoreFoundation answers with a crash (a null or foreign object, releasing past
// zero, a call on the wrong type) stops the process here with a message naming the call.

#include <atomic>
#include <cstdarg>
#include <string>

#include "platform/standin/corefoundation.h"

namespace standin {

enum : CFTypeID {
    kTypeString = 7,
    kTypeDictionary = 18,
    kTypeArray = 19,
    kTypeData = 20,
    kTypeNumber = 22,
    kTypeURL = 29,
    kTypeBundle = 31,
    kTypeLimit = 32, // above every type ID
};

[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

class CFObject {
public:
    CFObject(CFTypeID type, bool immortal = false);
    CFObject(const CFObject&) = delete;
    CFObject& operator=(const CFObject&) = delete;
    virtual ~CFObject();

    // `other` has the same type.
    virtual bool equals(const CFObject& other) const { return this == &other; }
    virtual CFHashCode hash() const { return CFHashCode(reinterpret_cast<uintptr_t>(this) >> 4); }
    // The text of CFCopyDescription (and of %@ in formats), UTF-8.
    virtual std::string describe() const;

    CFTypeID type() const { return type_; }
    bool immortal() const { return immortal_; }
    void retain() const;
    void release() const; // destroys the object at zero
    CFIndex retainCount() const;

private:
    static constexpr uint64_t kCheck = 0x43466f626a656374; // "CFobject"
    uint64_t check_ = kCheck;
    CFTypeID type_;
    bool immortal_;
    mutable std::atomic<CFIndex> retainCount_{1};

    friend const CFObject& objectOf(CFTypeRef cf, const char* caller);
};

// The object behind `cf`; stops on null or on a pointer that is not an object.
const CFObject& objectOf(CFTypeRef cf, const char* caller);

// The object behind `cf` as type T; stops when it has another type.
template <typename T>
const T& objectAs(CFTypeRef cf, CFTypeID type, const char* caller) {
    const CFObject& object = objectOf(cf, caller);
    if (object.type() != type) fail("%s: the object has type %lu, not %lu", caller, object.type(), type);
    return static_cast<const T&>(object);
}

// A content hash of a byte range (FNV-1a).
CFHashCode hashBytes(const void* bytes, size_t length);

// A new CFString holding UTF-8 text (known to be valid).
CFStringRef makeString(std::string text);

// The description of a value held by a collection: its callback's text, or its address.
std::string describeValue(CFStringRef (*copyDescription)(const void*), const void* value);

} // namespace standin
