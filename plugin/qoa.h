#pragma once
// The "Game" colouring: a real-time encode and decode round trip through the QOA lossy codec,
// mixed 80/20 with the clean signal.
//
// The signal is coded in slices of 20 samples, as QOA does: a 4-tap sign-sign LMS predictor, and
// for each slice the scale factor (0..15) whose twenty 3-bit residuals give the smallest squared
// error, found by trying them all with early abandonment. Nothing is written out; each slice is
// decoded at once. A slice can only be coded once its 20 samples have arrived, so the stage delays
// by 20 samples, and does so also when the effect is off, so that switching it never moves the
// signal in time.

#include <cstdint>

#include "plugin/mirroredring.h"

namespace plugin {

// Residual -8..8 (index + 8) to its 3-bit code.
inline constexpr int32_t qoa_quant_tab[17] = {7, 7, 7, 5, 5, 3, 3, 1, 0, 0, 2, 2, 4, 4, 6, 6, 6};

// 65536 / scale factor, rounded up: division by multiplication.
inline constexpr int32_t qoa_reciprocal_tab[16] = {65536, 9363, 3121, 1457, 781, 475, 311, 216,
                                                   156,   117,  90,   71,   57,  47,  39,  32};

// Row s: +-round(sf(s) x (0.75, 2.5, 4.5, 7)), sf(s) = round((s + 1)^2.75), by 3-bit code.
inline constexpr int32_t qoa_dequant_tab[16][8] = {
    {1, -1, 3, -3, 5, -5, 7, -7},
    {5, -5, 18, -18, 32, -32, 49, -49},
    {16, -16, 53, -53, 95, -95, 147, -147},
    {34, -34, 113, -113, 203, -203, 315, -315},
    {63, -63, 210, -210, 378, -378, 588, -588},
    {104, -104, 345, -345, 621, -621, 966, -966},
    {158, -158, 528, -528, 950, -950, 1477, -1477},
    {228, -228, 760, -760, 1368, -1368, 2128, -2128},
    {316, -316, 1053, -1053, 1895, -1895, 2947, -2947},
    {422, -422, 1405, -1405, 2529, -2529, 3934, -3934},
    {548, -548, 1828, -1828, 3290, -3290, 5117, -5117},
    {696, -696, 2320, -2320, 4176, -4176, 6496, -6496},
    {868, -868, 2893, -2893, 5207, -5207, 8099, -8099},
    {1064, -1064, 3548, -3548, 6386, -6386, 9933, -9933},
    {1286, -1286, 4288, -4288, 7718, -7718, 12005, -12005},
    {1536, -1536, 5120, -5120, 9216, -9216, 14336, -14336},
};

// Predictor state of one channel. The arithmetic wraps modulo 2^32, as the codec intends.
struct QOALMS {
    int32_t history[4];
    int32_t weights[4];

    int32_t predict() const;
    void update(int32_t reconstructed, int32_t dequantized);
};

struct QOAEncodeDecode {
    static constexpr int kMaxChannels = 2;
    static constexpr int kSliceLength = 20; // samples per coded slice, and the stage's delay
    static constexpr int kHistory = 4;      // predictor taps

    // Sizes the delay rings for slices of up to `maxFrames` and restarts the codec.
    void initialize(int numChannels, int maxFrames);

    // Processes `frames` samples of each channel in place. `sliceLength` (1 to 20) is how many
    // samples of each decoded slice are used; the chain passes 20.
    void nextBuffer(float** buffers, int frames, int sliceLength, bool enabled);

    int32_t numChannels = 0;
    QOALMS lms[kMaxChannels] = {};
    uint8_t sliceCounter = 0;               // coded slices, modulo 256
    float decoded[kMaxChannels][kSliceLength] = {};
    int32_t slicePosition = kSliceLength;   // position inside the decoded slice
    // What the previous buffer did: a real off-to-on switch starts a fresh slice (resume), the
    // first buffer after a reset starts from the initial predictor.
    enum class Previous : uint8_t { none, on, off };
    Previous previous = Previous::none;
    int32_t lastScaleFactor[kMaxChannels] = {}; // where the next search starts
    int32_t maxFrames = 0;
    MirroredRing rings[kMaxChannels];       // the newest maxFrames + 25 input samples

private:
    // Off-to-on edge: a fresh slice, the predictor's history from the input.
    void resume(int frames);

    // Codes and decodes, for every channel, the 20 input samples before buffer position `p`.
    void startSlice(int p, int frames);
};

} // namespace plugin
