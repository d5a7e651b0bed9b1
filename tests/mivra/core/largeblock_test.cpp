// Blocks of a picture's size: on Linux, from 4 MiB on, on a 2 MiB boundary (where huge pages can
// map them); smaller ones as malloc gives them; every one asks the refusal hook first.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "mivra/core/largeblock.h"
#include "mivra/core/outofmemory.h"

namespace mivra {
namespace {

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

TEST(LargeBlock, FromFourMebibytesOnALinuxBlockStartsOnATwoMebibyteBoundary) {
    const size_t sizes[] = {size_t(4) << 20, (size_t(11) << 20) + 12345};
    for (size_t bytes : sizes) {
        void* block = checkedLargeBlock(bytes);
        ASSERT_NE(block, nullptr) << bytes;
#if defined(__linux__)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePage, 0u) << bytes;
#endif
        std::memset(block, 0x5a, bytes); // all of it ours
        EXPECT_EQ(static_cast<unsigned char*>(block)[bytes - 1], 0x5a);
        std::free(block);
    }
}

TEST(LargeBlock, SmallerBlocksAreAlignedForAnyPixel) {
    void* block = checkedLargeBlock(1000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    std::free(block);
}

TEST(LargeBlock, ARefusalIsReportedAsOutOfMemory) {
    for (size_t bytes : {size_t(1000), size_t(8) << 20}) {
        setAllocationRefusal([](size_t) { return true; });
        EXPECT_EQ(tryLargeBlock(bytes), nullptr) << bytes;
        {
            ReportOutOfMemory reported;
            EXPECT_THROW(checkedLargeBlock(bytes), std::bad_alloc) << bytes;
        }
        setAllocationRefusal(nullptr);
    }
}

} // namespace
} // namespace mivra
