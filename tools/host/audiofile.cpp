#include "tools/host/audiofile.h"

#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/host/audioheader.h"
#include "tools/host/fileat.h"
#include "tools/host/flacdecoder.h"
#include "tools/host/oggpages.h"
#include "tools/host/oggserial.h"
#include "tools/host/opusdecoder.h"
#include "tools/host/outputfile.h"
#include "tools/host/shown.h"
#include "tools/host/sndfiledecoder.h"
#include "tools/host/vorbisdecoder.h"

namespace host {
namespace {

// Float where the container stores it, so that the output holds exactly what the plug-in made;
// FLAC stores integers only (24 bits, clipped at full scale); Ogg holds Vorbis.
constexpr Container kContainers[] = {
    {"wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, "WAV", true},
    {"w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT, "Wave64", false},
    {"caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, "Core Audio", false},
    {"aif", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, "AIFF", true},
    {"aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, "AIFF", true},
    {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "FLAC", false},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "Ogg Vorbis", false},
    {"oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "Ogg Vorbis", false},
};

// The most sample data a 32-bit size field counts, less room for the header's other chunks.
constexpr uint64_t kMaxBytesIn32Bits = 0xFFFFFFFFull - 65536;

// A stream of an Ogg file in a message: by its link in a chain, by its serial where its link
// holds several.
std::string oggStreamName(const ogg::Layout& layout, size_t link, uint32_t serial) {
    const bool chained = layout.links.size() > 1;
    if (layout.links[link].serials.size() > 1) {
        const std::string named = "stream of serial " + std::to_string(serial);
        return chained ? "the " + named + " in link " + std::to_string(link + 1) + " of its chain" : "its " + named;
    }
    return chained ? "stream " + std::to_string(link + 1) + " of its chain" : "its stream";
}

// The first damage of an Ogg file, in words.
std::string oggDamage(const ogg::Layout& layout) {
    const ogg::Damage& d = layout.damage;
    const std::string at = std::to_string(d.at);
    size_t link = 0;
    while (link + 1 < layout.links.size() && layout.links[link + 1].begin <= d.at) ++link;
    const std::string stream = layout.links.empty() ? "its stream" : oggStreamName(layout, link, d.serial);
    switch (d.kind) {
    case ogg::Damage::checksum:
        return "its page at byte " + at + " fails its checksum";
    case ogg::Damage::missing: {
        const uint32_t last = d.found - 1;
        return stream + " lacks " + (last == d.expected ? "page " : "pages ") + std::to_string(d.expected) +
               (last == d.expected ? "" : " to " + std::to_string(last)) + ", before byte " + at;
    }
    case ogg::Damage::disorder:
        return stream + " has page " + std::to_string(d.found) + " out of order, at byte " + at + " (page " +
               std::to_string(d.expected) + " was due)";
    case ogg::Damage::unbegun:
        return "its page at byte " + at + " belongs to no stream begun before it";
    case ogg::Damage::repeated:
        return stream + " has page " + std::to_string(d.found) + " repeated, at byte " + at + " (page " +
               std::to_string(d.expected) + " was due)";
    case ogg::Damage::afterLast:
        return stream + " has a page after its last, at byte " + at;
    case ogg::Damage::version:
        return "its page at byte " + at + " is of Ogg version " + std::to_string(d.found) + ", which no decoder reads";
    case ogg::Damage::backwards:
        return stream + " goes back in time at page " + std::to_string(d.found) + ", byte " + at +
               " (granule position " + std::to_string(d.granule) + " after " + std::to_string(d.earlier) + ")";
    case ogg::Damage::strayFirst:
        return stream + " has page " + std::to_string(d.found) + " flagged as a stream's first, at byte " + at;
    case ogg::Damage::packetTime: {
        if (d.second)
            return stream + " has pages " + std::to_string(d.found) + " and " + std::to_string(d.second->number) +
                   " whose granule positions disagree, at bytes " + at + " and " + std::to_string(d.second->at) + " (" +
                   std::to_string(d.granule) + " and " + std::to_string(d.second->granule) + ", where its packets end " +
                   std::to_string(d.second->granule - d.earlier) + " samples apart)";
        const std::string page = "page " + std::to_string(d.found) + ", at byte " + at;
        const std::string end = "where its packets end at sample " + std::to_string(d.earlier);
        if (d.granule > d.earlier && d.last && !d.hole)
            return stream + " promises audio to sample " + std::to_string(d.granule) + " on its last page, " + page +
                   ", " + end;
        const std::string positions = "its granule position there is " + std::to_string(d.granule) + ", " + end;
        return d.granule > d.earlier ? stream + " lacks audio before " + page + " (" + positions + ")"
                                     : stream + " holds more audio before " + page + ", than its granule position counts (" +
                                           positions + ")";
    }
    case ogg::Damage::none:
        break;
    }
    return "";
}

std::string lowerExtension(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string e = path.substr(dot + 1);
    for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
    return e;
}


// ID3v2 tags are sought and walked within the first 16 MB.
constexpr off_t kSearched = off_t(16) << 20;

// Where the first bytes of the file hold "fLaC" and STREAMINFO's block header (not the last block,
// type 0, 34 bytes), as a FLAC stream begins; -1 where they do not.
off_t flacStreamAt(int fd, off_t fileSize) {
    static constexpr uint8_t kBlockHeader[] = {0, 0, 34};
    const off_t end = std::min(fileSize, kSearched);
    for (off_t at = 0; (at = findAt(fd, "fLaC", 4, at, end)) >= 0; ++at) {
        uint8_t header[4];
        if (readAt(fd, header, sizeof header, at + 4) && (header[0] & 0x7F) == 0 &&
            std::memcmp(header + 1, kBlockHeader, sizeof kBlockHeader) == 0)
            return at;
    }
    return -1;
}

// An ID3v2 tag: "ID3", a version of two bytes, a byte of flags (0x10: a footer of 10 bytes follows
// the tag), then the size of what follows the 10-byte header in four bytes of 7 bits each.
constexpr off_t kTagHeaderBytes = 10, kTagFooterBytes = 10;
constexpr size_t kTagFlagsAt = 5, kTagSizeAt = 6;
constexpr uint8_t kTagFooter = 0x10;
constexpr off_t kTagSizeLimit = off_t(1) << 28;

// A tag's size field as a number, and a number (below kTagSizeLimit) as one.
off_t tagSize(const uint8_t* field) {
    off_t size = 0;
    for (size_t i = 0; i < 4; ++i) size = size << 7 | (field[i] & 0x7F);
    return size;
}
uint64_t tagSizeField(off_t size) {
    uint64_t field = 0;
    for (int shift = 21; shift >= 0; shift -= 7) field = field << 8 | (uint64_t(size) >> shift & 0x7F);
    return field;
}

// Where a FLAC stream begins: "fLaC" at the start of the file, or behind ID3v2 tags one after
// another (as ffmpeg reads them; libFLAC passes over one tag without a footer only).
struct FlacStart {
    off_t at = -1;      // -1 when the file does not begin as FLAC does
    uint8_t flags = 0;  // the first tag's
    std::string fault;  // why tags lead nowhere: beside where a FLAC stream begins, or past the end
};

FlacStart flacStart(int fd, off_t fileSize) {
    FlacStart start;
    uint8_t head[kTagHeaderBytes];
    off_t at = 0, tag = -1; // the last tag walked
    for (;;) {
        const bool read = readAt(fd, head, 4, at);
        if (read && std::memcmp(head, "fLaC", 4) == 0) break;
        if (read && std::memcmp(head, "ID3", 3) == 0 && readAt(fd, head, sizeof head, at)) {
            if (tag >= 0 && at >= kSearched) { // a tag after the first is walked only within the search
                start.fault = "its ID3v2 tags go on past byte " + std::to_string(kSearched);
                return start;
            }
            if (tag < 0) start.flags = head[kTagFlagsAt];
            tag = at;
            at += kTagHeaderBytes + tagSize(head + kTagSizeAt) + ((head[kTagFlagsAt] & kTagFooter) != 0 ? kTagFooterBytes : 0);
            continue;
        }
        if (tag < 0) return start; // not FLAC
        const std::string named = tag == 0 ? "its ID3v2 tag" : "its ID3v2 tag at byte " + std::to_string(tag);
        const std::string ends = named + " gives a size that ends it at byte " + std::to_string(at);
        if (const off_t flac = flacStreamAt(fd, fileSize); flac >= 0)
            start.fault = ends + ", where its FLAC stream begins at byte " + std::to_string(flac);
        else if (at > fileSize)
            start.fault = ends + ", past the end of the file (" + std::to_string(fileSize) + " bytes)";
        return start;
    }
    start.at = at;
    // libFLAC is shown the tags as one, without a footer: its size field can reach 256 MB.
    if (start.at - kTagHeaderBytes >= kTagSizeLimit) {
        start.fault = "its ID3v2 tags run to byte " + std::to_string(start.at) + ", more than libFLAC passes over";
        start.at = -1;
    }
    return start;
}

// The bytes libFLAC reads of a file whose stream begins at `flac`: tags before it read as one,
// without a footer, that reaches the stream.
FileRange flacBytes(const FileRange& whole, const FlacStart& flac) {
    FileRange bytes = whole;
    if (flac.at > 0)
        bytes.patch(kTagFlagsAt, uint64_t(flac.flags & ~kTagFooter) << 32 | tagSizeField(flac.at - kTagHeaderBytes), 5, true);
    return bytes;
}

// The stream of a link that plays: its first audio stream (a Skeleton stream only describes the
// others); the number of streams when there is none.
size_t playedStream(const ogg::Link& link) {
    return size_t(std::find_if(link.codecs.begin(), link.codecs.end(), ogg::isAudio) - link.codecs.begin());
}

size_t audioStreams(const ogg::Link& link) {
    return size_t(std::count_if(link.codecs.begin(), link.codecs.end(), ogg::isAudio));
}

// What the decoder of a link's FLAC stream finds damaged before the first damage its pages show,
// "" when nothing or when the stream played is of another codec: an Ogg FLAC's frames carry their
// numbers, so its decoder names a frame missing or repeated, and where, where the pages only show
// the positions that follow it part from their packets.
std::string flacDamageBefore(int fd, const ogg::Layout& layout) {
    const off_t at = layout.damage.at;
    auto link = std::find_if(layout.links.rbegin(), layout.links.rend(), [&](const ogg::Link& l) { return l.begin <= at; });
    if (link == layout.links.rend() || playedStream(*link) == link->codecs.size() ||
        link->codecs[playedStream(*link)] != ogg::Codec::flac || at <= link->begin)
        return "";
    FlacDecoder decoder;
    std::string why;
    if (!decoder.open(FileRange{fd, link->begin, at - link->begin}, link->serials[playedStream(*link)], why)) return "";
    constexpr size_t kFrames = 4096;
    std::vector<float> block(kFrames * size_t(decoder.channels()));
    while (decoder.read(block.data(), kFrames) > 0) {
    }
    return decoder.stop().kind == Stop::damaged ? decoder.stop().what : "";
}

std::string format(int channels, int rate) {
    return std::to_string(channels) + (channels == 1 ? " channel" : " channels") + " at " + std::to_string(rate) +
           " Hz";
}

} // namespace

// ---- Reading ---------------------------------------------------------------------------------------

AudioFileReader::AudioFileReader() = default;

AudioFileReader::~AudioFileReader() {
    decoder_.reset();
    if (fd_ >= 0) close(fd_);
}

std::string AudioFileReader::truncated(const std::string& why) const {
    return shownPath(path_) + " is truncated: " + why + " (--allow-truncated renders what is there)";
}

std::string AudioFileReader::damaged(const std::string& why) const {
    return shownPath(path_) + " is damaged: " + why + " (--allow-truncated renders what decodes)";
}

// Why a part's decoder gave out at frame `at` of the `promised`: what it says, or, when it says
// nothing, that the file holds less than its header promised.
std::string AudioFileReader::stopped(const Stop& stop, const Part& part, int64_t promised, int64_t at) const {
    if (stop.kind == Stop::damaged) return damaged(stop.what);
    if (stop.kind == Stop::cut) return truncated(stop.what);
    if (part.kind != Part::Kind::vorbis && part.kind != Part::Kind::opus)
        return truncated("its header promises " + std::to_string(promised) + " frames, the file holds " +
                         std::to_string(at));
    return "cannot read " + shownPath(path_) + ": the file ends early, at frame " + std::to_string(position_) + " of " +
           std::to_string(frames_) + " (--allow-truncated renders what is there)";
}

std::unique_ptr<Decoder> AudioFileReader::decoderFor(const Part& part, std::string& error) const {
    std::string why;
    auto opened = [&](auto decoder, const auto&... how) -> std::unique_ptr<Decoder> {
        if (decoder->open(part.bytes, how..., why)) return decoder;
        return nullptr;
    };
    std::unique_ptr<Decoder> decoder;
    switch (part.kind) {
    case Part::Kind::sndfile:
        decoder = opened(std::make_unique<SndfileDecoder>(), extent_);
        break;
    case Part::Kind::flac:
        decoder = opened(std::make_unique<FlacDecoder>(), std::optional<uint32_t>());
        break;
    case Part::Kind::oggFlac:
        decoder = opened(std::make_unique<FlacDecoder>(), std::optional<uint32_t>(part.serial));
        break;
    case Part::Kind::vorbis:
        decoder = opened(std::make_unique<VorbisDecoder>(), part.ended);
        break;
    case Part::Kind::opus:
        decoder = opened(std::make_unique<OpusDecoder>(), part.ended);
        break;
    }
    if (decoder) return decoder;
    // libsndfile's words name no place: they are said to be its, of the header they are about.
    if (part.kind == Part::Kind::sndfile) {
        const std::string kind = headerKind(path_);
        why = (kind.empty() ? "libsndfile reads no audio file in it" : "libsndfile cannot read its " + kind + " header") +
              " (" + why + ")";
    }
    error = "cannot read " + shownPath(path_) + ": " + why;
    return nullptr;
}

// The frames a part plays: what its header promises when that is known (an uncompressed file
// that holds less is cut), else what decodes, counted here (a cut or damage then stops the file,
// refused unless accepted). A FLAC is always decoded here, its checks being cheap and thorough: a
// damaged one is refused before anything is rendered.
bool AudioFileReader::measure(Part& part, Decoder& decoder, std::string& error) {
    const int64_t promised = decoder.promised(), held = decoder.held();
    if (promised >= 0 && held >= 0 && held < promised) {
        if (!allowTruncated_) {
            error = truncated("its header promises " + std::to_string(promised) + " frames, the file holds " +
                              std::to_string(held));
            return false;
        }
        part.frames = held;
        return true;
    }
    const bool flac = part.kind == Part::Kind::flac || part.kind == Part::Kind::oggFlac;
    if (promised >= 0 && part.ended && !flac) {
        part.frames = promised;
        return true;
    }
    std::vector<float> block(size_t(kCountingFrames) * size_t(decoder.channels()));
    int64_t count = 0;
    for (size_t got; (got = decoder.read(block.data(), kCountingFrames)) > 0;) count += int64_t(got);
    const bool whole = decoder.stop().kind == Stop::none && (promised < 0 || count >= promised);
    if (!whole && !allowTruncated_) {
        error = stopped(decoder.stop(), part, promised, count);
        return false;
    }
    part.frames = count;
    part.last = part.last || !whole;
    return true;
}

// Each link of an Ogg file is a part of its own. Damage the pages show is refused before any
// decoder reads them (decoders pass over it); accepted, the part it is in ends where it shows.
bool AudioFileReader::openOgg(std::string& error) {
    const ogg::Layout layout = ogg::layoutOf(fd_);
    const ogg::Damage& damage = layout.damage;
    const bool hasDamage = damage.kind != ogg::Damage::none;
    if (layout.pagesBroken) {
        // A page garbled where its size is told leads the walk astray: that page is named first.
        error = "cannot read " + shownPath(path_) + ": " + (hasDamage ? oggDamage(layout) + ", and " : "") +
                "the bytes at " + std::to_string(layout.brokenAt) + " are no Ogg page, yet pages follow them";
        return false;
    }
    if (hasDamage && !allowTruncated_) {
        const std::string before = flacDamageBefore(fd_, layout);
        error = damaged(before.empty() ? oggDamage(layout) : before);
        return false;
    }
    const bool chained = layout.links.size() > 1;
    size_t multiplexed = 0;
    for (size_t i = 0; i < layout.links.size(); ++i) {
        const ogg::Link& link = layout.links[i];
        const size_t played = playedStream(link);
        if (played == link.codecs.size()) {
            error = "cannot read " + shownPath(path_) + ": " +
                    (chained ? "link " + std::to_string(i + 1) + " of its chain" : std::string("it")) +
                    " holds no Vorbis, Opus or FLAC stream";
            return false;
        }
        if (audioStreams(link) > 1) ++multiplexed;
        const ogg::Codec codec = link.codecs[played];
        Part part;
        part.kind = codec == ogg::Codec::vorbis ? Part::Kind::vorbis
                    : codec == ogg::Codec::opus ? Part::Kind::opus
                                                : Part::Kind::oggFlac;
        part.serial = link.serials[played];
        // A stream whose last page gives no position (an empty page after its last audio), or whose
        // first puts its start before 0, has no length but what its decoder plays.
        part.ended = link.ended && link.lengthTold[played];
        off_t end = link.end;
        if (hasDamage && damage.at < end) {
            end = damage.at;
            part.ended = false;
            part.last = true;
        }
        if (!link.ended && !allowTruncated_) {
            // A cut stream other than the one played makes the file cut all the same.
            const bool isPlayed = !link.unendedKnown || link.unended == part.serial;
            std::string stream = oggStreamName(layout, i, link.unended);
            if (!link.unendedKnown && link.serials.size() > 1)
                stream = chained ? "one of the streams in link " + std::to_string(i + 1) + " of its chain"
                                 : "one of its streams";
            error = truncated(stream + " ends before its last page" + (isPlayed ? ", so its length is unknown" : ""));
            return false;
        }
        part.last = part.last || !link.ended;
        part.bytes = FileRange{fd_, link.begin, end - link.begin};
        if (end > link.begin) parts_.push_back(part);
        if (part.last) break;
    }
    if (multiplexed > 0 && !chained) {
        const ogg::Link& link = layout.links[0];
        note_ = "input: " + shownPath(path_) + " holds " + std::to_string(audioStreams(link)) +
                " streams at once; corvane-host plays the first (serial " +
                std::to_string(link.serials[playedStream(link)]) + ")";
    }
    else if (multiplexed > 0)
        note_ = "input: " + std::to_string(multiplexed) + " of the " + std::to_string(layout.links.size()) +
                " links of " + shownPath(path_) +
                "'s chain hold several streams at once; corvane-host plays the first of each";
    if (layout.links.empty() && !hasDamage) {
        error = "cannot read " + shownPath(path_) + ": its Ogg pages hold no stream";
        return false;
    }
    return true;
}

bool AudioFileReader::startPart(size_t index, std::string& error) {
    decoder_.reset();
    decoder_ = decoderFor(parts_[index], error);
    part_ = index;
    partPosition_ = 0;
    return decoder_ != nullptr;
}

bool AudioFileReader::open(const std::string& path, bool allowTruncated, std::string& error) {
    path_ = path;
    allowTruncated_ = allowTruncated;
    if (!checkInput(path, error)) return false;
    // libsndfile reads an AIFF's rate of 0 or 1.5 Hz as 1 Hz, NaN as 67108864 Hz (and refuses a WAV's
    // rate of 0 with a message of its own): the header's rate is checked first, and compared after.
    const std::optional<long double> headerRate = headerSampleRate(path);
    if (headerRate && !sampleRateFault(*headerRate).empty()) {
        error = "cannot read " + shownPath(path) + ": its header gives " + sampleRateFault(*headerRate);
        return false;
    }
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) {
        error = "cannot read " + shownPath(path) + ": " + std::strerror(errno);
        return false;
    }
    uint8_t start[4];
    const FileRange whole{fd_, 0, int64_t(st.st_size)};
    const bool ogg = readAt(fd_, start, sizeof start, 0) && std::memcmp(start, "OggS", sizeof start) == 0;
    if (ogg) {
        if (!openOgg(error)) return false;
    } else if (const FlacStart flac = flacStart(fd_, st.st_size); flac.at >= 0) {
        parts_.push_back({Part::Kind::flac, flacBytes(whole, flac)});
    } else if (!flac.fault.empty()) {
        error = "cannot read " + shownPath(path) + ": " + flac.fault;
        return false;
    } else {
        extent_ = sampleDataExtent(path);
        if (extent_ && !extent_->fault.empty()) { // no size to read the data by
            error = "cannot read " + shownPath(path) + ": " + extent_->fault;
            return false;
        }
        parts_.push_back({Part::Kind::sndfile, whole});
    }
    for (size_t i = 0; i < parts_.size(); ++i) {
        std::unique_ptr<Decoder> decoder = decoderFor(parts_[i], error);
        // Accepted, a stream cut or damaged before its audio holds none.
        if (!decoder && parts_[i].last) {
            parts_.resize(i);
            break;
        }
        if (!decoder) return false;
        if (i == 0) {
            channels_ = decoder->channels();
            sampleRate_ = decoder->sampleRate();
        } else if (decoder->channels() != channels_ || decoder->sampleRate() != sampleRate_) {
            error = "cannot read " + shownPath(path_) + ": its chained streams differ (stream 1 has " +
                    format(channels_, sampleRate_) + ", stream " + std::to_string(i + 1) + " has " +
                    format(decoder->channels(), decoder->sampleRate()) +
                    "); corvane-host plays a chain whose streams agree";
            return false;
        }
        if (!measure(parts_[i], *decoder, error)) return false;
        if (parts_[i].last) parts_.resize(i + 1);
    }
    if (headerRate && *headerRate != sampleRate_) { // an AIFF's rate of 2^30 Hz or more is read as 800000000
        char text[80];
        std::snprintf(text, sizeof text, "%.0Lf Hz, which libsndfile reads as %d Hz", *headerRate, sampleRate_);
        error = "cannot read " + shownPath(path) + ": its header gives a sample rate of " + text;
        return false;
    }
    frames_ = 0;
    for (const Part& part : parts_) frames_ = addFrames(frames_, part.frames);
    if (frames_ <= 0) {
        error = shownPath(path) + " holds no audio";
        return false;
    }
    scratch_.resize(size_t(channels_));
    return startPart(0, error); // from the start again, after whatever was measured
}

// A part played to its end must end there: what its decoder checks at its end (a FLAC's MD5
// signature) holds, and it has no more audio than it promised.
bool AudioFileReader::endsHere() {
    const size_t more = decoder_->read(scratch_.data(), 1);
    if ((more == 0 && decoder_->stop().kind == Stop::none) || allowTruncated_) return true;
    error_ = more > 0 ? damaged("it holds more audio than its header promises, after frame " + std::to_string(position_))
                      : stopped(decoder_->stop(), parts_[part_], parts_[part_].frames, partPosition_);
    return false;
}

size_t AudioFileReader::read(float* interleaved, size_t frames) {
    if (!error_.empty()) return 0;
    const size_t wanted = size_t(std::min<int64_t>(int64_t(frames), frames_ - position_));
    size_t done = 0;
    while (done < wanted) {
        const int64_t left = parts_[part_].frames - partPosition_;
        if (left > 0) {
            const size_t got = decoder_->read(interleaved + done * size_t(channels_),
                                              size_t(std::min<int64_t>(left, int64_t(wanted - done))));
            done += got;
            partPosition_ += int64_t(got);
            position_ += int64_t(got);
            if (got > 0) continue;
            // Less than the part promised: accepted, the audio ends here.
            if (!allowTruncated_)
                error_ = stopped(decoder_->stop(), parts_[part_], parts_[part_].frames, partPosition_);
            frames_ = position_;
            return done;
        }
        if (!endsHere()) return 0;
        if (part_ + 1 >= parts_.size()) break;
        if (!startPart(part_ + 1, error_)) return 0;
    }
    // The last part is checked at its end as the others are, before the last frames go out.
    if (position_ == frames_ && done > 0 && !endsHere()) return 0;
    return done;
}

// ---- Containers ------------------------------------------------------------------------------------

const Container* containerFor(const std::string& path) {
    const std::string e = lowerExtension(path);
    for (const Container& c : kContainers)
        if (e == c.extension) return &c;
    return nullptr;
}

std::string writtenExtensions() {
    std::string list;
    for (const Container& c : kContainers) list += (list.empty() ? "." : ", .") + std::string(c.extension);
    return list;
}

// ---- Writing ---------------------------------------------------------------------------------------

namespace {

// Why libsndfile could not write `shown`, in the words of the other outputs' failures: a write
// the system refused is the disk's refusal with the system's reason (libsndfile would say "System
// error : ...", and its encoders words of their own), anything else libsndfile's words. `reason`
// is errno after the call, cleared before it.
std::string writeFailure(const std::string& shown, int reason, SNDFILE* file) {
    if (reason == 0) return "cannot write " + shown + ": " + sf_strerror(file);
    return "cannot write " + shown + ": the disk refused the data (" + std::strerror(reason) + ")";
}

} // namespace

AudioFileWriter::~AudioFileWriter() {
    if (file_) sf_close(file_);
}

bool AudioFileWriter::open(OutputFile& file, const Container& container, int channels, int sampleRate,
                           int64_t frames, std::string& error) {
    // Divided, not multiplied: a source may promise any count.
    if (container.sizesIn32Bits && uint64_t(frames) > kMaxBytesIn32Bits / (uint64_t(channels) * 4)) {
        error = "cannot write " + shownPath(file.path()) + ": the output would pass the 4 GB that " + container.name +
                " can hold (.w64 and .caf hold more)";
        return false;
    }
    output_ = &file;
    oggPages_ = (container.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG;
    channels_ = channels;
    sampleRate_ = sampleRate;
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = container.format;
    if (!sf_format_check(&info)) {
        error = "cannot write " + shownPath(file.path()) + ": " + container.name + " does not hold " + std::to_string(channels) +
                " channels at " + std::to_string(sampleRate) + " Hz";
        return false;
    }
    errno = 0;
    file_ = sf_open_fd(file.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr) {
        error = writeFailure(shownPath(file.path()), errno, nullptr);
        return false;
    }
    // The PEAK chunk carries the time it was written: without it, the same render gives the same
    // bytes. Integer formats clip at full scale instead of wrapping around.
    sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

bool AudioFileWriter::write(const float* interleaved, size_t frames, std::string& error) {
    errno = 0;
    sf_count_t done = sf_writef_float(file_, interleaved, sf_count_t(frames));
    written_ += done;
    if (done != sf_count_t(frames)) {
        error = writeFailure(shownPath(output_->path()), errno, file_);
        return false;
    }
    return true;
}

bool AudioFileWriter::finish(std::string& error) {
    const std::string path = shownPath(output_->path());
    SNDFILE* file = file_;
    file_ = nullptr;
    if (sf_close(file) != 0) {
        error = "cannot write " + path + ": the disk refused the data";
        return false;
    }
    const int fd = output_->descriptor();
    if (oggPages_ && !makeOggSerialReproducible(fd, error)) {
        error = "cannot write " + path + ": " + error;
        return false;
    }
    // Read back through the open file, not by its path: the path may be longer than libsndfile takes.
    SF_INFO info{};
    SNDFILE* check = lseek(fd, 0, SEEK_SET) == 0 ? sf_open_fd(fd, SFM_READ, &info, SF_FALSE) : nullptr;
    const bool whole = check != nullptr && info.channels == channels_ && info.samplerate == sampleRate_ &&
                       info.frames == written_;
    if (check) sf_close(check);
    if (!whole) {
        error = "cannot write " + path + ": the written file does not read back whole";
        return false;
    }
    return true;
}

} // namespace host
