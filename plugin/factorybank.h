#pragma once
// The factory presets: an FXB bank compiled into the library (made by tools/assets/makebank.cpp).

#include <cstddef>

#include "mivra/client/client.h"
#include "mivra/client/preset.h"

namespace plugin {

extern const unsigned char kFactoryBank[];
extern const std::size_t kFactoryBankSize;

// The bank holds 16 programs; these first ones are the factory presets.
inline constexpr int kNumFactoryPresets = 11;

// The factory presets for `client` (each completed with the defaults of the parameters that its
// program does not cover). The caller owns them. The stored bank always reads; if it did not, the
// library would be broken, which is a fatal stop.
mivra::Vec<mivra::Preset*> buildFactoryPresets(const mivra::Client& client);

} // namespace plugin
