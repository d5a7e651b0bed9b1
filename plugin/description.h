#pragma once
// What makes the framework's generic plug-in this plug-in: its description, channel
// configurations, slice limit and latency.

#include "mivra/client/client.h"
#include "mivra/core/vec.h"

namespace plugin {

// Longest slice that the engine processes at once.
inline constexpr int kMaxFramesInProcess = 128;

// Samples by which the codec stage always delays the wet path, on or off.
inline constexpr int kCodecDelay = 20;

mivra::PluginInfo corvanePluginInfo();

// The rate the engine runs at for a rate the host gives: not-a-number or infinite gives 44100 Hz,
// others are kept within 1 kHz to 768 kHz (as the pitch shifter does), so buffer sizes stay sane.
double sanitizedSampleRate(double sampleRate);

// 1 in / 1 out, then 2 in / 2 out.
mivra::Vec<mivra::LegalIO> corvaneLegalIO();

// Span E of the pitch path, which lags its input by E - 1 samples. Single precision on purpose:
// the double product rounds to another even number at some rates.
int pitchLatencySpan(double sampleRate);

// The latency the plug-in reports and compensates in its dry path: the pitch path's E - 1 plus
// the codec stage's delay. Takes the host's rate (sanitised as the engine does).
int corvaneLatencySamples(double sampleRate);

} // namespace plugin
