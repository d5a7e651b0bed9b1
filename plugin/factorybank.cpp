/*
 * Reads the compiled-in FXB bank into the factory presets and stops the process if it cannot.
 */
#include "plugin/factorybank.h"

#include "mivra/core/fatal.h"
#include "mivra/core/log.h"

namespace plugin {

mivra::Vec<mivra::Preset*> buildFactoryPresets(const mivra::Client& client) {
    bool err = false;
    const char* error = nullptr;
    mivra::Vec<mivra::Preset*> presets =
        mivra::loadPresetsFromFXB(client, kFactoryBank, kFactoryBankSize, kNumFactoryPresets, &err, &error);
    // The loader's own message is logged before the fatal stop so that the reason survives.
    if (err) mivra::debugLogf("factory bank: %s", error != nullptr ? error : "unreadable");
    // Also fatal when the bank reads without error but yields a different count.
    mivra::fatalUnless(!err && presets.length() == size_t(kNumFactoryPresets), "the factory bank is unreadable");
    return presets;
}

} // namespace plugin
