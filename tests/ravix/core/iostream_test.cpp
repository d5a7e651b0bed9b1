/*
 * Tests the memory-stream callbacks mread, mseek, mtell and mwrite on a MemoryStreamState,
 * checking each returned count and the cursor after it. Reads and writes count whole elements in
 * the manner of fread and fwrite. Seek origins 0, 1 and 2 count from the start, the cursor and the
 * end. Writes land only in a buffer the state owns.
 */
#include "ravix/iostream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace ravix {
namespace {

TEST(MemoryStream, ReadsWholeElementsOnly) {
    const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    MemoryStreamState s = memoryStreamOver(bytes, sizeof bytes);
    uint8_t out[8] = {};
    // With 10 bytes, two 4-byte elements take 8. A third would need bytes 8 to 11, so it is
    // refused and the cursor stays. Single bytes then take the last 2.
    EXPECT_EQ(mread(out, 4, 2, &s), 2u);
    EXPECT_EQ(s.cursor, 8);
    EXPECT_EQ(mread(out, 4, 1, &s), 0u) << "two bytes left: no whole element";
    EXPECT_EQ(s.cursor, 8);
    EXPECT_EQ(mread(out, 1, 5, &s), 2u);
    EXPECT_TRUE(meof(&s));
}

TEST(MemoryStream, SeekRefusesPositionsOutsideAndKeepsTheCursor) {
    const uint8_t bytes[10] = {};
    MemoryStreamState s = memoryStreamOver(bytes, sizeof bytes);
    struct Case { int64_t offset; int origin; int result; int64_t cursor; };
    const Case cases[] = {{4, 0, 0, 4}, {3, 1, 0, 7}, {-10, 2, 0, 0}, {0, 2, 0, 10}, {1, 1, -1, 10},
                          {-11, 2, -1, 10}, {-1, 0, -1, 10}, {INT64_MAX, 1, -1, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(mseek(&s, c.offset, c.origin), c.result) << c.offset << " from " << c.origin;
        EXPECT_EQ(s.cursor, c.cursor) << c.offset << " from " << c.origin;
    }
}

TEST(MemoryStream, TellStopsAt2GiB) {
    MemoryStreamState s;
    // Position 0x7FFFFFFE is the last one mtell reports; from 0x7FFFFFFF on it returns -1.
    s.size = INT64_C(0x100000000);
    s.cursor = 0x7FFFFFFE;
    EXPECT_EQ(mtell(&s), 0x7FFFFFFE);
    s.cursor = 0x7FFFFFFF;
    EXPECT_EQ(mtell(&s), -1);
}

TEST(MemoryStream, WritingGrowsAnOwnedBuffer) {
    MemoryStreamState s;
    s.ownsBuffer = true;
    const char text[] = "0123456789";
    // Five writes of five 2-byte elements make 50 bytes, the buffer growing as needed, and the
    // last write lands at offset 40.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(mwrite(text, 2, 5, &s), 5u);
    EXPECT_EQ(s.cursor, 50);
    EXPECT_EQ(s.size, 50);
    EXPECT_GE(s.capacity, 50);
    EXPECT_EQ(0, std::memcmp(s.bytes + 40, text, 10));
    std::free(s.bytes);
}

TEST(MemoryStream, ABorrowedBufferTakesNoWrite) {
    uint8_t bytes[4] = {};
    MemoryStreamState s = memoryStreamOver(bytes, sizeof bytes);
    // Nothing is written, not even the 4 bytes that would fit.
    EXPECT_EQ(mwrite("abcdef", 1, 6, &s), 0u);
    EXPECT_EQ(s.cursor, 0);
}

} // namespace
} // namespace ravix
