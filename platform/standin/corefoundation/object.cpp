#include "platform/standin/corefoundation/object.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace standin {
namespace {

std::atomic<CFIndex> liveObjects{0};
// One counter per type ID below kTypeLimit, indexed by the object's type.
std::atomic<CFIndex> liveOfType[kTypeLimit];

} // namespace

// Never returns: after the message goes to stderr, abort ends the process.
void fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::fputs("CoreFoundation stand-in: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

CFObject::CFObject(CFTypeID type, bool immortal) : type_(type), immortal_(immortal) {
    // Immortal objects skip counting, and the destructor skips them too, so the live counts stay
    // balanced.
    if (immortal_) return;
    liveObjects.fetch_add(1, std::memory_order_relaxed);
    liveOfType[type_].fetch_add(1, std::memory_order_relaxed);
}

CFObject::~CFObject() {
    // The check word is cleared first, so this address no longer matches kCheck.
    check_ = 0;
    if (immortal_) return;
    liveObjects.fetch_sub(1, std::memory_order_relaxed);
    liveOfType[type_].fetch_sub(1, std::memory_order_relaxed);
}

std::string CFObject::describe() const {
    char text[64];
    std::snprintf(text, sizeof text, "<CFType %lu %p>", type_, static_cast<const void*>(this));
    return text;
}

void CFObject::retain() const {
    if (!immortal_) retainCount_.fetch_add(1, std::memory_order_relaxed);
}

void CFObject::release() const {
    if (immortal_) return;
    // acq_rel makes the thread that drops the count to zero see every other thread's writes before
    // it deletes the object. A count of 1 gives before == 1, and the object is deleted; a count of
    // 0 gives before == 0, and the process stops.
    CFIndex before = retainCount_.fetch_sub(1, std::memory_order_acq_rel);
    if (before <= 0) fail("CFRelease: object %p released more often than retained", static_cast<const void*>(this));
    if (before == 1) delete this;
}

CFIndex CFObject::retainCount() const {
    // Immortal objects report the largest 64-bit signed value, whatever the retains.
    return immortal_ ? CFIndex(0x7fffffffffffffff) : retainCount_.load(std::memory_order_relaxed);
}

const CFObject& objectOf(CFTypeRef cf, const char* caller) {
    if (cf == nullptr) fail("%s: null object", caller);
    const auto* object = static_cast<const CFObject*>(cf);
    // Read the check word as raw bytes: a stray pointer must not be used as an object first.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr size_t kCheckOffset = offsetof(CFObject, check_);
#pragma GCC diagnostic pop
    uint64_t check;
    std::memcpy(&check, reinterpret_cast<const char*>(cf) + kCheckOffset, sizeof check);
    if (check != CFObject::kCheck) fail("%s: %p is not a live CoreFoundation object", caller, cf);
    // The cast is made only after the check word has matched.
    return *object;
}

CFHashCode hashBytes(const void* bytes, size_t length) {
    CFHashCode h = 1469598103934665603ull;
    // An empty range returns the starting constant unchanged.
    for (size_t i = 0; i < length; ++i) h = (h ^ static_cast<const unsigned char*>(bytes)[i]) * 1099511628211ull;
    return h;
}

std::string describeValue(CFStringRef (*copyDescription)(const void*), const void* value) {
    if (copyDescription != nullptr) {
        CFStringRef text = copyDescription(value);
        if (text != nullptr) {
            char buffer[4096];
            // A description of 4096 bytes or more does not fit with its terminator, so
            // CFStringGetCString fails and the text is empty.
            std::string result = CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "";
            // copyDescription hands back a new string, which is released once it has been copied
            // out.
            CFRelease(text);
            return result;
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "<%p>", value);
    return text;
}

} // namespace standin

using standin::objectOf;

CFTypeRef CFRetain(CFTypeRef cf) {
    objectOf(cf, "CFRetain").retain();
    return cf;
}

void CFRelease(CFTypeRef cf) {
    objectOf(cf, "CFRelease").release();
}

CFIndex CFGetRetainCount(CFTypeRef cf) {
    return objectOf(cf, "CFGetRetainCount").retainCount();
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
    return objectOf(cf, "CFGetTypeID").type();
}

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2) {
    const standin::CFObject& a = objectOf(cf1, "CFEqual");
    const standin::CFObject& b = objectOf(cf2, "CFEqual");
    // The same object is equal to itself without calling equals.
    if (&a == &b) return true;
    // Types are compared first because equals assumes that `other` has its own type.
    return a.type() == b.type() && a.equals(b);
}

CFHashCode CFHash(CFTypeRef cf) {
    return objectOf(cf, "CFHash").hash();
}

CFStringRef CFCopyDescription(CFTypeRef cf) {
    // The new string starts with a count of 1, owned by the caller.
    return standin::makeString(objectOf(cf, "CFCopyDescription").describe());
}

CFIndex StandinCFLiveObjectCount(void) {
    return standin::liveObjects.load(std::memory_order_relaxed);
}

CFIndex StandinCFLiveObjectCountOfType(CFTypeID type) {
    // A type ID at or above kTypeLimit returns 0 instead of indexing past the array.
    return type < standin::kTypeLimit ? standin::liveOfType[type].load(std::memory_order_relaxed) : 0;
}
