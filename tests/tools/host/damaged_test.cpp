// Ogg inputs damaged where a decoder passes over the damage: a page lost, garbled, out of order,
// of another version, flagged as a stream's first or going back in time; and Ogg files of several
// streams at once. Each damaged file is refused, naming the damage, or rendered as far as it
// decodes before the damage when asked: never rendered short with success. The files are made here
// from files the test encodes.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "fixtures.h"
#include "hostrun.h"
#include "oggfixtures.h"

namespace host {
namespace {

using testutil::damagedSays;
using testutil::decodedByLibsndfile;
using testutil::expectSameSound;
using testutil::Folder;
using testutil::Outcome;
using testutil::passThrough;
using testutil::Sound;
using testutil::truncatedSays;
using testutil::firstAudioPage;
using testutil::joined;
using testutil::offsetOf;
using testutil::oggPages;
using testutil::Pages;
using testutil::renumbered;
using testutil::replaced;
using testutil::sealed;
using testutil::without;

constexpr size_t kFlagsAt = testutil::kPageFlagsAt, kGranuleAt = testutil::kPageGranuleAt,
                 kSerialAt = testutil::kPageSerialAt, kNumberAt = testutil::kPageNumberAt;

// ---- Ogg pages, taken apart and sealed again ---------------------------------------------------------

// One byte of the page's body changed: its checksum no longer holds.
std::string garbled(std::string page) {
    page[page.size() - 5] ^= 0x55;
    return page;
}

Pages withSerial(Pages pages, uint32_t serial) {
    for (std::string& p : pages) {
        testutil::setPageField(p, kSerialAt, serial);
        p = sealed(p);
    }
    return pages;
}

// The pages of `sound` encoded in `format`, each page numbered as its index (checked).
Pages encoded(const Folder& dir, const std::string& name, const Sound& sound, int format) {
    EXPECT_TRUE(testutil::writeSound(dir / name, sound, format)) << name;
    Pages pages = oggPages(testutil::readBytes(dir / name));
    for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(testutil::pageField(pages[i], kNumberAt, 4), i) << name;
    return pages;
}

Sound scaled(Sound sound, float gain) {
    for (float& v : sound.samples) v *= gain;
    return sound;
}


// `path` refused with `says` and no output. When asked to render what decodes, it renders what
// its decoder makes of `before` (the bytes before the damage), or holds no audio when that is
// only headers; `before` absent: not asked.
void expectRefused(const Folder& dir, const std::string& path, const std::string& says,
                   const std::optional<std::string>& before, const std::string& why) {
    unlink((dir / "refused.wav").c_str()); // a row that failed before may have left one
    Outcome refused = passThrough(path, dir / "refused.wav");
    EXPECT_EQ(refused.status, 1) << why;
    EXPECT_TRUE(testutil::saysWithNumbers(refused.err, says)) << why << ": " << refused.err << "where it should be\n" << says;
    EXPECT_NE(access((dir / "refused.wav").c_str(), F_OK), 0) << why << ": no output";
    if (!before) return;
    testutil::writeBytes(dir / "before.ogg", *before);
    const Sound decoded = testutil::decodedByReference(dir / "before.ogg");
    Outcome played = passThrough(path, dir / "part.wav", {"--allow-truncated"});
    if (decoded.frames() == 0) {
        EXPECT_EQ(played.err, "corvane-host: " + path + " holds no audio\n") << why;
        return;
    }
    ASSERT_EQ(played.status, 0) << why << ": " << played.err;
    Sound out;
    ASSERT_TRUE(testutil::readSound(dir / "part.wav", out)) << why;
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
        Pages swapped = pages;
        std::swap(swapped[middle], swapped[middle + 1]);
        Pages flagged = pages, versioned = pages;
        flagged[middle][kFlagsAt] = char(flagged[middle][kFlagsAt] | 2); // first page of a stream
        flagged[middle] = sealed(flagged[middle]);
        versioned[middle][4] = 1;
        versioned[middle] = sealed(versioned[middle]);
        auto granule = [&](size_t index) { return std::to_string(testutil::pageField(pages[index], kGranuleAt, 8)); };
        // The page at `index` with its granule position moved by `by`.
        auto moved = [&](size_t index, int64_t by) {
            std::string page = pages[index];
            testutil::setPageField(page, kGranuleAt, testutil::pageField(page, kGranuleAt, 8) + uint64_t(by), 8);
            return replaced(pages, index, sealed(page));
        };
        auto plus = [&](size_t index, int64_t by) { return std::to_string(int64_t(testutil::pageField(pages[index], kGranuleAt, 8)) + by); };
        Pages firstSwapped = pages;
        std::swap(firstSwapped[audio], firstSwapped[audio + 1]);
        // Rows are also rendered as far as they decode, up to the page given, unless that is none
        // (a damaged header page); Opus, whose pages are long, takes the rows of its first and last pages.
        constexpr size_t kNotPlayed = ~size_t(0);
        struct Row {
            const char* why;
            Pages pages;
            std::string says;
            size_t playedPages; // the pages before the damage
            bool opusToo;
        };
        const Row rows[] = {
            {"the first audio page garbled", replaced(pages, audio, garbled(pages[audio])),
             "its page at byte " + at(audio) + " fails its checksum", audio, true},
            {"a header page garbled", replaced(pages, 0, garbled(pages[0])), "its page at byte 0 fails its checksum",
             kNotPlayed, false},
            {"the last page garbled", replaced(pages, last, garbled(pages[last])),
             "its page at byte " + at(last) + " fails its checksum", last, true},
            {"the first audio page lost", without(pages, audio),
             "its stream lacks page " + number(audio) + ", before byte " + at(audio), audio, true},
            {"two pages lost", without(pages, audio, 2),
             "its stream lacks pages " + number(audio) + " to " + number(audio + 1) + ", before byte " + at(audio),
             kNotPlayed, false},
            {"a page in the middle lost", without(pages, middle),
             "its stream lacks page " + number(middle) + ", before byte " + at(middle), middle, false},
            {"a page twice", twice,
             "its stream has page " + number(middle) + " repeated, at byte " + at(middle + 1) + " (page " +
                 number(middle + 1) + " was due)",
             middle + 1, false},
            {"two pages swapped", swapped,
             "its stream has page " + number(middle + 1) + " out of order, at byte " + at(middle) + " (page " +
                 number(middle) + " was due)",
             middle, false},
            // Numbered again in their new order, only their positions tell: the first page out of
            // place ends later than its packets do.
            {"two pages swapped and numbered again", renumbered(swapped),
             "its stream lacks audio before page " + number(middle) + ", at byte " + at(middle) +
                 " (its granule position there is " + granule(middle + 1) + ", where its packets end at sample #)",
             middle, false},
            // The first audio page's position alone may start the stream anywhere; the second's tells
            // which of the two parts from where their packets end (a start at 0), or both.
            {"the first audio page's position 1000 more", moved(audio, 1000),
             "its stream lacks audio before page " + number(audio) + ", at byte " + at(audio) +
                 " (its granule position there is " + plus(audio, 1000) + ", where its packets end at sample " +
                 granule(audio) + ")",
             audio, true},
            {"the first audio page's position 960 less", moved(audio, -960),
             "its stream holds more audio before page " + number(audio) + ", at byte " + at(audio) +
                 ", than its granule position counts (its granule position there is " + plus(audio, -960) +
                 ", where its packets end at sample " + granule(audio) + ")",
             audio, true},
            {"the second audio page's position 1000 more", moved(audio + 1, 1000),
             "its stream lacks audio before page " + number(audio + 1) + ", at byte " + at(audio + 1) +
                 " (its granule position there is " + plus(audio + 1, 1000) + ", where its packets end at sample " +
                 granule(audio + 1) + ")",
             audio + 1, true},
            {"the first two audio pages swapped and numbered again", renumbered(firstSwapped),
             "its stream has pages " + number(audio) + " and " + number(audio + 1) +
                 " whose granule positions disagree, at bytes " + at(audio) + " and " +
                 std::to_string(offsetOf(firstSwapped, audio + 1)) + " (" + granule(audio + 1) + " and " +
                 granule(audio) + ", where its packets end # samples apart)",
             audio, true},
            {"a page of another version", versioned,
             "its page at byte " + at(middle) + " is of Ogg version 1, which no decoder reads", middle, false},
            {"a middle page flagged as a stream's first", flagged,
             "its stream has page " + number(middle) + " flagged as a stream's first, at byte " + at(middle), middle,
             true},
        };
        const bool opus = (codec.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS;
        for (const Row& r : rows) {
            if (opus && !r.opusToo) continue;
            const std::string path = dir / "damaged.ogg", why = std::string(codec.name) + ", " + r.why;
            testutil::writeBytes(path, joined(r.pages));
            std::optional<std::string> before;
            if (r.playedPages != kNotPlayed)
                before = joined(Pages(r.pages.begin(), r.pages.begin() + long(r.playedPages)));
            expectRefused(dir, path, damagedSays(path, r.says), before, why);
        }

        // Lost and numbered again, a stream cannot be told from one cut from a longer stream (a
        // legal start): it renders as decoders play it, from the first position present.
        const std::string path = dir / "later-start.ogg";
        testutil::writeBytes(path, joined(renumbered(without(pages, audio))));
        Outcome played = passThrough(path, dir / "later.wav");
        ASSERT_EQ(played.status, 0) << codec.name << ": " << played.err;
        ASSERT_TRUE(testutil::readSound(dir / "later.wav", out));
        const Sound decoded = testutil::decodedByReference(path);
        EXPECT_LT(decoded.frames(), source.frames()) << codec.name;
        expectSameSound(out, decoded, decoded.frames(), 0.0f, std::string(codec.name) + ", a later start");
    }
}

// A stream whose second audio page is its last, which may trim the end by less than its last
// packet: a first position moved parts from a start at 0, where the last page, trimming from 0,
// does not. The first page is named, as in a longer stream, and nothing rendered from it on.
TEST(DamagedInput, AShortStreamsFirstPositionMovedIsNamed) {
    Folder dir;
    struct Tool {
        const char* name;
        std::vector<std::string> command;
        size_t frames; // two audio pages, as the tool pages them
    };
    for (const Tool& tool : {Tool{"oggenc.ogg", {"oggenc", "-Q", "-", "-o", "-"}, 12000},
                             Tool{"opusenc.opus", {"opusenc", "--quiet", "-", "-"}, 72000}}) {
        const Pages pages =
            oggPages(testutil::pipedThrough(tool.command, testutil::wav16(testutil::makeSound(2, tool.frames))));
        const size_t audio = firstAudioPage(pages);
        ASSERT_EQ(audio + 2, pages.size()) << tool.name;
        const std::string granule = std::to_string(testutil::pageField(pages[audio], kGranuleAt, 8));
        for (const int64_t by : {1000, -960}) {
            std::string page = pages[audio];
            testutil::setPageField(page, kGranuleAt, testutil::pageField(page, kGranuleAt, 8) + uint64_t(by), 8);
            const std::string moved = std::to_string(testutil::pageField(page, kGranuleAt, 8));
            const std::string path = dir / tool.name, why = std::string(tool.name) + ", moved by " + std::to_string(by);
            testutil::writeBytes(path, joined(replaced(pages, audio, sealed(page))));
            const std::string place = "page " + std::to_string(audio) + ", at byte " + std::to_string(offsetOf(pages, audio));
            const std::string positions = "its granule position there is " + moved + ", where its packets end at sample " + granule;
            expectRefused(dir, path,
                          damagedSays(path, by > 0 ? "its stream lacks audio before " + place + " (" + positions + ")"
                                                   : "its stream holds more audio before " + place +
                                                         ", than its granule position counts (" + positions + ")"),
                          joined(Pages(pages.begin(), pages.begin() + long(audio))), why);
        }
    }
}

// The last packet begun on a page of its own, which is lost and the pages numbered again: libogg
// passes over the rest of the packet on the last page without a word, so no packet ends there to
// hold its position against. The lost page is named as one lost before any other page is.
TEST(DamagedInput, APageLostUnderTheLastOpusPacketIsNamedAsALoss) {
    Folder dir;
    const std::string bytes =
        testutil::pipedThrough({"opusenc", "--quiet", "-", "-"}, testutil::wav16(testutil::makeSound(2, 3 * 48000)));
    const Pages split = testutil::withLastPacketAcrossTwoPages(oggPages(bytes));
    ASSERT_FALSE(split.empty()) << "opusenc's last page holds its last packet alone";
    const size_t head = split.size() - 2;
    const Pages lost = renumbered(without(split, head));
    const std::string path = dir / "lost.opus";
    testutil::writeBytes(path, joined(lost));
    const std::string granule = std::to_string(testutil::pageField(lost.back(), kGranuleAt, 8));
    expectRefused(dir, path,
                  damagedSays(path, "its stream lacks audio before page " + std::to_string(head) + ", at byte " +
                                        std::to_string(offsetOf(lost, head)) + " (its granule position there is " +
                                        granule + ", where its packets end at sample #)"),
                  joined(Pages(lost.begin(), lost.begin() + long(head))), "the page under the last packet lost");
}

// Bytes that are no page, with pages after them: what those pages hold cannot be told, so the file
// is refused whether or not asked to render what decodes, naming where the bytes begin.
TEST(DamagedInput, BytesThatAreNoPageBeforeMorePagesAreRefused) {
    Folder dir;
    const Pages pages = encoded(dir, "in.ogg", testutil::makeSound(2, 48000), SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    // Before the last page, so long that its capture pattern straddles the search's 64 kB blocks.
    const size_t middle = pages.size() - 1;
    Pages broken = pages;
    broken.insert(broken.begin() + long(middle), std::string(65534, 'x'));
    const std::string path = dir / "broken.ogg";
    testutil::writeBytes(path, joined(broken));
    const std::string says = "corvane-host: cannot read " + path + ": the bytes at " +
                             std::to_string(offsetOf(pages, middle)) + " are no Ogg page, yet pages follow them\n";
    for (const std::vector<std::string>& more : {std::vector<std::string>{}, {"--allow-truncated"}}) {
        const Outcome o = passThrough(path, dir / "out.wav", more);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, says);
    }
}

// A packet that no Opus decoder frames (code 3 with no frames) in a page whose checksum holds: its
// decoder passes over it without a word, and the audio after it comes early. Refused, and rendered
// up to it when asked; at the start, the file holds no audio.
TEST(DamagedInput, AnOpusPacketThatIsNoneIsRefused) {
    Folder dir;
    const Pages pages = encoded(dir, "in.opus", testutil::makeSound(2, 3 * 48000), SF_FORMAT_OGG | SF_FORMAT_OPUS);
    const size_t audio = firstAudioPage(pages);
    // A page that begins with a packet of its own (not one continued from the page before).
    size_t middle = (audio + pages.size()) / 2;
    while ((uint8_t(pages[middle][kFlagsAt]) & 1) != 0) ++middle;
    auto spoiled = [&](size_t index) {
        std::string page = pages[index];
        const size_t body = 27 + uint8_t(page[26]);
        page[body] = char(0xFF);     // a TOC byte of code 3: a count of frames follows
        page[body + 1] = char(0x00); // no frames
        return replaced(pages, index, sealed(page));
    };
    const std::string path = dir / "damaged.opus";
    testutil::writeBytes(path, joined(spoiled(audio)));
    EXPECT_EQ(passThrough(path, dir / "out.wav").err,
              damagedSays(path, "its Opus packet after sample 0 is no Opus packet"));
    EXPECT_EQ(passThrough(path, dir / "out.wav", {"--allow-truncated"}).err, "corvane-host: " + path + " holds no audio\n");

    testutil::writeBytes(path, joined(spoiled(middle)));
    const Sound decoded = testutil::decodedByReference(path); // passing over the packet
    const Outcome allowed = passThrough(path, dir / "out.wav", {"--allow-truncated"});
    ASSERT_EQ(allowed.status, 0) << allowed.err;
    Sound out;
    ASSERT_TRUE(testutil::readSound(dir / "out.wav", out));
    ASSERT_GT(out.frames(), 0u);
    ASSERT_LT(out.frames(), decoded.frames());
    expectSameSound(out, decoded, out.frames(), 0.0f, "up to the packet");
    EXPECT_EQ(passThrough(path, dir / "refused.wav").err,
              damagedSays(path, "its Opus packet after sample " + std::to_string(out.frames()) + " is no Opus packet"));
}

// A stream that only describes the others (Skeleton) may come first; a chain may hold links of
// different codecs. What is audio plays, each link through its own decoder.
TEST(InputFiles, OggStreamsOfOtherKindsBesideTheAudio) {
    Folder dir;
    const Sound sound = testutil::makeSound(2, 30000);
    const Pages vorbis = withSerial(encoded(dir, "a.ogg", sound, SF_FORMAT_OGG | SF_FORMAT_VORBIS), 7);
    const Pages opus = withSerial(encoded(dir, "b.opus", scaled(sound, -0.5f), SF_FORMAT_OGG | SF_FORMAT_OPUS), 9);
    // A Skeleton stream: its first page holds "fishead\0" and version 3.0 in a 64-byte packet,
    // its last page no packet.
    auto page = [](uint8_t flags, uint32_t number, const std::string& body) {
        std::string p = "OggS" + std::string(1, '\0') + char(flags) + std::string(8, '\0') + std::string(4, '\0') +
                        std::string(4, '\0') + std::string(4, '\0') + char(body.empty() ? 0 : 1);
        testutil::setPageField(p, kSerialAt, 5);
        testutil::setPageField(p, kNumberAt, number);
        if (!body.empty()) p += char(body.size());
        return sealed(p + body);
    };
    const std::string head = "fishead" + std::string(1, '\0') + std::string("\3\0\0\0", 4) + std::string(52, '\0');
    Pages skeleton{vorbis[0]};
    skeleton.insert(skeleton.begin(), page(2, 0, head));
    skeleton.push_back(page(4, 1, ""));
    skeleton.insert(skeleton.end(), vorbis.begin() + 1, vorbis.end());
    struct Row {
        const char* why;
        std::string bytes;
        Sound expected;
    };
    Sound both = testutil::decodedByReference(dir / "a.ogg");
    const Sound second = testutil::decodedByReference(dir / "b.opus");
    both.samples.insert(both.samples.end(), second.samples.begin(), second.samples.end());
    const Row rows[] = {
        {"a Skeleton stream first", joined(skeleton), testutil::decodedByReference(dir / "a.ogg")},
        {"Vorbis, then Opus", joined(vorbis) + joined(opus), both},
    };
    for (const Row& r : rows) {
        testutil::writeBytes(dir / "in.ogg", r.bytes);
        const Outcome o = passThrough(dir / "in.ogg", dir / "out.wav");
        ASSERT_EQ(o.status, 0) << r.why << ": " << o.err;
        EXPECT_EQ(o.out.find("input:"), std::string::npos) << r.why << ": one stream of audio at a time";
        Sound out;
        ASSERT_TRUE(testutil::readSound(dir / "out.wav", out)) << r.why;
        expectSameSound(out, r.expected, r.expected.frames(), 0.0f, r.why);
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
        expectRefused(dir, dir / "chain.ogg", damagedSays(dir / "chain.ogg", r.says), std::nullopt, r.why);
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
        expectRefused(dir, path, r.says, std::nullopt, r.why);
    }
}

} // namespace
} // namespace host
