// Rendering as a DAW bounces: delay compensation on the stream, a bypass that lines up with its
// input, and a progress line where a user watches.

#include <elf.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>

#include "hostrun.h"

namespace host {
namespace {

using testutil::Folder;
using testutil::Outcome;
using testutil::run;
using testutil::Sound;

// The plug-in passes its input straight through when bypassed while still reporting its latency:
// a host that trimmed the latency would cut the start of the input and shift it early.
TEST(Render, ABypassedRenderIsTheInputInPlace) {
    struct Case {
        bool testPlugin;
        int sampleRate;
        const char* latency;
    };
    const Case cases[] = {{true, 48000, "latency: 48 samples"}, {false, 48000, "latency: 853 samples"},
                          {false, 44100, "latency: 785 samples"}};
    for (const Case& c : cases) {
        Folder dir;
        const Sound in = testutil::makeSound(2, size_t(c.sampleRate) / 10, c.sampleRate);
        ASSERT_TRUE(testutil::writeSound(dir / "in.wav", in, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
        Outcome r = run({"render", "--in", dir / "in.wav", "--out", dir / "out.wav", "--bypass", "--tail", "0.05",
                         "--block", "300"},
                        {.testPlugin = c.testPlugin});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(std::string(c.latency) + " (" ), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("not trimmed: the plug-in was bypassed"), std::string::npos) << r.out;
        Sound out;
        ASSERT_TRUE(testutil::readSound(dir / "out.wav", out));
        const size_t tail = size_t(c.sampleRate) / 20;
        ASSERT_EQ(out.frames(), in.frames() + tail);
        for (size_t i = 0; i < in.samples.size(); ++i) ASSERT_EQ(out.samples[i], in.samples[i]) << c.latency << " " << i;
        for (size_t i = in.samples.size(); i < out.samples.size(); ++i) ASSERT_EQ(out.samples[i], 0.0f) << i;
    }
}

// The test plug-in's output does not lag its input, so the trimmed frames are real output: the
// compensated render is the uncompensated one shifted by exactly the latency, also when the
// latency spans blocks.
TEST(Render, CompensationTrimsTheReportedLatencyOnTheStream) {
    Folder dir;
    const Sound in = testutil::makeSound(1, 4000);
    ASSERT_TRUE(testutil::writeSound(dir / "in.wav", in, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    const std::vector<std::string> common{"render", "--in", dir / "in.wav", "--tail", "0.01", "--block", "37"};
    auto with = [&](const std::vector<std::string>& more) { return testutil::plus(common, more); };
    Outcome compensated = run(with({"--out", dir / "c.wav"}));
    Outcome plain = run(with({"--out", dir / "n.wav", "--no-compensate"}));
    ASSERT_EQ(compensated.status, 0) << compensated.err;
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(compensated.out.find("latency: 48 samples (1.00 ms), compensated"), std::string::npos);
    EXPECT_NE(plain.out.find("latency: 48 samples (1.00 ms), not compensated"), std::string::npos);
    Sound c, n;
    ASSERT_TRUE(testutil::readSound(dir / "c.wav", c));
    ASSERT_TRUE(testutil::readSound(dir / "n.wav", n));
    ASSERT_EQ(c.frames(), 4480u) << "the input and the tail, whether trimmed or not";
    ASSERT_EQ(n.frames(), 4480u);
    for (size_t i = 0; i + 48 < n.frames(); ++i) ASSERT_EQ(c.samples[i], n.samples[i + 48]) << i;
    EXPECT_NE(n.samples[0], 0.0f) << "the trimmed start held output";
}

TEST(Render, AProgressLineOnlyOnATerminalAndOnlyForLongInputs) {
    Folder dir;
    ASSERT_TRUE(testutil::writeSound(dir / "long.wav", testutil::makeSound(1, 6 * 8000, 8000), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ASSERT_TRUE(testutil::writeSound(dir / "short.wav", testutil::makeSound(1, 4 * 8000, 8000), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    struct Case {
        const char* in;
        bool terminal;
        bool quiet;
        bool shown;
    };
    const Case cases[] = {
        {"long.wav", true, false, true},
        {"long.wav", true, true, false},
        {"long.wav", false, false, false},
        {"short.wav", true, false, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> a{"render", "--in", dir / c.in, "--out", dir / "out.wav"};
        if (c.quiet) a.push_back("--quiet");
        Outcome r = run(a, {.terminal = c.terminal});
        const std::string why = std::string(c.in) + (c.terminal ? " on a terminal" : "") + (c.quiet ? " quiet" : "");
        ASSERT_EQ(r.status, 0) << why << ": " << r.err;
        if (c.shown) {
            EXPECT_EQ(r.err.rfind("\rrendering ", 0), 0u) << why << ": " << r.err;
            EXPECT_NE(r.err.find("\rrendering 100%"), std::string::npos) << why;
            EXPECT_EQ(r.err.substr(r.err.size() - 2), " \r") << "the line is cleared at the end";
        } else {
            EXPECT_EQ(r.err, "") << why;
        }
        EXPECT_EQ(r.out.empty(), c.quiet) << why << ": the report";
    }
}

// The product's renders of Ogg Vorbis files end clean, their leaks checked where the tree checks
// them. The sanitizers' old guess at where the plug-in's thread-local block lies
// (mivra/core/threadlocal.h) stopped such renders at their end, after the output was written,
// with these files among them: what lands where depends on the allocations before (the
// encoder's setting changes the decoder's tables).
TEST(Render, VorbisFilesRenderThroughTheProductAndEndClean) {
    for (double quality : {0.3, 0.9}) {
        Folder dir;
        ASSERT_TRUE(testutil::writeSound(dir / "in.ogg", testutil::makeSound(2, 12000),
                                         SF_FORMAT_OGG | SF_FORMAT_VORBIS, quality));
        const Outcome r = run({"render", "--in", dir / "in.ogg", "--out", dir / "out.wav", "--tail", "0", "--quiet"},
                              {.testPlugin = false});
        EXPECT_EQ(r.status, 0) << quality;
        EXPECT_EQ(r.err, "") << quality;
        Sound out;
        ASSERT_TRUE(testutil::readSound(dir / "out.wav", out)) << quality;
        EXPECT_EQ(out.frames(), 12000u) << quality;
    }
}

#if defined(__SANITIZE_ADDRESS__)
// The alignment of the thread-local block of the ELF library `path` (its PT_TLS segment's), 0
// when it has none or cannot be read.
uint64_t threadLocalAlignment(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    Elf64_Ehdr header{};
    if (!file.read(reinterpret_cast<char*>(&header), sizeof header)) return 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        file.seekg(std::streamoff(header.e_phoff + uint64_t(i) * header.e_phentsize));
        if (!file.read(reinterpret_cast<char*>(&segment), sizeof segment)) return 0;
        if (segment.p_type == PT_TLS) return segment.p_align;
    }
    return 0;
}

// The sanitizer reads a bogus range for a thread-local block that starts 16 bytes into a page;
// one aligned to 32 bytes never does, whatever the allocations before it.
TEST(Render, ThePlugInsThreadLocalBlockNeverStartsWhereTheSanitizerMisreadsIt) {
    for (const char* library : {CORVANE_PLUGIN_PATH, TEST_PLUGIN_PATH}) {
        const uint64_t alignment = threadLocalAlignment(library);
        EXPECT_GE(alignment, 32u) << library;
    }
}
#endif

} // namespace
} // namespace host
