#pragma once
// Settings of the chain benchmarks, applied through the host path as a DAW would.

#include "mivra/client/client.h"
#include "mivra/client/params.h"
#include "plugin/parameters.h"

namespace corvane_bench {

// Sets a parameter to a typed value (switches: 0 or 1).
inline void setTyped(mivra::Client& client, int index, double typed) {
    mivra::Parameter* p = client.param(index);
    if (auto* f = dynamic_cast<mivra::FloatParameter*>(p))
        p->setFromHost(f->toNormalized(typed));
    else
        p->setFromHost(typed != 0.0 ? 1.0 : 0.0);
}

// The heavy setting: transposition with formant shift, codec, sample-and-hold, tube, equaliser,
// ping-pong delay with diffusion, 80 % wet.
inline void heavySetting(mivra::Client& client, float semitones) {
    setTyped(client, plugin::param::pitch, semitones);
    setTyped(client, plugin::param::formant, -3);
    setTyped(client, plugin::param::wet, 80);
    setTyped(client, plugin::param::game, 1);
    setTyped(client, plugin::param::rate, 1);
    setTyped(client, plugin::param::tube, 1);
    setTyped(client, plugin::param::eqLow, 3);
    setTyped(client, plugin::param::delay, 1);
    setTyped(client, plugin::param::pingPong, 1);
    setTyped(client, plugin::param::delayPan, 30);
    setTyped(client, plugin::param::diffusion, 60);
}

} // namespace corvane_bench
