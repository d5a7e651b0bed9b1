#include "tools/host/audiofile.h"

#include <sndfile.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/host/audioheader.h"
#include "tools/host/fileat.h"
#include "tools/host/oggpages.h"
#include "tools/host/oggserial.h"
#include "tools/host/outputfile.h"
#include "tools/host/shown.h"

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

// Bytes per sample of the uncompressed encodings whose length the header tells; 0 for others.
int bytesPerSample(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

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
    case ogg::Damage::afterLast:
        return stream + " has a page after its last, at byte " + at;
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

} // namespace

// ---- Reading ---------------------------------------------------------------------------------------

// The bytes of one link of a chained file, read as a file of their own through libsndfile's
// virtual I/O.
struct AudioFileReader::Range {
    int fd;
    sf_count_t begin, size, at = 0;

    static sf_count_t length(void* self) { return static_cast<Range*>(self)->size; }
    static sf_count_t seek(sf_count_t offset, int whence, void* self) {
        auto* r = static_cast<Range*>(self);
        const sf_count_t to = (whence == SEEK_CUR ? r->at : whence == SEEK_END ? r->size : 0) + offset;
        if (to < 0) return -1;
        return r->at = to;
    }
    static sf_count_t read(void* out, sf_count_t count, void* self) {
        auto* r = static_cast<Range*>(self);
        sf_count_t done = 0;
        for (sf_count_t want = std::min(count, r->size - r->at); done < want;) {
            const ssize_t n =
                pread(r->fd, static_cast<char*>(out) + done, size_t(want - done), off_t(r->begin + r->at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += n;
            r->at += n;
        }
        return done;
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* self) { return static_cast<Range*>(self)->at; }
};

AudioFileReader::AudioFileReader() = default;

AudioFileReader::~AudioFileReader() {
    if (file_) sf_close(file_);
    if (fd_ >= 0) close(fd_);
}

// The file is read through a descriptor of its own: libsndfile refuses paths longer than 1 KB.
bool AudioFileReader::openPart(size_t index, SF_INFO& info, std::string& error) {
    if (file_) sf_close(file_);
    file_ = nullptr;
    info = SF_INFO{};
    const Part& part = parts_[index];
    if (part.end < 0) {
        file_ = lseek(fd_, 0, SEEK_SET) == 0 ? sf_open_fd(fd_, SFM_READ, &info, SF_FALSE) : nullptr;
    } else {
        static SF_VIRTUAL_IO io{Range::length, Range::seek, Range::read, Range::write, Range::tell};
        range_ = std::make_unique<Range>(Range{fd_, part.begin, part.end - part.begin});
        file_ = sf_open_virtual(&io, SFM_READ, &info, range_.get());
    }
    part_ = index;
    partPosition_ = 0;
    if (file_ == nullptr) error = "cannot read " + shownPath(path_) + ": " + sf_strerror(nullptr);
    return file_ != nullptr;
}

// The frames that decode from the open part's start.
int64_t AudioFileReader::countFrames() {
    std::vector<float> block(size_t(kCountingFrames) * size_t(channels_));
    int64_t count = 0;
    for (sf_count_t got; (got = sf_readf_float(file_, block.data(), kCountingFrames)) > 0;) count += got;
    return count;
}

std::string AudioFileReader::truncated(const std::string& why) const {
    return shownPath(path_) + " is truncated: " + why + " (--allow-truncated renders what is there)";
}

// An uncompressed file whose header promises more sample data than the file holds (libsndfile
// would play it as a shorter file).
bool AudioFileReader::checkHeader(const SF_INFO& info, std::string& error) {
    const std::optional<DataExtent> extent = sampleDataExtent(path_);
    const uint64_t frameBytes = uint64_t(bytesPerSample(info.format)) * uint64_t(info.channels);
    if (!extent || frameBytes == 0 || extent->declaredBytes <= extent->availableBytes) return true;
    return holdsWhatItPromises(extent->declaredBytes / frameBytes, extent->availableBytes / frameBytes, error);
}

std::string AudioFileReader::damaged(const std::string& why) const {
    return shownPath(path_) + " is damaged: " + why + " (--allow-truncated renders what decodes)";
}

// A FLAC decoder stopped at frame `at`: a frame cut short when the file does not end on a whole
// frame, else one damaged within.
std::string AudioFileReader::flacStop(int64_t at) const {
    if (flacEnding_.kind == flac::Ending::wholeFrames)
        return damaged("its FLAC frame after frame " + std::to_string(at) + " does not decode");
    return truncated("its last FLAC frame is cut short, after frame " + std::to_string(at));
}

// A file that promises more frames than it holds: refused, or played as far as it holds.
bool AudioFileReader::holdsWhatItPromises(uint64_t promised, uint64_t held, std::string& error) {
    if (held >= promised) return true;
    if (!allowTruncated_) {
        error = truncated("its header promises " + std::to_string(promised) + " frames, the file holds " +
                          std::to_string(held));
        return false;
    }
    parts_[0].frames = std::min(parts_[0].frames, int64_t(held));
    return true;
}

// A FLAC whose STREAMINFO promises more samples than its frames hold, the last ending with the file.
bool AudioFileReader::checkFlacLength(std::string& error) {
    flacEnding_ = flac::endingOf(fd_);
    const int64_t promised = parts_[0].frames;
    if (promised == SF_COUNT_MAX || flacEnding_.kind != flac::Ending::wholeFrames || flacEnding_.samplesHeld < 0)
        return true;
    return holdsWhatItPromises(uint64_t(promised), uint64_t(flacEnding_.samplesHeld), error);
}

// Checked before libsndfile reads the file: it passes over a damaged page, and a damaged header
// page makes it give up with a message of its own.
bool AudioFileReader::checkOggPages(const ogg::Layout& layout, std::string& error) {
    const bool hasDamage = layout.damage.kind != ogg::Damage::none;
    if (layout.pagesBroken) {
        // A page garbled where its size is told leads the walk astray: that page is named first.
        error = "cannot read " + shownPath(path_) + ": " + (hasDamage ? oggDamage(layout) + ", and " : "") +
                "the bytes at " + std::to_string(layout.brokenAt) + " are no Ogg page, yet pages follow them";
        return false;
    }
    if (!hasDamage || allowTruncated_) return true;
    error = damaged(oggDamage(layout));
    return false;
}

// An Ogg file's length comes from its last page's position, also when that page is not its
// stream's last; a chain's from its first link alone. Each link is measured on its own, and one
// that does not reach its last page, or is damaged (and accepted), is counted as it decodes.
bool AudioFileReader::measureOggLinks(const ogg::Layout& layout, std::string& error) {
    if (layout.links.empty()) return true; // not pages that can be followed: as libsndfile reads it
    const bool chained = layout.links.size() > 1;
    const int64_t told = parts_[0].frames;
    parts_.clear();
    size_t multiplexed = 0;
    for (const ogg::Link& link : layout.links) {
        const bool whole = link.ended && link.damage.kind == ogg::Damage::none;
        parts_.push_back({chained ? link.begin : 0, chained ? link.end : -1, whole, parts_.empty() ? told : 0});
        if (link.serials.size() > 1) ++multiplexed;
    }
    // libsndfile plays the stream whose first page comes first.
    if (multiplexed > 0 && !chained)
        note_ = "input: " + shownPath(path_) + " holds " + std::to_string(layout.links[0].serials.size()) +
                " streams at once; corvane-host plays the first (serial " + std::to_string(layout.links[0].serials[0]) +
                ")";
    else if (multiplexed > 0)
        note_ = "input: " + std::to_string(multiplexed) + " of the " + std::to_string(layout.links.size()) +
                " links of " + shownPath(path_) +
                "'s chain hold several streams at once; corvane-host plays the first of each";
    for (size_t i = 0; i < parts_.size(); ++i) {
        const ogg::Link& link = layout.links[i];
        SF_INFO info{};
        if (chained) {
            if (!openPart(i, info, error)) return false;
            if (info.channels != channels_ || info.samplerate != sampleRate_) {
                auto format = [](int channels, int rate) {
                    return std::to_string(channels) + (channels == 1 ? " channel" : " channels") + " at " +
                           std::to_string(rate) + " Hz";
                };
                error = "cannot read " + shownPath(path_) + ": its chained streams differ (stream 1 has " +
                        format(channels_, sampleRate_) + ", stream " + std::to_string(i + 1) + " has " +
                        format(info.channels, info.samplerate) + "); corvane-host plays a chain whose streams agree";
                return false;
            }
            parts_[i].frames = info.frames;
        }
        if (!parts_[i].whole) {
            if (!allowTruncated_) {
                // A cut stream other than the one played makes the file cut all the same.
                const bool played = !link.unendedKnown || link.unended == link.serials[0];
                std::string stream = oggStreamName(layout, i, link.unended);
                if (!link.unendedKnown && link.serials.size() > 1)
                    stream = chained ? "one of the streams in link " + std::to_string(i + 1) + " of its chain"
                                     : "one of its streams";
                error = truncated(stream + " ends before its last page" + (played ? ", so its length is unknown" : ""));
                return false;
            }
            parts_[i].frames = countFrames();
        }
    }
    return true;
}

// A length the header does not tell (a FLAC whose encoder could not go back to write it) is counted;
// a decoder that stops on an error met a frame cut short.
bool AudioFileReader::measureUnknownLength(std::string& error) {
    parts_[0].frames = countFrames();
    const bool flac = (format_ & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC;
    // A FLAC decoder meets the end of the file in a frame's header as the end of its stream.
    const bool stopped = sf_error(file_) != SF_ERR_NO_ERROR;
    if ((!stopped && !(flac && flacEnding_.kind == flac::Ending::cutFrame)) || allowTruncated_) return true;
    error = flac ? flacStop(parts_[0].frames)
                 : truncated("its last block of audio is cut short, after frame " + std::to_string(parts_[0].frames));
    return false;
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
    if (fd_ < 0) {
        error = "cannot read " + shownPath(path) + ": " + std::strerror(errno);
        return false;
    }
    uint8_t start[4];
    const bool oggPages = readAt(fd_, start, sizeof start, 0) && std::memcmp(start, "OggS", sizeof start) == 0;
    const ogg::Layout layout = oggPages ? ogg::layoutOf(fd_) : ogg::Layout{};
    if (!checkOggPages(layout, error)) return false;
    parts_.assign(1, Part{0, -1, true, 0});
    SF_INFO info{};
    if (!openPart(0, info, error)) return false;
    channels_ = info.channels;
    sampleRate_ = info.samplerate;
    format_ = info.format;
    if (headerRate && *headerRate != sampleRate_) { // an AIFF's rate of 2^30 Hz or more is read as 800000000
        char text[80];
        std::snprintf(text, sizeof text, "%.0Lf Hz, which libsndfile reads as %d Hz", *headerRate, sampleRate_);
        error = "cannot read " + shownPath(path) + ": its header gives a sample rate of " + text;
        return false;
    }
    parts_[0].frames = info.frames;
    if (!checkHeader(info, error)) return false;
    const int type = format_ & SF_FORMAT_TYPEMASK;
    if (type == SF_FORMAT_OGG && !measureOggLinks(layout, error)) return false;
    if (type == SF_FORMAT_FLAC && !checkFlacLength(error)) return false;
    if (parts_.size() == 1 && parts_[0].frames == SF_COUNT_MAX && !measureUnknownLength(error)) return false;
    frames_ = 0;
    for (const Part& part : parts_) frames_ = addFrames(frames_, part.frames);
    if (frames_ <= 0) {
        error = shownPath(path) + " holds no audio";
        return false;
    }
    return openPart(0, info, error); // from the start again, after whatever was measured
}

size_t AudioFileReader::read(float* interleaved, size_t frames) {
    if (!error_.empty()) return 0;
    const size_t wanted = size_t(std::min<int64_t>(int64_t(frames), frames_ - position_));
    size_t done = 0;
    while (done < wanted) {
        const int64_t left = parts_[part_].frames - partPosition_;
        sf_count_t got = 0;
        if (left > 0) {
            got = sf_readf_float(file_, interleaved + done * size_t(channels_),
                                 sf_count_t(std::min<int64_t>(left, int64_t(wanted - done))));
            if (got > 0) {
                done += size_t(got);
                partPosition_ += got;
                position_ += got;
                continue;
            }
        }
        // The link is over (or, accepted, cut short): on to the next.
        if ((left > 0 && !allowTruncated_) || part_ + 1 >= parts_.size()) break;
        SF_INFO info{};
        if (!openPart(part_ + 1, info, error_)) return done;
    }
    // Compressed files tell their length in a header too; one that stops before it is cut, unless
    // it is a FLAC whose frames run to its end: then one of them is damaged.
    if (done < wanted && !allowTruncated_) {
        if ((format_ & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC && flacEnding_.kind == flac::Ending::wholeFrames)
            error_ = flacStop(position_);
        else
            error_ = "cannot read " + shownPath(path_) + ": the file ends early, at frame " + std::to_string(position_) +
                     " of " + std::to_string(frames_) + " (--allow-truncated renders what is there)";
    }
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
    file_ = sf_open_fd(file.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr) {
        error = "cannot write " + shownPath(file.path()) + ": " + sf_strerror(nullptr);
        return false;
    }
    // The PEAK chunk carries the time it was written: without it, the same render gives the same
    // bytes. Integer formats clip at full scale instead of wrapping around.
    sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

bool AudioFileWriter::write(const float* interleaved, size_t frames, std::string& error) {
    sf_count_t done = sf_writef_float(file_, interleaved, sf_count_t(frames));
    written_ += done;
    if (done != sf_count_t(frames)) {
        error = "cannot write " + shownPath(output_->path()) + ": " + sf_strerror(file_);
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
