/*
 * Reads and changes an open instance through Audio Unit properties, turning its values into text
 * and back. Parameters are described by asking the plug-in for its list, then each one's info,
 * unit, the texts of its ends and default, and its value strings; setting and reading a parameter
 * by name both rebuild that description on every call and match names in any letter case. State
 * travels as a CoreFoundation object through the class-info property: read from a property-list
 * file, written into an output file, or handed from one instance to another. Objects the code is
 * handed are released by `Owned` as their scopes end.
 */
#include "tools/host/session.h"

#include <cmath>
#include <cstdlib>

#include "mivra/au/privateproperties.h"
#include "platform/standin/corefoundation.h"
#include "tools/host/commandline.h"
#include "tools/host/outputfile.h"
#include "tools/host/plist.h"
#include "tools/host/shown.h"

namespace host {
namespace {

// A state file is a few kilobytes; anything far larger is not one.
constexpr long long kMaxStateFileBytes = 16 << 20;

// Releases a CoreFoundation object when it goes out of scope, also when an exception passes.
struct Owned {
    CFTypeRef object;
    // `object` may be null, and only a non-null one is released, so a property the unit left unset
    // can be wrapped all the same.
    ~Owned() {
        if (object) CFRelease(object);
    }
};

std::string textOf(CFStringRef s) {
    if (s == nullptr) return "";
    // CFStringGetLength counts UTF-16 units, and one unit takes at most three bytes in UTF-8, plus
    // one for the terminator: a 10-unit name gets 31 bytes. A failed conversion gives "".
    std::vector<char> buffer(size_t(CFStringGetLength(s)) * 3 + 1);
    return CFStringGetCString(s, buffer.data(), CFIndex(buffer.size()), kCFStringEncodingUTF8) ? buffer.data() : "";
}

// A string property that the caller owns; "" when the unit does not answer it.
std::string stringProperty(AudioUnitInstance& unit, AudioUnitPropertyID id, AudioUnitElement element) {
    CFStringRef s = nullptr;
    // When the get fails or gives null, nothing is wrapped and so nothing is released.
    if (unit.get(id, kAudioUnitScope_Global, element, s) != 0 || s == nullptr) return "";
    Owned owned{s};
    return textOf(s);
}

std::string lower(std::string s) {
    // Only A to Z are folded; the bytes of other characters stay as they are, so names compare
    // case-blind just for ASCII letters.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::string trimmed(const std::string& s) {
    size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    // Once a first non-blank exists, a last one does too, so the length is at least 1: " -3 dB\t"
    // gives "-3 dB".
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string status(OSStatus s) { return "status " + std::to_string(s); }

std::string valueText(AudioUnitInstance& unit, UInt32 id, float normalized) {
    // The value goes by pointer, and `outString` starts null so that nothing is released if the
    // plug-in leaves it unset.
    AudioUnitParameterStringFromValue record{id, &normalized, nullptr};
    if (unit.get(kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0, record) != 0) return "?";
    Owned owned{record.outString};
    return trimmed(textOf(record.outString));
}

// The whole of the plug-in's text of a value as a number (not NaN; "-inf" is one); false for
// anything else.
bool wholeNumber(const std::string& text, double& value) {
    // A leading space is refused because strtod would skip it. The whole text must be consumed, so
    // "3 dB" is no number, while "-inf" parses to minus infinity and "nan" is refused.
    if (text.empty() || text.front() == ' ') return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && !std::isnan(value);
}

// A parameter given as a number between the texts of its two ends.
bool isNumeric(const ParameterDescription& p, double& min, double& max) {
    // A parameter with value strings is never numeric, even when its ends read as numbers.
    return p.values.empty() && wholeNumber(p.minText, min) && wholeNumber(p.maxText, max);
}

// The texts a parameter that is not numeric takes (a switch: the texts of its two ends).
std::vector<std::string> choicesOf(const ParameterDescription& p) {
    return p.values.empty() ? std::vector<std::string>{p.minText, p.maxText} : p.values;
}

// The plug-in's own text of a value, or "" when `text` is none of the parameter's values. An end
// that no decimal number reaches (minus infinity: off) is typed as the plug-in writes it.
std::string checkedValue(const ParameterDescription& p, const std::string& text) {
    double min = 0, max = 0;
    if (isNumeric(p, min, max)) {
        // The unit is stripped in any case only when something comes before it: with unit "dB",
        // both "-3 dB" and "-3DB" become "-3", while "dB" alone stays whole.
        std::string number = trimmed(text);
        const std::string unit = lower(p.unit);
        if (!unit.empty() && number.size() > unit.size() &&
            lower(number.substr(number.size() - unit.size())) == unit)
            number = trimmed(number.substr(0, number.size() - unit.size()));
        // A user's number is decimal: 0x10 is no 16 here.
        double value = 0;
        // The user's number, without its unit, is what the plug-in will convert. With a range of
        // -24 to 24, "30" gives "".
        if (cli::decimalNumber(number, value)) return value >= min && value <= max ? number : "";
        // An infinite end can only be typed as its text, such as a `minText` of "-inf".
        if (!std::isfinite(min) && lower(number) == lower(p.minText)) return p.minText;
        if (!std::isfinite(max) && lower(number) == lower(p.maxText)) return p.maxText;
        return "";
    }
    // The plug-in's spelling is returned, so "warm" becomes "Warm".
    for (const std::string& choice : choicesOf(p))
        if (lower(choice) == lower(trimmed(text))) return choice;
    return "";
}

// What a parameter takes, for a refusal: "a number from -24.0 to 24.0 dB"; an end at infinity is
// said as the text that reaches it ("a number up to -1.0, or -inf").
std::string takes(const ParameterDescription& p) {
    double min = 0, max = 0;
    if (!isNumeric(p, min, max)) return p.range();
    const std::string unit = p.unit.empty() ? "" : " " + p.unit;
    // `range()` already adds the unit; the two lines below give it only to the finite end.
    if (std::isfinite(min) && std::isfinite(max)) return "a number from " + p.range();
    if (std::isfinite(max)) return "a number up to " + p.maxText + unit + ", or " + p.minText;
    if (std::isfinite(min)) return "a number from " + p.minText + unit + ", or " + p.maxText;
    return "a number, " + p.minText + " or " + p.maxText;
}

// The instance's state, owned by the caller; null, with the reason, when it gives none.
CFTypeRef copyStateOf(AudioUnitInstance& unit, std::string& error) {
    CFTypeRef state = nullptr;
    const OSStatus s = unit.get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state);
    if (s == 0 && state != nullptr) return state;
    // Whatever object a failed get still gave is released, so the caller gets either a state it
    // owns or null.
    if (state != nullptr) CFRelease(state);
    error = "the plug-in gave no state (" + status(s) + ")";
    return nullptr;
}

// Hands the instance a state; a refusal is said after `refusal` ("the plug-in refused ...: why").
bool restoreState(AudioUnitInstance& unit, CFTypeRef state, const std::string& refusal, std::string& error) {
    const OSStatus s = unit.set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state);
    if (s != 0) {
        // A plug-in that does not tell why leaves only its status.
        std::string reason = stringProperty(unit, mivra::kStateRefusalProperty, 0);
        error = refusal + ": " + (reason.empty() ? status(s) : reason);
    }
    return s == 0;
}
} // namespace

std::string ParameterDescription::range() const {
    double min = 0, max = 0;
    if (isNumeric(*this, min, max)) return minText + " to " + maxText + (unit.empty() ? "" : " " + unit);
    std::vector<std::string> choices = choicesOf(*this);
    std::string list;
    for (size_t i = 0; i < choices.size(); ++i)
        list += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
    return list;
}

std::vector<ParameterDescription> describeParameters(AudioUnitInstance& unit) {
    std::vector<ParameterDescription> result;
    UInt32 size = 0;
    if (unit.getPropertyInfo(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size, nullptr) != 0)
        return result;
    // `size` is in bytes and each id is a 4-byte UInt32, so size / 4 is their count. A failure
    // yields an empty list, not an error.
    std::vector<UInt32> ids(size / 4);
    if (unit.getProperty(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, ids.data(), &size) != 0)
        return result;
    for (UInt32 id : ids) {
        AudioUnitParameterInfo info{};
        // A parameter whose info cannot be read is left out.
        if (unit.get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, info) != 0) continue;
        // The name is released only when the flag says the caller owns it; otherwise it stays the
        // plug-in's.
        Owned name{info.flags & kAudioUnitParameterFlag_CFNameRelease ? info.cfNameString : nullptr};
        // Without a CFString name, the fixed `name` field is used.
        ParameterDescription d{id, info.cfNameString ? textOf(info.cfNameString) : info.name, "", "", "", "", {}};
        d.unit = stringProperty(unit, mivra::kParameterUnitProperty, id);
        d.minText = valueText(unit, id, info.minValue);
        d.maxText = valueText(unit, id, info.maxValue);
        d.defaultText = valueText(unit, id, info.defaultValue);
        CFArrayRef strings = nullptr;
        if (unit.get(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, id, strings) == 0 && strings) {
            Owned owned{strings};
            for (CFIndex i = 0; i < CFArrayGetCount(strings); ++i)
                d.values.push_back(textOf(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, i))));
        }
        result.push_back(std::move(d));
    }
    return result;
}

std::vector<std::string> factoryPresetNames(AudioUnitInstance& unit) {
    std::vector<std::string> names;
    CFArrayRef presets = nullptr;
    if (unit.get(kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, presets) != 0 || presets == nullptr)
        return names;
    Owned owned{presets};
    for (CFIndex i = 0; i < CFArrayGetCount(presets); ++i)
        names.push_back(textOf(static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i))->presetName));
    return names;
}

bool selectPreset(AudioUnitInstance& unit, const std::string& nameOrIndex, std::string& error) {
    std::vector<std::string> names = factoryPresetNames(unit);
    int chosen = -1;
    for (size_t i = 0; i < names.size(); ++i)
        if (lower(names[i]) == lower(nameOrIndex)) chosen = int(i);
    // A name is tried as an index only when no preset matches it, so a preset named "1" wins over
    // index 1. Fewer than nine digits keeps stoi within int: "2" with three presets picks the
    // third.
    if (chosen < 0 && !nameOrIndex.empty() &&
        nameOrIndex.find_first_not_of("0123456789") == std::string::npos && nameOrIndex.size() < 9) {
        int index = std::stoi(nameOrIndex);
        if (index < int(names.size())) chosen = index;
    }
    if (chosen < 0) {
        error = "unknown preset " + quoted(nameOrIndex) + " (see corvane-host presets)";
        return false;
    }
    // The preset is chosen by its number alone; the name is left null.
    AUPreset preset{chosen, nullptr};
    OSStatus s = unit.set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, preset);
    if (s != 0) error = "the plug-in refused preset " + quoted(nameOrIndex) + " (" + status(s) + ")";
    return s == 0;
}

bool setParameterText(AudioUnitInstance& unit, const std::string& name, const std::string& text, std::string& error) {
    for (const ParameterDescription& p : describeParameters(unit)) {
        if (lower(p.name) != lower(name)) continue;
        const std::string value = checkedValue(p, text);
        CFStringRef string =
            value.empty() ? nullptr : CFStringCreateWithCString(nullptr, value.c_str(), kCFStringEncodingUTF8);
        Owned owned{string};
        AudioUnitParameterValueFromString record{p.id, string, 0.0f};
        OSStatus s = string ? unit.get(kAudioUnitProperty_ParameterValueFromString, kAudioUnitScope_Global, 0, record)
                            : kAudioUnitErr_InvalidPropertyValue;
        // A conversion that yields a non-finite value is refused as well.
        if (s != 0 || !std::isfinite(record.outValue)) {
            error = quoted(text) + " is not a value of " + p.name + ": it takes " + takes(p);
            return false;
        }
        s = unit.setParameter(p.id, record.outValue);
        if (s != 0) error = "the plug-in refused " + p.name + " = " + quoted(text) + " (" + status(s) + ")";
        return s == 0;
    }
    // Reached only when no parameter's name matches.
    error = "unknown parameter " + quoted(name) + " (see corvane-host params)";
    return false;
}

bool loadStateFile(AudioUnitInstance& unit, const std::string& path, std::string& error) {
    long long size = 0;
    if (!checkInput(path, error, &size)) return false;
    // The size is checked before reading, so an oversized file is never loaded; 16 << 20 bytes is
    // reported as 16 MB.
    if (size > kMaxStateFileBytes) {
        error = "corrupt state file " + shownPath(path) + ": larger than " + std::to_string(kMaxStateFileBytes >> 20) + " MB";
        return false;
    }
    std::string text;
    if (!readInputFile(path, text, error)) return false;
    // The form is checked before parsing, which gets only text in a form it can read.
    if (const char* form = unreadablePropertyListForm(text)) {
        error = "cannot read the state file " + shownPath(path) + ": " + form;
        return false;
    }
    std::string why;
    CFMutableDictionaryRef state = parsePropertyList(text, why);
    if (state == nullptr) {
        error = "corrupt state file " + shownPath(path) + ": " + why;
        return false;
    }
    // The parsed state is released after the restore, whether the plug-in took it or not.
    Owned owned{state};
    return restoreState(unit, state, "the plug-in refused the state in " + shownPath(path), error);
}

bool saveStateFile(AudioUnitInstance& unit, OutputFile& file, std::string& error) {
    CFTypeRef state = copyStateOf(unit, error);
    if (state == nullptr) return false;
    Owned owned{state};
    std::string text;
    // The file is written only after the state has become text; committing the file is left to the
    // caller.
    return writePropertyList(static_cast<CFDictionaryRef>(state), text, error) &&
           file.write(text.data(), text.size(), error);
}

bool copyState(AudioUnitInstance& from, AudioUnitInstance& to, std::string& error) {
    CFTypeRef state = copyStateOf(from, error);
    if (state == nullptr) return false;
    Owned owned{state};
    // `from` is only read; its state object is released after `to` has taken it or refused it.
    return restoreState(to, state, "the plug-in refused its own state", error);
}

bool parameterText(AudioUnitInstance& unit, const std::string& name, std::string& text, std::string& error) {
    for (const ParameterDescription& p : describeParameters(unit)) {
        if (lower(p.name) != lower(name)) continue;
        AudioUnitParameterValue value = 0;
        // The current value is read and then written by the plug-in; a value without text gives
        // "?" and still succeeds.
        const OSStatus s = unit.getParameter(p.id, &value);
        if (s != 0) {
            error = "the plug-in did not answer the value of " + p.name + " (" + status(s) + ")";
            return false;
        }
        text = valueText(unit, p.id, value);
        return true;
    }
    error = "unknown parameter " + quoted(name) + " (see corvane-host params)";
    return false;
}

} // namespace host
