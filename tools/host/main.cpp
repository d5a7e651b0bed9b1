// corvane-host: drives the Corvane plug-in library from the command line exactly as a DAW does,
// through its exported entry points only.
//
//   corvane-host render --in IN.wav --out OUT.wav [--block N] [--preset NAME|INDEX]
//                       [--set NAME=VALUE ...] [--state-in F] [--state-out F] [--bypass]
//                       [--tail SECONDS] [--no-compensate]
//   corvane-host demo [--out F]
//   corvane-host presets
//   corvane-host params
//
// Every command also takes --entry cm (open through the Component Manager entry instead of the
// AudioComponent factory) and --plugin PATH (another plug-in library). An error prints one line
// and exits with status 1.

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tools/host/demosignal.h"
#include "tools/host/session.h"

namespace {

constexpr const char* kUsage =
    "usage: corvane-host render --in IN.wav --out OUT.wav [--block N] [--preset NAME|INDEX]\n"
    "                           [--set NAME=VALUE ...] [--state-in F] [--state-out F] [--bypass]\n"
    "                           [--tail SECONDS] [--no-compensate]\n"
    "       corvane-host demo [--out F]\n"
    "       corvane-host presets\n"
    "       corvane-host params\n"
    "options of every command: --entry cm, --plugin PATH\n";

// The preset the demo plays through, when the plug-in has it.
constexpr const char* kDemoPreset = "Octaver Support";

struct Options {
    std::string command;
    std::string in, out, preset, stateIn, stateOut, plugin;
    std::vector<std::pair<std::string, std::string>> sets;
    int block = 512;
    double tail = 2.0;
    bool bypass = false;
    bool compensate = true;
    host::EntryPath entry = host::EntryPath::audioComponent;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "corvane-host: %s\n", message.c_str());
    std::exit(1);
}

// The plug-in library installed beside this program: <bin>/../lib/Corvane.so.
std::string defaultPlugin() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string program = n > 0 ? std::string(path, size_t(n)) : std::string("./corvane-host");
    std::string bin = program.substr(0, program.rfind('/'));
    return bin + "/../lib/Corvane.so";
}

double number(const std::string& option, const std::string& text, double min, double max) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(value >= min && value <= max))
        fail(option + " takes a number from " + std::to_string(int(min)) + " to " + std::to_string(int(max)) +
             ", not '" + text + "'");
    return value;
}

Options parse(int argc, char** argv) {
    if (argc < 2) fail(std::string("no command given\n") + kUsage);
    Options o;
    o.command = argv[1];
    if (o.command == "--help" || o.command == "-h") {
        std::fputs(kUsage, stdout);
        std::exit(0);
    }
    if (o.command != "render" && o.command != "demo" && o.command != "presets" && o.command != "params")
        fail("unknown command '" + o.command + "'\n" + kUsage);
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) fail(a + " needs a value");
            return argv[++i];
        };
        if (a == "--in") o.in = value();
        else if (a == "--out") o.out = value();
        else if (a == "--preset") o.preset = value();
        else if (a == "--state-in") o.stateIn = value();
        else if (a == "--state-out") o.stateOut = value();
        else if (a == "--plugin") o.plugin = value();
        else if (a == "--block") o.block = int(number(a, value(), 1, 8192));
        else if (a == "--tail") o.tail = number(a, value(), 0, 600);
        else if (a == "--bypass") o.bypass = true;
        else if (a == "--no-compensate") o.compensate = false;
        else if (a == "--entry") {
            std::string e = value();
            if (e != "cm" && e != "ac") fail("--entry takes cm (Component Manager) or ac (AudioComponent)");
            o.entry = e == "cm" ? host::EntryPath::componentManager : host::EntryPath::audioComponent;
        } else if (a == "--set") {
            std::string s = value();
            size_t eq = s.find('=');
            if (eq == std::string::npos || eq == 0) fail("--set takes NAME=VALUE, not '" + s + "'");
            o.sets.push_back({s.substr(0, eq), s.substr(eq + 1)});
        } else {
            fail("unknown option '" + a + "'\n" + kUsage);
        }
    }
    if (o.command == "render" && (o.in.empty() || o.out.empty())) fail("render needs --in and --out");
    if (o.plugin.empty()) o.plugin = defaultPlugin();
    return o;
}

void check(bool ok, const std::string& error) {
    if (!ok) fail(error);
}

void printPresets(host::AudioUnitInstance& unit) {
    std::vector<std::string> names = host::factoryPresetNames(unit);
    for (size_t i = 0; i < names.size(); ++i) std::printf("%2zu  %s\n", i, names[i].c_str());
}

void printParams(host::AudioUnitInstance& unit) {
    for (const host::ParameterDescription& p : host::describeParameters(unit)) {
        std::string range;
        if (!p.values.empty()) {
            for (size_t i = 0; i < p.values.size(); ++i) range += (i ? ", " : "") + p.values[i];
        } else {
            range = p.minText + " .. " + p.maxText;
        }
        std::printf("%-14s %-34s default %s\n", p.name.c_str(), range.c_str(), p.defaultText.c_str());
    }
}

// Applies the state, the preset and the parameter values, in that order.
void configure(host::AudioUnitInstance& unit, const Options& o) {
    std::string error;
    if (!o.stateIn.empty()) check(host::loadStateFile(unit, o.stateIn, error), error);
    if (!o.preset.empty()) check(host::selectPreset(unit, o.preset, error), error);
    for (const auto& [name, text] : o.sets) check(host::setParameterText(unit, name, text, error), error);
    if (o.bypass) check(unit.set(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, UInt32(1)) == 0,
                        "the plug-in refused to bypass");
}

void render(host::AudioUnitInstance& unit, const Options& o, const host::Audio& in) {
    std::string error;
    check(host::prepare(unit, int(in.channels.size()), in.sampleRate, o.block, error), error);
    configure(unit, o);
    host::RenderSettings settings;
    settings.block = o.block;
    settings.tailSeconds = o.tail;
    settings.compensate = o.compensate;
    settings.showProgress = isatty(STDERR_FILENO) != 0;
    host::Audio out;
    host::RenderReport report;
    check(host::renderAudio(unit, in, settings, out, report, error), error);
    check(host::writeWav(o.out, out, error), error);
    if (!o.stateOut.empty()) check(host::saveStateFile(unit, o.stateOut, error), error);
    double seconds = double(out.frames()) / out.sampleRate;
    std::printf("latency: %d samples (%.2f ms)%s\n", report.latencySamples, 1000.0 * report.latencySamples / out.sampleRate,
                o.compensate ? ", compensated" : "");
    std::printf("rendered %.2f s of audio in %.3f s (%.1fx real time, %.3f s of CPU) into %s\n", seconds,
                report.seconds, report.seconds > 0 ? seconds / report.seconds : 0.0, report.cpuSeconds,
                o.out.c_str());
}

} // namespace

int main(int argc, char** argv) {
    Options o = parse(argc, argv);
    host::PluginEntryPoints plugin;
    std::string error;
    check(host::loadPluginLibrary(o.plugin.c_str(), plugin, error), error);
    auto unit = std::make_unique<host::AudioUnitInstance>(plugin, o.entry);

    if (o.command == "presets") {
        printPresets(*unit);
    } else if (o.command == "params") {
        printParams(*unit);
    } else if (o.command == "render") {
        host::Audio in;
        check(host::readWav(o.in, in, error), error);
        render(*unit, o, in);
    } else { // demo
        if (o.out.empty()) o.out = "corvane-demo.wav";
        if (o.preset.empty()) {
            std::vector<std::string> names = host::factoryPresetNames(*unit);
            bool has = false;
            for (const std::string& n : names) has = has || n == kDemoPreset;
            o.preset = has ? kDemoPreset : (names.size() > 1 ? names[1] : names.empty() ? "" : names[0]);
        }
        std::printf("demo: a sung vowel through the preset \"%s\"\n", o.preset.c_str());
        render(*unit, o, host::makeSungVowel());
    }
    return 0;
}
