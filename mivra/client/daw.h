#pragma once
// Which host application runs the plug-in, and which plug-in interface drives it.

#include <cstdint>

namespace mivra {

// Host applications; 6, 10, 11 and 19 are never produced.
enum class DAW : int32_t {
    unknown = 0,
    reaper = 1,
    proTools = 2,
    cubase = 3,
    nuendo = 4,
    cakewalk = 5,
    flStudio = 7,
    samplitude = 8,
    ableton = 9,
    melodyne = 12,
    vstManLib = 13,
    auLab = 14,
    forte = 15,
    chainer = 16,
    audition = 17,
    orion = 18,
    sawStudio = 20,
    logic = 21,
    garageBand = 22,
    digitalPerformer = 23,
    standalone = 24,
    audioMulch = 25,
    studioOne = 26,
    vstHost = 27,
    vst3TestHost = 28,
    ardour = 29,
    clapValidator = 30,
    clapInfo = 31,
};

// Which adapter drives the client.
enum class PluginFormat : int32_t {
    aax = 2,
    audioUnit = 3,
    flStudio = 6,
};

// Maps a host's name to the host application: the first entry of a fixed list found as a
// substring, else unknown. The search is case-sensitive and the entries are lower case, so the
// caller lower-cases the name's ASCII letters first.
DAW identifyDAW(const char* hostName);

} // namespace mivra
