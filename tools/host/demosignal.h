#pragma once
// The built-in demo signal: a synthetic sung vowel.

#include "tools/host/render.h"

namespace host {

// A voice singing "ah" on a short phrase of notes, with vibrato, in stereo at 44.1 kHz.
Audio makeSungVowel(double seconds = 4.0);

} // namespace host
