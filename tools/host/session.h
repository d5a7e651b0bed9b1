#pragma once
// What corvane-host does with an open instance, all through the Audio Unit interface: list and
// set parameters and presets by name, load and save state files, render audio in host blocks.
// Every operation that can fail answers false and says why in one line.

#include <string>
#include <vector>

#include "tools/host/auhost.h"
#include "tools/host/wavfile.h"

namespace host {

struct ParameterDescription {
    UInt32 id;
    std::string name;
    std::string minText, maxText, defaultText; // the plug-in's own texts of 0, 1 and the default
    std::vector<std::string> values;           // discrete parameters: every value
};

std::vector<ParameterDescription> describeParameters(AudioUnitInstance& unit);
std::vector<std::string> factoryPresetNames(AudioUnitInstance& unit);

// By name (any letter case) or by index.
bool selectPreset(AudioUnitInstance& unit, const std::string& nameOrIndex, std::string& error);
// `text` in the parameter's own units, converted by the plug-in.
bool setParameterText(AudioUnitInstance& unit, const std::string& name, const std::string& text, std::string& error);

bool loadStateFile(AudioUnitInstance& unit, const std::string& path, std::string& error);
bool saveStateFile(AudioUnitInstance& unit, const std::string& path, std::string& error);

// Sets the formats for `channels` at `sampleRate` and a frame limit of `block`, then initializes.
bool prepare(AudioUnitInstance& unit, int channels, int sampleRate, int block, std::string& error);

struct RenderSettings {
    int block = 512;
    double tailSeconds = 2.0;
    bool compensate = true;   // trim the reported latency so the output lines up with the input
    bool showProgress = false;
};

struct RenderReport {
    int latencySamples = 0;
    double seconds = 0;    // time spent rendering
    double cpuSeconds = 0; // processor time the process spent rendering (all its threads)
};

// Plays `in` through the instance (prepared for its channels and rate) and returns the output:
// the input's length plus the tail.
bool renderAudio(AudioUnitInstance& unit, const Audio& in, const RenderSettings& settings, Audio& out,
                 RenderReport& report, std::string& error);

} // namespace host
