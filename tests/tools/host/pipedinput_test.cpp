// Files that sox and ffmpeg write to a pipe, where they cannot go back to write the length: the
// header holds each writer's placeholder for "unknown", and the audio runs to the end of the file.
// Each renders whole, as the file holds it. Every fixture is made here by the tools themselves.

#include <gtest/gtest.h>

#include "fixtures.h"
#include "hostrun.h"

namespace host {
namespace {

using testutil::Folder;
using testutil::Outcome;
using testutil::passThrough;
using testutil::Sound;

std::vector<std::string> soxFromRaw(const std::vector<std::string>& out) {
    std::vector<std::string> tool{"sox", "-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "2", "-"};
    tool.insert(tool.end(), out.begin(), out.end());
    return tool;
}

std::vector<std::string> ffmpegFromWav(const std::vector<std::string>& out) {
    std::vector<std::string> tool{"ffmpeg", "-v", "error", "-f", "wav", "-i", "-"};
    tool.insert(tool.end(), out.begin(), out.end());
    tool.push_back("-");
    return tool;
}

TEST(PipedInput, UncompressedFilesRenderWhole) {
    Folder dir;
    const Sound sound = testutil::makeSound(2, 30000, 44100); // exact in 16 bits
    const std::string raw = testutil::rawPcm16(sound), wav = testutil::wav16(sound);
    struct Row {
        const char* why;
        std::string bytes;
    };
    const Row rows[] = {
        {"sox, WAV (0x7FFFF000)", testutil::pipedThrough(soxFromRaw({"-t", "wav", "-"}), raw)},
        {"sox, WAV of 24-bit samples (0x7FFFEFFC)", testutil::pipedThrough(soxFromRaw({"-b", "24", "-t", "wav", "-"}), raw)},
        {"sox, AIFF (0x7F000008)", testutil::pipedThrough(soxFromRaw({"-t", "aiff", "-"}), raw)},
        {"sox, AIFF-C", testutil::pipedThrough(soxFromRaw({"-t", "aifc", "-"}), raw)},
        {"sox, Sun audio", testutil::pipedThrough(soxFromRaw({"-t", "au", "-"}), raw)},
        {"ffmpeg, WAV (0xFFFFFFFF)", testutil::pipedThrough(ffmpegFromWav({"-f", "wav"}), wav)},
        {"ffmpeg, RF64 (a ds64 of zeros)", testutil::pipedThrough(ffmpegFromWav({"-rf64", "always", "-f", "wav"}), wav)},
        {"ffmpeg, Wave64 (2^63 - 1)", testutil::pipedThrough(ffmpegFromWav({"-f", "w64"}), wav)},
        {"ffmpeg, CAF (-1)", testutil::pipedThrough(ffmpegFromWav({"-f", "caf"}), wav)},
        {"ffmpeg, AIFF", testutil::pipedThrough(ffmpegFromWav({"-f", "aiff"}), wav)},
        {"ffmpeg, Sun audio", testutil::pipedThrough(ffmpegFromWav({"-f", "au"}), wav)},
    };
    for (const Row& r : rows) {
        ASSERT_GT(r.bytes.size(), raw.size()) << r.why;
        testutil::writeBytes(dir / "in", r.bytes);
        const Outcome o = passThrough(dir / "in", dir / "out.wav");
        ASSERT_EQ(o.status, 0) << r.why << ": " << o.err;
        Sound out;
        ASSERT_TRUE(testutil::readSound(dir / "out.wav", out)) << r.why;
        testutil::expectSameSound(out, sound, sound.frames(), 0.0f, r.why);
    }
}

// Ogg streams end with a page that says so; written to a pipe they are whole all the same.
TEST(PipedInput, OggStreamsRenderAsTheirDecodersDecodeThem) {
    Folder dir;
    const Sound sound = testutil::makeSound(2, 30000, 44100);
    const std::string wav = testutil::wav16(sound);
    struct Row {
        const char* why;
        std::string bytes;
    };
    const Row rows[] = {
        {"ffmpeg, Vorbis", testutil::pipedThrough(ffmpegFromWav({"-c:a", "libvorbis", "-f", "ogg"}), wav)},
        {"ffmpeg, Opus", testutil::pipedThrough(ffmpegFromWav({"-c:a", "libopus", "-f", "ogg"}), wav)},
        {"sox, Vorbis", testutil::pipedThrough(soxFromRaw({"-t", "ogg", "-"}), testutil::rawPcm16(sound))},
    };
    for (const Row& r : rows) {
        testutil::writeBytes(dir / "in.ogg", r.bytes);
        const Sound decoded = testutil::decodedByReference(dir / "in.ogg");
        ASSERT_GT(decoded.frames(), 0u) << r.why;
        const Outcome o = passThrough(dir / "in.ogg", dir / "out.wav");
        ASSERT_EQ(o.status, 0) << r.why << ": " << o.err;
        Sound out;
        ASSERT_TRUE(testutil::readSound(dir / "out.wav", out)) << r.why;
        testutil::expectSameSound(out, decoded, decoded.frames(), 0.0f, r.why);
    }
}

} // namespace
} // namespace host
