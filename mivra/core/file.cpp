/*
 * Reads a whole file by seeking to its end for the size, then reading in a loop until every byte
 * has arrived. Any failure gives back an empty array.
 */
#include "mivra/core/file.h"

#include <cstdio>

namespace mivra {

namespace {

constexpr long kMaxFileSize = 1073741824; // 1 GiB

} // namespace

Vec<uint8_t> readFile(const char* path) {
    Vec<uint8_t> bytes;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return bytes;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0 || size > kMaxFileSize || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return bytes;
    }
    // One byte more than the file for the zero terminator; the resize at the end takes it out of
    // the length.
    bytes.resize(size_t(size) + 1);
    size_t done = 0;
    while (done < size_t(size)) {
        size_t got = std::fread(bytes.data() + done, 1, size_t(size) - done, file);
        if (got == 0) {
            std::fclose(file);
            return Vec<uint8_t>();
        }
        done += got;
    }
    std::fclose(file);
    bytes[size_t(size)] = 0;
    bytes.resize(size_t(size));
    return bytes;
}

} // namespace mivra
