#include "tools/host/session.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/standin/corefoundation.h"
#include "tools/host/plist.h"

namespace host {
namespace {

std::string textOf(CFStringRef s) {
    if (s == nullptr) return "";
    std::vector<char> buffer(size_t(CFStringGetLength(s)) * 3 + 1);
    return CFStringGetCString(s, buffer.data(), CFIndex(buffer.size()), kCFStringEncodingUTF8) ? buffer.data() : "";
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::string status(OSStatus s) {
    return "status " + std::to_string(s);
}

std::string valueText(AudioUnitInstance& unit, UInt32 id, float normalized) {
    AudioUnitParameterStringFromValue record{id, &normalized, nullptr};
    if (unit.get(kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0, record) != 0) return "?";
    std::string text = textOf(record.outString);
    if (record.outString) CFRelease(record.outString);
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? text : text.substr(start);
}

// Processor time, not wall time: renders are compared with other programs on a shared machine.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Where the input is while rendering: the input callback reads from here.
struct Feed {
    const Audio* audio;
    size_t position;
    static OSStatus pull(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                         AudioBufferList* list) {
        auto* feed = static_cast<Feed*>(refCon);
        for (UInt32 c = 0; c < list->mNumberBuffers && c < feed->audio->channels.size(); ++c) {
            auto* out = static_cast<float*>(list->mBuffers[c].mData);
            const std::vector<float>& in = feed->audio->channels[c];
            for (UInt32 i = 0; i < frames; ++i) {
                size_t at = feed->position + i;
                out[i] = at < in.size() ? in[at] : 0.0f;
            }
        }
        return 0;
    }
};

} // namespace

std::vector<ParameterDescription> describeParameters(AudioUnitInstance& unit) {
    std::vector<ParameterDescription> result;
    UInt32 size = 0;
    if (unit.getPropertyInfo(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size, nullptr) != 0)
        return result;
    std::vector<UInt32> ids(size / 4);
    if (unit.getProperty(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, ids.data(), &size) != 0)
        return result;
    for (UInt32 id : ids) {
        AudioUnitParameterInfo info{};
        if (unit.get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, info) != 0) continue;
        ParameterDescription d{id, info.cfNameString ? textOf(info.cfNameString) : info.name, "", "", "", {}};
        if (info.cfNameString && (info.flags & kAudioUnitParameterFlag_CFNameRelease)) CFRelease(info.cfNameString);
        d.minText = valueText(unit, id, info.minValue);
        d.maxText = valueText(unit, id, info.maxValue);
        d.defaultText = valueText(unit, id, info.defaultValue);
        CFArrayRef strings = nullptr;
        if (unit.get(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, id, strings) == 0 && strings) {
            for (CFIndex i = 0; i < CFArrayGetCount(strings); ++i)
                d.values.push_back(textOf(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, i))));
            CFRelease(strings);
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
    for (CFIndex i = 0; i < CFArrayGetCount(presets); ++i)
        names.push_back(textOf(static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i))->presetName));
    CFRelease(presets);
    return names;
}

bool selectPreset(AudioUnitInstance& unit, const std::string& nameOrIndex, std::string& error) {
    std::vector<std::string> names = factoryPresetNames(unit);
    int chosen = -1;
    for (size_t i = 0; i < names.size(); ++i)
        if (lower(names[i]) == lower(nameOrIndex)) chosen = int(i);
    if (chosen < 0 && !nameOrIndex.empty() &&
        nameOrIndex.find_first_not_of("0123456789") == std::string::npos && nameOrIndex.size() < 9) {
        int index = std::stoi(nameOrIndex);
        if (index < int(names.size())) chosen = index;
    }
    if (chosen < 0) {
        error = "unknown preset '" + nameOrIndex + "' (see corvane-host presets)";
        return false;
    }
    AUPreset preset{chosen, nullptr};
    OSStatus s = unit.set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, preset);
    if (s != 0) error = "the plug-in refused preset '" + nameOrIndex + "' (" + status(s) + ")";
    return s == 0;
}

bool setParameterText(AudioUnitInstance& unit, const std::string& name, const std::string& text, std::string& error) {
    for (const ParameterDescription& p : describeParameters(unit)) {
        if (lower(p.name) != lower(name)) continue;
        CFStringRef value = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
        AudioUnitParameterValueFromString record{p.id, value, 0.0f};
        OSStatus s = value ? unit.get(kAudioUnitProperty_ParameterValueFromString, kAudioUnitScope_Global, 0, record)
                           : kAudioUnitErr_InvalidPropertyValue;
        if (value) CFRelease(value);
        if (s != 0 || !std::isfinite(record.outValue)) {
            error = "'" + text + "' is not a value of " + p.name;
            return false;
        }
        s = unit.setParameter(p.id, record.outValue);
        if (s != 0) error = "the plug-in refused " + p.name + " = " + text + " (" + status(s) + ")";
        return s == 0;
    }
    error = "unknown parameter '" + name + "' (see corvane-host params)";
    return false;
}

bool loadStateFile(AudioUnitInstance& unit, const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string why;
    CFMutableDictionaryRef state = parsePropertyList(text.str(), why);
    if (state == nullptr) {
        error = "corrupt state file " + path + ": " + why;
        return false;
    }
    OSStatus s = unit.set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state);
    CFRelease(state);
    if (s != 0) error = "the plug-in refused the state in " + path + " (" + status(s) + ")";
    return s == 0;
}

bool saveStateFile(AudioUnitInstance& unit, const std::string& path, std::string& error) {
    CFTypeRef state = nullptr;
    OSStatus s = unit.get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state);
    if (s != 0 || state == nullptr) {
        error = "the plug-in gave no state (" + status(s) + ")";
        return false;
    }
    std::string text;
    bool ok = writePropertyList(static_cast<CFDictionaryRef>(state), text, error);
    CFRelease(state);
    if (!ok) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool prepare(AudioUnitInstance& unit, int channels, int sampleRate, int block, std::string& error) {
    AudioStreamBasicDescription f = floatFormat(UInt32(channels), sampleRate);
    OSStatus s = unit.set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, f);
    if (s == 0) s = unit.set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, f);
    if (s != 0) {
        error = "the plug-in does not take " + std::to_string(channels) + " channels at " +
                std::to_string(sampleRate) + " Hz (" + status(s) + ")";
        return false;
    }
    s = unit.set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, UInt32(block));
    if (s != 0) {
        error = "the plug-in refused blocks of " + std::to_string(block) + " frames (" + status(s) + ")";
        return false;
    }
    s = unit.initialize();
    if (s != 0) error = "the plug-in failed to initialize (" + status(s) + ")";
    return s == 0;
}

bool renderAudio(AudioUnitInstance& unit, const Audio& in, const RenderSettings& settings, Audio& out,
                 RenderReport& report, std::string& error) {
    const size_t channels = in.channels.size();
    Float64 latency = 0;
    unit.get(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, latency);
    report.latencySamples = int(std::lround(latency * in.sampleRate));
    const size_t skip = settings.compensate ? size_t(report.latencySamples) : 0;
    const size_t wanted = in.frames() + size_t(std::lround(settings.tailSeconds * in.sampleRate));
    const size_t total = wanted + skip;

    Feed feed{&in, 0};
    AURenderCallbackStruct callback{Feed::pull, &feed};
    OSStatus s = unit.set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, callback);
    if (s != 0) {
        error = "the plug-in refused the input (" + status(s) + ")";
        return false;
    }
    out.sampleRate = in.sampleRate;
    out.channels.assign(channels, std::vector<float>(wanted));
    std::vector<std::vector<float>> block(channels, std::vector<float>(size_t(settings.block)));
    std::vector<uint64_t> list(1 + 2 * channels);
    auto* buffers = reinterpret_cast<AudioBufferList*>(list.data());
    auto started = std::chrono::steady_clock::now();
    const double cpuStarted = processCpuSeconds();
    int shownPercent = -1;
    for (size_t at = 0; at < total; at += size_t(settings.block)) {
        UInt32 n = UInt32(std::min(size_t(settings.block), total - at));
        buffers->mNumberBuffers = UInt32(channels);
        for (size_t c = 0; c < channels; ++c) buffers->mBuffers[c] = {1, n * 4, block[c].data()};
        feed.position = at;
        AudioTimeStamp ts{};
        ts.mSampleTime = double(at);
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        AudioUnitRenderActionFlags flags = 0;
        s = unit.render(&flags, &ts, 0, n, buffers);
        if (s != 0) {
            error = "the plug-in failed to render at frame " + std::to_string(at) + " (" + status(s) + ")";
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            size_t target = at + i;
            if (target < skip || target - skip >= wanted) continue;
            for (size_t c = 0; c < channels; ++c)
                out.channels[c][target - skip] = static_cast<const float*>(buffers->mBuffers[c].mData)[i];
        }
        int percent = int(100 * (at + n) / total);
        if (settings.showProgress && percent != shownPercent) {
            std::fprintf(stderr, "\rrendering %3d%%", percent);
            shownPercent = percent;
        }
    }
    if (settings.showProgress) std::fprintf(stderr, "\r              \r");
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    report.cpuSeconds = processCpuSeconds() - cpuStarted;
    return true;
}

} // namespace host
