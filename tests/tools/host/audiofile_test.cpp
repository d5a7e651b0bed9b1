// The audio files corvane-host reads and writes: the kinds users have, cut files, output types
// by extension, and renders that repeat byte for byte.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <ctime>
#include <unistd.h>
#include <thread>

#include "fixtures.h"
#include "hostrun.h"

namespace host {
namespace {

using testutil::Folder;
using testutil::Outcome;
using testutil::run;
using testutil::Sound;
using testutil::decodedByLibsndfile;
using testutil::expectSameSound;
using testutil::passThrough;

TEST(InputFiles, TheKindsUsersHaveAreRead) {
    struct Case {
        const char* name;
        int format;
        int channels;
    };
    // WAVE_FORMAT_EXTENSIBLE is what most programs write for 24-bit and for more than two channels.
    const Case cases[] = {
        {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1},     {"b.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2},
        {"c.wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 1},    {"d.wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 2},
        {"e.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2},   {"f.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2},
        {"g.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_32, 1},     {"h.caf", SF_FORMAT_CAF | SF_FORMAT_DOUBLE, 2},
        {"i.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1},
    };
    for (const Case& c : cases) {
        Folder dir;
        ASSERT_TRUE(testutil::writeSound(dir / c.name, testutil::makeSound(c.channels, 3000), c.format)) << c.name;
        Sound in;
        ASSERT_TRUE(testutil::readSound(dir / c.name, in));
        Outcome r = passThrough(dir / c.name, dir / "out.wav");
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        Sound out;
        ASSERT_TRUE(testutil::readSound(dir / "out.wav", out));
        expectSameSound(out, in, 3000, 0.0f, c.name);
    }
}

// ffmpeg's CAF of ALAC gives the source's sample size in the codec's cookie alone, not in the
// description's flags as libsndfile reads it: read all the same, sample for sample.
TEST(InputFiles, AlacInCafAsFfmpegWritesItIsRead) {
    Folder dir;
    for (int format : {SF_FORMAT_PCM_16, SF_FORMAT_PCM_24}) {
        const std::string why = format == SF_FORMAT_PCM_16 ? "16-bit" : "24-bit";
        ASSERT_TRUE(testutil::writeSound(dir / "in.wav", testutil::makeSound(2, 30000, 44100), SF_FORMAT_WAV | format));
        Sound in;
        ASSERT_TRUE(testutil::readSound(dir / "in.wav", in));
        unlink((dir / "in.caf").c_str());
        testutil::pipedThrough({"ffmpeg", "-v", "error", "-f", "wav", "-i", "-", "-c:a", "alac", dir / "in.caf"},
                               testutil::readBytes(dir / "in.wav"));
        const Outcome r = passThrough(dir / "in.caf", dir / "out.wav");
        ASSERT_EQ(r.status, 0) << why << ": " << r.err;
        Sound out;
        ASSERT_TRUE(testutil::readSound(dir / "out.wav", out));
        expectSameSound(out, in, in.frames(), 0.0f, why);
    }
}

TEST(InputFiles, MoreChannelsThanThePluginTakesAreNamed) {
    for (int channels : {3, 6, 8}) {
        Folder dir;
        ASSERT_TRUE(testutil::writeSound(dir / "in.wav", testutil::makeSound(channels, 100),
                                         SF_FORMAT_WAVEX | SF_FORMAT_PCM_24));
        Outcome r = run({"render", "--in", dir / "in.wav", "--out", dir / "out.wav"});
        EXPECT_EQ(r.status, 1) << channels;
        EXPECT_EQ(r.err, "corvane-host: the input has " + std::to_string(channels) +
                             " channels; the plug-in takes 1 or 2\n");
    }
}

TEST(InputFiles, ATruncatedFileIsRefusedUnlessAskedToRenderWhatIsThere) {
    struct Case {
        const char* name;
        int format;
        int channels;
        size_t sampleBytes;
        size_t heldFrames; // frames left after the cut; the file is cut inside the next one
        size_t unread = 0; // frames at the cut that libsndfile does not read (it reads a cut CAF short)
    };
    const Case cases[] = {
        {"cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 2, 300},
        {"cut-extensible.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2, 3, 700},
        {"cut-rf64.wav", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, 2, 4, 10},
        {"cut.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 2, 999},
        {"cut.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 2, 2, 500},
        {"cut.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_24, 1, 3, 250, 3},
        {"header-only.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 2, 0},
    };
    const size_t frames = 1000;
    for (const Case& c : cases) {
        Folder dir;
        const std::string whole = dir / "whole", in = dir / c.name;
        ASSERT_TRUE(testutil::writeSound(whole, testutil::makeSound(c.channels, frames), c.format)) << c.name;
        std::string bytes = testutil::readBytes(whole);
        const size_t frameBytes = size_t(c.channels) * c.sampleBytes;
        // The sample data ends the file as libsndfile writes these.
        const size_t dataStart = bytes.size() - frames * frameBytes;
        testutil::writeBytes(in, bytes.substr(0, dataStart + c.heldFrames * frameBytes + (c.heldFrames ? 1 : 0)));

        Outcome refused = passThrough(in, dir / "out.wav");
        EXPECT_EQ(refused.status, 1) << c.name;
        EXPECT_EQ(refused.err, "corvane-host: " + in + " is truncated: its header promises 1000 frames, the file holds " +
                                   std::to_string(c.heldFrames) + " (--allow-truncated renders what is there)\n");
        Outcome allowed = passThrough(in, dir / "out.wav", {"--allow-truncated"});
        if (c.heldFrames == 0) {
            EXPECT_EQ(allowed.err, "corvane-host: " + in + " holds no audio\n") << c.name;
            continue;
        }
        ASSERT_EQ(allowed.status, 0) << c.name << ": " << allowed.err;
        Sound original, out;
        ASSERT_TRUE(testutil::readSound(whole, original));
        ASSERT_TRUE(testutil::readSound(dir / "out.wav", out));
        expectSameSound(out, original, c.heldFrames - c.unread, 0.0f, c.name);
    }
}

// A compressed file says its length in its header as well; one that stops before it is cut.
TEST(InputFiles, ACompressedFileThatEndsEarlyIsRefused) {
    Folder dir;
    ASSERT_TRUE(testutil::writeSound(dir / "whole.flac", testutil::makeSound(2, 48000), SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    std::string bytes = testutil::readBytes(dir / "whole.flac");
    testutil::writeBytes(dir / "cut.flac", bytes.substr(0, bytes.size() / 2));
    Outcome r = passThrough(dir / "cut.flac", dir / "out.wav");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cut.flac is truncated: its last FLAC frame is cut short, after frame "), std::string::npos)
        << r.err;
    EXPECT_EQ(dir.names().size(), 2u) << "no output";
    Outcome allowed = passThrough(dir / "cut.flac", dir / "out.wav", {"--allow-truncated"});
    ASSERT_EQ(allowed.status, 0) << allowed.err;
    Sound out;
    ASSERT_TRUE(testutil::readSound(dir / "out.wav", out));
    EXPECT_GT(out.frames(), 0u);
    EXPECT_LT(out.frames(), 48000u);
}

// Where each page of an Ogg file starts: at its capture pattern "OggS".
std::vector<size_t> oggPageStarts(const std::string& bytes) {
    std::vector<size_t> starts;
    for (size_t at = bytes.find("OggS"); at != std::string::npos; at = bytes.find("OggS", at + 1)) starts.push_back(at);
    return starts;
}

// A stream's last page carries the end-of-stream flag. Cut inside a page, the file tells no
// length (libsndfile gives the largest count); cut just before a page, it ends on whole pages and
// libsndfile takes the length from the last one present, much shorter than the stream. Either
// is refused as cut, and played as far as it decodes when asked.
TEST(InputFiles, AnOggStreamCutBeforeItsEndIsRefusedAsCut) {
    Folder dir;
    ASSERT_TRUE(testutil::writeSound(dir / "whole.ogg", testutil::makeSound(2, 3 * 48000),
                                     SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    const std::string bytes = testutil::readBytes(dir / "whole.ogg");
    const std::vector<size_t> pages = oggPageStarts(bytes);
    ASSERT_GE(pages.size(), 6u);
    struct Row {
        const char* why;
        size_t keep; // bytes
        bool lengthUnknown; // to libsndfile
    };
    const Row rows[] = {
        {"inside a page", bytes.size() * 2 / 3, true},
        {"before the middle page", pages[pages.size() / 2], false},
        {"before the last page", pages.back(), false},
    };
    for (const Row& r : rows) {
        const std::string cut = dir / "cut.ogg";
        testutil::writeBytes(cut, bytes.substr(0, r.keep));
        sf_count_t claimed = 0;
        const Sound decoded = decodedByLibsndfile(cut, &claimed);
        if (r.lengthUnknown) EXPECT_EQ(claimed, SF_COUNT_MAX) << r.why;
        else EXPECT_EQ(claimed, sf_count_t(decoded.frames())) << r.why << ": libsndfile takes it for whole";
        ASSERT_GT(decoded.frames(), 0u) << r.why;
        ASSERT_LT(decoded.frames(), size_t(3 * 48000)) << r.why;

        Outcome refused = passThrough(cut, dir / "out.wav");
        EXPECT_EQ(refused.status, 1) << r.why;
        EXPECT_EQ(refused.err, "corvane-host: " + cut + " is truncated: its stream ends before its last page, so its "
                               "length is unknown (--allow-truncated renders what is there)\n") << r.why;
        EXPECT_EQ(dir.names().size(), 2u) << r.why << ": no output";
        Outcome allowed = passThrough(cut, dir / "out.wav", {"--allow-truncated"});
        ASSERT_EQ(allowed.status, 0) << r.why << ": " << allowed.err;
        Sound out;
        ASSERT_TRUE(testutil::readSound(dir / "out.wav", out));
        expectSameSound(out, decoded, decoded.frames(), 0.0f, r.why);
        unlink((dir / "out.wav").c_str());
    }
}

// Files played one after the other make a chained Ogg file (cat a.ogg b.ogg); libsndfile plays
// its first stream alone. Every stream is played when they agree in channels and rate; otherwise
// the file is refused with the reason.
TEST(InputFiles, AChainedOggFilePlaysEveryStreamOrIsRefused) {
    Folder dir;
    auto encode = [&](const std::string& name, int channels, size_t frames, int rate, float gain) {
        Sound sound = testutil::makeSound(channels, frames, rate);
        for (float& v : sound.samples) v *= gain;
        EXPECT_TRUE(testutil::writeSound(dir / name, sound, SF_FORMAT_OGG | SF_FORMAT_VORBIS)) << name;
        return testutil::readBytes(dir / name);
    };
    const std::string a = encode("a.ogg", 2, 20000, 48000, 1.0f), b = encode("b.ogg", 2, 30000, 48000, -0.5f);
    const std::string mono = encode("mono.ogg", 1, 30000, 48000, 1.0f);
    const std::string slower = encode("slower.ogg", 2, 30000, 44100, 1.0f);

    testutil::writeBytes(dir / "chain.ogg", a + b);
    Outcome played = passThrough(dir / "chain.ogg", dir / "out.wav");
    ASSERT_EQ(played.status, 0) << played.err;
    Sound expected = decodedByLibsndfile(dir / "a.ogg");
    const Sound second = decodedByLibsndfile(dir / "b.ogg");
    ASSERT_EQ(expected.frames(), 20000u);
    ASSERT_EQ(second.frames(), 30000u);
    expected.samples.insert(expected.samples.end(), second.samples.begin(), second.samples.end());
    Sound out;
    ASSERT_TRUE(testutil::readSound(dir / "out.wav", out));
    expectSameSound(out, expected, 50000, 0.0f, "a.ogg then b.ogg");

    struct Row {
        const char* why;
        std::string bytes;
        std::string says;
    };
    const Row rows[] = {
        {"other channels", a + mono,
         "its chained streams differ (stream 1 has 2 channels at 48000 Hz, stream 2 has 1 channel at 48000 Hz); "
         "corvane-host plays a chain whose streams agree"},
        {"another rate", a + slower, "(stream 1 has 2 channels at 48000 Hz, stream 2 has 2 channels at 44100 Hz)"},
        {"the second cut", a + b.substr(0, oggPageStarts(b).back()),
         "is truncated: stream 2 of its chain ends before its last page"},
        {"the first cut", a.substr(0, oggPageStarts(a).back()) + b,
         "is truncated: stream 1 of its chain ends before its last page"},
    };
    for (const Row& r : rows) {
        testutil::writeBytes(dir / "chain.ogg", r.bytes);
        Outcome refused = passThrough(dir / "chain.ogg", dir / "refused.wav");
        EXPECT_EQ(refused.status, 1) << r.why;
        EXPECT_NE(refused.err.find(r.says), std::string::npos) << r.why << ": " << refused.err;
    }
}

// A FLAC encoder that streams cannot go back to write the length: STREAMINFO's total samples
// of 0 means "unknown". Such a file is counted and played whole; one cut inside a frame is refused.
TEST(InputFiles, AFlacOfUnknownLengthIsPlayedWholeAndOneCutShortRefused) {
    Folder dir;
    const Sound source = testutil::makeSound(2, 20000);
    ASSERT_TRUE(testutil::writeSound(dir / "known.flac", source, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    std::string bytes = testutil::readBytes(dir / "known.flac");
    // "fLaC", then STREAMINFO's 4-byte block header and body: 2 + 2 + 3 + 3 bytes of block and frame
    // sizes, then 20 bits of rate, 3 of channels, 5 of bits per sample and 36 of total samples:
    // the low 4 bits of byte 21 and bytes 22 to 25 of the file.
    ASSERT_EQ(bytes.substr(0, 4), "fLaC");
    ASSERT_EQ(bytes[4] & 0x7F, 0) << "STREAMINFO first";
    ASSERT_EQ((uint64_t(uint8_t(bytes[21]) & 15) << 32) | uint64_t(uint8_t(bytes[22])) << 24 |
                  uint64_t(uint8_t(bytes[23])) << 16 | uint64_t(uint8_t(bytes[24])) << 8 | uint8_t(bytes[25]),
              20000u);
    bytes[21] = char(bytes[21] & 0xF0);
    bytes.replace(22, 4, std::string(4, '\0'));
    testutil::writeBytes(dir / "unknown.flac", bytes);

    Outcome whole = passThrough(dir / "unknown.flac", dir / "out.wav");
    ASSERT_EQ(whole.status, 0) << whole.err;
    Sound out;
    ASSERT_TRUE(testutil::readSound(dir / "out.wav", out));
    expectSameSound(out, source, 20000, 0.0f, "unknown.flac"); // 16-bit steps of 1/512 are exact

    const std::string cut = dir / "cut.flac";
    testutil::writeBytes(cut, bytes.substr(0, bytes.size() / 2));
    Outcome refused = passThrough(cut, dir / "refused.wav");
    EXPECT_EQ(refused.status, 1);
    const std::string says = "corvane-host: " + cut + " is truncated: its last FLAC frame is cut short, after frame ";
    EXPECT_EQ(refused.err.rfind(says, 0), 0u) << refused.err;
    EXPECT_EQ(refused.err.find("page"), std::string::npos) << refused.err;
    Outcome allowed = passThrough(cut, dir / "part.wav", {"--allow-truncated"});
    ASSERT_EQ(allowed.status, 0) << allowed.err;
    const Sound decoded = decodedByLibsndfile(cut);
    ASSERT_GT(decoded.frames(), 0u);
    ASSERT_LT(decoded.frames(), 20000u);
    ASSERT_TRUE(testutil::readSound(dir / "part.wav", out));
    expectSameSound(out, decoded, decoded.frames(), 0.0f, "cut.flac");
}

// Puts `rate` (its bytes as the header holds them) in place of the rate of the file `path`, which
// is at `at` from the start of the chunk `chunk`; false when there is no such chunk.
bool replaceRate(const std::string& path, const char* chunk, size_t at, const std::string& rate) {
    std::string bytes = testutil::readBytes(path);
    const size_t found = bytes.find(chunk);
    if (found == std::string::npos) return false;
    bytes.replace(found + at, rate.size(), rate);
    testutil::writeBytes(path, bytes);
    return true;
}

// A rate of 0 in the header: libsndfile refuses a WAV's but reads an AIFF's as 1 Hz. Both are refused.
TEST(InputFiles, ASampleRateOfZeroIsRefused) {
    struct Row {
        const char* name;
        int format;
        const char* chunk;
        size_t rateAt, rateBytes; // from the chunk's id: its 8-byte header, then the fields before the rate
    };
    const Row rows[] = {
        {"zero.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "fmt ", 8 + 2 + 2, 4},        // format, channels; u32
        {"zero.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "COMM", 8 + 2 + 4 + 2, 10}, // channels, frames, bits; 80-bit
    };
    for (const Row& r : rows) {
        Folder dir;
        ASSERT_TRUE(testutil::writeSound(dir / r.name, testutil::makeSound(1, 100), r.format));
        ASSERT_TRUE(replaceRate(dir / r.name, r.chunk, r.rateAt, std::string(r.rateBytes, '\0'))) << r.name;
        Outcome o = passThrough(dir / r.name, dir / "out.wav");
        EXPECT_EQ(o.status, 1) << r.name;
        EXPECT_EQ(o.err, "corvane-host: cannot read " + (dir / r.name) + ": its header gives a sample rate of 0 Hz\n");
        EXPECT_EQ(dir.names().size(), 1u) << r.name;
    }
}

// An AIFF's rate is an 80-bit float: sign and 15-bit exponent (biased by 16383), then a 64-bit
// mantissa whose top bit is the integer part. libsndfile reads it as a whole number of hertz of
// its own: 1.5 Hz as 1 Hz, NaN and infinities as 67108864 Hz, 2^30 Hz and more as another rate.
// Each is refused, saying what the header gives.
TEST(InputFiles, AnAiffRateThatIsNoWholeNumberOfHertzIsRefused) {
    auto rate = [](uint16_t signAndExponent, uint64_t mantissa) {
        std::string bytes{char(signAndExponent >> 8), char(signAndExponent)};
        for (int shift = 56; shift >= 0; shift -= 8) bytes += char(mantissa >> shift);
        return bytes;
    };
    struct Row {
        const char* why;
        std::string rate;
        std::string says; // the start of what the error says after "its header gives "
    };
    const Row rows[] = {
        {"NaN", rate(0x7FFF, 0xC000000000000000), "a sample rate that is not a number\n"},
        {"NaN, only the lowest bit set", rate(0x7FFF, 1), "a sample rate that is not a number\n"},
        {"infinite", rate(0x7FFF, 0x8000000000000000), "an infinite sample rate\n"},
        {"minus infinity", rate(0xFFFF, 0x8000000000000000), "an infinite sample rate\n"},
        {"1.5 Hz: 1.1b times 2^0", rate(0x3FFF, 0xC000000000000000),
         "a sample rate of 1.5 Hz, not a whole number of hertz\n"},
        {"44100.5 Hz: 0xAC44.8 times 2^0", rate(0x3FFF + 15, 0xAC44800000000000),
         "a sample rate of 44100.5 Hz, not a whole number of hertz\n"},
        {"2^30 Hz", rate(0x3FFF + 30, 0x8000000000000000),
         "a sample rate of 1073741824 Hz, which libsndfile reads as "},
    };
    for (const Row& r : rows) {
        Folder dir;
        ASSERT_TRUE(testutil::writeSound(dir / "in.aiff", testutil::makeSound(2, 100), SF_FORMAT_AIFF | SF_FORMAT_PCM_16));
        ASSERT_TRUE(replaceRate(dir / "in.aiff", "COMM", 8 + 2 + 4 + 2, r.rate)) << r.why;
        Outcome o = passThrough(dir / "in.aiff", dir / "out.wav");
        EXPECT_EQ(o.status, 1) << r.why;
        const std::string says = "corvane-host: cannot read " + (dir / "in.aiff") + ": its header gives " + r.says;
        EXPECT_EQ(o.err.substr(0, says.size()), says) << r.why;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << r.why << ": one line";
        EXPECT_EQ(dir.names().size(), 1u) << r.why;
    }
    // A whole rate written the same way plays at that rate: 44100 is 0xAC44 times 2^0.
    Folder dir;
    ASSERT_TRUE(testutil::writeSound(dir / "in.aiff", testutil::makeSound(2, 100), SF_FORMAT_AIFF | SF_FORMAT_PCM_16));
    ASSERT_TRUE(replaceRate(dir / "in.aiff", "COMM", 8 + 2 + 4 + 2, rate(0x3FFF + 15, 0xAC44000000000000)));
    Outcome o = passThrough(dir / "in.aiff", dir / "out.wav");
    ASSERT_EQ(o.status, 0) << o.err;
    Sound out;
    ASSERT_TRUE(testutil::readSound(dir / "out.wav", out));
    EXPECT_EQ(out.sampleRate, 44100);
    EXPECT_EQ(out.frames(), 100u);
}

// libsndfile's words name no place: the host says whose they are, and of which header.
TEST(InputFiles, WhatLibsndfileRefusesIsSaidToBeItsWords) {
    Folder dir;
    struct Row {
        const char* why;
        std::string bytes;
        std::string says; // the start of what follows "cannot read F: "
    };
    const Row rows[] = {
        {"text", "these are no samples", "libsndfile reads no audio file in it ("},
        {"a WAV header without its data chunk", std::string("RIFF\x04\x00\x00\x00WAVE", 12),
         "libsndfile cannot read its WAV header ("},
    };
    for (const Row& r : rows) {
        testutil::writeBytes(dir / "in.wav", r.bytes);
        const Outcome o = passThrough(dir / "in.wav", dir / "out.wav");
        EXPECT_EQ(o.status, 1) << r.why;
        EXPECT_EQ(o.err.rfind("corvane-host: cannot read " + (dir / "in.wav") + ": " + r.says, 0), 0u) << r.why << ": " << o.err;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << r.why << ": one line";
    }
}

TEST(InputFiles, AFileWithoutAudioIsRefused) {
    Folder dir;
    ASSERT_TRUE(testutil::writeSound(dir / "empty.wav", Sound{}, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    Outcome r = run({"render", "--in", dir / "empty.wav", "--out", dir / "out.wav"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "corvane-host: " + (dir / "empty.wav") + " holds no audio\n");
}

TEST(OutputFiles, TheExtensionChoosesTheType) {
    Folder dir;
    const Sound source = testutil::makeSound(2, 4800);
    ASSERT_TRUE(testutil::writeSound(dir / "in.wav", source, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    struct Case {
        const char* name;
        int major;
        float tolerance; // -1: lossy, only the length is compared
    };
    const Case cases[] = {
        {"out.wav", SF_FORMAT_WAV, 0.0f},   {"OUT.WAV", SF_FORMAT_WAV, 0.0f},   {"out.w64", SF_FORMAT_W64, 0.0f},
        {"out.caf", SF_FORMAT_CAF, 0.0f},   {"out.aif", SF_FORMAT_AIFF, 0.0f},  {"out.aiff", SF_FORMAT_AIFF, 0.0f},
        {"out.flac", SF_FORMAT_FLAC, 1.0f / (1 << 23)}, {"out.ogg", SF_FORMAT_OGG, -1},
        {"out.oga", SF_FORMAT_OGG, -1},
    };
    for (const Case& c : cases) {
        Outcome r = passThrough(dir / "in.wav", dir / c.name);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        Sound out;
        int format = 0;
        ASSERT_TRUE(testutil::readSound(dir / c.name, out, &format)) << c.name;
        EXPECT_EQ(format & SF_FORMAT_TYPEMASK, c.major) << c.name;
        if (c.tolerance >= 0) expectSameSound(out, source, source.frames(), c.tolerance, c.name);
        else EXPECT_EQ(out.frames(), source.frames()) << c.name;
    }
    for (const char* name : {"out.mp3", "out.txt", "out", "out.wav.bak"}) {
        Outcome r = passThrough(dir / "in.wav", dir / name);
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.err, "corvane-host: cannot write " + (dir / name) +
                             ": its extension names no type corvane-host writes (.wav, .w64, .caf, .aif, .aiff, "
                             ".flac, .ogg, .oga)\n");
    }
}

// A WAV or AIFF file counts its sample data in 32 bits: a longer output is refused before rendering
// (the input is a sparse file of 16-bit stereo, so the float output takes twice its size).
TEST(OutputFiles, AnOutputPastFourGigabytesIsRefusedWhereItsTypeCannotCountIt) {
    Folder dir;
    const uint32_t dataBytes = 540000000u * 4; // 540 million frames
    auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i) s += char(v >> (8 * i));
        return s;
    };
    testutil::writeBytes(dir / "long.wav", "RIFF" + le(36 + dataBytes, 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) +
                                               le(2, 2) + le(48000, 4) + le(48000 * 4, 4) + le(4, 2) + le(16, 2) +
                                               "data" + le(dataBytes, 4));
    ASSERT_EQ(truncate((dir / "long.wav").c_str(), off_t(44) + dataBytes), 0);
    for (const char* name : {"out.wav", "out.aiff"}) {
        Outcome r = run({"render", "--in", dir / "long.wav", "--out", dir / name});
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_NE(r.err.find(name + std::string(": the output would pass the 4 GB that ")), std::string::npos) << r.err;
    }
    EXPECT_EQ(dir.names().size(), 1u);
}

// A file's header could carry the time it was written, and an Ogg stream a serial number drawn
// at random; two renders a second apart must not differ.
TEST(OutputFiles, TheSameRenderGivesTheSameBytes) {
    Folder dir;
    ASSERT_TRUE(testutil::writeSound(dir / "in.wav", testutil::makeSound(2, 3000), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    for (const char* name : {"out.wav", "out.aiff", "out.ogg"}) {
        ASSERT_EQ(run({"render", "--in", dir / "in.wav", "--out", dir / name}).status, 0) << name;
        const std::string first = testutil::readBytes(dir / name);
        Sound sound;
        ASSERT_TRUE(testutil::readSound(dir / name, sound)) << name << " reads back (its pages' checksums hold)";
        EXPECT_EQ(sound.frames(), 3000u + 2 * 48000) << name;
        const std::time_t then = std::time(nullptr);
        while (std::time(nullptr) == then) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(run({"render", "--in", dir / "in.wav", "--out", dir / name}).status, 0) << name;
        EXPECT_TRUE(testutil::readBytes(dir / name) == first) << name << ": the second render's bytes differ";
    }
}

} // namespace
} // namespace host
