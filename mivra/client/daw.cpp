/*
 * Maps a host application's name to a DAW value by looking for fixed lower-case fragments in the
 * name, in table order, and taking the first one found.
 */
#include "mivra/client/daw.h"

#include <cstring>

namespace mivra {

namespace {

struct HostName {
    const char* text;
    DAW daw;
};

// Tested in this order: it decides overlaps ("vst3plugintesthost" before "vsthost", "fruity"
// before "live").
constexpr HostName kHostNames[] = {
    {"reaper", DAW::reaper},
    {"cubase", DAW::cubase},
    {"nuendo", DAW::nuendo},
    {"cakewalk", DAW::cakewalk},
    {"samplitude", DAW::samplitude},
    {"fruity", DAW::flStudio},
    {"live", DAW::ableton},
    {"melodyne", DAW::melodyne},
    {"vstmanlib", DAW::vstManLib},
    {"aulab", DAW::auLab},
    {"garageband", DAW::garageBand},
    {"forte", DAW::forte},
    {"chainer", DAW::chainer},
    {"audition", DAW::audition},
    {"orion", DAW::orion},
    {"sawstudio", DAW::sawStudio},
    {"logic", DAW::logic},
    {"digital", DAW::digitalPerformer},
    {"audiomulch", DAW::audioMulch},
    {"presonus", DAW::studioOne},
    {"vst3plugintesthost", DAW::vst3TestHost},
    {"vsthost", DAW::vstHost},
    {"protools", DAW::proTools},
    {"ardour", DAW::ardour},
    {"standalone", DAW::standalone},
    {"clap-validator", DAW::clapValidator},
    {"clap-info", DAW::clapInfo},
};

} // namespace

// Null gives unknown. strstr matches anywhere and compares bytes exactly, so "Cubase" finds
// nothing while "cubase 12" gives cubase. A name holding both "live" and "logic" gives ableton,
// because "live" comes first.
DAW identifyDAW(const char* hostName) {
    if (hostName == nullptr) return DAW::unknown;
    for (const HostName& entry : kHostNames)
        if (std::strstr(hostName, entry.text) != nullptr) return entry.daw;
    return DAW::unknown;
}

} // namespace mivra
