// CFDictionary: key-value pairs looked up by content. The key callbacks hash and compare keys
// (the standard ones through CFHash and CFEqual, so two equal strings find the same entry);
// without callbacks keys are compared as pointers. Entries keep their hash next to them and
// are searched in order, which suits the handful of entries the system's dictionaries hold.

#include <vector>

#include "platform/standin/corefoundation/object.h"

struct CFDictionaryObject : standin::CFObject {
    // The hash is kept with each entry so find compares hashes first and calls the equal callback
    // only when they match.
    struct Entry {
        CFHashCode hash;
        const void* key;
        const void* value;
    };

    CFDictionaryObject(const CFDictionaryKeyCallBacks* keys, const CFDictionaryValueCallBacks* values)
        : CFObject(standin::kTypeDictionary), keyCallBacks(keys ? *keys : CFDictionaryKeyCallBacks{}),
          valueCallBacks(values ? *values : CFDictionaryValueCallBacks{}) {}

    // Releases every key and value through their callbacks, balancing the retains taken when set
    // added them.
    ~CFDictionaryObject() override {
        for (const Entry& e : entries) releaseEntry(e);
    }

    // Without a hash callback the key's address is its hash, which agrees with comparing keys as
    // pointers.
    CFHashCode hashKey(const void* key) const {
        return keyCallBacks.hash ? keyCallBacks.hash(key) : CFHashCode(reinterpret_cast<uintptr_t>(key));
    }

    // The same pointer always matches without calling equal; without an equal callback only the
    // same pointer matches.
    bool sameKey(const void* a, const void* b) const {
        return a == b || (keyCallBacks.equal && keyCallBacks.equal(a, b));
    }

    // The position of `key`, or -1.
    ptrdiff_t find(const void* key) const {
        // A linear scan in insertion order; set never adds a second entry for a matching key, so
        // at most one can match.
        CFHashCode h = hashKey(key);
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].hash == h && sameKey(entries[i].key, key)) return ptrdiff_t(i);
        return -1;
    }

    const void* retainValue(const void* value) const {
        return valueCallBacks.retain ? valueCallBacks.retain(nullptr, value) : value;
    }

    void releaseEntry(const Entry& e) const {
        if (keyCallBacks.release) keyCallBacks.release(nullptr, e.key);
        if (valueCallBacks.release) valueCallBacks.release(nullptr, e.value);
    }

    void set(const void* key, const void* value) {
        // An existing key keeps the key object already stored; the key passed in is not retained
        // in that case.
        ptrdiff_t at = find(key);
        if (at >= 0) {
            // The new value is retained before the old one goes, in case they are the same object.
            const void* old = entries[size_t(at)].value;
            entries[size_t(at)].value = retainValue(value);
            if (valueCallBacks.release) valueCallBacks.release(nullptr, old);
            return;
        }
        // A new key is retained through the key callbacks and appended, so entries stay in
        // insertion order.
        const void* k = keyCallBacks.retain ? keyCallBacks.retain(nullptr, key) : key;
        entries.push_back({hashKey(key), k, retainValue(value)});
    }

    void remove(const void* key) {
        ptrdiff_t at = find(key);
        if (at < 0) return;
        // The entry is copied and erased before its release, so the callbacks run once the
        // dictionary no longer holds it.
        Entry e = entries[size_t(at)];
        entries.erase(entries.begin() + at);
        releaseEntry(e);
    }

    // Order does not matter: with equal counts, each key is looked up in the other dictionary by
    // that dictionary's key callbacks, and the values are compared with this dictionary's value
    // equal callback.
    bool equals(const CFObject& other) const override {
        const auto& o = static_cast<const CFDictionaryObject&>(other);
        if (entries.size() != o.entries.size()) return false;
        for (const Entry& e : entries) {
            ptrdiff_t at = o.find(e.key);
            if (at < 0) return false;
            const void* v = o.entries[size_t(at)].value;
            bool same = valueCallBacks.equal ? valueCallBacks.equal(e.value, v) : e.value == v;
            if (!same) return false;
        }
        return true;
    }

    // The count is the hash, which does not depend on the order entries were set in, so equal
    // dictionaries hash alike.
    CFHashCode hash() const override { return CFHashCode(entries.size()); }

    std::string describe() const override {
        std::string text = "{\n";
        for (const Entry& e : entries) {
            // Each entry becomes one line of the form key = value; inside the braces, in insertion
            // order.
            text += "    " + standin::describeValue(keyCallBacks.copyDescription, e.key) + " = " +
                    standin::describeValue(valueCallBacks.copyDescription, e.value) + ";\n";
        }
        return text + "}";
    }

    const CFDictionaryKeyCallBacks keyCallBacks;
    const CFDictionaryValueCallBacks valueCallBacks;
    std::vector<Entry> entries;
};

namespace {

const CFDictionaryObject& dictionaryOf(CFDictionaryRef dict, const char* caller) {
    return standin::objectAs<CFDictionaryObject>(dict, standin::kTypeDictionary, caller);
}

} // namespace

CFTypeID CFDictionaryGetTypeID(void) {
    return standin::kTypeDictionary;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
    // The capacity is only checked for being negative; nothing is reserved from it.
    if (capacity < 0) return nullptr;
    return new CFDictionaryObject(keyCallBacks, valueCallBacks);
}

const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) {
    const CFDictionaryObject& dict = dictionaryOf(theDict, "CFDictionaryGetValue");
    ptrdiff_t at = dict.find(key);
    // Null both when the key is absent and when null was stored as its value.
    return at < 0 ? nullptr : dict.entries[size_t(at)].value;
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
    // Only the type is checked; no mutability flag is kept, so any dictionary can be changed
    // through this call.
    dictionaryOf(theDict, "CFDictionarySetValue");
    theDict->set(key, value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key) {
    dictionaryOf(theDict, "CFDictionaryRemoveValue");
    theDict->remove(key);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
    return CFIndex(dictionaryOf(theDict, "CFDictionaryGetCount").entries.size());
}

// keys and values, where not null, must each have room for CFDictionaryGetCount entries; both are
// filled in insertion order, so keys[i] pairs with values[i].
void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values) {
    const CFDictionaryObject& dict = dictionaryOf(theDict, "CFDictionaryGetKeysAndValues");
    for (size_t i = 0; i < dict.entries.size(); ++i) {
        if (keys) keys[i] = dict.entries[i].key;
        if (values) values[i] = dict.entries[i].value;
    }
}
