/*
 * Keeps one process-wide xorshift32 state, updated by compare-and-swap and seeded lazily from the
 * time-stamp counter. Four of its outputs make a version 4 UUID and its hyphenated text.
 */
#include "mivra/core/random.h"

#include <x86intrin.h>

#include <atomic>
#include <cstring>

#include "mivra/core/fatal.h"

namespace mivra {

namespace {

// 0 means "not seeded yet": xorshift never reaches 0 from a non-zero state.
std::atomic<uint32_t> generatorState{0};

// Used when the counter's low bits are 0, since 0 marks the state as unseeded.
constexpr uint32_t kSeedForZero = 0x9E3779B9u; // xorshift must not start from 0

uint32_t xorshift(uint32_t x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

} // namespace

uint32_t nogc_unpredictableSeed() { return static_cast<uint32_t>(__rdtsc()); }

uint32_t nextRandomUint() {
    uint32_t state = generatorState.load(std::memory_order_relaxed);
    for (;;) {
        uint32_t current = state;
        if (current == 0) { // seed, then advance once
            current = nogc_unpredictableSeed();
            if (current == 0) current = kSeedForZero;
            current = xorshift(current);
        }
        uint32_t next = xorshift(current);
        // On a lost race, compare_exchange_weak reloads `state`, so the loop retries from the
        // winner's value and two callers never advance from the same state.
        if (generatorState.compare_exchange_weak(state, next, std::memory_order_relaxed)) return next;
    }
}

UUID generateRandomUUID() {
    UUID uuid;
    for (int word = 0; word < 4; ++word) {
        uint32_t value = nextRandomUint();
        for (int b = 0; b < 4; ++b) uuid.bytes[word * 4 + b] = uint8_t(value >> (8 * b)); // little-endian
    }
    uuid.bytes[6] = uint8_t((uuid.bytes[6] & 0x0F) | 0x40); // version 4
    uuid.bytes[8] = uint8_t((uuid.bytes[8] & 0x3F) | 0x80); // variant 10
    return uuid;
}

void uuidText(const UUID& uuid, char out[kUUIDTextLength]) {
    static const char kHex[] = "0123456789abcdef";
    size_t pos = 0;
    for (int i = 0; i < 16; ++i) {
        out[pos++] = kHex[uuid.bytes[i] >> 4];
        out[pos++] = kHex[uuid.bytes[i] & 15];
        // Hyphens after bytes 4, 6, 8 and 10 give the 8-4-4-4-12 groups: 32 hex digits plus 4
        // hyphens make the 36 characters.
        if (i == 3 || i == 5 || i == 7 || i == 9) out[pos++] = '-';
    }
}

void generateNullTerminatedRandomUUID(std::span<char> buffer, std::string_view prefix) {
    // The buffer needs room for the prefix, 36 characters of text and the terminator; for example,
    // a 4-character prefix needs 41.
    fatalUnless(buffer.size() >= prefix.size() + kUUIDTextLength + 1, "UUID buffer too small");
    std::memcpy(buffer.data(), prefix.data(), prefix.size());
    uuidText(generateRandomUUID(), buffer.data() + prefix.size());
    buffer[prefix.size() + kUUIDTextLength] = '\0';
}

} // namespace mivra
