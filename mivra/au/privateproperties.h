#pragma once
// Properties of this adapter beyond the platform's (custom property IDs start at 64000). Hosts
// that know them include this header; it depends on nothing else.

#include <cstdint>

namespace mivra {

// The private property through which this library's editor view factory finds the adapter of a
// unit (the answer is the `AUClient` pointer; check it with `AUClient::isLive`).
constexpr uint32_t kAdapterPointerProperty = 0xDEADBEEF;

// What the platform's own properties cannot tell a host. Each answers a new CFString that the
// caller releases.
//   kStateRefusalProperty, global: why the last saved state was refused ("" when it was applied);
//   kParameterUnitProperty, global, element = parameter ID: the parameter's unit ("dB", "st", "").
constexpr uint32_t kStateRefusalProperty = 64000;
constexpr uint32_t kParameterUnitProperty = 64001;

} // namespace mivra
