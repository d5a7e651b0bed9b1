// Ogg files as oggenc, opusenc, flac and ffmpeg write them: laid out as those tools may lay them
// out (the last-page flag on an empty page of its own, Opus coded in several streams, a Vorbis
// stream cut so that it starts before 0, or so short that one audio page is left), each
// rendered as its own decoder plays it; and damage that only the pages' granule positions show (a
// hole whose later pages were numbered again, a page of another file put in, a last position far
// past the audio), refused where it is. Every fixture is made here by the tools themselves.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include "fixtures.h"
#include "hostrun.h"
#include "oggfixtures.h"

namespace host {
namespace {

using testutil::damagedSays;
using testutil::Folder;
using testutil::joined;
using testutil::offsetOf;
using testutil::oggPages;
using testutil::Outcome;
using testutil::Pages;
using testutil::pageField;
using testutil::passThrough;
using testutil::sealed;
using testutil::setPageField;
using testutil::Sound;

constexpr int kRate = 44100;

std::string oggenc(const Sound& sound) {
    return testutil::pipedThrough({"oggenc", "-Q", "-o", "-", "-"}, testutil::wav16(sound));
}
std::string opusenc(const Sound& sound) {
    return testutil::pipedThrough({"opusenc", "--quiet", "-", "-"}, testutil::wav16(sound));
}
std::string flacOgg(const Sound& sound) {
    return testutil::pipedThrough({"flac", "-s", "--ogg", "-c", "-"}, testutil::wav16(sound));
}
std::string ffmpeg(const Sound& sound, const std::vector<std::string>& out) {
    std::vector<std::string> tool{"ffmpeg", "-v", "error", "-f", "wav", "-i", "-"};
    tool.insert(tool.end(), out.begin(), out.end());
    tool.push_back("-");
    return testutil::pipedThrough(tool, testutil::wav16(sound));
}

// The last page's flag moved to an empty page after it (no segments, no position: -1).
Pages withEmptyLastPage(Pages pages) {
    std::string& last = pages.back();
    last[testutil::kPageFlagsAt] = char(uint8_t(last[testutil::kPageFlagsAt]) & ~testutil::kLastPageFlag);
    std::string empty = last.substr(0, 27);
    empty[testutil::kPageFlagsAt] = char(testutil::kLastPageFlag);
    setPageField(empty, testutil::kPageGranuleAt, ~uint64_t(0), 8);
    setPageField(empty, testutil::kPageNumberAt, pageField(last, testutil::kPageNumberAt, 4) + 1);
    empty[testutil::kPageSegmentsAt] = 0;
    last = sealed(last);
    pages.push_back(sealed(empty));
    return pages;
}

// Opus in mapping family 255 (ffmpeg's, two streams of one channel each) given family 1, which
// maps the same way: its identification header is the first page's body.
std::string asMappingFamily1(const std::string& bytes) {
    Pages pages = oggPages(bytes);
    const size_t body = 27 + uint8_t(pages[0][testutil::kPageSegmentsAt]);
    EXPECT_EQ(pages[0].compare(body, 8, "OpusHead"), 0);
    EXPECT_EQ(uint8_t(pages[0][body + 18]), 255); // the family
    EXPECT_EQ(uint8_t(pages[0][body + 19]), 2);   // the streams
    pages[0][body + 18] = 1;
    pages[0] = sealed(pages[0]);
    return joined(pages);
}

// `path` renders whole and sample for sample as its own decoder plays it.
void expectRendersAsItsDecoder(const Folder& dir, const std::string& path, const std::string& why) {
    const Sound decoded = testutil::decodedByReference(path);
    ASSERT_GT(decoded.frames(), 0u) << why;
    const Outcome o = passThrough(path, dir / "out.wav");
    ASSERT_EQ(o.status, 0) << why << ": " << o.err;
    Sound out;
    ASSERT_TRUE(testutil::readSound(dir / "out.wav", out)) << why;
    testutil::expectSameSound(out, decoded, decoded.frames(), 0.0f, why);
}

TEST(OggInput, LayoutsOtherToolsWriteRenderAsTheirDecodersPlayThem) {
    Folder dir;
    const Sound sound = testutil::makeSound(2, 3 * kRate, kRate);
    struct Row {
        std::string why;
        std::string bytes;
    };
    std::vector<Row> rows = {
        {"oggenc", oggenc(sound)},
        {"opusenc", opusenc(sound)},
        {"flac --ogg", flacOgg(sound)},
        {"ffmpeg, Opus of two streams (mapping family 1), 60 ms packets",
         asMappingFamily1(ffmpeg(sound, {"-c:a", "libopus", "-mapping_family", "255", "-frame_duration", "60", "-f", "ogg"}))},
        {"ffmpeg, Opus of two streams (mapping family 1), 20 ms packets",
         asMappingFamily1(ffmpeg(sound, {"-c:a", "libopus", "-mapping_family", "255", "-f", "ogg"}))},
    };
    // Where the end trimmed is told on the page before the flagged one, decoders play it untrimmed.
    for (size_t i = 0; i < 3; ++i)
        rows.push_back({rows[i].why + ", the last-page flag on an empty page", joined(withEmptyLastPage(oggPages(rows[i].bytes)))});
    rows.push_back({"opusenc, its last packet across two pages", joined(testutil::withLastPacketAcrossTwoPages(oggPages(rows[1].bytes)))});
    // Cut without coding again, the first page's position puts the start before 0: decoders play
    // from there, past the length the positions count.
    rows.push_back({"oggenc, cut by ffmpeg (-ss 1.3 -c copy)",
                    testutil::pipedThrough({"ffmpeg", "-v", "error", "-ss", "1.3", "-f", "ogg", "-i", "-", "-c", "copy", "-f", "ogg", "-"},
                                           rows[0].bytes)});
    // A short one cut so is left one audio page, whose position trims more than its last packet:
    // decoders trim that packet at most.
    testutil::writeBytes(dir / "short.ogg", oggenc(testutil::makeSound(2, kRate / 5, kRate)));
    const std::string cut = testutil::pipedThrough(
        {"ffmpeg", "-nostdin", "-v", "error", "-ss", "0.03", "-i", dir / "short.ogg", "-c", "copy", "-f", "ogg", "-"}, "");
    ASSERT_EQ(oggPages(cut).size(), 3u) << "ffmpeg's cut holds one audio page";
    rows.push_back({"oggenc of 0.2 s, cut by ffmpeg (-ss 0.03 -c copy)", cut});
    for (const Row& r : rows) {
        testutil::writeBytes(dir / "in.ogg", r.bytes);
        expectRendersAsItsDecoder(dir, dir / "in.ogg", r.why);
    }
}

// Opus of more channels than two (mapping family 1, several streams a packet) is refused for its
// channels, as any other file of them.
TEST(OggInput, SurroundOpusIsRefusedForItsChannels) {
    Folder dir;
    for (int channels : {6, 8}) {
        ASSERT_TRUE(testutil::writeSound(dir / "in.wav", testutil::makeSound(channels, kRate, kRate),
                                         SF_FORMAT_WAVEX | SF_FORMAT_PCM_16));
        testutil::writeBytes(dir / "in.opus", testutil::pipedThrough({"opusenc", "--quiet", "-", "-"},
                                                                     testutil::readBytes(dir / "in.wav")));
        const Outcome o = passThrough(dir / "in.opus", dir / "out.wav");
        EXPECT_EQ(o.status, 1) << channels;
        EXPECT_EQ(o.err, "corvane-host: the input has " + std::to_string(channels) + " channels; the plug-in takes 1 or 2\n");
    }
}

// Page numbers and checksums whole, a hole or a page put in shows only in the granule positions:
// each page's must be where its packets end. Refused at the page where they part; asked to render
// what decodes, nothing from after it. FLAC frames carry their numbers: there the first frame out
// of sequence is named, by its byte and page.
TEST(OggInput, DamageOnlyThePositionsShowIsRefusedWhereItIs) {
    Folder dir;
    const Sound sound = testutil::makeSound(2, 4 * kRate, kRate);
    Sound longer = testutil::makeSound(2, 12 * kRate, kRate);
    for (float& v : longer.samples) v *= -0.5f;
    struct Tool {
        const char* name;
        std::string bytes, other; // `other`: of a longer sound, its positions far past this one's
        bool frames = false;      // FLAC
    };
    const std::string flacFile = dir / "file.oga", flacOther = dir / "other.oga";
    testutil::pipedThrough({"flac", "-s", "--ogg", "-o", flacFile, "-"}, testutil::wav16(sound));
    testutil::pipedThrough({"flac", "-s", "--ogg", "-o", flacOther, "-"}, testutil::wav16(longer));
    const Tool tools[] = {
        {"oggenc", oggenc(sound), oggenc(longer)},
        {"opusenc", opusenc(sound), opusenc(longer)},
        {"flac --ogg to a pipe (no MD5 signature)", flacOgg(sound), flacOgg(longer), true},
        {"flac --ogg to a file", testutil::readBytes(flacFile), testutil::readBytes(flacOther), true},
    };
    for (const Tool& t : tools) {
        const Pages pages = oggPages(t.bytes), other = oggPages(t.other);
        const size_t audio = testutil::firstAudioPage(pages), middle = (audio + pages.size()) / 2;
        ASSERT_LT(audio + 1, middle) << t.name;
        ASSERT_LT(middle + 1, pages.size()) << t.name;
        auto granule = [](const std::string& page) { return std::to_string(pageField(page, testutil::kPageGranuleAt, 8)); };
        std::string put = other[other.size() - 2]; // its position past the end of this sound
        setPageField(put, testutil::kPageSerialAt, pageField(pages[middle], testutil::kPageSerialAt, 4));
        setPageField(put, testutil::kPageNumberAt, middle);
        const std::string lacks = "its stream lacks audio before page " + std::to_string(middle) + ", at byte " +
                                  std::to_string(offsetOf(pages, middle)) + " (its granule position there is ";
        struct Row {
            const char* why;
            Pages pages;
            std::string says;
        };
        // The first frame of the page in the middle, the first out of sequence (flac begins a page
        // with a frame), where the frames before the page end.
        auto frameMissing = [&](const Pages& damaged) {
            const size_t at = offsetOf(damaged, middle) + 27 + uint8_t(damaged[middle][testutil::kPageSegmentsAt]);
            return "its FLAC frame at byte " + std::to_string(at) + " on page " + std::to_string(middle) +
                   " starts at sample #, where sample " + granule(pages[middle - 1]) + " was due (a frame missing)";
        };
        const Pages lost = testutil::renumbered(testutil::without(pages, middle)),
                    putIn = testutil::replaced(pages, middle, sealed(put));
        const Row rows[] = {
            {"a page lost, those after it numbered again", lost,
             t.frames ? frameMissing(lost) : lacks + granule(pages[middle + 1]) + ", where its packets end at sample #)"},
            {"a page of another file in its place", putIn,
             t.frames ? frameMissing(putIn) : lacks + granule(put) + ", where its packets end at sample #)"},
        };
        for (const Row& r : rows) {
            const std::string path = dir / "damaged.ogg", why = std::string(t.name) + ", " + r.why;
            testutil::writeBytes(path, joined(r.pages));
            const Outcome refused = passThrough(path, dir / "refused.wav");
            EXPECT_EQ(refused.status, 1) << why;
            EXPECT_TRUE(testutil::saysWithNumbers(refused.err, damagedSays(path, r.says))) << why << ": " << refused.err;
            EXPECT_NE(access((dir / "refused.wav").c_str(), F_OK), 0) << why << ": no output";
            // Asked to, it renders the pages before the damage as their decoder plays them.
            testutil::writeBytes(dir / "before.ogg", joined(Pages(pages.begin(), pages.begin() + long(middle))));
            const Sound before = testutil::decodedByReference(dir / "before.ogg");
            const Outcome played = passThrough(path, dir / "part.wav", {"--allow-truncated"});
            ASSERT_EQ(played.status, 0) << why << ": " << played.err;
            Sound out;
            ASSERT_TRUE(testutil::readSound(dir / "part.wav", out)) << why;
            ASSERT_GT(before.frames(), 0u) << why;
            testutil::expectSameSound(out, before, before.frames(), 0.0f, why);
        }
    }
}

// A last page whose position lies far past the audio its packets hold promises what is not
// there: refused for that promise, before any output is sized for it.
TEST(OggInput, ALastPositionPastTheAudioIsRefused) {
    Folder dir;
    const Sound sound = testutil::makeSound(1, 48000, 48000);
    constexpr uint64_t kFar = (uint64_t(1) << 63) - 1000;
    for (const auto& [name, bytes] : {std::pair<const char*, std::string>{"oggenc", oggenc(sound)}, {"opusenc", opusenc(sound)}}) {
        Pages pages = oggPages(bytes);
        setPageField(pages.back(), testutil::kPageGranuleAt, kFar, 8);
        pages.back() = sealed(pages.back());
        const std::string path = dir / "far.ogg";
        testutil::writeBytes(path, joined(pages));
        const Outcome o = passThrough(path, dir / "out.wav");
        EXPECT_EQ(o.status, 1) << name;
        EXPECT_TRUE(testutil::saysWithNumbers(
            o.err, damagedSays(path, "its stream promises audio to sample " + std::to_string(kFar) + " on its last page, page " +
                                         std::to_string(pages.size() - 1) + ", at byte " +
                                         std::to_string(offsetOf(pages, pages.size() - 1)) +
                                         ", where its packets end at sample #")))
            << name << ": " << o.err;
    }
}

} // namespace
} // namespace host
