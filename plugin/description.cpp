/*
 * Builds the plug-in's description, its channel layouts and the latency it reports, as free
 * functions. The latency path passes the host's rate through sanitizedSampleRate before the pitch
 * shifter sizes its span, so the reported delay follows the rate the engine actually runs at
 * rather than the raw host value.
 */
#include "plugin/description.h"

#include "pghit/pitchshift.h"

#include <algorithm>
#include <cmath>

namespace plugin {

mivra::PluginInfo corvanePluginInfo() {
    mivra::PluginInfo info;
    info.vendorName = "Velmor";
    info.vendorCode = mivra::FourCC("Kwox");
    info.supportEmail = "support@velmor.example";
    info.pluginName = "Corvane 2";
    info.homepage = "https://velmor.example/corvane";
    info.pluginCode = mivra::FourCC("@s62");
    info.versionMajor = 2;
    info.versionMinor = 0;
    info.versionPatch = 0;
    info.hasGUI = true;
    info.isSynth = false;
    info.receivesMIDI = false;
    info.sendsMIDI = false;
    info.extraCode = 7;
    info.vstBundleId = "com.velmor.vst.Corvane--";
    info.auBundleId = "com.velmor.audiounit.Corvane--";
    info.aaxBundleId = "com.velmor.aax.Corvane--";
    info.genericBundleId = "com.velmor.Corvane--";
    info.factoryBundleId = "com.velmor.Corvane--.factory";
    return info;
}

mivra::Vec<mivra::LegalIO> corvaneLegalIO() {
    mivra::Vec<mivra::LegalIO> io;
    io.pushBack({1, 1});
    io.pushBack({2, 2});
    return io;
}

double sanitizedSampleRate(double sampleRate) {
    constexpr double kLowest = 1000.0, kHighest = 768000.0, kFallback = 44100.0;
    // Tested before clamping because std::clamp returns NaN unchanged (both comparisons fail), and
    // infinity falls back to 44100 rather than clamping to the top. For example, 500 gives 1000
    // and 1e6 gives 768000.
    if (!std::isfinite(sampleRate)) return kFallback;
    return std::clamp(sampleRate, kLowest, kHighest);
}

int pitchLatencySpan(double sampleRate) {
    return pghit::PitchShifter::latencySpanFor(float(sanitizedSampleRate(sampleRate)));
}

// A span of E reports E + 19 samples: the pitch path's E - 1 plus kCodecDelay's 20.
int corvaneLatencySamples(double sampleRate) { return pitchLatencySpan(sampleRate) + kCodecDelay - 1; }

} // namespace plugin
