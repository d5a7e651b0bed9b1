#pragma once
// Reading a fuzzer's input as the arguments of host calls: fixed-size values from the front (zero
// once the input runs out) and short texts.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace corvane_fuzz {

struct HostCallReader {
    const uint8_t* data;
    size_t size;

    template <typename T>
    T take() {
        T value{};
        size_t n = sizeof(T) < size ? sizeof(T) : size;
        std::memcpy(&value, data, n);
        data += n;
        size -= n;
        return value;
    }

    // A length byte (below `maxLength`), then that many bytes.
    std::string text(size_t maxLength = 24) {
        size_t n = take<uint8_t>() % maxLength;
        n = n < size ? n : size;
        std::string s(reinterpret_cast<const char*>(data), n);
        data += n;
        size -= n;
        return s;
    }
};

} // namespace corvane_fuzz
