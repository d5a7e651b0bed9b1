// Inputs damaged where a decoder passes over the damage: an Ogg page lost or garbled, a FLAC
// frame cut inside its header or garbled, a FLAC header that promises more than its frames hold;
// and Ogg files of several streams at once. Each damaged file is refused, naming the damage, or
// rendered as far as it decodes when asked: never rendered short with success. The files are
// made here from files the test encodes.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "hostrun.h"

namespace host {
namespace {

using testutil::decodedByLibsndfile;
using testutil::expectSameSound;
using testutil::Folder;
using testutil::Outcome;
using testutil::passThrough;
using testutil::Sound;

using Pages = std::vector<std::string>;

constexpr size_t kGranuleAt = 6, kSerialAt = 14, kNumberAt = 18, kChecksumAt = 22;

// ---- Ogg pages, taken apart and sealed again ---------------------------------------------------------

// The pages of an Ogg file, by their segment tables.
Pages oggPages(const std::string& bytes) {
    Pages pages;
    for (size_t at = 0; at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0;) {
        const size_t segments = uint8_t(bytes[at + 26]);
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments; ++i) size += uint8_t(bytes[at + 27 + i]);
        pages.push_back(bytes.substr(at, size));
        at += size;
    }
    return pages;
}

std::string joined(const Pages& pages) {
    std::string bytes;
    for (const std::string& p : pages) bytes += p;
    return bytes;
}

// The bytes before page `index`.
size_t offsetOf(const Pages& pages, size_t index) {
    size_t at = 0;
    for (size_t i = 0; i < index; ++i) at += pages[i].size();
    return at;
}

uint64_t field(const std::string& page, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(page[at + size_t(i)]);
    return v;
}

void setField(std::string& page, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) page[at + i] = char(value >> (8 * i));
}

// The page with its checksum made right: CRC-32 of polynomial 0x04C11DB7, most significant bit
// first, from 0, over the page with the checksum as zeros (worked bit by bit).
std::string sealed(std::string page) {
    setField(page, kChecksumAt, 0);
    uint32_t r = 0;
    for (char c : page) {
        r ^= uint32_t(uint8_t(c)) << 24;
        for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    }
    setField(page, kChecksumAt, r);
    return page;
}

// One byte of the page's body changed: its checksum no longer holds.
std::string garbled(std::string page) {
    page[page.size() - 5] ^= 0x55;
    return page;
}

Pages withSerial(Pages pages, uint32_t serial) {
    for (std::string& p : pages) {
        setField(p, kSerialAt, serial);
        p = sealed(p);
    }
    return pages;
}

// Pages of one stream numbered 0, 1, ... in order, as a stream cut from a longer one is.
Pages renumbered(Pages pages) {
    for (size_t i = 0; i < pages.size(); ++i) {
        setField(pages[i], kNumberAt, uint32_t(i));
        pages[i] = sealed(pages[i]);
    }
    return pages;
}

Pages without(Pages pages, size_t from, size_t count = 1) {
    pages.erase(pages.begin() + long(from), pages.begin() + long(from + count));
    return pages;
}

Pages replaced(Pages pages, size_t index, const std::string& page) {
    pages[index] = page;
    return pages;
}

// The first page past the headers: the first whose granule position is not 0.
size_t firstAudioPage(const Pages& pages) {
    size_t i = 0;
    while (i < pages.size() && field(pages[i], kGranuleAt, 8) == 0) ++i;
    return i;
}

// The pages of `sound` encoded in `format`, each page numbered as its index (checked).
Pages encoded(const Folder& dir, const std::string& name, const Sound& sound, int format) {
    EXPECT_TRUE(testutil::writeSound(dir / name, sound, format)) << name;
    Pages pages = oggPages(testutil::readBytes(dir / name));
    for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(field(pages[i], kNumberAt, 4), i) << name;
    return pages;
}

Sound scaled(Sound sound, float gain) {
    for (float& v : sound.samples) v *= gain;
    return sound;
}

std::string damagedSays(const std::string& path, const std::string& why) {
    return "corvane-host: " + path + " is damaged: " + why + " (--allow-truncated renders what decodes)\n";
}
std::string truncatedSays(const std::string& path, const std::string& why) {
    return "corvane-host: " + path + " is truncated: " + why + " (--allow-truncated renders what is there)\n";
}

// `path` refused with `says` and no output; when `allowed`, rendered as libsndfile decodes it
// when asked.
void expectRefused(const Folder& dir, const std::string& path, const std::string& says, bool allowed,
                   const std::string& why) {
    unlink((dir / "refused.wav").c_str()); // a row that failed before may have left one
    Outcome refused = passThrough(path, dir / "refused.wav");
    EXPECT_EQ(refused.status, 1) << why;
    EXPECT_EQ(refused.err, says) << why;
    EXPECT_NE(access((dir / "refused.wav").c_str(), F_OK), 0) << why << ": no output";
    if (!allowed) return;
    Outcome played = passThrough(path, dir / "part.wav", {"--allow-truncated"});
    ASSERT_EQ(played.status, 0) << why << ": " << played.err;
    Sound out;
    ASSERT_TRUE(testutil::readSound(dir / "part.wav", out)) << why;
    const Sound decoded = decodedByLibsndfile(path);
    expectSameSound(out, decoded, decoded.frames(), 0.0f, why);
}

// ---- Ogg ------------------------------------------------------------------------------------------

// A decoder passes over a page whose checksum fails and measures a stream from the first
// position present: a lost or garbled page would render the file short. Each is refused.
TEST(DamagedInput, AnOggPageLostOrGarbledIsRefused) {
    struct Codec {
        const char* name;
        int format;
    };
    for (const Codec& codec : {Codec{"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                               Codec{"opus.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS}}) {
        Folder dir;
        const Sound source = testutil::makeSound(2, 3 * 48000);
        const Pages pages = encoded(dir, codec.name, source, codec.format);
        const size_t audio = firstAudioPage(pages), last = pages.size() - 1, middle = (audio + last) / 2;
        ASSERT_LT(audio + 1, middle) << codec.name;
        auto at = [&](size_t index) { return std::to_string(offsetOf(pages, index)); };
        auto number = [](size_t index) { return std::to_string(index); };

        // Whole, it renders whole.
        Outcome whole = passThrough(dir / codec.name, dir / "whole.wav");
        ASSERT_EQ(whole.status, 0) << codec.name << ": " << whole.err;
        Sound out;
        ASSERT_TRUE(testutil::readSound(dir / "whole.wav", out));
        EXPECT_EQ(out.frames(), source.frames()) << codec.name;

        Pages twice = pages;
        twice.insert(twice.begin() + long(middle), pages[middle]);
        // Some rows are also played as far as they decode (a damaged header page libsndfile does
        // not open); Opus, whose pages are long, takes the rows of its first and last pages.
        enum Use { refused = 0, playedToo = 1, opusToo = 2 };
        struct Row {
            const char* why;
            Pages pages;
            std::string says;
            int use;
        };
        const Row rows[] = {
            {"the first audio page garbled", replaced(pages, audio, garbled(pages[audio])),
             "its page at byte " + at(audio) + " fails its checksum", playedToo | opusToo},
            {"a header page garbled", replaced(pages, 0, garbled(pages[0])), "its page at byte 0 fails its checksum",
             refused},
            {"the last page garbled", replaced(pages, last, garbled(pages[last])),
             "its page at byte " + at(last) + " fails its checksum", playedToo | opusToo},
            {"the first audio page lost", without(pages, audio),
             "its stream lacks page " + number(audio) + ", before byte " + at(audio), playedToo | opusToo},
            {"two pages lost", without(pages, audio, 2),
             "its stream lacks pages " + number(audio) + " to " + number(audio + 1) + ", before byte " + at(audio),
             refused},
            {"a page in the middle lost", without(pages, middle),
             "its stream lacks page " + number(middle) + ", before byte " + at(middle), refused},
            {"a page twice", twice,
             "its stream has page " + number(middle) + " out of order, at byte " + at(middle + 1) + " (page " +
                 number(middle + 1) + " was due)",
             refused},
        };
        const bool opus = (codec.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS;
        for (const Row& r : rows) {
            if (opus && (r.use & opusToo) == 0) continue;
            const std::string path = dir / "damaged.ogg", why = std::string(codec.name) + ", " + r.why;
            testutil::writeBytes(path, joined(r.pages));
            expectRefused(dir, path, damagedSays(path, r.says), (r.use & playedToo) != 0, why);
        }

        // Lost and numbered again, a stream cannot be told from one cut from a longer stream (a
        // legal start): it renders as decoders play it, from the first position present.
        const std::string path = dir / "later-start.ogg";
        testutil::writeBytes(path, joined(renumbered(without(pages, audio))));
        Outcome played = passThrough(path, dir / "later.wav");
        ASSERT_EQ(played.status, 0) << codec.name << ": " << played.err;
        ASSERT_TRUE(testutil::readSound(dir / "later.wav", out));
        const Sound decoded = decodedByLibsndfile(path);
        EXPECT_LT(decoded.frames(), source.frames()) << codec.name;
        expectSameSound(out, decoded, decoded.frames(), 0.0f, std::string(codec.name) + ", a later start");
    }
}

// In a chain the damage is named where it is, not taken for a length the link does not tell.
TEST(DamagedInput, ADamagedLinkOfAChainedOggIsRefused) {
    Folder dir;
    const int vorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    const Pages a = withSerial(encoded(dir, "a.ogg", testutil::makeSound(2, 30000), vorbis), 1);
    const Pages b = withSerial(encoded(dir, "b.ogg", scaled(testutil::makeSound(2, 40000), -0.5f), vorbis), 2);
    const Pages c = withSerial(encoded(dir, "c.ogg", testutil::makeSound(2, 20000), vorbis), 3);
    const size_t audio = firstAudioPage(b), last = b.size() - 1;
    const size_t before = joined(a).size();
    struct Row {
        const char* why;
        std::string bytes;
        std::string says;
    };
    const Row rows[] = {
        {"the second link's first audio page lost", joined(a) + joined(without(b, audio)),
         "stream 2 of its chain lacks page " + std::to_string(audio) + ", before byte " +
             std::to_string(before + offsetOf(b, audio))},
        {"the middle link's last page garbled", joined(a) + joined(replaced(b, last, garbled(b[last]))) + joined(c),
         "its page at byte " + std::to_string(before + offsetOf(b, last)) + " fails its checksum"},
    };
    for (const Row& r : rows) {
        testutil::writeBytes(dir / "chain.ogg", r.bytes);
        expectRefused(dir, dir / "chain.ogg", damagedSays(dir / "chain.ogg", r.says), false, r.why);
    }
}

// Two streams whose pages alternate (their first pages first): libsndfile plays the stream whose
// first page comes first; the report says which. A file cut short is refused, whichever stream
// the cut leaves without its end.
TEST(DamagedInput, AMultiplexedOggPlaysItsFirstStreamAndIsRefusedCut) {
    Folder dir;
    const int vorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    const Pages a = withSerial(encoded(dir, "a.ogg", testutil::makeSound(2, 20000), vorbis), 1);
    const Pages b = withSerial(encoded(dir, "b.ogg", scaled(testutil::makeSound(2, 60000), -0.5f), vorbis), 2);
    auto interleaved = [](const Pages& first, const Pages& second) {
        Pages pages{first[0], second[0]};
        for (size_t i = 1; i < std::max(first.size(), second.size()); ++i) {
            if (i < first.size()) pages.push_back(first[i]);
            if (i < second.size()) pages.push_back(second[i]);
        }
        return pages;
    };
    const Pages ab = interleaved(a, b);
    const std::string path = dir / "two.ogg";

    struct Played {
        const char* why;
        Pages pages;
        const char* played;
        const char* serial;
    };
    for (const Played& p : {Played{"a first", ab, "a.ogg", "1"}, Played{"b first", interleaved(b, a), "b.ogg", "2"}}) {
        testutil::writeBytes(path, joined(p.pages));
        Outcome r = passThrough(path, dir / "out.wav");
        ASSERT_EQ(r.status, 0) << p.why << ": " << r.err;
        EXPECT_EQ(r.out.rfind("input: " + path + " holds 2 streams at once; corvane-host plays the first (serial " +
                                  p.serial + ")\n",
                              0),
                  0u)
            << p.why << ": " << r.out;
        Sound out;
        ASSERT_TRUE(testutil::readSound(dir / "out.wav", out));
        const Sound expected = decodedByLibsndfile(dir / p.played);
        expectSameSound(out, expected, expected.frames(), 0.0f, p.why);
    }

    // The pages of `ab` up to and with `page`.
    auto upTo = [&](const std::string& page) {
        Pages kept;
        for (size_t i = 0; i < ab.size() && (kept.empty() || kept.back() != page); ++i) kept.push_back(ab[i]);
        return kept;
    };
    auto indexIn = [](const Pages& pages, const std::string& page) {
        return size_t(std::find(pages.begin(), pages.end(), page) - pages.begin());
    };
    const size_t lostAt = firstAudioPage(b) + 1;
    const Pages lost = without(ab, indexIn(ab, b[lostAt]));
    const size_t lostOffset = offsetOf(lost, indexIn(lost, b[lostAt + 1]));
    struct Row {
        const char* why;
        Pages pages;
        std::string says;
    };
    const Row rows[] = {
        {"cut after the played stream's last page", upTo(a.back()),
         truncatedSays(path, "its stream of serial 2 ends before its last page")},
        {"cut before the played stream's last page", upTo(a[a.size() - 2]),
         truncatedSays(path, "its stream of serial 1 ends before its last page, so its length is unknown")},
        {"a page of the other stream lost", lost,
         damagedSays(path, "its stream of serial 2 lacks page " + std::to_string(lostAt) + ", before byte " +
                               std::to_string(lostOffset))},
    };
    for (const Row& r : rows) {
        testutil::writeBytes(path, joined(r.pages));
        expectRefused(dir, path, r.says, false, r.why);
    }
}

// ---- FLAC -----------------------------------------------------------------------------------------

uint64_t bigEndian(const std::string& bytes, size_t at, int count) {
    uint64_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
    return v;
}

// STREAMINFO's 36-bit total of samples: the low 4 bits of byte 21 and bytes 22 to 25 of the file
// ("fLaC", a 4-byte block header, then 2 + 2 + 3 + 3 bytes of block and frame sizes and 28 bits
// of rate, channels and sample size).
std::string promising(std::string bytes, uint64_t samples) {
    bytes[21] = char((bytes[21] & 0xF0) | int(samples >> 32));
    for (size_t i = 0; i < 4; ++i) bytes[22 + i] = char(samples >> (8 * (3 - i)));
    return bytes;
}

// Where each frame of a fixed block size starts: its sync 0xFFF8, two bytes of codes, then its
// number (one byte below 128) — looked for in order.
std::vector<size_t> flacFrameStarts(const std::string& bytes, size_t frames) {
    std::vector<size_t> starts;
    for (size_t at = 4; starts.size() < frames; ++at) {
        at = bytes.find("\xFF\xF8", at);
        if (at == std::string::npos || at + 4 >= bytes.size()) break;
        if (uint8_t(bytes[at + 4]) == starts.size()) starts.push_back(at);
    }
    return starts;
}

// A FLAC decoder takes the end of the file inside a frame's header for the end of the stream,
// and stops at a damaged frame as at a cut one; a header may promise more than the frames hold.
TEST(DamagedInput, AFlacCutInAFrameHeaderOrDamagedIsRefusedNamingIt) {
    Folder dir;
    const size_t frames = 20000;
    const Sound source = testutil::makeSound(2, frames);
    ASSERT_TRUE(testutil::writeSound(dir / "known.flac", source, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    const std::string known = testutil::readBytes(dir / "known.flac");
    ASSERT_EQ(known.substr(0, 4), "fLaC");
    ASSERT_EQ(bigEndian(known, 21, 5) & 0xFFFFFFFFFull, frames);
    const size_t block = bigEndian(known, 8, 2);
    ASSERT_EQ(bigEndian(known, 10, 2), block) << "a fixed block size";
    const std::vector<size_t> starts = flacFrameStarts(known, (frames + block - 1) / block);
    ASSERT_GE(starts.size(), 4u);
    const std::string unknown = promising(known, 0);
    auto garbledFrame = [&](std::string bytes, size_t frame) {
        bytes[(starts[frame] + starts[frame + 1]) / 2] ^= 0x55;
        return bytes;
    };
    const std::string path = dir / "damaged.flac";
    const std::string afterTwo = std::to_string(2 * block), afterOne = std::to_string(block);

    struct Row {
        std::string why;
        std::string bytes;
        std::string says;
        bool played; // also played as far as it decodes
    };
    std::vector<Row> rows;
    // 1 to 5 bytes are within the shortest header (6 bytes); 9 reach past it.
    for (size_t cut : {1, 3, 5, 9})
        rows.push_back({"length unknown, cut " + std::to_string(cut) + " bytes into a frame",
                        unknown.substr(0, starts[2] + cut),
                        truncatedSays(path, "its last FLAC frame is cut short, after frame " + afterTwo), cut == 1});
    rows.push_back({"length unknown, a frame in the middle garbled", garbledFrame(unknown, 1),
                    damagedSays(path, "its FLAC frame after frame " + afterOne + " does not decode"), true});
    rows.push_back({"length known, a frame in the middle garbled", garbledFrame(known, 1),
                    damagedSays(path, "its FLAC frame after frame " + afterOne + " does not decode"), true});
    rows.push_back({"a promise of 2^36 - 1 samples", promising(known, (uint64_t(1) << 36) - 1),
                    truncatedSays(path, "its header promises 68719476735 frames, the file holds 20000"), true});
    rows.push_back({"length known, cut before a frame", known.substr(0, starts[2]),
                    truncatedSays(path, "its header promises 20000 frames, the file holds " + afterTwo), false});
    for (const Row& r : rows) {
        testutil::writeBytes(path, r.bytes);
        expectRefused(dir, path, r.says, r.played, r.why);
    }
}

} // namespace
} // namespace host
