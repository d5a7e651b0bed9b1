// FLAC files as other tools write them (flac and ffmpeg to a pipe, their length unknown; flac to a
// file, with its length and MD5 signature; blocks of 4608 and 1152; variable block sizes), each
// read whole, and each damaged where a decoder would pass over it refused where it is damaged,
// whatever the host's block size. Every fixture is made here by the tools themselves.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "fixtures.h"
#include "hostrun.h"
#include "oggfixtures.h"

namespace host {
namespace {

using testutil::FlacFrame;
using testutil::Folder;
using testutil::Outcome;
using testutil::passThrough;
using testutil::damagedSays;
using testutil::Sound;
using testutil::truncatedSays;

constexpr int kRate = 44100;
constexpr size_t kFrames = 13 * 4608 + 4000; // the last frame not much shorter than the others

// A stereo signal at 44.1 kHz, exact in 16 bits; `gain` makes another of the same length.
Sound source(float gain = 1.0f) {
    Sound s = testutil::makeSound(2, kFrames, kRate);
    for (float& v : s.samples) v *= gain;
    return s;
}

struct Kind {
    std::string name;
    std::string bytes;
    bool known;           // its STREAMINFO gives its length and MD5 signature
    bool byFrame = false; // its frames are told apart by their numbers, not by their first samples
};

std::string flacTool(const Sound& sound, unsigned block, const std::string& file = "") {
    std::vector<std::string> tool{"flac", "-s", "-b", std::to_string(block)};
    if (file.empty()) tool.push_back("-c");
    else tool.insert(tool.end(), {"-o", file});
    tool.push_back("-");
    std::string bytes = testutil::pipedThrough(tool, testutil::wav16(sound));
    return file.empty() ? bytes : testutil::readBytes(file);
}

std::string ffmpegTool(const Sound& sound) {
    return testutil::pipedThrough({"ffmpeg", "-v", "error", "-f", "wav", "-i", "-", "-c:a", "flac", "-f", "flac", "-"},
                                  testutil::wav16(sound));
}

// An ID3v2 tag: "ID3", version 4.0, flags (0x10: a footer follows), the size of what follows the
// header in 7-bit bytes; here 32 bytes of padding, then the footer ("3DI" and the header's other bytes).
std::string id3Tag(uint32_t size, bool footer = false) {
    const char flags = footer ? 0x10 : 0;
    const char header[10] = {'I', 'D', '3', 4, 0, flags, char(size >> 21 & 127), char(size >> 14 & 127),
                             char(size >> 7 & 127), char(size & 127)};
    const std::string tag = std::string(header, 10) + std::string(32, '\0');
    return footer ? tag + "3DI" + std::string(header + 3, 7) : tag;
}

// The kinds of FLAC file users have, of `sound`.
std::vector<Kind> kinds(const Folder& dir, const Sound& sound) {
    const std::string small = flacTool(sound, 1152, dir / "small.flac"), large = flacTool(sound, 4608, dir / "large.flac");
    // Blocks of 1152 up to sample 18432 (16 of them, 4 of 4608), then blocks of 4608.
    const std::string variable = testutil::withVariableBlocks(small, large, 18432);
    std::string unsigned_ = testutil::withStreamInfoTotal(variable, 0);
    unsigned_.replace(26, 16, std::string(16, '\0')); // no MD5 signature either
    return {
        {"ffmpeg to a pipe (blocks of 4608)", ffmpegTool(sound), false},
        {"flac to a pipe, blocks of 4608", flacTool(sound, 4608), false},
        {"flac to a pipe, blocks of 1152", flacTool(sound, 1152), false},
        {"flac to a file, blocks of 4608", large, true},
        {"flac to a file, blocks of 1152", small, true},
        {"variable block sizes", variable, true},
        {"variable block sizes, length unknown", unsigned_, false},
        // Legal: a fixed block size with a least block unlike the largest. libFLAC then gives
        // each frame's own number, not its first sample.
        {"flac to a file, blocks of 4608, its least block given as 16", testutil::withStreamInfoBlocks(large, 16, 4608),
         true, true},
    };
}



// Renders `path` at host blocks of 512 and 4096: the verdict, the same at both.
Outcome renderedAtBothBlocks(const Folder& dir, const std::string& path, const std::string& why) {
    unlink((dir / "out.wav").c_str());
    const Outcome a = passThrough(path, dir / "out.wav", {"--block", "512"});
    unlink((dir / "out.wav").c_str());
    const Outcome b = passThrough(path, dir / "out.wav", {"--block", "4096"});
    EXPECT_EQ(a.status, b.status) << why;
    EXPECT_EQ(a.err, b.err) << why;
    if (b.status != 0) {
        EXPECT_NE(access((dir / "out.wav").c_str(), F_OK), 0) << why << ": no output";
    }
    return b;
}

// `path` renders as the first `frames` frames of `sound`, sample for sample.
void expectRendersAs(const Folder& dir, const std::string& path, const Sound& sound, size_t frames,
                     const std::vector<std::string>& more, const std::string& why) {
    const Outcome o = passThrough(path, dir / "out.wav", more);
    ASSERT_EQ(o.status, 0) << why << ": " << o.err;
    Sound out;
    ASSERT_TRUE(testutil::readSound(dir / "out.wav", out)) << why;
    testutil::expectSameSound(out, sound, frames, 0.0f, why);
}

TEST(FlacInput, WhatTheToolsWriteRendersWhole) {
    Folder dir;
    const Sound sound = source();
    const std::string tag = "TAG" + std::string(125, 'x'); // ID3v1: 128 bytes at the very end
    std::vector<Kind> all = kinds(dir, sound);
    for (const Kind& k : std::vector<Kind>(all)) {
        if (k.known) continue;
        all.push_back({k.name + ", an ID3v1 tag after it", k.bytes + tag, false});
        all.push_back({k.name + ", padded with zeros", k.bytes + std::string(4096, '\0'), false});
    }
    all.push_back({"behind an ID3v2 tag", id3Tag(32) + all[3].bytes, true});
    // Tags one after another, or with a footer, as ffmpeg reads them (libFLAC passes over one tag
    // without a footer only).
    all.push_back({"behind two ID3v2 tags", id3Tag(32) + id3Tag(32) + all[3].bytes, true});
    all.push_back({"behind an ID3v2 tag with a footer", id3Tag(32, true) + all[3].bytes, true});
    all.push_back({"behind three ID3v2 tags, the second with a footer", id3Tag(32) + id3Tag(32, true) + id3Tag(32) + all[3].bytes,
                   true});
    all.push_back({"Ogg FLAC from flac", testutil::pipedThrough({"flac", "-s", "--ogg", "-c", "-"}, testutil::wav16(sound)),
                   false});
    all.push_back({"Ogg FLAC from ffmpeg",
                   testutil::pipedThrough({"ffmpeg", "-v", "error", "-f", "wav", "-i", "-", "-c:a", "flac", "-f", "ogg", "-"},
                                          testutil::wav16(sound)),
                   false});
    for (int bits : {12, 20, 24, 32})
        all.push_back({std::to_string(bits) + "-bit samples", testutil::encodedFlac(sound, bits, 4096, false), true});
    for (const Kind& k : all) {
        const std::string path = dir / "in.flac";
        testutil::writeBytes(path, k.bytes);
        expectRendersAs(dir, path, sound, kFrames, {}, k.name);
    }
}

// One frame damaged in the middle: a decoder that goes on past it renders the file short, or with
// a frame of silence. Refused, naming the frame, at any block size; --allow-truncated renders the
// audio before it, and a file whose first frame is damaged holds none.
TEST(FlacInput, ADamagedFrameIsRefusedWhereItIs) {
    Folder dir;
    const Sound sound = source();
    for (const Kind& k : kinds(dir, sound)) {
        const std::vector<FlacFrame> frames = testutil::flacFrames(k.bytes);
        ASSERT_GE(frames.size(), 10u) << k.name;
        // Frames whose first sample is a multiple of 4096 and frames whose first is not, and the first.
        for (size_t index : {size_t(0), size_t(3), size_t(8)}) {
            const FlacFrame& f = frames[index];
            std::string bytes = k.bytes;
            bytes[(f.start + f.end) / 2] ^= 0x10;
            const std::string path = dir / "damaged.flac", why = k.name + ", frame " + std::to_string(index);
            testutil::writeBytes(path, bytes);
            const Outcome o = renderedAtBothBlocks(dir, path, why);
            EXPECT_EQ(o.status, 1) << why;
            const std::string place = "at byte " + std::to_string(f.start) + " (after sample " + std::to_string(f.first) + ")";
            EXPECT_NE(o.err.find(" is damaged: its FLAC "), std::string::npos) << why << ": " << o.err;
            EXPECT_NE(o.err.find(place), std::string::npos) << why << ": " << o.err;
            EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << why << ": one line";
            if (index == 0) {
                const Outcome none = passThrough(path, dir / "out.wav", {"--allow-truncated"});
                EXPECT_EQ(none.status, 1) << why;
                EXPECT_EQ(none.err, "corvane-host: " + path + " holds no audio\n") << why;
            } else {
                expectRendersAs(dir, path, sound, size_t(f.first), {"--allow-truncated"}, why);
            }
        }
    }
}

// What a frame out of sequence is said to be, at `place` ("at byte 4321"): the frame `says` of
// `frames` where the frame `due` was due, by their numbers or first samples as the kind numbers them.
std::string outOfSequence(const Kind& k, const std::vector<FlacFrame>& frames, const std::string& place,
                          const FlacFrame& says, const FlacFrame& due) {
    const std::string byNumber = "is numbered as frame " + std::to_string(&says - frames.data()) + ", where frame " +
                                 std::to_string(&due - frames.data()) + " was due";
    const std::string bySample =
        "starts at sample " + std::to_string(says.first) + ", where sample " + std::to_string(due.first) + " was due";
    return "its FLAC frame " + place + " " + (k.byFrame ? byNumber : bySample) + " (a frame " +
           (says.first < due.first ? "repeated)" : "missing)");
}

// A frame written twice, or left out: each frame decodes, but the audio from there is late, or
// early (a decoder puts silence in a gap). The frames' numbers, or first samples, say so.
TEST(FlacInput, AFrameRepeatedOrMissingIsRefused) {
    Folder dir;
    const Sound sound = source();
    for (const Kind& k : kinds(dir, sound)) {
        const std::vector<FlacFrame> frames = testutil::flacFrames(k.bytes);
        const FlacFrame& f = frames[5];
        const FlacFrame& next = frames[6];
        const std::string frame = k.bytes.substr(f.start, f.end - f.start);
        struct Row {
            const char* why;
            std::string bytes;
            std::string says;
            int64_t played; // frames rendered with --allow-truncated: those before the damage
        };
        auto unlike = [&](size_t at, const FlacFrame& says, const FlacFrame& due) {
            return outOfSequence(k, frames, "at byte " + std::to_string(at), says, due);
        };
        const Row rows[] = {
            {"a frame twice", std::string(k.bytes).insert(f.end, frame), unlike(f.end, f, next), next.first},
            {"a frame left out", std::string(k.bytes).erase(f.start, frame.size()), unlike(f.start, next, f), f.first},
        };
        for (const Row& r : rows) {
            const std::string path = dir / "damaged.flac", why = k.name + ", " + r.why;
            testutil::writeBytes(path, r.bytes);
            const Outcome o = renderedAtBothBlocks(dir, path, why);
            EXPECT_EQ(o.status, 1) << why;
            EXPECT_EQ(o.err, damagedSays(path, r.says)) << why;
            expectRendersAs(dir, path, sound, size_t(r.played), {"--allow-truncated"}, why);
        }
    }
}

// `bytes` put into Ogg as ffmpeg remuxes a FLAC file (`-c copy`): a frame a packet, the pages'
// positions from the frames' numbers; pages of 0.3 s, so that the short source fills several.
std::string remuxedToOgg(const std::string& bytes) {
    return testutil::pipedThrough(
        {"ffmpeg", "-v", "error", "-f", "flac", "-i", "-", "-c", "copy", "-page_duration", "300000", "-f", "ogg", "-"},
        bytes);
}

// Where the frame `f` of the FLAC file `bytes` begins in the Ogg file `ogg`, found by its first
// bytes: "at byte B on page P".
std::string placeInOgg(const std::string& ogg, const std::string& bytes, const FlacFrame& f) {
    const size_t at = ogg.find(bytes.substr(f.start, 12));
    EXPECT_NE(at, std::string::npos) << "the frame at byte " << f.start << " in one piece in Ogg";
    const testutil::Pages pages = testutil::oggPages(ogg);
    size_t page = 0;
    while (page + 1 < pages.size() && testutil::offsetOf(pages, page + 1) <= at) ++page;
    return "at byte " + std::to_string(at) + " on page " + std::to_string(page);
}

// A frame left out of a FLAC file that is then put into Ogg: libFLAC's Ogg decoder fills the gap
// with silence without a report, where in a .flac the same frame missing is refused. The frames'
// own numbers tell it in Ogg too: refused at the frame after the gap, by its byte and page, on
// the first, a middle and the last audio page; rendered up to the gap when asked.
TEST(FlacInput, AFrameMissingInOggIsRefusedWhereItIs) {
    Folder dir;
    const Sound sound = source();
    const std::vector<Kind> all = kinds(dir, sound);
    // Fixed blocks without and with a length and MD5 signature, variable blocks with and without,
    // fixed blocks numbered by frame.
    for (const Kind& k : {all[1], all[4], all[5], all[6], all[7]}) {
        const std::vector<FlacFrame> frames = testutil::flacFrames(k.bytes);
        const std::string whole = remuxedToOgg(k.bytes);
        const size_t pages = testutil::oggPages(whole).size();
        auto pageOf = [&](const FlacFrame& f) {
            const std::string place = placeInOgg(whole, k.bytes, f);
            return size_t(std::stoul(place.substr(place.rfind(' ') + 1)));
        };
        // The first frame after the first of its page, one of the middle page, the last but one.
        size_t middle = 1;
        while (middle + 2 < frames.size() && pageOf(frames[middle]) < (pageOf(frames[0]) + pages - 1) / 2) ++middle;
        const size_t last = frames.size() - 2;
        ASSERT_EQ(pageOf(frames[1]), pageOf(frames[0])) << k.name;
        ASSERT_LT(pageOf(frames[1]), pageOf(frames[middle])) << k.name;
        ASSERT_LT(pageOf(frames[middle]), pageOf(frames[last])) << k.name;
        ASSERT_EQ(pageOf(frames[last]), pages - 1) << k.name;
        for (size_t index : {size_t(1), middle, last}) {
            const FlacFrame& f = frames[index];
            const FlacFrame& next = frames[index + 1];
            const std::string dropped = std::string(k.bytes).erase(f.start, f.end - f.start);
            const std::string ogg = remuxedToOgg(dropped);
            const std::string path = dir / "dropped.oga", why = k.name + ", frame " + std::to_string(index) + " left out";
            testutil::writeBytes(path, ogg);
            const Outcome o = passThrough(path, dir / "out.wav");
            EXPECT_EQ(o.status, 1) << why;
            EXPECT_EQ(o.err, damagedSays(path, outOfSequence(k, frames, placeInOgg(ogg, k.bytes, next), next, f))) << why;
            expectRendersAs(dir, path, sound, size_t(f.first), {"--allow-truncated"}, why);
        }
    }
}

// In Ogg as in a .flac: a frame damaged is named by its byte (and page), and a stream that holds
// fewer samples than its STREAMINFO promises is refused with both counts.
TEST(FlacInput, OggFlacDamageIsNamedWhereItIs) {
    Folder dir;
    const Sound sound = source();
    const std::string bytes = flacTool(sound, 4608, dir / "a.flac");
    const std::vector<FlacFrame> frames = testutil::flacFrames(bytes);
    const std::string path = dir / "in.oga";

    // A byte of a frame's packet changed, its page's checksum made right: only the frame's CRC tells.
    const std::string ogg = remuxedToOgg(bytes);
    const FlacFrame& f = frames[6];
    const std::string place = placeInOgg(ogg, bytes, f);
    testutil::Pages pages = testutil::oggPages(ogg);
    const size_t at = std::stoul(place.substr(8)) + (f.end - f.start) / 2;
    size_t page = 0;
    while (testutil::offsetOf(pages, page + 1) <= at) ++page;
    pages[page][at - testutil::offsetOf(pages, page)] ^= 0x10;
    pages[page] = testutil::sealed(pages[page]);
    testutil::writeBytes(path, testutil::joined(pages));
    const Outcome damaged = renderedAtBothBlocks(dir, path, "a frame damaged");
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find(" is damaged: its FLAC "), std::string::npos) << damaged.err;
    EXPECT_NE(damaged.err.find(place + " (after sample " + std::to_string(f.first) + ")"), std::string::npos)
        << damaged.err << "where it should name " << place;
    expectRendersAs(dir, path, sound, size_t(f.first), {"--allow-truncated"}, "up to the damaged frame");

    // The count promised, and the frames before the last page's (its position says where they end).
    testutil::Pages lastLost = testutil::oggPages(ogg);
    lastLost.pop_back();
    std::string& last = lastLost.back();
    last[testutil::kPageFlagsAt] = char(uint8_t(last[testutil::kPageFlagsAt]) | testutil::kLastPageFlag);
    last = testutil::sealed(last);
    struct Row {
        const char* why;
        std::string bytes;
        uint64_t promised, held;
    };
    const Row rows[] = {
        {"STREAMINFO's total one more", remuxedToOgg(testutil::withStreamInfoTotal(bytes, kFrames + 1)), kFrames + 1,
         kFrames},
        {"the last page lost, the one before flagged last", testutil::joined(lastLost), kFrames,
         testutil::pageField(last, testutil::kPageGranuleAt, 8)},
    };
    for (const Row& r : rows) {
        testutil::writeBytes(path, r.bytes);
        const Outcome o = renderedAtBothBlocks(dir, path, r.why);
        EXPECT_EQ(o.status, 1) << r.why;
        EXPECT_EQ(o.err, truncatedSays(path, "its header promises " + std::to_string(r.promised) +
                                                  " frames, the file holds " + std::to_string(r.held)))
            << r.why;
        expectRendersAs(dir, path, sound, size_t(r.held), {"--allow-truncated"}, r.why);
    }
}

// Frames that decode and follow one another, but hold other audio than the encoder's (a frame of
// another encoding of the same length put in): only the MD5 signature tells.
TEST(FlacInput, AudioUnlikeItsSignatureIsRefused) {
    Folder dir;
    const std::string path = dir / "in.flac";
    const std::string bytes = flacTool(source(), 4608, dir / "a.flac"), other = flacTool(source(-0.5f), 4608, dir / "b.flac");
    const FlacFrame f = testutil::flacFrames(bytes)[4], g = testutil::flacFrames(other)[4];
    ASSERT_EQ(f.first, g.first);
    testutil::writeBytes(path, std::string(bytes).replace(f.start, f.end - f.start, other.substr(g.start, g.end - g.start)));
    const Outcome o = renderedAtBothBlocks(dir, path, "a frame of another encoding");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, damagedSays(path, "its decoded audio does not match the MD5 signature in its header"));
    // Asked to, it renders all that decodes.
    const Outcome played = passThrough(path, dir / "out.wav", {"--allow-truncated"});
    EXPECT_EQ(played.status, 0) << played.err;
}

// STREAMINFO unlike its frames: played at the header's rate the audio would be 8.8 % fast; blocks
// larger than it allows, or smaller than its least before the last; a sample size unlike that of
// frames that take theirs from it, which then decode at no size. Each named at the first frame.
TEST(FlacInput, FramesUnlikeTheirHeaderAreRefused) {
    Folder dir;
    const std::string bytes = flacTool(source(), 4608, dir / "a.flac");
    const FlacFrame first = testutil::flacFrames(bytes)[0];
    Sound sound17 = source();
    const std::string bits17 = testutil::encodedFlac(sound17, 17, 4096, false);
    const FlacFrame first17 = testutil::flacFrames(bits17)[0];
    const std::string at = "its FLAC frame at byte " + std::to_string(first.start) + " (after sample 0) ";
    struct Row {
        const char* why;
        std::string bytes;
        std::string says;
    };
    const Row rows[] = {
        {"a rate of 48000 Hz", testutil::withStreamInfoRate(bytes, 48000),
         at + "gives a sample rate of 44100 Hz, where its header gives 48000 Hz"},
        {"blocks of at most 1024", testutil::withStreamInfoBlocks(bytes, 1024, 1024),
         at + "holds 4608 samples, more than the 1024 its header allows a frame"},
        {"blocks of at least 8192", testutil::withStreamInfoBlocks(bytes, 8192, 8192),
         at + "holds 4608 samples, fewer than the 8192 its header gives every frame but the last"},
        {"16-bit samples, the frames' 17-bit", testutil::withStreamInfoBits(bits17, 16),
         "its FLAC frames from byte " + std::to_string(first17.start) +
             " (after sample 0) on do not decode as the 16-bit samples its header gives"},
        // Read as wider samples, the frames meet codes that no version uses before they lose sync.
        {"24-bit samples, the frames' 17-bit", testutil::withStreamInfoBits(bits17, 24),
         "its FLAC frames from byte " + std::to_string(first17.start) +
             " (after sample 0) on do not decode as the 24-bit samples its header gives"},
    };
    for (const Row& r : rows) {
        const std::string path = dir / "in.flac";
        testutil::writeBytes(path, r.bytes);
        const Outcome o = renderedAtBothBlocks(dir, path, r.why);
        EXPECT_EQ(o.status, 1) << r.why;
        EXPECT_EQ(o.err, damagedSays(path, r.says)) << r.why;
    }
}

// A frame whose CRC holds but whose samples overflow their size (its coded data is wrong where it
// was written, not on the way): libFLAC reports it as a CRC that fails. Named for what it is.
TEST(FlacInput, AFrameWhoseSamplesOverflowIsNamedSo) {
    Folder dir;
    // A low sine, exact in 16 bits: smooth enough for fixed predictors of order 2 and more.
    Sound sine = source();
    for (size_t i = 0; i < sine.samples.size(); ++i)
        sine.samples[i] = std::round(16384.0f * std::sin(float(i / 2) * 0.01f)) / 32768.0f;
    const std::string bytes = testutil::pipedThrough({"flac", "-s", "-0", "--no-mid-side", "-c", "-"}, testutil::wav16(sine));
    const std::vector<FlacFrame> frames = testutil::flacFrames(bytes);
    size_t index = 3; // a frame in the middle whose first subframe can be made to overflow
    while (index < frames.size() && testutil::withOverflowingFrame(bytes, frames[index], 16).empty()) ++index;
    ASSERT_LT(index + 1, frames.size());
    const FlacFrame& f = frames[index];
    const std::string path = dir / "in.flac";
    testutil::writeBytes(path, testutil::withOverflowingFrame(bytes, f, 16));
    const Outcome o = renderedAtBothBlocks(dir, path, "a frame that overflows");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, damagedSays(path, "its FLAC frame at byte " + std::to_string(f.start) + " (after sample " +
                                           std::to_string(f.first) +
                                           ") does not decode, though its CRC holds: its samples overflow the 16 bits "
                                           "its header gives"));
    expectRendersAs(dir, path, sine, size_t(f.first), {"--allow-truncated"}, "up to the frame that overflows");
}

// An ID3v2 tag whose size leads past the end of the file, or short of or into the "fLaC" or the tag
// after it, is named, not taken for a file of no kind at all.
TEST(FlacInput, AnID3TagWhoseSizeLeadsNowhereIsNamed) {
    Folder dir;
    const std::string flac = flacTool(source(), 4608, dir / "a.flac");
    const std::string flacAt = ", where its FLAC stream begins at byte ";
    struct Row {
        const char* why;
        std::string tags;
        std::string says;
    };
    const Row rows[] = {
        {"past the end", id3Tag(uint32_t(flac.size()) + 100),
         "its ID3v2 tag gives a size that ends it at byte " + std::to_string(10 + flac.size() + 100) + flacAt + "42"},
        {"into \"fLaC\"", id3Tag(34), "its ID3v2 tag gives a size that ends it at byte 44" + flacAt + "42"},
        {"short of \"fLaC\"", id3Tag(20), "its ID3v2 tag gives a size that ends it at byte 30" + flacAt + "42"},
        {"short of the next tag", id3Tag(20) + id3Tag(32),
         "its ID3v2 tag gives a size that ends it at byte 30" + flacAt + "84"},
        {"the second's, into \"fLaC\"", id3Tag(32) + id3Tag(34),
         "its ID3v2 tag at byte 42 gives a size that ends it at byte 86" + flacAt + "84"},
    };
    for (const Row& r : rows) {
        const std::string path = dir / "in.flac";
        testutil::writeBytes(path, r.tags + flac);
        const Outcome o = passThrough(path, dir / "out.wav");
        EXPECT_EQ(o.status, 1) << r.why;
        EXPECT_EQ(o.err, "corvane-host: cannot read " + path + ": " + r.says + "\n") << r.why;
    }
}

// What follows the last frame: a frame cut short (a cut file), a frame damaged, or the frames of
// another file after bytes that are none.
TEST(FlacInput, TheEndIsReadAsItIs) {
    Folder dir;
    const Sound sound = source();
    for (const Kind& k : kinds(dir, sound)) {
        const std::vector<FlacFrame> frames = testutil::flacFrames(k.bytes);
        const FlacFrame& last = frames.back();
        const FlacFrame& inner = frames[frames.size() / 2];
        // (A byte changed elsewhere in the last frame may make its decoder read on past the end of
        // the file, as it does in a frame cut short: then it cannot tell the two apart.)
        std::string crc = k.bytes;
        crc.back() ^= 0x10;
        const std::string cutInner = "its last FLAC frame is cut short, after frame " + std::to_string(inner.first);
        const std::string path = dir / "in.flac";
        struct Row {
            std::string why;
            std::string bytes;
            std::string says;
            size_t played; // frames rendered with --allow-truncated
        };
        std::vector<Row> rows;
        // 1 to 5 bytes are within the shortest header (6 bytes); 9 reach past it.
        for (size_t cut : {1, 3, 5, 9})
            rows.push_back({"cut " + std::to_string(cut) + " bytes into a frame", k.bytes.substr(0, inner.start + cut),
                            truncatedSays(path, cutInner), size_t(inner.first)});
        rows.push_back({"cut in the middle of a frame", k.bytes.substr(0, (inner.start + inner.end) / 2),
                        truncatedSays(path, cutInner), size_t(inner.first)});
        rows.push_back({"garbage, then another file's frames", k.bytes + "garbage!" + k.bytes.substr(frames[0].start),
                        damagedSays(path, "its FLAC stream loses sync at byte " + std::to_string(k.bytes.size()) +
                                              " (after sample " + std::to_string(kFrames) + ")"),
                        kFrames});
        if (k.known)
            rows.push_back({"cut before a frame", k.bytes.substr(0, inner.start),
                            truncatedSays(path, "its header promises " + std::to_string(kFrames) +
                                                    " frames, the file holds " + std::to_string(inner.first)),
                            size_t(inner.first)});
        rows.push_back({"the last byte changed (the last frame's CRC)", crc,
                        damagedSays(path, "its last FLAC frame at byte " + std::to_string(last.start) +
                                              " (after sample " + std::to_string(last.first) + ") fails its CRC check"),
                        size_t(last.first)});
        for (const Row& r : rows) {
            const std::string why = k.name + ", " + r.why;
            testutil::writeBytes(path, r.bytes);
            const Outcome o = renderedAtBothBlocks(dir, path, why);
            EXPECT_EQ(o.status, 1) << why;
            EXPECT_EQ(o.err, r.says) << why;
            expectRendersAs(dir, path, sound, r.played, {"--allow-truncated"}, why);
        }
    }
}

} // namespace
} // namespace host
