// Component Manager instance storage: one pointer per component instance, kept for the entry
// point to receive with every later call. The instance handles are the host's own.

#include <mutex>
#include <unordered_map>

#include "platform/standin/coreservices.h"

namespace {

std::mutex storageMutex;

std::unordered_map<ComponentInstance, Handle>& storages() {
    static auto* map = new std::unordered_map<ComponentInstance, Handle>; // lives until the process ends
    return *map;
}

} // namespace

void SetComponentInstanceStorage(ComponentInstance aComponentInstance, Handle theStorage) {
    std::lock_guard<std::mutex> lock(storageMutex);
    if (theStorage == nullptr) storages().erase(aComponentInstance);
    else storages()[aComponentInstance] = theStorage;
}

Handle GetComponentInstanceStorage(ComponentInstance aComponentInstance) {
    std::lock_guard<std::mutex> lock(storageMutex);
    auto found = storages().find(aComponentInstance);
    return found == storages().end() ? nullptr : found->second;
}

// Components are not registered with this stand-in, so none can be described.
OSErr GetComponentInfo(Component, ComponentDescription*, Handle, Handle, Handle) {
    return invalidComponentID;
}

long StandinComponentStorageCount(void) {
    std::lock_guard<std::mutex> lock(storageMutex);
    return long(storages().size());
}
