// A decoder that runs out of memory says so: its error is the allocation's, not a failed read.
// The pictures declare a large size in a few bytes. No allocation above 20 MB succeeds: under
// AddressSanitizer by its own limit, otherwise in a child process whose address space may grow
// by only that much.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ravix/image.h"

#if defined(__SANITIZE_ADDRESS__)
// An allocation above the limit gives null, as malloc does when the system refuses it.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=20";
}
#endif

namespace ravix {
namespace {

constexpr size_t kRoom = size_t(20) << 20;

const char* decodingError(const std::vector<uint8_t>& bytes) {
    static Image image; // its pixels, if any, outlive the call
    return image.loadFromMemory(bytes.data(), bytes.size(), 0) ? "" : image.error;
}

#if defined(__SANITIZE_ADDRESS__)
std::string errorWithLittleMemory(const std::vector<uint8_t>& bytes) { return decodingError(bytes); }
#else
// Bytes of address space the process has mapped.
size_t addressSpaceInUse() {
    unsigned long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return size_t(pages) * size_t(sysconf(_SC_PAGESIZE));
}

std::string errorWithLittleMemory(const std::vector<uint8_t>& bytes) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        const rlimit limit{rlim_t(addressSpaceInUse() + kRoom), RLIM_INFINITY};
        setrlimit(RLIMIT_AS, &limit);
        const char* error = decodingError(bytes);
        const ssize_t written = write(out[1], error, std::char_traits<char>::length(error));
        _exit(written < 0 ? 1 : 0);
    }
    close(out[1]);
    std::string error;
    char block[256];
    for (ssize_t n; (n = read(out[0], block, sizeof block)) > 0;) error.append(block, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? error : "the child did not finish";
}
#endif

TEST(DecodingOutOfMemory, SaysThatAnAllocationFailed) {
    // SQZ: a one-byte signature, width - 1 and height - 1 in 16 bits each (big-endian), then the
    // colour mode (2 bits), wavelet levels - 1 (3), scan order (2) and a flag (1); the data does
    // not matter. Both are 4096 x 4096, the largest an SQZ picture is.
    struct Row {
        std::vector<uint8_t> bytes;
        const char* why;
    };
    const Row rows[] = {
        // Three planes: 48 MB of pixels.
        {{0xA5, 0x0F, 0xFF, 0x0F, 0xFF, 0x40, 0x00, 0x00}, "the pixels' buffer"},
        // Grey: 16 MB of pixels, then the decoder's own planes of 32 MB.
        {{0xA5, 0x0F, 0xFF, 0x0F, 0xFF, 0x00, 0x00, 0x00}, "the decoder's own buffers"},
    };
    for (const Row& r : rows) EXPECT_EQ(errorWithLittleMemory(r.bytes), kErrorAllocation) << r.why;
}

} // namespace
} // namespace ravix
