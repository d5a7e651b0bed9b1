#pragma once
// The audio thread beside the editor: its render CPU with the window open and ticking against
// closed, and the longest render call while the editor draws (see audiothread.cpp for how).

#include <benchmark/benchmark.h>

#include <string>

#include "bench/ratio.h"

namespace editorbench {

// One run at the window's `scale`; its figures go to the state's counters.
void audioThread(benchmark::State& state, double scale);

// The summary line of the run named `name`, if it ran.
void printAudioThread(const corvane_bench::RatioReporter& reporter, const std::string& name);

} // namespace editorbench
