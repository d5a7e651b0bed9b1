#pragma once
// What corvane-host does with an open instance, all through the Audio Unit interface: list and
// set parameters and presets by name, load and save state files. Every operation that can fail
// answers false and says why in one line.

#include <string>
#include <vector>

#include "tools/host/auhost.h"

namespace host {

class OutputFile;

struct ParameterDescription {
    UInt32 id;
    std::string name;
    std::string unit;                          // "dB", "st", "" for none
    std::string minText, maxText, defaultText; // the plug-in's own texts of 0, 1 and the default
    std::vector<std::string> values;           // every value of a parameter that takes a few texts

    // "-24.00 to 24.00 st", or "Clean, Warm or Hot".
    std::string range() const;
};

std::vector<ParameterDescription> describeParameters(AudioUnitInstance& unit);
std::vector<std::string> factoryPresetNames(AudioUnitInstance& unit);

// By name (any letter case) or by index.
bool selectPreset(AudioUnitInstance& unit, const std::string& nameOrIndex, std::string& error);
// `text` in the parameter's own units (the unit may follow the number: "50%", "-3 dB"),
// converted by the plug-in. A value that is not one of the parameter's, or outside its range,
// is refused, never clamped.
bool setParameterText(AudioUnitInstance& unit, const std::string& name, const std::string& text, std::string& error);
// The parameter's value as the plug-in writes it.
bool parameterText(AudioUnitInstance& unit, const std::string& name, std::string& text, std::string& error);

bool loadStateFile(AudioUnitInstance& unit, const std::string& path, std::string& error);
// Writes the instance's state as a property list into `file` (committed by the caller).
bool saveStateFile(AudioUnitInstance& unit, OutputFile& file, std::string& error);
// Gives `to` the state of `from`, as a DAW copies a track.
bool copyState(AudioUnitInstance& from, AudioUnitInstance& to, std::string& error);

} // namespace host
