#include "tools/host/audiofile.h"

#include <sndfile.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "tools/host/audioheader.h"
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

AudioFileReader::~AudioFileReader() {
    if (file_) sf_close(file_);
    if (fd_ >= 0) close(fd_);
}

// The file is read through a descriptor of its own: libsndfile refuses paths longer than 1 KB.
bool AudioFileReader::openStream(SF_INFO& info, std::string& error) {
    if (file_) sf_close(file_);
    file_ = lseek(fd_, 0, SEEK_SET) == 0 ? sf_open_fd(fd_, SFM_READ, &info, SF_FALSE) : nullptr;
    if (file_ == nullptr) error = "cannot read " + shownPath(path_) + ": " + sf_strerror(nullptr);
    return file_ != nullptr;
}

// The frames that decode from the start, for a stream that does not tell its length.
int64_t AudioFileReader::countFrames() {
    std::vector<float> block(size_t(kCountingFrames) * size_t(channels_));
    int64_t count = 0;
    for (sf_count_t got; (got = sf_readf_float(file_, block.data(), kCountingFrames)) > 0;) count += got;
    return count;
}

bool AudioFileReader::open(const std::string& path, bool allowTruncated, std::string& error) {
    path_ = path;
    allowTruncated_ = allowTruncated;
    if (!checkInput(path, error)) return false;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error = "cannot read " + shownPath(path) + ": " + std::strerror(errno);
        return false;
    }
    SF_INFO info{};
    if (!openStream(info, error)) return false;
    channels_ = info.channels;
    sampleRate_ = info.samplerate;
    frames_ = info.frames;

    if (std::optional<DataExtent> extent = sampleDataExtent(path)) {
        const uint64_t frameBytes = uint64_t(bytesPerSample(info.format)) * uint64_t(info.channels);
        if (frameBytes > 0 && extent->declaredBytes > extent->availableBytes) {
            const uint64_t promised = extent->declaredBytes / frameBytes;
            const uint64_t held = extent->availableBytes / frameBytes;
            if (!allowTruncated) {
                error = shownPath(path) + " is truncated: its header promises " + std::to_string(promised) +
                        " frames, the file holds " + std::to_string(held) +
                        " (--allow-truncated renders what is there)";
                return false;
            }
            frames_ = std::min(frames_, int64_t(held));
        }
    }
    // A stream cut before its last page (Ogg) tells no length at all.
    if (frames_ == SF_COUNT_MAX) {
        if (!allowTruncated) {
            error = shownPath(path) + " is truncated: its stream ends before its last page, so its length is "
                    "unknown (--allow-truncated renders what is there)";
            return false;
        }
        frames_ = countFrames();
        if (!openStream(info, error)) return false;
    }
    if (frames_ <= 0) {
        error = shownPath(path) + " holds no audio";
        return false;
    }
    return true;
}

size_t AudioFileReader::read(float* interleaved, size_t frames) {
    if (!error_.empty()) return 0;
    const size_t wanted = size_t(std::min<int64_t>(int64_t(frames), frames_ - position_));
    sf_count_t got = wanted > 0 ? sf_readf_float(file_, interleaved, sf_count_t(wanted)) : 0;
    if (got < 0) got = 0;
    position_ += got;
    // Compressed files tell their length in a header too; one that stops before it is cut.
    if (size_t(got) < wanted && !allowTruncated_)
        error_ = "cannot read " + shownPath(path_) + ": the file ends early, at frame " + std::to_string(position_) + " of " +
                 std::to_string(frames_) + " (--allow-truncated renders what is there)";
    return size_t(got);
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
