#pragma once
// Watches the loudest bin of one channel's frames for a transient that stands far above the sound
// it falls on and has left the window a few frames later, while that sound goes on.
//
// Why: while such a transient (one sample of 1e6 in a tone of 0.3) is in the window, each bin's
// phase follows the transient's own frequency, and the first frame after it still judges its
// bins against the transient's peak, so that most of them get random phases. The phase
// continuation carries those phases on for as long as the sound lasts: the bins of one partial
// no longer agree, and seconds later the sound is still quieter than it should be (with formant
// shifting, the envelope also holds the transient's power for seconds). The frame in which the
// sound is back is where the shifter's memories start afresh, as after a set-up.
//
// Ordinary sounds are let be: a transient must rise more than 40 dB above the frame before it,
// leave within the frames one window spans, and find the sound at its old level (within 10 dB).
// A sound that ends, clicks over silence, or a loud note that stays do not count.

#include <cmath>

namespace pghit {

class TransientWatch {
public:
    // A new watch, or one after a set-up. `floor` is the power of a silent bin: a frame whose
    // loudest bin is at it holds no sound to come back.
    explicit TransientWatch(float floor = 0.0f) : floor_(floor), level_(floor) {}

    // Takes the loudest bin power of the next frame; true in the frame where a transient has just
    // left and the sound under it is back. `span` is the most frames a transient stays in a window.
    bool sawTransientEnd(float peak, int span) {
        if (std::isnan(peak)) return false; // nothing to go by
        if (frames_ == 0) {
            if (peak > kRise * level_) frames_ = 1;
            else level_ = peak;
            return false;
        }
        const bool back = peak > floor_ && peak <= kReturn * level_ && peak * kReturn >= level_;
        if (back || peak * kReturn < level_ || frames_ >= span) {
            // Back, or the sound stopped under it, or it stayed too long to be a transient.
            frames_ = 0;
            level_ = peak;
            return back;
        }
        ++frames_;
        return false;
    }

private:
    static constexpr float kRise = 1e4f;  // 40 dB in power
    static constexpr float kReturn = 10.0f; // 10 dB

    float floor_;
    float level_; // the loudest bin of the last frame before the transient
    int frames_ = 0; // frames of the transient seen so far; 0: none
};

} // namespace pghit
