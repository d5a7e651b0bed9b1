/*
 * Reads and writes WAV files through libsndfile, with channels kept in separate vectors. Both
 * directions go through one temporary interleaved buffer of frames × channels floats. Reading
 * rejects anything that is not a mono or stereo WAV, as well as a short read. Writing always
 * produces 32-bit float samples.
 */
#include "tools/host/wavfile.h"

#include <sndfile.h>

namespace host {

bool readWav(const std::string& path, Audio& audio, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        // With a null handle, sf_strerror reports why the last sf_open failed.
        error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    // libsndfile opens other containers too, so only the WAV major format passes.
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV) {
        sf_close(file);
        error = path + " is not a WAV file";
        return false;
    }
    if (info.channels != 1 && info.channels != 2) {
        sf_close(file);
        error = "unsupported WAV: " + path + " has " + std::to_string(info.channels) +
                " channels (mono or stereo only)";
        return false;
    }
    std::vector<float> interleaved(size_t(info.frames) * size_t(info.channels));
    sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    // Fewer frames than the header promised means the file was cut short.
    if (got != info.frames) {
        error = "cannot read " + path + ": the file ends early";
        return false;
    }
    audio.sampleRate = info.samplerate;
    // `assign` replaces whatever the Audio held before.
    audio.channels.assign(size_t(info.channels), std::vector<float>(size_t(info.frames)));
    // Sample i of channel c sits at i·channels + c in the interleaved buffer.
    for (size_t i = 0; i < size_t(info.frames); ++i)
        for (size_t c = 0; c < size_t(info.channels); ++c) audio.channels[c][i] = interleaved[i * size_t(info.channels) + c];
    return true;
}

bool writeWav(const std::string& path, const Audio& audio, std::string& error) {
    SF_INFO info{};
    info.samplerate = audio.sampleRate;
    // The channel count comes from the Audio as it is, with no mono or stereo limit here.
    info.channels = int(audio.channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    // Every channel is read up to `frames()`, the length of channel 0, so every channel must be at
    // least that long.
    const size_t frames = audio.frames(), channels = audio.channels.size();
    std::vector<float> interleaved(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < channels; ++c) interleaved[i * channels + c] = audio.channels[c][i];
    sf_count_t written = sf_writef_float(file, interleaved.data(), sf_count_t(frames));
    // The close result is checked as well, because buffered data may only reach the disk when the
    // file closes.
    bool closed = sf_close(file) == 0;
    if (written != sf_count_t(frames) || !closed) {
        error = "cannot write " + path + ": the disk refused the data";
        return false;
    }
    return true;
}

} // namespace host
