/*
 * Records rate, period, channel count and block limit, resets counter, first and second, sizes the
 * buffer to the block limit and designs the Bessel smoothing lowpass.
 */
#include "plugin/retuner.h"

#include "mivra/core/fatal.h"

namespace plugin {

void Retuner::initialize(float rate, int frames, int channels) {
    mivra::fatalUnless(frames >= 0, "retuner: negative block limit");
    sampleRate = rate;
    samplePeriod = 1.0f / rate;
    numChannels = channels;
    maxFrames = frames;
    counter = 0;
    if (frames == 0)
        buffer = mivra::Vec<float>();
    else
        buffer.resize(size_t(frames));
    first = 0;
    second = -1;
    smoother = velmor::designBesselLowpass(rate, kSmootherHz);
}

} // namespace plugin
