#pragma once
// WAV files through libsndfile: channels kept apart, samples as 32-bit floats.

#include <string>
#include <vector>

namespace host {

struct Audio {
    int sampleRate = 0;
    std::vector<std::vector<float>> channels;
    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// Reads a mono or stereo WAV file. False with `error` for an unreadable or unsupported file.
bool readWav(const std::string& path, Audio& audio, std::string& error);
// Writes a 32-bit float WAV file.
bool writeWav(const std::string& path, const Audio& audio, std::string& error);

} // namespace host
