/*
 * Holds the non-template half of script export. It provides the 64-bit hash whose bits
 * registration ORs into the Bloom mask, and the owned short class name each description keeps. It
 * also does the registry's name lookup, where the mask lets a new name skip every name comparison.
 */
#include "mivra/wren/scriptexport.h"

#include <cstring>

#include "mivra/core/outofmemory.h"

namespace mivra {

uint64_t fnv1Hash64(std::string_view bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : bytes) {
        hash *= 0x100000001b3ull;
        hash ^= uint8_t(c);
    }
    return hash;
}

ScriptExportClass::ScriptExportClass(std::string_view fullName) {
    // For "a.b.UIKnob" the last dot is at index 3, which leaves "UIKnob"; a name with no dot is
    // its own short name.
    const size_t dot = fullName.rfind('.');
    const std::string_view shortName = dot == std::string_view::npos ? fullName : fullName.substr(dot + 1);
    wrenClassName_ = static_cast<char*>(checkedMalloc(shortName.size() + 1));
    std::memcpy(wrenClassName_, shortName.data(), shortName.size());
    wrenClassName_[shortName.size()] = 0;
}

ScriptExportClass::~ScriptExportClass() { std::free(wrenClassName_); }

std::span<const ScriptPropertyDesc> ScriptExportClass::properties() const {
    return {properties_.data(), properties_.length()};
}

const char* ScriptExportClass::wrenClassNameZ() const { return wrenClassName_; }

void ScriptExportClass::addProperty(ScriptPropertyDesc desc) {
    desc.index = int32_t(properties_.length());
    properties_.pushBack(desc);
}

ScriptExportRegistry::~ScriptExportRegistry() {
    for (ScriptExportClass* exported : classes_) destroyFree(exported);
}

bool ScriptExportRegistry::isRegistered(std::string_view fullName, uint64_t hash) const {
    if ((bloomMask_ & hash) != hash) return false; // a bit is missing: certainly new
    // Bits from other names' hashes can cover a new hash, so a full name comparison settles it.
    for (const ScriptExportClass* exported : classes_)
        if (exported->fullClassName() == fullName) return true;
    return false;
}

} // namespace mivra
