#pragma once
// Random numbers for run-time class names: one xorshift generator for the process, seeded on
// first use from the processor's time-stamp counter. Not for anything that needs secrecy.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace mivra {

// The low 32 bits of the time-stamp counter.
uint32_t nogc_unpredictableSeed();

// The next output of the process-wide generator (seeded on first use).
uint32_t nextRandomUint();

struct UUID {
    uint8_t bytes[16];
};

// A random UUID of version 4 (RFC 4122 variant).
UUID generateRandomUUID();

constexpr size_t kUUIDTextLength = 36;

// The 8-4-4-4-12 lower-case hexadecimal text of `uuid`, without a terminator.
void uuidText(const UUID& uuid, char out[kUUIDTextLength]);

// Writes `prefix`, the text of a new random UUID and a zero byte into `buffer`, which must hold
// prefix.size() + 37 characters (a smaller buffer is a fatal stop).
void generateNullTerminatedRandomUUID(std::span<char> buffer, std::string_view prefix);

} // namespace mivra
