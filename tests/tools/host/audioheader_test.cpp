// What the header of a WAVE, AIFF, Wave64 or CAF file promises, against what the file holds, and
// the placeholders of writers that stream (to a pipe), which promise nothing.

#include "tools/host/audioheader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "hostrun.h"

namespace host {
namespace {

// Each helper returns the bytes of an integer in a fixed order, whatever the machine's own order:
// le32(136) gives 0x88,0,0,0 and be32(136) gives 0,0,0,0x88. The 64-bit forms join two 32-bit
// halves, low half first for le64 and high half first for be64.
std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string le64(uint64_t v) { return le32(uint32_t(v)) + le32(uint32_t(v >> 32)); }
std::string be64(uint64_t v) { return be32(uint32_t(v >> 32)) + be32(uint32_t(v)); }

// Wave64's 16-byte identifiers: four letters, then a fixed tail.
std::string w64Id(const char* letters) {
    // std::string(p, 12) copies exactly twelve bytes, so the tails' embedded zero bytes are kept
    // rather than ending the copy.
    const char riff[] = "\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00";
    const char other[] = "\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A";
    // Only the letters "riff" get the first tail; "wave", "junk" and "data" all get the second.
    // The letters must be a terminated string because strcmp reads them.
    return std::string(letters, 4) + std::string(std::strcmp(letters, "riff") == 0 ? riff : other, 12);
}
// The outer size is written as 0, so the Wave64 cases below can be judged only by their data
// chunk's own size.
std::string w64Head() { return w64Id("riff") + le64(0) + w64Id("wave"); }

// The chunk's 16-byte size is written in the file's byte order, so the big-endian RIFX case passes
// true. The body is 16 filler bytes of 1.
std::string fmt16(bool bigEndian) { // 16 bytes of format; only its presence matters here
    return std::string("fmt ") + (bigEndian ? be32(16) : le32(16)) + std::string(16, '\1');
}
// A format whose frames take `frameBytes` (the block align at offset 12).
std::string fmtOf(uint16_t frameBytes) {
    // Twelve filler bytes put the little-endian block align at body offsets 12 and 13, and two
    // more fill the body to the 16 bytes its size declares. For example, fmtOf(6) writes 06 00
    // there.
    return "fmt " + le32(16) + std::string(12, '\1') + std::string{char(frameBytes), char(frameBytes >> 8)} +
           std::string(2, '\1');
}
// An AIFF COMM chunk of `channels` channels of `bits`-bit samples.
std::string commOf(uint16_t channels, uint16_t bits) {
    // An 18-byte body: channels (2 bytes), a frame count of zero (4), the sample size (2), then 10
    // zero bytes for the rate, all big-endian. A frame is channels × bits / 8 bytes, so commOf(2,
    // 16) gives 4 and commOf(3, 24) gives 9, the frame sizes the two AIFF placeholder cases name.
    return "COMM" + be32(18) + std::string{char(channels >> 8), char(channels)} + be32(0) +
           std::string{char(bits >> 8), char(bits)} + std::string(10, '\0');
}

// One file's bytes and the extent expected from them. `declared`, `available`, `unknown` and
// `fault` are compared only when `found` is true.
struct Case {
    const char* why;
    std::string bytes;
    bool found;
    uint64_t declared, available;
    bool unknown = false; // a placeholder size: the data runs to the end of the file
    // The empty default means a header that agrees with itself. A text here must match the
    // reported fault exactly.
    std::string fault = "";
};

TEST(SampleDataExtent, IsReadFromTheHeaderItself) {
    // Every case's sample bytes come from this 100-byte run, so `available` is 100 unless a case
    // cuts it short: 37 for the cut WAVE, 0 for the header alone.
    const std::string pcm(100, '\7');
    // Sizes count different things per container. A Wave64 size includes its 24-byte chunk header
    // (24 + 100 declares 100). A CAF size includes the 4-byte edit count (4 + 96 declares 96). An
    // AIFF SSND size includes its 8 bytes of offset and block size, and the offset skips more: 212
    // − 8 − 4 leaves 200 declared. When a placeholder is recognised, `declared` is expected to
    // equal the bytes actually present.
    const Case cases[] = {
        {"a whole WAVE", "RIFF" + le32(136) + "WAVE" + fmt16(false) + "data" + le32(100) + pcm, true, 100, 100},
        {"a cut WAVE", "RIFF" + le32(136) + "WAVE" + fmt16(false) + "data" + le32(100) + pcm.substr(0, 37), true, 100, 37},
        {"a header alone", "RIFF" + le32(136) + "WAVE" + fmt16(false) + "data" + le32(100), true, 100, 0},
        {"an odd chunk before the data, padded", "RIFF" + le32(0) + "WAVE" + "LIST" + le32(3) + "abc" + '\0' + "data" +
                                                     le32(100) + pcm,
         true, 100, 100},
        {"trailing chunks after the data", "RIFF" + le32(0) + "WAVE" + "data" + le32(60) + pcm, true, 60, 100},
        {"big-endian RIFX", "RIFX" + be32(0) + "WAVE" + fmt16(true) + "data" + be32(150) + pcm, true, 150, 100},
        {"RF64 takes the size from ds64", "RF64" + le32(0xFFFFFFFF) + "WAVE" + "ds64" + le32(28) + le64(0) +
                                              le64(5000000000ull) + le64(0) + le32(0) + "data" + le32(0xFFFFFFFF) + pcm,
         true, 5000000000ull, 100},
        {"a streamed WAVE's placeholder size", "RIFF" + le32(0xFFFFFFFF) + "WAVE" + "data" + le32(0xFFFFFFFF) + pcm,
         true, 100, 100, true},
        // sox writes the largest multiple of the frame not above 0x7FFFF000 (0x7FFFEFFC for 6 bytes).
        {"sox's placeholder, frames of 4 bytes", "RIFF" + le32(0x7FFFF024) + "WAVE" + fmtOf(4) + "data" +
                                                     le32(0x7FFFF000) + pcm,
         true, 100, 100, true},
        {"sox's placeholder, frames of 6 bytes", "RIFF" + le32(0x7FFFF020) + "WAVE" + fmtOf(6) + "data" +
                                                     le32(0x7FFFEFFC) + pcm,
         true, 100, 100, true},
        {"not sox's placeholder for frames of 6 bytes", "RIFF" + le32(0) + "WAVE" + fmtOf(6) + "data" +
                                                            le32(0x7FFFF000) + pcm,
         true, 0x7FFFF000, 100},
        {"RF64 whose ds64 was never filled in (ffmpeg's)", "RF64" + le32(0xFFFFFFFF) + "WAVE" + "ds64" + le32(28) +
                                                               std::string(28, '\0') + "data" + le32(0xFFFFFFFF) + pcm,
         true, 100, 100, true},
        {"AIFF skips the SSND offset", "FORM" + be32(0) + "AIFF" + "COMM" + be32(18) + std::string(18, '\0') + "SSND" +
                                           be32(8 + 4 + 200) + be32(4) + be32(0) + "skip" + pcm,
         true, 200, 100},
        {"AIFF-C", "FORM" + be32(0) + "AIFC" + "SSND" + be32(8 + 100) + be32(0) + be32(0) + pcm, true, 100, 100},
        // sox: 8 + the largest multiple of the frame not above 0x7F000000.
        {"sox's AIFF placeholder, frames of 4 bytes", "FORM" + be32(0x7F000050) + "AIFF" + commOf(2, 16) + "SSND" +
                                                          be32(0x7F000008) + be32(0) + be32(0) + pcm,
         true, 100, 100, true},
        {"sox's AIFF placeholder, frames of 9 bytes", "FORM" + be32(0x7F00004F) + "AIFC" + commOf(3, 24) + "SSND" +
                                                          be32(0x7F000007) + be32(0) + be32(0) + pcm,
         true, 100, 100, true},
        {"an SSND offset past its chunk", "FORM" + be32(0) + "AIFF" + "SSND" + be32(8) + be32(4) + be32(0), false, 0, 0},
        {"no sample data chunk", "RIFF" + le32(28) + "WAVE" + fmt16(false), false, 0, 0},
        {"Wave64, an odd chunk padded to 8", w64Head() + w64Id("junk") + le64(24 + 3) + "abc" + std::string(5, '\0') +
                                                 w64Id("data") + le64(24 + 100) + pcm,
         true, 100, 100},
        {"a cut Wave64", w64Head() + w64Id("data") + le64(24 + 300) + pcm, true, 300, 100},
        {"ffmpeg's Wave64 placeholder", w64Head() + w64Id("data") + le64(0x7FFFFFFFFFFFFFFFull) + pcm, true, 100, 100, true},
        {"a Wave64 size of -1", w64Head() + w64Id("data") + le64(~0ull) + pcm, true, 100, 100, true},
        {"a Wave64 data size less than its header", w64Head() + w64Id("data") + le64(23) + pcm, true, 0, 100, false,
         "its data chunk's size is less than the chunk's own header"},
        {"a Wave64 \"data\" with another tail is not the data", w64Head() + "data" + std::string(12, '\0') +
                                                                 le64(24 + 100) + pcm,
         false, 0, 0},
        {"CAF skips the edit count", "caff" + std::string("\0\1\0\0", 4) + "desc" + be64(32) + std::string(32, '\0') +
                                         "data" + be64(4 + 96) + be32(0) + pcm.substr(0, 96),
         true, 96, 96},
        {"a cut CAF", "caff" + std::string("\0\1\0\0", 4) + "data" + be64(4 + 400) + be32(0) + pcm, true, 400, 100},
        {"CAF data of unknown size", "caff" + std::string("\0\1\0\0", 4) + "data" + be64(~0ull) + be32(0) + pcm, true,
         100, 100, true},
        {"another container", "OggS" + std::string(60, '\0'), false, 0, 0},
        {"too short for a header", "RIFF", false, 0, 0},
    };
    // All cases write over one file in one folder, so each read sees only the current case's
    // bytes.
    testutil::Folder dir;
    for (const Case& c : cases) {
        testutil::writeBytes(dir / "file", c.bytes);
        std::optional<DataExtent> extent = sampleDataExtent(dir / "file");
        // ASSERT leaves the test at the first wrong case, because the checks that follow would
        // dereference an empty optional.
        ASSERT_EQ(extent.has_value(), c.found) << c.why;
        if (!c.found) continue;
        EXPECT_EQ(extent->declaredBytes, c.declared) << c.why;
        EXPECT_EQ(extent->availableBytes, c.available) << c.why;
        EXPECT_EQ(extent->unknownSize, c.unknown) << c.why;
        EXPECT_EQ(extent->fault, c.fault) << c.why;
    }
    // A path where no file exists gives no extent, the same as a file with no sample data.
    EXPECT_FALSE(sampleDataExtent(dir / "missing").has_value());
}

} // namespace
} // namespace host
